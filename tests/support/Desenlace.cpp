#include "Desenlace.h"

#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "GlobalesStock.h"
#include "ProgramasDePrueba.h"
#include "ProxyCorte.h"
#include "RedPropia.h"
#include "RegistroSentencias.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "Statements.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

using namespace ProcesoHijo;

namespace Desenlace {

namespace {

// The postings' lock (RegistroStock), which another computer holds in a row.
constexpr qint64 kCerrojoPostings = 0x53544F4B;
// A statement into the silence fails within this.
constexpr qint64 kLimiteSentenciaMs = 15000;

// The venue's database: the demo data, a product with stock in the warehouse and in the
// kitchen, its supplier with one open order of it, an employee and this computer's rows.
void llenar(Connection &c)
{
    crearBaseDemo(c);
    ActualizarBaseDatos(c, {kEdicion, kId1});
    c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, "
                             "salida, stockconsumointerno, Borrar, proveedor, tipoprod) values "
                             "(?, ?, 1.5, 10, 10, 0, 3, 0, ?, 0)"),
              {kProducto, kNombre, kProveedor});
    c.execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
              {kProveedor, QStringLiteral("Proveedor del desenlace"), false});
    c.execute(QStringLiteral("insert into pedidos (cod, proveedor, fecha, estado, observaciones) "
                             "values (?, ?, ?, ?, ?)"),
              {kPedido, kProveedor, kHoy.addDays(-1), QStringLiteral("1"), QString()});
    c.execute(QStringLiteral(
                  "insert into pedidosdet (pedido, producto, unidades, coste) values (?, ?, ?, ?)"),
              {kPedido, kProducto, 20.0, 1.5});
    c.execute(QStringLiteral("insert into empleados (codigo, nombre, apellidos, usuario, clave, "
                             "baja) values (?, 'Eva', 'Sanz', 'EVA', '77', ?)"),
              {kEmpleado, false});
    c.execute(QStringLiteral("delete from opciones_terminal where identificador = ?"),
              {kId1 + kId2});
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, id_color, "
                             "colorpredefinido, empleado) values (?, 1, 0, 0)"),
              {kId1 + kId2});
}

} // namespace

char *toString(const Estado &e)
{
    return qstrdup(QStringLiteral("stock %1, cocina %2, historia %3, recibidas %4, pedido %5%6")
                       .arg(e.stock)
                       .arg(e.cocina)
                       .arg(e.historia)
                       .arg(e.recibidas)
                       .arg(e.pedido,
                            e.otros.isEmpty()
                                ? QString()
                                : QStringLiteral(", [%1]").arg(e.otros.join(QStringLiteral("; "))))
                       .toUtf8()
                       .constData());
}

Prueba::Prueba() = default;
Prueba::~Prueba() = default;

Estado estado(Connection &c, const Caso &caso)
{
    Estado e;
    const Recordset p = c.query(
        QStringLiteral("select stock, stockconsumointerno from Productos where Codigo = ?"),
        {kProducto});
    // A touch may take the product away with the rest (the demo data's wipe).
    if (!p.isEmpty()) {
        e.stock = p.value(QStringLiteral("stock")).toDouble();
        e.cocina = p.value(QStringLiteral("stockconsumointerno")).toDouble();
    }
    e.historia = c.scalar(QStringLiteral("select count(*) from HistoricoStock where Codigo = ?"),
                          {kProducto})
                     .toInt();
    e.recibidas = c.scalar(QStringLiteral("select coalesce(sum(unidades), 0) from "
                                          "detalle_entrada where pedido = ? and producto = ?"),
                           {kPedido, kProducto})
                      .toDouble();
    e.pedido = c.scalar(QStringLiteral("select estado from pedidos where cod = ?"), {kPedido})
                   .toString();
    if (caso.leer)
        e.otros = caso.leer(c);
    return e;
}

void tocarVisible(Form &f, const QString &control)
{
    QWidget *w = f.control(control);
    QVERIFY2(w->isVisible() && w->isEnabled(),
             qPrintable(QStringLiteral("%1 is not there to be touched").arg(control)));
    clickControl(f, control);
}

} // namespace Desenlace

using namespace Desenlace;

namespace {

// The posting's confirmation (frmAviso) is accepted as it comes up, once each.
class AceptarConfirmaciones : public QObject
{
public:
    explicit AceptarConfirmaciones(std::function<void()> antes = {})
        : m_antes(std::move(antes))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *a = qobject_cast<Form *>(w);
                    a && a->isVisible() && a != m_confirmacion
                    && a->formName() == QLatin1String("frmAviso")) {
                    m_confirmacion = a;
                    ++veces;
                    if (m_antes)
                        m_antes();
                    clickControl(*a, QStringLiteral("command1"));
                }
        });
        m_timer.start();
    }
    void parar() { m_timer.stop(); }

    int veces = 0;

private:
    std::function<void()> m_antes;
    QTimer m_timer;
    QPointer<Form> m_confirmacion;
};

// Which of the four outcomes a box about the connection tells, if it is one.
std::optional<QueSePerdio> desenlaceDe(const QString &texto)
{
    for (QueSePerdio q : {QueSePerdio::Nada,
                          QueSePerdio::Lectura,
                          QueSePerdio::UltimaAccion,
                          QueSePerdio::QuizaLaUltimaAccion})
        if (texto.startsWith(TextoConexionRecuperada(q)))
            return q;
    return std::nullopt;
}

QString enTexto(const Estado &e)
{
    const std::unique_ptr<char[]> t(toString(e));
    return QString::fromUtf8(t.get());
}

// Of each statement as the proxy writes them down, whether the program cannot know what became of
// it once it went and its answer was lost: the COMMIT of a transaction, or a change outside any
// (its own commit), as the connection tells them apart (Statements::writes). Any other statement
// cut took nothing with it, or a transaction the server undid whole.
QList<bool> suerteIgnorada(const QStringList &sentencias)
{
    const auto patron = [](const char *p) {
        return QRegularExpression(QLatin1String(p), QRegularExpression::CaseInsensitiveOption);
    };
    static const QRegularExpression empieza = patron(R"(^\s*(begin|start\s+transaction)\b)");
    static const QRegularExpression confirma = patron(R"(^\s*(commit|end)\b)");
    static const QRegularExpression deshace = patron(R"(^\s*(rollback|abort)\b(?!\s+to\b))");
    // Preparing or letting go of a statement runs nothing.
    static const QRegularExpression prepara(QStringLiteral("^(PREPARE|DEALLOCATE) "));
    QList<bool> lista;
    bool dentro = false;
    for (const QString &s : sentencias) {
        bool ignorada = false;
        if (empieza.match(s).hasMatch())
            dentro = true;
        else if (confirma.match(s).hasMatch())
            ignorada = std::exchange(dentro, false);
        else if (deshace.match(s).hasMatch())
            dentro = false;
        else
            ignorada = !dentro && !prepara.match(s).hasMatch() && Statements::writes(s);
        lista << ignorada;
    }
    return lista;
}

} // namespace

class tst_Desenlace : public QObject
{
    Q_OBJECT
public:
    tst_Desenlace(std::function<void()> filas, std::function<void()> barridos)
        : m_filas(std::move(filas))
        , m_barridos(std::move(barridos))
    {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void toque_data();
    void toque();
    void barrido_data();
    void barrido();

private:
    // A fresh copy of the venue's database, the program connected to it (through the proxy
    // when `porProxy`) with `programa`'s globals, and another computer's connection.
    Prueba &empezar(Programa programa, bool porProxy);
    void acabar();

    std::function<void()> m_filas;
    std::function<void()> m_barridos;
    ServidorPg m_servidor;
    Silencio m_silencio;
    bool m_listo = false;
    std::unique_ptr<Prueba> m_p;
    // The copy of the venue's database the run works on, dropped as it ends: a sweep makes one
    // for each statement, which would otherwise all be left for the server's folder to remove.
    QString m_copia;
};

void tst_Desenlace::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    QVERIFY2(RedPropia::prepararServidor(
                 m_servidor, m_silencio, QStringLiteral("venue"), llenar, &error),
             qPrintable(error));
    // A sweep checks what it wrote down against what the server saw.
    QVERIFY2(m_servidor.registrarSentencias(&error), qPrintable(error));
    m_listo = true;
}

void tst_Desenlace::cleanup()
{
    acabar();
}

void tst_Desenlace::acabar()
{
    m_silencio.acabar();
    if (m_p && m_p->inst)
        contarSiFalla(*m_p->inst);
    CerrarVentanaError();
    if (m_p) {
        m_p->pantallas.clear();
        m_p->otro.reset();
    }
    ocultarPantallas();
    ConexionSlot().reset();
    m_p.reset();
    GlobalesDeStock() = {};
    if (!m_copia.isEmpty())
        m_servidor.administrar(QStringLiteral("drop database if exists %1 with (force)")
                                   .arg(std::exchange(m_copia, {})));
}

Prueba &tst_Desenlace::empezar(Programa programa, bool porProxy)
{
    m_p = std::make_unique<Prueba>();
    Prueba &p = *m_p;
    p.inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    p.inst->platform().setReconnectWaitMs(20000);
    p.inst->platform().setConnectionFactory([] { return std::make_unique<ConexionConCorte>(); });
    QString error;
    [&] {
        QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("directo"), &error),
                 qPrintable(error));
        const auto directo = DataSource::find(QStringLiteral("directo"));
        QVERIFY(directo);
        m_copia = directo->database();
        QMap<QString, QString> local = m_servidor.ajustes();
        local.insert(QStringLiteral("host"), m_servidor.carpetaSocket());
        writePgSource(QStringLiteral("otro"), local, directo->database());
        // The program reaches the server through the proxy, or straight (a silence must reach
        // it).
        if (porProxy) {
            p.proxy = std::make_unique<ProxyCorte>(directo->entry(QStringLiteral("Servername")),
                                                   directo->entry(QStringLiteral("Port")).toInt());
            QVERIFY2(p.proxy->arrancar(&error), qPrintable(error));
            QMap<QString, QString> ajustes = m_servidor.ajustes();
            ajustes.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            ajustes.insert(QStringLiteral("port"), QString::number(p.proxy->puerto()));
            writePgSource(QStringLiteral("hosteleria"), ajustes, directo->database());
        } else {
            writePgSource(QStringLiteral("hosteleria"), m_servidor.ajustes(), directo->database());
        }
        p.inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
        p.otro = std::make_unique<Connection>();
        QVERIFY2(p.otro->open(QStringLiteral("otro")), qPrintable(p.otro->lastError()));
        AbrirConexion();
        QVERIFY2(Conexion().isOpen(), qPrintable(Conexion().lastError()));
        prepararGlobales(programa, {kEdicion, kId1, kId2, kTerminal}, *p.inst);
        if (programa == Programa::Stock)
            GlobalesDeStock().EmpleadoActual = kEmpleado;
    }();
    return p;
}

void tst_Desenlace::toque_data()
{
    QTest::addColumn<Caso>("caso");
    if (m_filas)
        m_filas();
}

void tst_Desenlace::toque()
{
    if (!m_filas)
        QSKIP("no chosen cuts in this program");
    QFETCH(Caso, caso);
    if (!m_listo)
        QSKIP("no network of the test's own");
    Prueba &p = empezar(caso.programa, caso.corte == Corte::Proxy);
    if (QTest::currentTestFailed())
        return;

    Form *f = caso.abrir(p);
    QVERIFY2(f, "the screen is not ready for the touch");
    QCOMPARE(p.inst->dialogs().texts(), QStringList());
    const Estado antes = estado(p.leer(), caso);

    // What the database holds when the box comes up: nothing is written after it.
    std::optional<Estado> alDecir;
    p.inst->dialogs().alMostrar = [&](const FakeDialogs::Shown &s) {
        if (!s.question && !alDecir)
            alDecir = estado(p.leer(), caso);
    };
    // The confirmation accepted, the network silenced first when the row says so.
    AceptarConfirmaciones aceptar([&] {
        if (caso.corte == Corte::MudaAlConfirmar)
            QVERIFY(m_silencio.empezar());
    });
    // The silence lifted two seconds after the loss is met, so that the program connects again
    // within its wait; at the latest by the guard.
    std::atomic<qint64> fallo{-1};
    std::atomic<bool> fin{false};
    std::unique_ptr<std::thread> vigia;
    std::unique_ptr<Guardia> guardia;
    std::unique_ptr<Connection> cerrojo;
    if (caso.corte != Corte::Proxy) {
        const quint64 perdidas = Connection::lossFailures();
        vigia = std::make_unique<std::thread>([&, perdidas] {
            while (!fin.load()) {
                if (fallo.load() < 0 && Connection::lossFailures() != perdidas) {
                    fallo.store(m_silencio.desde());
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                    m_silencio.acabar();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        guardia = std::make_unique<Guardia>(m_silencio, 90000);
    }
    std::unique_ptr<std::thread> callar;
    switch (caso.corte) {
    case Corte::Proxy:
        p.proxy->cortarEn(caso.marca, caso.momento);
        break;
    case Corte::MudaAlConfirmar:
        break;
    case Corte::MudaEnLaConfirmacion:
        static_cast<ConexionConCorte &>(Conexion()).cortarAntesDe(QStringLiteral("commit"), [this] {
            QVERIFY(m_silencio.empezar());
        });
        break;
    case Corte::MudaEsperandoCerrojo:
        // Another computer holds the postings' lock; the silence falls once the posting has
        // waited for it a while, its statement sent and its answer awaited.
        cerrojo = std::make_unique<Connection>();
        QVERIFY2(cerrojo->open(QStringLiteral("otro")), qPrintable(cerrojo->lastError()));
        // Let go after a minute whatever happens, so that a bound that does not hold ends in a
        // failed comparison of times, not in a posting waiting for ever.
        cerrojo->execute(QStringLiteral("set idle_in_transaction_session_timeout = 60000"));
        cerrojo->execute(QStringLiteral("begin"));
        cerrojo->query(QStringLiteral("select pg_advisory_xact_lock(?)"), {kCerrojoPostings});
        callar = std::make_unique<std::thread>([this, &fin, &fallo] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            m_silencio.empezar();
            // A wait the bound did not end (the server has long forgotten the session) is ended
            // by closing its socket, so that the row fails on its times instead of waiting for
            // ever.
            for (int i = 0; i < 600 && !fin.load() && fallo.load() < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (fallo.load() < 0 && !fin.load()) {
                m_silencio.acabar();
                m_silencio.cerrarConexiones();
            }
        });
        break;
    }

    caso.tocar(p, *f);
    aceptar.parar();
    fin.store(true);
    if (callar)
        callar->join();
    if (vigia)
        vigia->join();
    guardia.reset();
    if (cerrojo) {
        try {
            cerrojo->execute(QStringLiteral("rollback"));
        } catch (const DbError &) {
            // Ended from the server's side.
        }
    }
    if (caso.corte == Corte::Proxy)
        QVERIFY2(p.proxy->cortado(), "the cut never came");
    else {
        qInfo("silencio -> fallo: %lld ms", fallo.load());
        QVERIFY2(fallo.load() >= 0 && fallo.load() <= kLimiteSentenciaMs,
                 qPrintable(QString::number(fallo.load())));
    }
    QCOMPARE(aceptar.veces, caso.confirma ? 1 : 0);

    // One box about the connection, with the meaning of what happened.
    QStringList dichos;
    for (const auto &s : p.inst->dialogs().shown)
        if (!s.question)
            dichos << s.text;
    QCOMPARE(dichos, QStringList{TextoConexionRecuperada(caso.dicho)});
    QCOMPARE(p.inst->dialogs().shown.last().parent.data(), static_cast<QWidget *>(f));
    QVERIFY(Conexion().isOpen());
    // The database as the box says, and nothing written after it.
    const Estado despues = estado(p.leer(), caso);
    QVERIFY(alDecir);
    QCOMPARE(despues, *alDecir);
    if (caso.dicho == QueSePerdio::UltimaAccion || !caso.cambio)
        QCOMPARE(despues, antes);
    else
        QCOMPARE(despues, caso.cambio(antes));
    // The screen shows what the database holds.
    caso.cifras(p, *f);
    if (QTest::currentTestFailed() || !caso.deNuevo)
        return;
    // The user checks the screen, as the box asks, and acts again only where it shows nothing
    // kept: what he did is then in the database once.
    p.inst->dialogs().alMostrar = nullptr;
    caso.deNuevo(p, *f);
    QCOMPARE(estado(p.leer(), caso), caso.cambioUnaVez(antes));
}

void tst_Desenlace::barrido_data()
{
    QTest::addColumn<Barrido>("barrido");
    if (m_barridos)
        m_barridos();
}

void tst_Desenlace::barrido()
{
    if (!m_barridos)
        QSKIP("no sweep in this program");
    QFETCH(Barrido, barrido);
    const Barrido &b = barrido;
    if (!m_listo)
        QSKIP("no network of the test's own");
    Caso lectura;
    lectura.leer = b.leer;

    // The touch whole: what it sends, what it leaves, and the boxes of its own it shows.
    QStringList sentencias;
    QStringList suyos;
    Estado hecho;
    {
        const qint64 alEmpezar = m_servidor.largoRegistro();
        Prueba &p = empezar(b.programa, true);
        if (QTest::currentTestFailed())
            return;
        Form *f = b.abrir(p);
        QVERIFY2(f, "the screen is not ready for the touch");
        QCOMPARE(p.inst->dialogs().texts(), QStringList());
        const Estado antes = estado(p.leer(), lectura);
        AceptarConfirmaciones aceptar;
        const qint64 alGrabar = m_servidor.largoRegistro();
        p.proxy->grabar(true);
        b.tocar(p, *f);
        p.proxy->grabar(false);
        aceptar.parar();
        sentencias = p.proxy->grabadas();
        // What was written down is what the server saw of the proxy's sessions: a statement the
        // proxy missed would never be cut. Read before anything else may run on them.
        const QList<int> procesos = p.proxy->procesos();
        const QString distinto = RegistroSentencias::diferencias(
            p.proxy->grabadasConProceso(),
            RegistroSentencias::sentencias(m_servidor.registroDesde(alEmpezar),
                                           alGrabar - alEmpezar,
                                           QSet<int>(procesos.cbegin(), procesos.cend())));
        // Both lists whole: a failure's own message is cut short.
        if (!distinto.isEmpty())
            qWarning("%s", qPrintable(distinto));
        QVERIFY2(distinto.isEmpty(), "what the proxy wrote down is not what the server logged");
        for (const auto &s : p.inst->dialogs().shown)
            if (!s.question)
                suyos << s.text;
        hecho = estado(p.leer(), lectura);
        QCOMPARE(hecho, b.cambio(antes));
        for (const QString &s : std::as_const(suyos))
            QVERIFY2(!desenlaceDe(s), qPrintable(s));
        b.cifras(p, *f);
        if (QTest::currentTestFailed())
            return;
        acabar();
    }
    QVERIFY2(!sentencias.isEmpty(), "the touch sent nothing");
    const QList<bool> ignorada = suerteIgnorada(sentencias);
    const auto cortada = [&](qsizetype i) { return i * b.partes / sentencias.size() == b.parte; };
    qInfo("%lld statements, each cut %s%s:",
          qlonglong(sentencias.size()),
          nombreMomento(b.momento),
          b.partes > 1 ? " where marked *" : "");
    for (int i = 0; i < sentencias.size(); ++i)
        qInfo("  %2d.%s %s",
              i + 1,
              b.partes > 1 && cortada(i) ? "*" : "",
              qPrintable(sentencias.at(i).simplified().left(160)));

    for (int i = 0; i < sentencias.size(); ++i) {
        if (!cortada(i))
            continue;
        const QString &texto = sentencias.at(i);
        const int vez = int(std::count(sentencias.cbegin(), sentencias.cbegin() + i, texto));
        const QString donde = QStringLiteral("cut %1 at statement %2 (%3)")
                                  .arg(QLatin1String(nombreMomento(b.momento)))
                                  .arg(i + 1)
                                  .arg(texto.simplified().left(120));
        Prueba &p = empezar(b.programa, true);
        if (QTest::currentTestFailed())
            return;
        Form *f = b.abrir(p);
        QVERIFY2(f, qPrintable(donde + QStringLiteral(": the screen is not ready")));
        const Estado antes = estado(p.leer(), lectura);
        std::optional<Estado> alDecir;
        p.inst->dialogs().alMostrar = [&](const FakeDialogs::Shown &s) {
            if (!s.question && !alDecir && desenlaceDe(s.text))
                alDecir = estado(p.leer(), lectura);
        };
        AceptarConfirmaciones aceptar;
        p.proxy->cortarEnSentencia(texto, vez, b.momento);
        b.tocar(p, *f);
        aceptar.parar();
        const auto falla
            = [&](const QString &que) { QFAIL(qPrintable(donde + QStringLiteral(": ") + que)); };
        if (!p.proxy->cortado())
            return falla(QStringLiteral("the touch never sent it this time"));
        QVERIFY2(Conexion().isOpen(), qPrintable(donde));

        // One box about the connection; the touch's own boxes only as when it went whole.
        QStringList dichos;
        QStringList otros;
        for (const auto &s : p.inst->dialogs().shown)
            if (!s.question)
                (desenlaceDe(s.text) ? dichos : otros) << s.text;
        if (dichos.size() != 1)
            return falla(QStringLiteral("%1 boxes about the connection: %2")
                             .arg(dichos.size())
                             .arg(dichos.join(QStringLiteral(" / "))));
        const QueSePerdio dicho = *desenlaceDe(dichos.first());
        const Estado despues = estado(p.leer(), lectura);
        if (despues != *alDecir)
            return falla(QStringLiteral("written after the box: %1 -> %2")
                             .arg(enTexto(*alDecir), enTexto(despues)));
        const bool todo = despues == hecho;
        const bool nada = despues == antes;
        if (!todo && !nada)
            return falla(QStringLiteral("half the change stored: %1").arg(enTexto(despues)));
        if (!otros.isEmpty() && (otros != suyos || !todo))
            return falla(QStringLiteral("boxes besides the connection's: %1")
                             .arg(otros.join(QStringLiteral(" / "))));
        switch (dicho) {
        case QueSePerdio::Nada:
            if (!todo)
                return falla(QStringLiteral("told nothing was lost, and nothing was saved"));
            break;
        case QueSePerdio::Lectura:
            if (b.soloRegistroPropio && nada)
                break;
            return falla(QStringLiteral("told it could not read, though the touch saves (%1)")
                             .arg(todo ? QStringLiteral("it was saved")
                                       : QStringLiteral("nothing was saved")));
        case QueSePerdio::UltimaAccion:
            if (!nada)
                return falla(QStringLiteral("told it was not saved, and it was"));
            break;
        case QueSePerdio::QuizaLaUltimaAccion:
            // Only a cut COMMIT, or change on its own, may have been made without the program
            // knowing: whichever moment the cut came at, it had left the program and no answer
            // came back. Any other cut statement took nothing, or a transaction undone whole.
            if (!ignorada.at(i))
                return falla(
                    QStringLiteral("told it may have been saved, though the cut statement "
                                   "is neither a COMMIT nor a change outside a "
                                   "transaction: the database holds %1, so it is \"%2\"")
                        .arg(todo ? QStringLiteral("the whole change")
                                  : QStringLiteral("none of it"),
                             todo ? QStringLiteral("nothing lost") : QStringLiteral("not saved")));
            break;
        }
        // The screen as the database holds it.
        b.cifras(p, *f);
        if (QTest::currentTestFailed())
            return falla(QStringLiteral("the screen is not what the database holds"));
        // The user does what the box says: then the change is stored once.
        p.inst->dialogs().alMostrar = nullptr;
        if (dicho != QueSePerdio::Nada) {
            AceptarConfirmaciones otraVez;
            b.deNuevo(p, *f, dicho);
            otraVez.parar();
            if (QTest::currentTestFailed())
                return falla(QStringLiteral("the user could not do what the box says"));
        }
        const Estado alFinal = estado(p.leer(), lectura);
        if (alFinal != hecho)
            return falla(QStringLiteral("after doing what the box says (%1): %2, not %3")
                             .arg(dichos.first().section(QLatin1Char('\n'), -1),
                                  enTexto(alFinal),
                                  enTexto(hecho)));
        acabar();
    }
}

namespace Desenlace {

int ejecutar(int argc,
             char **argv,
             const std::function<void()> &filas,
             const std::function<void()> &barridos)
{
    RedPropia::entrar(argc, argv);
    QApplication app(argc, argv);
    tst_Desenlace t(filas, barridos);
    return QTest::qExec(&t, argc, argv);
}

} // namespace Desenlace

#include "Desenlace.moc"
