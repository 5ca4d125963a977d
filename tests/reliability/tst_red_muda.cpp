// A network that goes silent: a cable pulled, a switch that stops, a computer switched off at the
// plug. Nothing answers and nothing closes: the packets between the program and the venue's
// server are dropped, so that neither side's kernel acknowledges anything (a proxy would). The
// test runs in a network namespace of its own (re-started under unshare), with a PostgreSQL
// server of its own on its loopback, and an nftables rule that drops the server's port. Another
// computer reaches the server through its local socket, which the rule leaves alone.
//
// Bounds held: a statement sent into the silence fails within 15 seconds, and the connection is
// opened again as after a restart, each attempt within what the wait has left; a silence that
// ends inside the wait is over with one message; a computer that dies inside a posting loses
// the postings' lock within a minute, its posting undone whole; a statement the server computes
// for 40 seconds and a listing read slowly are never cut.

#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "CopiaBaseDatos.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "NetworkLimits.h"
#include "ProgramasDePrueba.h"
#include "RedPropia.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ProcesoHijo;

namespace {

const QString kProducto = QStringLiteral("990001");
// A statement into the silence fails within this.
constexpr qint64 kLimiteSentenciaMs = 15000;
// A dead computer's session, and the locks it holds, go within this.
constexpr qint64 kLimiteCerrojoMs = 60000;
// The program's wait for the server after a loss, in these tests: shorter than a venue's, and
// shorter than two attempts that each waited the data source's whole Timeout.
constexpr int kEsperaReconexionMs = 12000;

// A screen of the test whose touch reads the product's stock.
class PantallaDeLectura : public Form
{
public:
    PantallaDeLectura()
    {
        build(testFormSpec(QStringLiteral("frmLectura"), 6000, 3000),
              {{.name = "cmdLeer",
                .kind = ControlKind::CommandButton,
                .left = 300,
                .top = 300,
                .width = 1200,
                .height = 600}});
        onClick(QStringLiteral("cmdLeer"), [this] {
            leido = Conexion()
                        .scalar(QStringLiteral("select stock from Productos where Codigo = ?"),
                                {kProducto})
                        .toDouble();
        });
    }
    double leido = -1;
};

void llenar(Connection &c)
{
    crearBaseDemo(c);
    ActualizarBaseDatos(c, {kEdicion, kId1});
    c.execute(
        QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, salida, "
                       "stockconsumointerno, Borrar) values (?, 'Producto del silencio', "
                       "1.5, 10, 10, 0, 0, 0)"),
        {kProducto});
}

frmAvisoConexion *avisoVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmAvisoConexion *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

class tst_RedMuda : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sentenciaEnElSilencio();
    void silencioQueAcabaDentroDeLaEspera();
    void equipoMuertoConElCerrojo();
    void equipoMuertoEnReposo();
    void copiaEnElSilencio();
    void trabajoLargoNoSeCorta();

private:
    ServidorPg m_servidor;
    Silencio m_silencio;
    bool m_listo = false;
    std::unique_ptr<TestInstallation> m_inst;
};

void tst_RedMuda::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    QVERIFY2(RedPropia::prepararServidor(
                 m_servidor, m_silencio, QStringLiteral("venue"), llenar, &error),
             qPrintable(error));
    m_listo = true;
}

void tst_RedMuda::init()
{
    if (!m_listo)
        QSKIP("no network of the test's own");
    m_inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    m_inst->platform().setReconnectWaitMs(kEsperaReconexionMs);
    QString error;
    QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("hosteleria"), &error),
             qPrintable(error));
    // Another computer: the same database through the server's local socket.
    const auto propio = DataSource::find(QStringLiteral("hosteleria"));
    QVERIFY(propio);
    QMap<QString, QString> local = m_servidor.ajustes();
    local.insert(QStringLiteral("host"), m_servidor.carpetaSocket());
    writePgSource(QStringLiteral("otro"), local, propio->database());
}

void tst_RedMuda::cleanup()
{
    m_silencio.acabar();
    if (m_inst)
        contarSiFalla(*m_inst);
    CerrarVentanaError();
    ConexionSlot().reset();
    m_inst.reset();
}

// A touch whose statement goes into the silence: it fails within the bound, the program waits for
// the server no longer than its wait, each attempt included, and says once that it cannot
// connect, then the connection-loss notice; the log's last line says why.
void tst_RedMuda::sentenciaEnElSilencio()
{
    AbrirConexion();
    QVERIFY2(Conexion().isOpen(), qPrintable(Conexion().lastError()));
    PantallaDeLectura f;
    f.showModeless();
    waitUntilActive(&f);

    // The notice's button once it is up, and when.
    qint64 aviso = -1;
    QTimer pulsar;
    pulsar.setInterval(20);
    connect(&pulsar, &QTimer::timeout, &pulsar, [&] {
        if (frmAvisoConexion *n = avisoVisible()) {
            if (aviso < 0)
                aviso = m_silencio.desde();
            n->ctl<QPushButton>(QStringLiteral("Command3"))->click();
        }
    });
    // When the statement failed: the loss is counted by then.
    std::atomic<qint64> fallo{-1};
    const quint64 antes = Connection::lossFailures();
    std::atomic<bool> fin{false};
    std::thread vigia([&] {
        while (!fin.load() && fallo.load() < 0) {
            if (Connection::lossFailures() != antes)
                fallo.store(m_silencio.desde());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    pulsar.start();
    QVERIFY(m_silencio.empezar());
    {
        const Guardia guardia(m_silencio, 90000);
        clickControl(f, QStringLiteral("cmdLeer"));
    }
    fin.store(true);
    vigia.join();
    pulsar.stop();

    qInfo("silencio -> fallo de la sentencia: %lld ms; -> aviso: %lld ms", fallo.load(), aviso);
    QVERIFY2(fallo.load() >= 0 && fallo.load() <= kLimiteSentenciaMs,
             qPrintable(QString::number(fallo.load())));
    QVERIFY2(aviso >= 0, "the connection-loss notice never came");
    QVERIFY2(aviso - fallo.load() <= kEsperaReconexionMs + 1500,
             qPrintable(QString::number(aviso - fallo.load())));
    QCOMPARE(m_inst->ended, QList<int>{0});
    const QStringList dichos = m_inst->dialogs().texts();
    QCOMPARE(dichos.size(), 1);
    QVERIFY2(dichos.first().startsWith(TextoSinReconexion(QString()).trimmed()),
             qPrintable(dichos.first()));
    QVERIFY2(dichos.first().contains(QStringLiteral("No se puede conectar con el servidor de la "
                                                    "base de datos (127.0.0.1, puerto %1).")
                                         .arg(m_servidor.ajustes().value(QStringLiteral("port")))),
             qPrintable(dichos.first()));
    const QStringList lineas = errorLogLines(*m_inst);
    QVERIFY(!lineas.isEmpty());
    QVERIFY2(lineas.last().startsWith(QLatin1String("RecuperarConexion, Descripcion: ")),
             qPrintable(lineas.last()));
}

// The silence ends while the program waits for the server: it connects again and says once that
// the touch's read did not come, nothing being saved or lost.
void tst_RedMuda::silencioQueAcabaDentroDeLaEspera()
{
    AbrirConexion();
    QVERIFY2(Conexion().isOpen(), qPrintable(Conexion().lastError()));
    PantallaDeLectura f;
    f.showModeless();
    waitUntilActive(&f);

    // Lifted two seconds into the wait.
    const quint64 antes = Connection::lossFailures();
    std::atomic<qint64> fallo{-1};
    std::atomic<bool> fin{false};
    std::thread vigia([&] {
        while (!fin.load()) {
            if (fallo.load() < 0 && Connection::lossFailures() != antes) {
                fallo.store(m_silencio.desde());
                std::this_thread::sleep_for(std::chrono::seconds(2));
                m_silencio.acabar();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QVERIFY(m_silencio.empezar());
    {
        const Guardia guardia(m_silencio, 90000);
        clickControl(f, QStringLiteral("cmdLeer"));
    }
    const qint64 dicho = m_silencio.desde();
    fin.store(true);
    vigia.join();

    qInfo("silencio -> fallo: %lld ms; -> conectado y dicho: %lld ms", fallo.load(), dicho);
    QVERIFY2(fallo.load() >= 0 && fallo.load() <= kLimiteSentenciaMs,
             qPrintable(QString::number(fallo.load())));
    QVERIFY(Conexion().isOpen());
    QVERIFY(!avisoVisible());
    QVERIFY(m_inst->ended.isEmpty());
    QCOMPARE(m_inst->dialogs().texts(), QStringList{TextoConexionRecuperada(QueSePerdio::Lectura)});
    // The next touch reads.
    clickControl(f, QStringLiteral("cmdLeer"));
    QCOMPARE(f.leido, 10.0);
    QCOMPARE(m_inst->dialogs().shown.size(), 1);
}

// A computer silenced inside a posting, holding the postings' lock, and never heard of again:
// the server ends its session within the bound, so another computer posts; the first posting is
// undone whole, and every stock is what its movements add up to.
void tst_RedMuda::equipoMuertoConElCerrojo()
{
    ConexionConCorte a;
    QVERIFY2(a.open(QStringLiteral("hosteleria")), qPrintable(a.lastError()));
    Connection b;
    QVERIFY2(b.open(QStringLiteral("otro")), qPrintable(b.lastError()));
    const QMap<QString, double> descuadresAntes = descuadres(b);

    // The silence falls once the posting holds the lock and has changed the product.
    a.cortarAntesDe(QStringLiteral("insert into HistoricoStock"),
                    [this] { QVERIFY(m_silencio.empezar()); });
    ResultadoRegistro deA;
    {
        const Guardia guardia(m_silencio, 120000);
        RegistroStock registroA(a, QString());
        deA = registroA.Registrar(MovimientoStock::entradaDirecta(kProducto, 5, QString()));
        const qint64 falloA = m_silencio.desde();
        qInfo("silencio -> fallo del equipo A: %lld ms", falloA);
        QVERIFY(a.cortada());
        QVERIFY2(falloA <= kLimiteSentenciaMs, qPrintable(QString::number(falloA)));
        QCOMPARE(deA.estado, EstadoRegistro::Fallo);

        // The other computer posts until it can: "espere un momento" holds.
        RegistroStock registroB(b, QString());
        ResultadoRegistro deB;
        int ocupada = 0;
        while (m_silencio.desde() < kLimiteCerrojoMs + 30000) {
            deB = registroB.Registrar(MovimientoStock::entradaDirecta(kProducto, 1, QString()));
            if (deB.registrado())
                break;
            QVERIFY2(b.dialect().isLockConflict(deB.error), qPrintable(deB.error));
            QCOMPARE(ExplicarFallo(deB.error), TextoBaseOcupada());
            ++ocupada;
        }
        const qint64 libre = m_silencio.desde();
        qInfo("silencio -> el cerrojo de A libre y B registra: %lld ms (%d veces ocupada)",
              libre,
              ocupada);
        QVERIFY(deB.registrado());
        QVERIFY2(libre <= kLimiteCerrojoMs, qPrintable(QString::number(libre)));
    }
    // A's posting left nothing; B's is there once.
    QCOMPARE(b.scalar(QStringLiteral("select stock from Productos where Codigo = ?"), {kProducto})
                 .toDouble(),
             11.0);
    QCOMPARE(descuadres(b), descuadresAntes);
}

// A computer that dies while its program sits idle, holding nothing: the server ends its
// session when its probes have gone unanswered for its user timeout, which governs on Linux once
// set (the probes' count alone would end it sooner): that is the figure the README gives.
void tst_RedMuda::equipoMuertoEnReposo()
{
    Connection a;
    QVERIFY2(a.open(QStringLiteral("hosteleria")), qPrintable(a.lastError()));
    const qint64 pid = a.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
    Connection b;
    QVERIFY2(b.open(QStringLiteral("otro")), qPrintable(b.lastError()));
    const auto sigue = [&] {
        return b.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"),
                        {pid})
                   .toInt()
               > 0;
    };
    QVERIFY(sigue());
    QVERIFY(m_silencio.empezar());
    qint64 acabada = -1;
    {
        const Guardia guardia(m_silencio, kLimiteCerrojoMs + 30000);
        while (m_silencio.desde() < kLimiteCerrojoMs + 30000) {
            if (!sigue()) {
                acabada = m_silencio.desde();
                break;
            }
            QTest::qWait(250);
        }
    }
    qInfo("silencio -> la sesión del equipo en reposo acaba: %lld ms", acabada);
    QVERIFY2(acabada >= 0, "the dead computer's session never ended");
    const qint64 previsto = NetworkLimits::ServerUserTimeoutMs;
    QVERIFY2(acabada >= previsto - 1000
                 && acabada <= previsto + NetworkLimits::ServerKeepaliveIntervalS * 1000 + 3000,
             qPrintable(QString::number(acabada)));
    QVERIFY(acabada <= kLimiteCerrojoMs);
}

// The copy of the server's database, started while its network is silent, ends within the
// bound instead of waiting for the system to give up.
void tst_RedMuda::copiaEnElSilencio()
{
    Connection c;
    QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    const QString destino = QDir(m_inst->path()).filePath(QStringLiteral("copia.dump"));
    QVERIFY(m_silencio.empezar());
    QString error;
    bool hecha = true;
    {
        const Guardia guardia(m_silencio, 90000);
        hecha = CopiarBaseDatos(c, destino, &error);
    }
    const qint64 tardo = m_silencio.desde();
    qInfo("silencio -> la copia termina: %lld ms (%s)", tardo, qPrintable(error));
    QVERIFY(!hecha);
    QVERIFY(!QFileInfo::exists(destino));
    QVERIFY2(tardo <= kLimiteSentenciaMs, qPrintable(QString::number(tardo)));
}

// What takes long for good reasons goes on: a statement the server computes for 40 seconds, and
// a listing whose reader stops for longer than any bound while the server waits to send more.
void tst_RedMuda::trabajoLargoNoSeCorta()
{
    Connection c;
    QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    QElapsedTimer reloj;
    reloj.start();
    c.query(QStringLiteral("select pg_sleep(40)"));
    // The server sleeps by the wall clock, which a clock being corrected runs faster than the
    // test's (half a percent seen): a little under 40 s here is still the whole statement,
    // far past every bound that would cut it.
    QVERIFY2(reloj.elapsed() >= 38000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(c.isOpen());

    // Far more than the socket buffers hold, so that the server waits on a full window.
    qint64 filas = 0;
    qint64 bytes = 0;
    c.forEachRow(QStringLiteral("select g, repeat('x', 1000) as relleno from "
                                "generate_series(1, ?) g"),
                 {60000},
                 [&](const QueryRow &r) {
                     ++filas;
                     bytes += r.value(1).toString().size();
                     // Longer than either side's probes take to give up on a silent peer, and
                     // than this computer waits for an acknowledgement.
                     if (filas == 100)
                         QThread::sleep(NetworkLimits::ServerKeepaliveIdleS
                                        + NetworkLimits::ServerKeepaliveIntervalS
                                              * NetworkLimits::ServerKeepaliveCount
                                        + 5);
                     return true;
                 });
    QCOMPARE(filas, 60000);
    QCOMPARE(bytes, qint64(60000) * 1000);
    QVERIFY(c.isOpen());
}

int main(int argc, char **argv)
{
    RedPropia::entrar(argc, argv);
    QApplication app(argc, argv);
    tst_RedMuda t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_red_muda.moc"
