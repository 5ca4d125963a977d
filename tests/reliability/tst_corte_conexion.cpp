// The connection to the venue's server cut at a chosen statement, by a wire-level proxy between
// the program and the server: before the statement reaches the server, once it has gone, or once
// the server has answered it and the answer is lost on the way. Principal's, Stock's and the
// launcher's real screens and starts meet the cut; each time the user is told exactly once, with
// the right meaning (nothing lost, not saved, may have been saved, cannot connect), the database
// is as the message says, the screen the user was on stays in front, and the log's last line
// names the real cause.

#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Arranque.h"
#include "ArranqueClientes.h"
#include "ArranqueStock.h"
#include "ButtonPanel.h"
#include "CambioEnCamino.h"
#include "Conexion.h"
#include "DataSource.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "GridModel.h"
#include "GridView.h"
#include "Index21024.h"
#include "Lanzador.h"
#include "Login.h"
#include "ProgramFakes.h"
#include "ProgramasDePrueba.h"
#include "ProxyCorte.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "ShippedDatabase.h"
#include "TestSupport.h"
#include "WindowRegistry.h"
#include "frmClave1024.h"
#include "frmEntradaStock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace ProcesoHijo;

namespace {

const QString kProducto = QStringLiteral("990001");
const QString kProveedor = QStringLiteral("990");
constexpr qint64 kPedido = 990;
constexpr int kEmpleado = 7;
const QString kClave = QStringLiteral("77");

// What the user is told, once.
enum class Dicho {
    Nada,          // nothing was lost
    NoLeido,       // nothing was saved or lost, but a read did not come
    NoGuardado,    // the last action was not saved
    QuizaGuardado, // the last action may have been saved
    NoSeConecta,   // the connection could not be opened again
};

QString texto(Dicho d)
{
    switch (d) {
    case Dicho::Nada:
        return TextoConexionRecuperada(QueSePerdio::Nada);
    case Dicho::NoLeido:
        return TextoConexionRecuperada(QueSePerdio::Lectura);
    case Dicho::NoGuardado:
        return TextoConexionRecuperada(QueSePerdio::UltimaAccion);
    case Dicho::QuizaGuardado:
        return TextoConexionRecuperada(QueSePerdio::QuizaLaUltimaAccion);
    case Dicho::NoSeConecta:
        break;
    }
    return {};
}

// The text of the Spanish cause when the server cannot be reached through `puerto`.
QString causaNoSeConecta(int puerto)
{
    return QStringLiteral("No se puede conectar con el servidor de la base de datos (127.0.0.1, "
                          "puerto %1).")
        .arg(puerto);
}

class Prueba;

// One row: the screen the user is on, the touch, where the connection is cut, and what must
// come of it.
struct Caso
{
    Programa programa = Programa::Stock;
    // Shows the screen the user is on, ready for the touch.
    std::function<Form *(Prueba &)> abrir;
    // The cut: the statement holding `marca`, at `momento`; none when `marca` is empty.
    QString marca;
    ProxyCorte::Momento momento = ProxyCorte::Momento::Antes;
    // The touch.
    // The screen the user is on, none when the touch opens the first one.
    std::function<void(Prueba &, Form *)> tocar;
    Dicho dicho = Dicho::Nada;
    // The database as the message says, and the screen as the database.
    std::function<void(Prueba &, Form &)> comprobar;
    // How the log's last line begins ("" when nothing is logged).
    QString registro;
};

} // namespace

Q_DECLARE_METATYPE(Caso)
Q_DECLARE_METATYPE(Programa)

namespace {

class Prueba
{
public:
    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<ProxyCorte> proxy;
    std::unique_ptr<Connection> lector;
    std::vector<std::unique_ptr<Form>> pantallas;
    QString base;

    Connection &leer() { return *lector; }
    FakeDialogs &dialogos() { return inst->dialogs(); }
    template<class F>
    F &pantalla()
    {
        pantallas.push_back(std::make_unique<F>());
        return static_cast<F &>(*pantallas.back());
    }
};

// The venue's database with what the rows work on: a product, a supplier with one open order,
// an employee and this computer's rows.
void llenar(Connection &c)
{
    crearBaseDemo(c);
    ActualizarBaseDatos(c, {kEdicion, kId1});
    c.execute(
        QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, salida, "
                       "stockconsumointerno, Borrar, proveedor) values (?, 'Producto del "
                       "corte', 1.5, 10, 10, 0, 0, 0, ?)"),
        {kProducto, kProveedor});
    c.execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
              {kProveedor, QStringLiteral("Proveedor del corte"), false});
    c.execute(QStringLiteral("insert into pedidos (cod, proveedor, fecha, estado, observaciones) "
                             "values (?, ?, ?, ?, ?)"),
              {kPedido, kProveedor, kHoy.addDays(-1), QStringLiteral("1"), QString()});
    c.execute(QStringLiteral(
                  "insert into pedidosdet (pedido, producto, unidades, coste) values (?, ?, ?, ?)"),
              {kPedido, kProducto, 6.0, 1.5});
    c.execute(QStringLiteral("insert into empleados (codigo, nombre, apellidos, usuario, clave, "
                             "baja) values (?, 'Eva', 'Sanz', 'EVA', ?, ?)"),
              {kEmpleado, kClave, false});
    c.execute(QStringLiteral("delete from opciones_terminal where identificador = ?"),
              {kId1 + kId2});
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, id_color, "
                             "colorpredefinido, empleado) values (?, 1, 0, 0)"),
              {kId1 + kId2});
}

QString estadoPedido(Prueba &p)
{
    return p.leer()
        .scalar(QStringLiteral("select estado from pedidos where cod = ?"), {kPedido})
        .toString();
}

// Stock's goods received, the order open on it.
Form *entradaConPedido(Prueba &p)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    GridView *g = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    clickGridRow(g, gridRowOf(g, QStringLiteral("cod"), kPedido));
    if (!f.control(QStringLiteral("cmd_cerrarPedido"))->isVisible())
        return nullptr;
    return &f;
}

// Stock's goods received, its open orders listed.
Form *entradaEnLista(Prueba &p)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    return &f;
}

void cerrarPedido(Prueba &p, Form *f)
{
    p.dialogos().answers << true;
    clickControl(*f, QStringLiteral("cmd_cerrarPedido"));
}

// The screen shows the order as the database holds it: the list has it while it is open, not
// once it is closed; its lines, with "Cerrar Pedido" to close it, show only while it is open.
void pedidoComoEnLaBase(Prueba &p, Form &f)
{
    const bool abierto = estadoPedido(p) != QLatin1String("2");
    if (!f.control(QStringLiteral("frPedidos"))->isVisible()) {
        QVERIFY2(abierto, "the order is closed, and its lines are still shown to close it");
        QVERIFY(f.control(QStringLiteral("frDetalles"))->isVisible());
        QVERIFY(f.control(QStringLiteral("cmd_cerrarPedido"))->isVisible());
        return;
    }
    GridView *g = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    QCOMPARE(gridRowOf(g, QStringLiteral("cod"), kPedido) >= 0, abierto);
}

// Principal's login, the employee chosen and her password typed.
Form *claveLista(Prueba &p)
{
    auto &f = p.pantalla<frmClave1024>();
    f.showModeless();
    waitUntilActive(&f);
    auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
    for (int i = 0; i < panel->buttonCount(); ++i)
        if (panel->button(i)->toolTip() == QLatin1String("Eva Sanz"))
            panel->button(i)->click();
    f.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(kClave);
    return &f;
}

int empleadoDelTerminal(Prueba &p)
{
    return p.leer()
        .scalar(QStringLiteral("select empleado from opciones_terminal where identificador = ?"),
                {kId1 + kId2})
        .toInt();
}

// A screen of the test whose touch posts goods received without an order.
class PantallaDeAlta : public Form
{
public:
    PantallaDeAlta()
    {
        build(testFormSpec(QStringLiteral("frmAlta"), 6000, 3000),
              {{.name = "cmdAlta",
                .kind = ControlKind::CommandButton,
                .left = 300,
                .top = 300,
                .width = 1200,
                .height = 600}});
        onClick(QStringLiteral("cmdAlta"), [this] {
            RegistroStock r(Conexion(), QString());
            AvisarResultadoRegistro(
                r.Registrar(MovimientoStock::entradaDirecta(kProducto, 2, QString())),
                QStringLiteral("frmAlta_cmdAlta_Click"),
                this);
        });
    }
};

double stockDelProducto(Prueba &p)
{
    return p.leer()
        .scalar(QStringLiteral("select stock from Productos where Codigo = ?"), {kProducto})
        .toDouble();
}

int entradasDelMenu(Prueba &p)
{
    return p.leer()
        .scalar(QStringLiteral("select entradas from entradas1 where formulario = ?"),
                {QStringLiteral("Index21024")})
        .toInt();
}

} // namespace

class tst_CorteConexion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void corte_data();
    void corte();
    void inalcanzable_data();
    void inalcanzable();
    void servidorPerdidoEnElArranque_data();
    void servidorPerdidoEnElArranque();

private:
    // A copy of the venue's database, reached through the proxy as `hosteleria`, and directly
    // as `directo` by the test's own connection.
    void preparar(Prueba &p, Programa programa);
    // What a program's start needs besides its database: the launcher's cache of this
    // computer's identity, and Principal running (for Stock and Clientes).
    void prepararArranque(Prueba &p);
    // Runs `programa`'s start, which ends before its first screen (Principal's without a
    // login), touching the connection-loss notice's button once it is up; `antesDelAviso` gets
    // how many boxes came before it (-1: the notice never came).
    void arrancarHastaElAviso(Prueba &p, Programa programa, qsizetype &antesDelAviso);

    ServidorPg m_servidor;
    bool m_hayServidor = false;
    std::unique_ptr<Prueba> m_p;
};

void tst_CorteConexion::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    QVERIFY2(m_servidor.arrancar(&error), qPrintable(error));
    m_hayServidor = true;
    QVERIFY2(m_servidor.crearPlantilla(
                 QStringLiteral("venue"), QStringLiteral("hosteleria"), llenar, &error),
             qPrintable(error));
}

void tst_CorteConexion::cleanup()
{
    if (m_p && m_p->inst)
        contarSiFalla(*m_p->inst);
    CerrarVentanaError();
    if (m_p) {
        m_p->pantallas.clear();
        m_p->lector.reset();
    }
    ocultarPantallas();
    ConexionSlot().reset();
    m_p.reset();
    Globales() = {};
    GlobalesDeStock() = {};
    VariablesClientes() = {};
}

void tst_CorteConexion::preparar(Prueba &p, Programa programa)
{
    p.inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    p.inst->platform().setReconnectWaitMs(10000);
    QString error;
    QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("directo"), &error),
             qPrintable(error));
    const auto directo = DataSource::find(QStringLiteral("directo"));
    QVERIFY(directo);
    p.base = directo->database();
    p.proxy = std::make_unique<ProxyCorte>(directo->entry(QStringLiteral("Servername")),
                                           directo->entry(QStringLiteral("Port")).toInt());
    QVERIFY2(p.proxy->arrancar(&error), qPrintable(error));
    escribirOrigenPorProxy(QStringLiteral("hosteleria"), *directo, *p.proxy);
    p.inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
    p.lector = std::make_unique<Connection>();
    QVERIFY2(p.lector->open(QStringLiteral("directo")), qPrintable(p.lector->lastError()));
    AbrirConexion();
    QVERIFY2(Conexion().isOpen(), qPrintable(Conexion().lastError()));
    prepararGlobales(programa, {kEdicion, kId1, kId2, kTerminal}, *p.inst);
    if (programa == Programa::Principal) {
        Globales().NombreEmpresa = QStringLiteral("Bar Pruebas");
        CargarEmpleados(Conexion(), Globales());
    }
    if (programa == Programa::Stock)
        GlobalesDeStock().EmpleadoActual = kEmpleado;
}

void tst_CorteConexion::corte_data()
{
    QTest::addColumn<Caso>("caso");
    using M = ProxyCorte::Momento;
    const QString perdida = QStringLiteral("Se ha perdido la conexión con el servidor de la base "
                                           "de datos.");

    // A change on its own, which is its own commit: cut once it went out, or once answered, the
    // server may have made it. The user is told so once, and the screen shows what the
    // database holds.
    for (const auto &[momento, nombre] :
         {std::pair{M::Enviada, "enviada"}, std::pair{M::Respondida, "respondida"}}) {
        QTest::newRow(qPrintable(QStringLiteral("cerrar el pedido, %1").arg(QLatin1String(nombre))))
            << Caso{.programa = Programa::Stock,
                    .abrir = entradaConPedido,
                    .marca = QStringLiteral("update pedidos set estado"),
                    .momento = momento,
                    .tocar = cerrarPedido,
                    .dicho = Dicho::QuizaGuardado,
                    .comprobar =
                        [momento](Prueba &p, Form &f) {
                            if (momento == M::Respondida)
                                QCOMPARE(estadoPedido(p), QStringLiteral("2"));
                            pedidoComoEnLaBase(p, f);
                        },
                    .registro = QStringLiteral("frmEntradaStock_cmd_cerrarPedido_Click, "
                                               "Descripcion: ")
                                + perdida};
        QTest::newRow(
            qPrintable(QStringLiteral("empleado de la clave, %1").arg(QLatin1String(nombre))))
            << Caso{.programa = Programa::Principal,
                    .abrir = claveLista,
                    .marca = QStringLiteral("update opciones_terminal"),
                    .momento = momento,
                    .tocar
                    = [](Prueba &, Form *f) { clickControl(*f, QStringLiteral("cmd_aceptar")); },
                    .dicho = Dicho::QuizaGuardado,
                    .comprobar =
                        [momento](Prueba &p, Form &f) {
                            if (momento == M::Respondida)
                                QCOMPARE(empleadoDelTerminal(p), kEmpleado);
                            // The login waits for the user, who checks and touches again.
                            QVERIFY(f.isVisible());
                            clickControl(f, QStringLiteral("cmd_aceptar"));
                            QVERIFY(!f.isVisible());
                            QCOMPARE(empleadoDelTerminal(p), kEmpleado);
                        },
                    .registro
                    = QStringLiteral("frmClave1024_cmd_aceptar_Click, Descripcion: ") + perdida};
    }
    // Cut before it reached the server the change was not made, but the program, which sent it,
    // cannot tell that from a server that went once it had come: it may have been.
    QTest::newRow("cerrar el pedido, antes")
        << Caso{.programa = Programa::Stock,
                .abrir = entradaConPedido,
                .marca = QStringLiteral("update pedidos set estado"),
                .momento = M::Antes,
                .tocar = cerrarPedido,
                .dicho = Dicho::QuizaGuardado,
                .comprobar =
                    [](Prueba &p, Form &f) {
                        QCOMPARE(estadoPedido(p), QStringLiteral("1"));
                        pedidoComoEnLaBase(p, f);
                    },
                .registro = QStringLiteral("frmEntradaStock_cmd_cerrarPedido_Click, Descripcion: ")
                            + perdida};

    // A change inside a transaction: cut anywhere before its confirmation it is undone whole;
    // its confirmation's answer lost, it may have been made.
    QTest::newRow("alta en una transacción, respondida")
        << Caso{.programa = Programa::Stock,
                .abrir = [](Prueba &p) -> Form * {
                    auto &f = p.pantalla<PantallaDeAlta>();
                    f.showModeless();
                    waitUntilActive(&f);
                    return &f;
                },
                .marca = QStringLiteral("insert into HistoricoStock"),
                .momento = M::Respondida,
                .tocar = [](Prueba &, Form *f) { clickControl(*f, QStringLiteral("cmdAlta")); },
                .dicho = Dicho::NoGuardado,
                .comprobar = [](Prueba &p, Form &) { QCOMPARE(stockDelProducto(p), 10.0); },
                .registro = QStringLiteral("frmAlta_cmdAlta_Click, Descripcion: ") + perdida};
    QTest::newRow("alta en una transacción, confirmación respondida")
        << Caso{.programa = Programa::Stock,
                .abrir = [](Prueba &p) -> Form * {
                    auto &f = p.pantalla<PantallaDeAlta>();
                    f.showModeless();
                    waitUntilActive(&f);
                    return &f;
                },
                .marca = QStringLiteral("commit"),
                .momento = M::Respondida,
                .tocar = [](Prueba &, Form *f) { clickControl(*f, QStringLiteral("cmdAlta")); },
                .dicho = Dicho::QuizaGuardado,
                .comprobar = [](Prueba &p, Form &) { QCOMPARE(stockDelProducto(p), 12.0); },
                .registro = QStringLiteral("frmAlta_cmdAlta_Click, Descripcion: ") + perdida};

    // A read whose answer was lost: nothing was being saved, and what it was to show did not
    // come; the touch is done again.
    QTest::newRow("lectura, respondida") << Caso{
        .programa = Programa::Stock,
        .abrir = entradaEnLista,
        .marca = QStringLiteral("from pedidos p"),
        .momento = M::Respondida,
        .tocar = [](Prueba &, Form *f) { clickControl(*f, QStringLiteral("cmdPendientes")); },
        .dicho = Dicho::NoLeido,
        .comprobar =
            [](Prueba &p, Form &f) {
                QCOMPARE(estadoPedido(p), QStringLiteral("1"));
                clickControl(f, QStringLiteral("cmdPendientes"));
                pedidoComoEnLaBase(p, f);
            },
        .registro = QStringLiteral("frmEntradaStock_")};

    // The connection goes again while the reconnection's message is up: the statement looks
    // again before it goes, and the touch is told once.
    QTest::newRow("segunda pérdida con el mensaje arriba")
        << Caso{.programa = Programa::Stock,
                .abrir = entradaConPedido,
                .tocar =
                    [](Prueba &p, Form *f) {
                        // Both losses are found before a statement meets them: the proxy's
                        // thread closes the connection, and the program's idle end reads that.
                        p.proxy->cortarTodo();
                        QTest::qWait(300);
                        auto otraVez = std::make_shared<bool>(true);
                        p.dialogos().alMostrar = [&p, otraVez](const FakeDialogs::Shown &s) {
                            if (s.question || !std::exchange(*otraVez, false))
                                return;
                            p.proxy->cortarTodo();
                            QTest::qWait(300);
                        };
                        cerrarPedido(p, f);
                    },
                .dicho = Dicho::Nada,
                .comprobar =
                    [](Prueba &p, Form &f) {
                        QCOMPARE(estadoPedido(p), QStringLiteral("2"));
                        pedidoComoEnLaBase(p, f);
                    }};

    // The connection cut as "Configuración" opens, and the server unreachable after it: the wait
    // ends in one box naming the server it cannot connect with, then the connection-loss
    // notice; the log's last line says so, and the screen's load does not run once more.
    QTest::newRow("reapertura que falla")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    auto &menu = p.pantalla<Index21024>();
                    menu.showModeless();
                    waitUntilActive(&menu);
                    p.inst->platform().setReconnectWaitMs(1500);
                    return &menu;
                },
                .marca = QStringLiteral("from opciones"),
                .momento = M::Antes,
                .tocar =
                    [](Prueba &p, Form *menu) {
                        p.proxy->rechazar(true);
                        // The notice's button ends the program; a real one leaves every loop
                        // there, the test's closes what is still up.
                        const ScreenClicker aviso(QStringLiteral("frmAvisoConexion"),
                                                  QStringLiteral("Command3"));
                        QTimer cerrar;
                        cerrar.setInterval(20);
                        QObject::connect(&cerrar, &QTimer::timeout, &cerrar, [] {
                            if (auto *f = qobject_cast<Form *>(QApplication::activeModalWidget());
                                f && f->objectName() == QLatin1String("frmopciones1024"))
                                f->unload();
                        });
                        cerrar.start();
                        clickControl(*menu, QStringLiteral("cmd_Configuracion"));
                        QCOMPARE(aviso.seen, 1);
                        QCOMPARE(p.inst->ended, QList<int>{0});
                    },
                .dicho = Dicho::NoSeConecta,
                .comprobar = [](Prueba &, Form &) { QVERIFY(!Conexion().isOpen()); },
                .registro = QStringLiteral("RecuperarConexion, Descripcion: ")
                            + TextoSinReconexion(QString()).simplified()};

    // A load whose change went out and whose answer was lost, and one whose later read met the
    // loss: the load runs again on the new connection and counts the opening once.
    for (const auto &[marca, nombre] :
         {std::pair{"update entradas1", "su cambio respondido"},
          std::pair{"from confticket", "una lectura tras su cambio"}}) {
        QTest::newRow(qPrintable(QStringLiteral("carga del menú, %1").arg(QLatin1String(nombre))))
            << Caso{.programa = Programa::Principal,
                    .abrir = [](Prueba &p) -> Form * {
                        p.leer().execute(QStringLiteral("insert into entradas1 (formulario, "
                                                        "empleado, entradas, ultimafecha) values "
                                                        "(?, ?, 2, ?)"),
                                         {QStringLiteral("Index21024"),
                                          QStringLiteral("0"),
                                          kHoy.toString(QStringLiteral("dd/MM/yyyy"))});
                        return nullptr;
                    },
                    .marca = QString::fromLatin1(marca),
                    .momento = M::Respondida,
                    .tocar =
                        [](Prueba &p, Form *) {
                            auto &menu = p.pantalla<Index21024>();
                            menu.showModeless();
                            waitUntilActive(&menu);
                        },
                    .dicho = Dicho::Nada,
                    .comprobar = [](Prueba &p, Form &) { QCOMPARE(entradasDelMenu(p), 3); },
                    .registro = QString()};
    }
}

// The connection cut at one statement of one touch: exactly one message, with the right
// meaning; the database as it says; the screen the user was on in front; the log's last line
// naming the real cause.
void tst_CorteConexion::corte()
{
    QFETCH(Caso, caso);
    if (!m_hayServidor)
        QSKIP("no server of the test's own");
    m_p = std::make_unique<Prueba>();
    Prueba &p = *m_p;
    preparar(p, caso.programa);
    if (QTest::currentTestFailed())
        return;
    Form *f = caso.abrir(p);
    if (QTest::currentTestFailed())
        return;
    // The user was on a screen when he touched (a screen being opened has none before it).
    const bool enPantalla = f != nullptr;
    QCOMPARE(p.dialogos().texts(), QStringList());
    const qsizetype antes = p.dialogos().shown.size();
    if (!caso.marca.isEmpty())
        p.proxy->cortarEn(caso.marca, caso.momento);
    caso.tocar(p, f);
    if (QTest::currentTestFailed())
        return;
    if (!caso.marca.isEmpty())
        QVERIFY2(p.proxy->cortado(), "the cut never came");
    if (!f && !p.pantallas.empty())
        f = p.pantallas.back().get();

    // Exactly one message about the connection, and no other box but the touch's questions.
    QStringList dichos;
    for (qsizetype i = antes; i < p.dialogos().shown.size(); ++i)
        if (!p.dialogos().shown.at(i).question)
            dichos << p.dialogos().shown.at(i).text;
    if (caso.dicho == Dicho::NoSeConecta) {
        // Which server, which port, and the driver's words.
        QCOMPARE(dichos.size(), 1);
        QVERIFY2(dichos.first().startsWith(TextoSinReconexion(QString()).trimmed()),
                 qPrintable(dichos.first()));
        QVERIFY2(dichos.first().contains(causaNoSeConecta(p.proxy->puerto())),
                 qPrintable(dichos.first()));
    } else {
        QCOMPARE(dichos, QStringList{texto(caso.dicho)});
    }
    // It belongs to the screen the user was on, which is in front once it is read.
    if (enPantalla) {
        const auto &box = p.dialogos().shown.last();
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(f));
        if (f->isVisible() && caso.dicho != Dicho::NoSeConecta)
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(f));
    }
    if (caso.dicho != Dicho::NoSeConecta)
        QVERIFY(Conexion().isOpen());

    p.dialogos().alMostrar = {};
    caso.comprobar(p, *f);
    const QString registro = errorLogText(*p.inst).trimmed();
    if (caso.registro.isEmpty())
        QVERIFY2(!registro.contains(QLatin1String("cerrada")), qPrintable(registro));
    else
        QVERIFY2(registro.startsWith(caso.registro), qPrintable(registro));
}

void tst_CorteConexion::inalcanzable_data()
{
    QTest::addColumn<Programa>("programa");
    QTest::newRow("el lanzador") << Programa::Lanzador;
    QTest::newRow("Principal") << Programa::Principal;
    QTest::newRow("Stock") << Programa::Stock;
    QTest::newRow("Clientes") << Programa::Clientes;
}

// A server nobody answers for at a program's start: one box with the Spanish cause (which
// server, which port) and the driver's words after it, then the connection-loss notice; the
// log's last line says the same.
void tst_CorteConexion::inalcanzable()
{
    QFETCH(Programa, programa);
    if (!m_hayServidor)
        QSKIP("no server of the test's own");
    m_p = std::make_unique<Prueba>();
    Prueba &p = *m_p;
    p.inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    // A port of loopback nobody listens on.
    int puerto = 0;
    {
        ProxyCorte cerrado(QStringLiteral("127.0.0.1"), 1);
        QVERIFY(cerrado.arrancar());
        puerto = cerrado.puerto();
    }
    writePgSource(QStringLiteral("hosteleria"),
                  {{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("port"), QString::number(puerto)},
                   {QStringLiteral("user"), QStringLiteral("tez")},
                   {QStringLiteral("password"), QStringLiteral("x")}},
                  QStringLiteral("hosteleria"));
    prepararArranque(p);
    if (QTest::currentTestFailed())
        return;
    qsizetype antesDelAviso = -1;
    arrancarHastaElAviso(p, programa, antesDelAviso);
    QVERIFY(!p.inst->ended.isEmpty());
    // Stock says it in a box of its own and ends; the others' notice follows their box.
    if (programa == Programa::Stock) {
        QCOMPARE(antesDelAviso, -1);
        QCOMPARE(p.dialogos().shown.size(), 1);
    } else {
        QVERIFY2(antesDelAviso >= 0, "the connection-loss notice never came");
        QCOMPARE(antesDelAviso, 1);
    }
    const QString dicho = p.dialogos().shown.first().text;
    QVERIFY2(dicho.contains(causaNoSeConecta(puerto) + QStringLiteral("\n\n")), qPrintable(dicho));
    // The driver's words follow.
    QVERIFY(!dicho.endsWith(causaNoSeConecta(puerto) + QStringLiteral("\n\n")));
    const QStringList lineas = errorLogLines(*p.inst);
    QVERIFY(!lineas.isEmpty());
    QVERIFY2(lineas.last().startsWith(QStringLiteral("AbrirConexion, Descripcion: ")
                                      + causaNoSeConecta(puerto)),
             qPrintable(lineas.last()));
}

void tst_CorteConexion::prepararArranque(Prueba &p)
{
    p.inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
    {
        // The launcher's cache of this computer's identity, which the programs read first.
        Connection informes;
        QVERIFY(informes.open(QStringLiteral("informes")));
        createReportsDatabase(informes);
        informes.execute(
            QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
            {kId2, kId1});
    }
    // Stock and Clientes start only beside Principal.
    p.inst->platform().windowRegistry().announce(QStringLiteral("Principal"));
    auto programas = std::make_shared<FakeProgramControl>();
    programas->run(QStringLiteral("Principal"));
    p.inst->platform().setProgramControl(programas);
    p.inst->platform().setProgramStarter(std::make_shared<FakeProgramStarter>());
}

void tst_CorteConexion::arrancarHastaElAviso(Prueba &p, Programa programa, qsizetype &antesDelAviso)
{
    antesDelAviso = -1;
    QTimer aviso;
    aviso.setInterval(20);
    connect(&aviso, &QTimer::timeout, &aviso, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *n = qobject_cast<frmAvisoConexion *>(w); n && n->isVisible()) {
                if (antesDelAviso < 0)
                    antesDelAviso = p.dialogos().shown.size();
                n->ctl<QPushButton>(QStringLiteral("Command3"))->click();
            }
    });
    aviso.start();
    switch (programa) {
    case Programa::Lanzador: {
        Lanzador lanzador(kEdicion);
        QCOMPARE(lanzador.Main(), 1);
        break;
    }
    case Programa::Principal: {
        PantallasArranque pantallas;
        pantallas.login = [] {};
        std::unique_ptr<Form> menu;
        pantallas.menu = [&menu] {
            menu = std::make_unique<frmInfo>();
            menu->showModeless();
            return menu.get();
        };
        QCOMPARE(Main(pantallas), FinArranque::Terminado);
        LiberarPantallasArranque();
        break;
    }
    case Programa::Stock:
        QCOMPARE(MainStock([]() -> Form * { return nullptr; }), FinArranqueStock::Terminado);
        LiberarStock();
        break;
    case Programa::Clientes:
        QCOMPARE(MainClientes(), FinArranqueClientes::Terminado);
        LiberarPantallaClientes();
        break;
    }
}

void tst_CorteConexion::servidorPerdidoEnElArranque_data()
{
    QTest::addColumn<Programa>("programa");
    QTest::addColumn<QString>("marca");
    QTest::newRow("el lanzador, la base de las copias")
        << Programa::Lanzador << QStringLiteral("from empresas");
    // After the upgrade and the settings, once the launcher is closed.
    QTest::newRow("Principal, la plantilla del ticket")
        << Programa::Principal << QStringLiteral("from datosimpresion");
    QTest::newRow("Stock, los ajustes del equipo")
        << Programa::Stock << QStringLiteral("from Opciones where identificador");
    QTest::newRow("Clientes, las altas de la clínica")
        << Programa::Clientes << QStringLiteral("from relaciones_fijas where datoA");
}

// The connection lost at a statement of a program's start, and the server gone for good: the
// wait ends in one box naming the server it cannot connect with, then the connection-loss
// notice, whose button ends the program; the start says nothing else (never that the program
// could not start for a lost connection, as if nobody had tried again), and the log's last line
// says why it ended.
void tst_CorteConexion::servidorPerdidoEnElArranque()
{
    QFETCH(Programa, programa);
    QFETCH(QString, marca);
    if (!m_hayServidor)
        QSKIP("no server of the test's own");
    m_p = std::make_unique<Prueba>();
    Prueba &p = *m_p;
    p.inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    p.inst->platform().setReconnectWaitMs(1500);
    QString error;
    QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("directo"), &error),
             qPrintable(error));
    const auto directo = DataSource::find(QStringLiteral("directo"));
    QVERIFY(directo);
    p.proxy = std::make_unique<ProxyCorte>(directo->entry(QStringLiteral("Servername")),
                                           directo->entry(QStringLiteral("Port")).toInt());
    QVERIFY2(p.proxy->arrancar(&error), qPrintable(error));
    escribirOrigenPorProxy(QStringLiteral("hosteleria"), *directo, *p.proxy);
    prepararArranque(p);
    if (QTest::currentTestFailed())
        return;
    p.proxy->cortarEn(marca, ProxyCorte::Momento::Antes);
    p.proxy->rechazarTrasCortar(true);

    qsizetype antesDelAviso = -1;
    arrancarHastaElAviso(p, programa, antesDelAviso);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(p.proxy->cortado(), "the cut never came");
    QVERIFY2(antesDelAviso >= 0, "the connection-loss notice never came");
    QCOMPARE(p.inst->ended, QList<int>{0});
    const QStringList dichos = p.dialogos().texts();
    QCOMPARE(dichos.size(), 1);
    QCOMPARE(antesDelAviso, 1);
    QVERIFY2(dichos.first().startsWith(TextoSinReconexion(QString()).trimmed()),
             qPrintable(dichos.first()));
    QVERIFY2(dichos.first().contains(causaNoSeConecta(p.proxy->puerto())),
             qPrintable(dichos.first()));
    const QStringList lineas = errorLogLines(*p.inst);
    QVERIFY(!lineas.isEmpty());
    QVERIFY2(lineas.last().startsWith(QStringLiteral("RecuperarConexion, Descripcion: ")
                                      + TextoSinReconexion(QString()).simplified()),
             qPrintable(lineas.last()));
}

QTEST_MAIN(tst_CorteConexion)
#include "tst_corte_conexion.moc"
