// The venue's database server restarted under the running programs. Principal, Stock and
// Clientes are driven through their screens on a PostgreSQL server of the test's own, which
// the test stops and starts again while a screen is idle, in the middle of a posting or a
// save, and at its confirmation. After each loss the program reopens its connection, tells the
// user what was not saved, runs nothing again by itself and goes on; a posting cut by the loss
// is whole or absent, and every product's stock stays equal to its movement history.

#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "Index21024.h"
#include "PaginaSalones.h"
#include "PanelBusquedaProducto.h"
#include "ProgramasDePrueba.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "TablasAndroid.h"
#include "TestSupport.h"
#include "frmClientes.h"
#include "frmRegularizacionStock.h"
#include "frmopciones1024.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

using namespace ProcesoHijo;

Q_DECLARE_METATYPE(Programa)

namespace {

const QString kProducto = QStringLiteral("990001");
const QString kNombreProducto = QStringLiteral("Producto del reinicio");

// The test product's stock, and its rows in the history.
double stockDelProducto(Connection &c)
{
    return c.scalar(QStringLiteral("select stock from Productos where Codigo = ?"), {kProducto})
        .toDouble();
}
int historiaDelProducto(Connection &c)
{
    return c
        .scalar(QStringLiteral("select count(*) from HistoricoStock where Codigo = ?"), {kProducto})
        .toInt();
}

// One row for each program that keeps the connection while it runs, named as given.
void filasPorPrograma(const std::array<const char *, 3> &nombres)
{
    QTest::addColumn<Programa>("programa");
    const Programa programas[] = {Programa::Principal, Programa::Stock, Programa::Clientes};
    for (int i = 0; i < 3; ++i)
        QTest::newRow(nombres[i]) << programas[i];
}

} // namespace

class tst_Reinicio : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void accionTrasReinicio_data();
    void accionTrasReinicio();
    void registroCortado_data();
    void registroCortado();
    void servidorQueVuelveDuranteLaEspera();
    void servidorQueNoVuelve();
    void confirmacionCortada();

private:
    // Opens the program's connection on a copy of the venue's database.
    void abrir(Programa p);
    ConexionConCorte &c() { return static_cast<ConexionConCorte &>(Conexion()); }
    // Stops the server and starts it again.
    void reiniciar()
    {
        QString error;
        QVERIFY2(m_servidor.reiniciar(&error), qPrintable(error));
    }
    // The posting screen of Stock in direct-entry mode with the test's product chosen.
    std::unique_ptr<frmRegularizacionStock> pantallaEntrada(const QString &unidades);
    QStringList textos() const { return m_inst->dialogs().texts(); }

    ServidorPg m_servidor;
    bool m_hayServidor = false;
    std::unique_ptr<TestInstallation> m_inst;
    // Each product's stock against its history when the test began.
    QMap<QString, double> m_descuadres;
};

void tst_Reinicio::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    QVERIFY2(m_servidor.arrancar(&error), qPrintable(error));
    m_hayServidor = true;
    // The venue's database as a start of Principal leaves it, kept as the template each test
    // copies.
    const auto llenar = [](Connection &c) {
        crearBaseDemo(c);
        ActualizarBaseDatos(c, {kEdicion, kId1});
        ActualizarTablasAndroid(c);
        c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, "
                                 "salida, stockconsumointerno, Borrar) values (?, ?, 1.5, 10, 10, "
                                 "0, 0, 0)"),
                  {kProducto, kNombreProducto});
    };
    QVERIFY2(m_servidor.crearPlantilla(
                 QStringLiteral("venue"), QStringLiteral("hosteleria"), llenar, &error),
             qPrintable(error));
}

void tst_Reinicio::init()
{
    if (!m_hayServidor)
        QSKIP("no server of the test's own");
    m_inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
}

void tst_Reinicio::cleanup()
{
    if (QTest::currentTestFailed() && m_inst)
        for (const auto &d : m_inst->dialogs().shown)
            qWarning("shown: [%s] %s", qPrintable(d.title), qPrintable(d.text));
    CerrarVentanaError();
    ConexionSlot().reset();
    m_inst.reset();
    Globales() = {};
    GlobalesDeStock() = {};
    VariablesClientes() = {};
}

void tst_Reinicio::abrir(Programa p)
{
    QString error;
    QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("hosteleria"), &error),
             qPrintable(error));
    ConexionSlot() = std::make_unique<ConexionConCorte>();
    QVERIFY2(Conexion().open(QStringLiteral("hosteleria")), qPrintable(Conexion().lastError()));
    prepararGlobales(p, {kEdicion, kId1, kId2, kTerminal}, *m_inst);
    if (p == Programa::Stock)
        GlobalesDeStock().CodigoTienda = QStringLiteral("T1");
    m_descuadres = descuadres(Conexion());
}

std::unique_ptr<frmRegularizacionStock> tst_Reinicio::pantallaEntrada(const QString &unidades)
{
    auto f = std::make_unique<frmRegularizacionStock>();
    f->modo = 1;
    f->showModeless();
    QLineEdit *nombre = f->ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2);
    nombre->clear();
    nombre->setFocus();
    QTest::keyClicks(nombre, kNombreProducto);
    pressEnter(nombre);
    if (f->panel().codigoElegido() != kProducto)
        return nullptr;
    QLineEdit *cantidad = f->ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    cantidad->setFocus();
    QTest::keyClicks(cantidad, unidades);
    return f;
}

void tst_Reinicio::accionTrasReinicio_data()
{
    filasPorPrograma({"Principal", "Stock", "Clientes"});
}

// The server restarts while the program waits for the user. The next action finds the
// connection gone before its first statement: the program reopens it, says so once, and the
// action itself goes through.
void tst_Reinicio::accionTrasReinicio()
{
    QFETCH(Programa, programa);
    abrir(programa);
    Connection *antes = &Conexion();
    const QString recuperada = TextoConexionRecuperada(QueSePerdio::Nada);

    switch (programa) {
    case Programa::Lanzador:
        QFAIL("the launcher keeps no connection while the others run");
    case Programa::Principal: {
        Index21024 menu;
        frmopciones1024 f(menu);
        f.showModeless();
        reiniciar();
        clickControl(f, QStringLiteral("cmd_Salones"));
        QCOMPARE(textos(), QStringList{recuperada});
        QVERIFY(f.control(QStringLiteral("fr_DatosSalones"))->isVisibleTo(&f));
        break;
    }
    case Programa::Stock: {
        reiniciar();
        // The screen shown again after the restart: its search runs as it comes up.
        auto f = pantallaEntrada(QStringLiteral("2"));
        QCOMPARE(textos(), QStringList{recuperada});
        QVERIFY(f);
        ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
        pressEnter(f->ctl<QLineEdit>(QStringLiteral("Text_Unidades")));
        QCOMPARE(si.seen, 1);
        QCOMPARE(stockDelProducto(Conexion()), 12.0);
        QCOMPARE(descuadres(Conexion()), m_descuadres);
        break;
    }
    case Programa::Clientes: {
        Conexion().execute(QStringLiteral("delete from clientes"));
        for (int i = 1; i <= 3; ++i)
            Conexion().execute(
                QStringLiteral("insert into clientes (codigo, nombre) values (?, ?)"),
                {i, QStringLiteral("Cliente %1").arg(i)});
        frmClientes f;
        f.showModeless();
        reiniciar();
        clickControl(f, QStringLiteral("cmdUltimo"));
        QCOMPARE(textos(), QStringList{recuperada});
        QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtNombre"))->text(),
                 QStringLiteral("Cliente 3"));
        break;
    }
    }
    // Reopened on the object the screens hold, and told once; a loss found in time is no
    // failure of the action.
    QCOMPARE(&Conexion(), antes);
    QVERIFY(Conexion().isOpen());
    QCOMPARE(textos().size(), 1);
    QCOMPARE(m_inst->dialogs().shown.first().icon, Dialogs::Icon::Warning);
    QCOMPARE(errorLogText(*m_inst), QString());
}

void tst_Reinicio::registroCortado_data()
{
    filasPorPrograma(
        {"Principal, a room and its tables", "Stock, a direct entry", "Clientes, a new customer"});
}

// The server restarts in the middle of a save: part of it is written inside its transaction
// when the session goes. Nothing of it stays; the user is told, the screen keeps what was
// typed, and the same action done again is stored once.
void tst_Reinicio::registroCortado()
{
    QFETCH(Programa, programa);
    abrir(programa);
    const QString recuperada = TextoConexionRecuperada(QueSePerdio::UltimaAccion);

    switch (programa) {
    case Programa::Lanzador:
        QFAIL("the launcher keeps no connection while the others run");
    case Programa::Principal: {
        Index21024 menu;
        frmopciones1024 f(menu);
        f.showModeless();
        PaginaSalones &s = f.paginaSalones();
        clickControl(f, QStringLiteral("cmd_Salones"));
        clickControl(f, QStringLiteral("Command5"));
        for (const auto &[caja, texto] :
             {std::pair{"txtNombreSalon", "Terraza nueva"}, std::pair{"txt_CapacidadMesas", "3"}}) {
            f.ctl<QLineEdit>(QLatin1String(caja))->clear();
            typeInto(f, QLatin1String(caja), QLatin1String(texto));
        }
        // The room is written; its tables are not yet.
        c().cortarAntesDe(QStringLiteral("insert into mesas"), [this] { reiniciar(); });
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
        QVERIFY(c().cortada());
        QCOMPARE(textos(), QStringList{recuperada});
        QVERIFY(errorLogText(*m_inst).startsWith(
            QLatin1String("frmopciones1024_cmd_aceptarSalones_Click, Descripcion: ")));
        const QString salas
            = QStringLiteral("select count(*) from salones where nombre = 'Terraza nueva'");
        QCOMPARE(Conexion().scalar(salas).toInt(), 0);
        QVERIFY(s.modoCambios());
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
        QCOMPARE(Conexion().scalar(salas).toInt(), 1);
        QCOMPARE(Conexion()
                     .scalar(QStringLiteral("select count(*) from mesas m join salones s on "
                                            "m.salon = s.codigo where s.nombre = 'Terraza nueva'"))
                     .toInt(),
                 3);
        break;
    }
    case Programa::Stock: {
        auto f = pantallaEntrada(QStringLiteral("5"));
        QVERIFY(f);
        ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
        // The history row is written; the product's stock is not yet.
        c().cortarAntesDe(QStringLiteral("update Productos"), [this] { reiniciar(); });
        QLineEdit *cantidad = f->ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
        pressEnter(cantidad);
        QVERIFY(c().cortada());
        QCOMPARE(si.seen, 1);
        // Told once, by the reopening; the failure is logged where it happened.
        QCOMPARE(textos(), QStringList{recuperada});
        QVERIFY(errorLogText(*m_inst).startsWith(
            QLatin1String("frmRegularizacionStock_Aceptar, Descripcion: ")));
        QCOMPARE(historiaDelProducto(Conexion()), 0);
        QCOMPARE(stockDelProducto(Conexion()), 10.0);
        // The typed units wait for the user, who posts them again.
        QCOMPARE(cantidad->text(), QStringLiteral("5"));
        QCOMPARE(f->panel().codigoElegido(), kProducto);
        pressEnter(cantidad);
        QCOMPARE(si.seen, 2);
        QCOMPARE(textos().size(), 1);
        QCOMPARE(historiaDelProducto(Conexion()), 1);
        QCOMPARE(stockDelProducto(Conexion()), 15.0);
        break;
    }
    case Programa::Clientes: {
        frmClientes f;
        f.showModeless();
        const qint64 enLista = f.modelo().RecordCount();
        clickControl(f, QStringLiteral("cmdNuevo"));
        typeInto(f, QStringLiteral("txtNombre"), QStringLiteral("Nueva clienta"));
        // Inside the save's transaction, after its check of the code.
        c().cortarAntesDe(QStringLiteral("insert into Clientes"), [this] { reiniciar(); });
        clickControl(f, QStringLiteral("cmdAceptar"));
        QVERIFY(c().cortada());
        QCOMPARE(textos(), QStringList{recuperada});
        const QString nuevas
            = QStringLiteral("select count(*) from clientes where nombre = 'Nueva clienta'");
        QCOMPARE(Conexion().scalar(nuevas).toInt(), 0);
        QCOMPARE(f.modelo().RecordCount(), enLista);
        QVERIFY(f.modelo().AltaEnCurso);
        QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtNombre"))->text(),
                 QStringLiteral("Nueva clienta"));
        clickControl(f, QStringLiteral("cmdAceptar"));
        QCOMPARE(textos().size(), 1);
        QCOMPARE(Conexion().scalar(nuevas).toInt(), 1);
        QCOMPARE(f.modelo().RecordCount(), enLista + 1);
        break;
    }
    }
    QCOMPARE(descuadres(Conexion()), m_descuadres);
}

// The server is down for a while during a posting: the program waits for it with the busy
// pointer, its windows alive, and goes on once it is back.
void tst_Reinicio::servidorQueVuelveDuranteLaEspera()
{
    abrir(Programa::Stock);
    auto f = pantallaEntrada(QStringLiteral("4"));
    QVERIFY(f);
    ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
    c().cortarAntesDe(QStringLiteral("update Productos"), [this] {
        QString error;
        QVERIFY2(m_servidor.parar(&error), qPrintable(error));
        m_servidor.reanudarSinEsperar();
    });
    // Ticks while the program waits: what the windows see meanwhile.
    int conPunteroOcupado = 0;
    QTimer latido;
    latido.setInterval(5);
    QObject::connect(&latido, &QTimer::timeout, [&] {
        if (!c().cortada() || c().isOpen())
            return;
        const QCursor *puntero = QGuiApplication::overrideCursor();
        if (puntero && puntero->shape() == Qt::WaitCursor)
            ++conPunteroOcupado;
    });
    latido.start();
    pressEnter(f->ctl<QLineEdit>(QStringLiteral("Text_Unidades")));
    latido.stop();
    QVERIFY(m_servidor.esperarReanudacion());
    QVERIFY(conPunteroOcupado > 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(textos(), QStringList{TextoConexionRecuperada(QueSePerdio::UltimaAccion)});
    QVERIFY(Conexion().isOpen());
    QCOMPARE(descuadres(Conexion()), m_descuadres);
    QCOMPARE(historiaDelProducto(Conexion()), 0);
}

// The server does not come back within the wait: the driver's text, then the connection-loss
// notice, whose button ends the program.
void tst_Reinicio::servidorQueNoVuelve()
{
    abrir(Programa::Stock);
    m_inst->platform().setReconnectWaitMs(0);
    auto f = pantallaEntrada(QStringLiteral("3"));
    QVERIFY(f);
    ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
    ScreenClicker aviso(QStringLiteral("frmAvisoConexion"), QStringLiteral("Command3"));
    c().cortarAntesDe(QStringLiteral("update Productos"), [this] {
        QString error;
        QVERIFY2(m_servidor.parar(&error), qPrintable(error));
    });
    pressEnter(f->ctl<QLineEdit>(QStringLiteral("Text_Unidades")));
    QString error;
    QVERIFY2(m_servidor.reanudar(&error), qPrintable(error));
    QCOMPARE(aviso.seen, 1);
    QCOMPARE(m_inst->ended, QList<int>{0});
    const auto &vistos = m_inst->dialogs().shown;
    QCOMPARE(vistos.size(), 1);
    // The driver's own text, in a plain box.
    QVERIFY(!vistos.last().text.isEmpty());
    QVERIFY(vistos.last().text != TextoConexionRecuperada(QueSePerdio::UltimaAccion));
    QCOMPARE(vistos.last().icon, Dialogs::Icon::None);
    QCOMPARE(vistos.last().title, QString());
    QVERIFY(!QGuiApplication::overrideCursor());

    Connection lector;
    QVERIFY(lector.open(QStringLiteral("hosteleria")));
    QCOMPARE(descuadres(lector), m_descuadres);
    QCOMPARE(historiaDelProducto(lector), 0);
}

// The loss cuts the posting's confirmation: the program cannot know whether the server
// committed it, and says so instead of inviting a second posting.
void tst_Reinicio::confirmacionCortada()
{
    abrir(Programa::Stock);
    auto f = pantallaEntrada(QStringLiteral("6"));
    QVERIFY(f);
    ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
    c().cortarAntesDe(QStringLiteral("COMMIT"), [this] { reiniciar(); });
    pressEnter(f->ctl<QLineEdit>(QStringLiteral("Text_Unidades")));
    QVERIFY(c().cortada());
    QCOMPARE(textos(), QStringList{TextoConexionRecuperada(QueSePerdio::QuizaLaUltimaAccion)});
    QVERIFY(Conexion().isOpen());
    // Whole or absent: here the server never had the confirmation.
    QCOMPARE(stockDelProducto(Conexion()), 10.0);
    QCOMPARE(descuadres(Conexion()), m_descuadres);
}

QTEST_MAIN(tst_Reinicio)
#include "tst_reinicio.moc"
