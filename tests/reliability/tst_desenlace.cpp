// One touch, one outcome, told as it is. Stock's real posting screens, on a server of the test's
// own, meet the loss of their connection at a chosen moment of a touch: a wire-level proxy cuts
// it at a chosen statement (before it goes, once it has gone, once it was answered), or the
// network goes silent (its packets dropped, so that neither kernel answers). Each time the user
// is told once, and what he is told matches the database and what ran after the box: nothing is
// written once the box is up, a posting the box says was not saved is not in the database, and
// the screen shows what the database holds, where he checks before posting again.

#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "GridView.h"
#include "PanelBusquedaProducto.h"
#include "ProgramasDePrueba.h"
#include "ProxyCorte.h"
#include "RedPropia.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "TestSupport.h"
#include "frmDevProveedor.h"
#include "frmEntradaStock.h"
#include "frmInventario08.h"
#include "frmRegularizacionStock.h"
#include "frmTraspasosConsumoInterno.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace ProcesoHijo;

namespace {

const QString kProducto = QStringLiteral("990001");
const QString kNombre = QStringLiteral("Producto del desenlace");
const QString kProveedor = QStringLiteral("990");
constexpr qint64 kPedido = 990;
constexpr int kEmpleado = 7;
// The postings' lock (RegistroStock), which another computer holds in a row.
constexpr qint64 kCerrojoPostings = 0x53544F4B;
// A statement into the silence fails within this.
constexpr qint64 kLimiteSentenciaMs = 15000;

// How the connection is lost.
enum class Corte {
    Proxy,                // the proxy cuts it at the statement holding `marca`, at `momento`
    MudaAlConfirmar,      // the network goes silent as the confirmation's "Aceptar" is touched
    MudaEnLaConfirmacion, // ... as the posting's COMMIT goes out
    MudaEsperandoCerrojo, // ... while the posting waits for the lock another computer holds
};

// What the database holds of the test's product and order.
struct Estado
{
    double stock = 0;
    double cocina = 0;
    int historia = 0;
    double recibidas = 0;
    QString pedido;

    bool operator==(const Estado &) const = default;
};

char *toString(const Estado &e)
{
    return qstrdup(QStringLiteral("stock %1, cocina %2, historia %3, recibidas %4, pedido %5")
                       .arg(e.stock)
                       .arg(e.cocina)
                       .arg(e.historia)
                       .arg(e.recibidas)
                       .arg(e.pedido)
                       .toUtf8()
                       .constData());
}

class Prueba;

struct Caso
{
    // Shows the screen the user is on, ready for the touch.
    std::function<Form *(Prueba &)> abrir;
    Corte corte = Corte::Proxy;
    QString marca;
    ProxyCorte::Momento momento = ProxyCorte::Momento::Antes;
    // The touch; the posting's confirmation is accepted.
    std::function<void(Prueba &, Form &)> tocar;
    // Whether the touch asks its confirmation on the posting's own screen (frmAviso).
    bool confirma = true;
    QueSePerdio dicho = QueSePerdio::Nada;
    // The database after the touch, from before it; nothing changed when empty.
    std::function<Estado(Estado)> cambio;
    // The screen's figures against the database.
    std::function<void(Prueba &, Form &)> cifras;
};

} // namespace

Q_DECLARE_METATYPE(Caso)

namespace {

class Prueba
{
public:
    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<ProxyCorte> proxy;
    // Another computer: the same database through the server's local socket, which no silence
    // reaches.
    std::unique_ptr<Connection> otro;
    std::vector<std::unique_ptr<Form>> pantallas;

    Connection &leer() { return *otro; }
    template<class F>
    F &pantalla()
    {
        pantallas.push_back(std::make_unique<F>());
        return static_cast<F &>(*pantallas.back());
    }
};

Estado estado(Connection &c)
{
    Estado e;
    const Recordset p = c.query(
        QStringLiteral("select stock, stockconsumointerno from Productos where Codigo = ?"),
        {kProducto});
    e.stock = p.value(QStringLiteral("stock")).toDouble();
    e.cocina = p.value(QStringLiteral("stockconsumointerno")).toDouble();
    e.historia = c.scalar(QStringLiteral("select count(*) from HistoricoStock where Codigo = ?"),
                          {kProducto})
                     .toInt();
    e.recibidas = c.scalar(QStringLiteral("select coalesce(sum(unidades), 0) from "
                                          "detalle_entrada where pedido = ? and producto = ?"),
                           {kPedido, kProducto})
                      .toDouble();
    e.pedido = c.scalar(QStringLiteral("select estado from pedidos where cod = ?"), {kPedido})
                   .toString();
    return e;
}

// The venue's database: a product with stock in the warehouse and in the kitchen, its supplier
// with one open order of it, an employee and this computer's rows.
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

// ---- The screens, ready for the touch

// A screen of the search panel with the product found (its only line, chosen) and `cantidad`
// typed.
template<class F>
Form *conProducto(F &f, const QString &cantidad)
{
    f.showModeless();
    waitUntilActive(&f);
    buscarProducto(f, kNombre);
    if (!panelDe(f) || panelDe(f)->codigoElegido() != kProducto)
        return nullptr;
    QLineEdit *unidades = f.template ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    unidades->setFocus();
    QTest::keyClicks(unidades, cantidad);
    return &f;
}

std::function<Form *(Prueba &)> regularizacion(int modo, const QString &cantidad)
{
    return [modo, cantidad](Prueba &p) -> Form * {
        auto &f = p.pantalla<frmRegularizacionStock>();
        f.modo = modo;
        f.Busqueda = false;
        return conProducto(f, cantidad);
    };
}

Form *devolucion(Prueba &p)
{
    return conProducto(p.pantalla<frmDevProveedor>(), QStringLiteral("1"));
}

Form *inventario(Prueba &p)
{
    return conProducto(p.pantalla<frmInventario08>(), QStringLiteral("25"));
}

Form *bajaCocina(Prueba &p)
{
    return conProducto(p.pantalla<frmTraspasosConsumoInterno>(), QStringLiteral("1"));
}

// Goods received: the order open, its line chosen and `cantidad` typed in the entry panel.
Form *lineaDelPedido(Prueba &p, const QString &cantidad)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    clickGridRow(pedidos, gridRowOf(pedidos, QStringLiteral("cod"), kPedido));
    GridView *lineas = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
    const int fila = gridRowOf(lineas, QStringLiteral("producto"), kProducto);
    if (fila < 0)
        return nullptr;
    clickGridRow(lineas, fila);
    if (!f.control(QStringLiteral("fraCantidad"))->isVisible())
        return nullptr;
    auto *entrada = f.ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    entrada->setFocus();
    entrada->setText(cantidad);
    return &f;
}

Form *pedidoAbierto(Prueba &p)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    clickGridRow(pedidos, gridRowOf(pedidos, QStringLiteral("cod"), kPedido));
    return f.control(QStringLiteral("cmd_cerrarPedido"))->isVisible() ? &f : nullptr;
}

// ---- The touches

std::function<void(Prueba &, Form &)> pulsar(const QString &boton)
{
    return [boton](Prueba &, Form &f) { clickControl(f, boton); };
}

// The supplier return's button is the second of an array.
void devolver(Prueba &, Form &f)
{
    f.ctl<QAbstractButton>(QStringLiteral("cmdAceptar"), 1)->click();
}

void cerrarPedido(Prueba &p, Form &f)
{
    p.inst->dialogs().answers << true;
    clickControl(f, QStringLiteral("cmd_cerrarPedido"));
}

// ---- The screen against the database

QString cifra(double v)
{
    return Platform::current().formats().text(v);
}

// A label that shows a figure shows the database's; one without a figure shows none.
void etiqueta(Form &f, const QString &nombre, const QString &prefijo, const QString &esperado)
{
    const QString texto = f.ctl<QLabel>(nombre)->text();
    if (!texto.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return;
    QCOMPARE(texto, prefijo + esperado);
}

// The search panel's screens: the list is not left empty, and the stock shown is the
// database's.
std::function<void(Prueba &, Form &)> panel(const QString &prefijo,
                                            std::function<QString(double)> formato)
{
    return [prefijo, formato](Prueba &p, Form &f) {
        QVERIFY2(panelDe(f)->resultados()->rowCount() > 0, "the product list is empty");
        etiqueta(f, QStringLiteral("lblStockActual"), prefijo, formato(estado(p.leer()).stock));
    };
}

const auto kPanel = panel(QStringLiteral("Stock Actual: "),
                          [](double v) { return Platform::current().formats().fixed(v, 3); });
const auto kPanelInventario = panel(QStringLiteral("Stock Almacen: "), cifra);

void cifrasCocina(Prueba &p, Form &f)
{
    QVERIFY2(panelDe(f)->resultados()->rowCount() > 0, "the product list is empty");
    const Estado e = estado(p.leer());
    etiqueta(f,
             QStringLiteral("lblStockConsumoInterno"),
             QStringLiteral("Stock en cocina: "),
             cifra(e.cocina));
    etiqueta(f,
             QStringLiteral("lblStockActual"),
             QStringLiteral("Stock almacen general: "),
             cifra(e.stock));
}

// The order's line shows what was received of it, and the total cost follows.
void cifrasPedido(Prueba &p, Form &f)
{
    QVERIFY(f.control(QStringLiteral("frDetalles"))->isVisible());
    GridView *lineas = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
    const int fila = gridRowOf(lineas, QStringLiteral("producto"), kProducto);
    QVERIFY(fila >= 0);
    const double recibidas = estado(p.leer()).recibidas;
    QCOMPARE(lineas->value(fila, QStringLiteral("entrada")).toDouble(), recibidas);
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblCosteTotal"))->text(),
             Platform::current().formats().fixed(recibidas * 1.5, 2));
}

// The orders' list shows the order while it is open, and not once it is closed.
void cifrasPedidos(Prueba &p, Form &f)
{
    QVERIFY(f.control(QStringLiteral("frPedidos"))->isVisible());
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    QCOMPARE(gridRowOf(pedidos, QStringLiteral("cod"), kPedido) >= 0,
             estado(p.leer()).pedido != QLatin1String("2"));
}

std::function<Estado(Estado)> stockMas(double q)
{
    return [q](Estado e) {
        e.stock += q;
        ++e.historia;
        return e;
    };
}

} // namespace

class tst_Desenlace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void toque_data();
    void toque();

private:
    ServidorPg m_servidor;
    Silencio m_silencio;
    bool m_listo = false;
    std::unique_ptr<Prueba> m_p;
};

void tst_Desenlace::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    QVERIFY2(RedPropia::prepararServidor(
                 m_servidor, m_silencio, QStringLiteral("venue"), llenar, &error),
             qPrintable(error));
    m_listo = true;
}

void tst_Desenlace::cleanup()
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
}

void tst_Desenlace::toque_data()
{
    QTest::addColumn<Caso>("caso");
    using M = ProxyCorte::Momento;
    const QString busqueda = QStringLiteral("order by Nombre, Codigo");

    // A read ahead of a confirmed posting meets the loss: the search the screen runs as the
    // confirmation closes. The posting goes on, the list is read again, and the box says that
    // nothing was lost, never that the posting was not saved.
    for (const auto &[momento, nombre] : {std::pair{M::Antes, "antes"},
                                          std::pair{M::Enviada, "enviada"},
                                          std::pair{M::Respondida, "respondida"}})
        QTest::newRow(
            qPrintable(QStringLiteral("entrada directa: la búsqueda al confirmar, %1").arg(nombre)))
            << Caso{.abrir = regularizacion(1, QStringLiteral("4")),
                    .marca = busqueda,
                    .momento = momento,
                    .tocar = pulsar(QStringLiteral("cmdAceptar")),
                    .dicho = QueSePerdio::Nada,
                    .cambio = stockMas(4),
                    .cifras = kPanel};
    QTest::newRow("regularización: la búsqueda al confirmar, respondida")
        << Caso{.abrir = regularizacion(0, QStringLiteral("3")),
                .marca = busqueda,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(-3),
                .cifras = kPanel};
    QTest::newRow("merma: la búsqueda al confirmar, antes")
        << Caso{.abrir = regularizacion(2, QStringLiteral("2")),
                .marca = busqueda,
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(-2),
                .cifras = kPanel};
    QTest::newRow("devolución: la búsqueda al confirmar, enviada")
        << Caso{.abrir = devolucion,
                .marca = busqueda,
                .momento = M::Enviada,
                .tocar = devolver,
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(-1),
                .cifras = kPanel};
    QTest::newRow("entrada directa: la red muda al confirmar")
        << Caso{.abrir = regularizacion(1, QStringLiteral("4")),
                .corte = Corte::MudaAlConfirmar,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(4),
                .cifras = kPanel};
    // The kitchen write-off searches after its posting, in the same touch: the posting stands,
    // and the screen shows the kitchen stock it left.
    QTest::newRow("baja de cocina: la búsqueda tras la baja, respondida")
        << Caso{.abrir = bajaCocina,
                .marca = busqueda,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("btnAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio =
                    [](Estado e) {
                        e.cocina -= 1;
                        ++e.historia;
                        return e;
                    },
                .cifras = cifrasCocina};

    // The confirmation's answer lost: the posting may have been made, and every posting screen
    // then shows what the database holds.
    const QString commit = QStringLiteral("commit");
    QTest::newRow("pedido: confirmación respondida")
        << Caso{.abrir = [](Prueba &p) { return lineaDelPedido(p, QStringLiteral("12")); },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("btnAceptar")),
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .cambio =
                    [](Estado e) {
                        e.stock += 12;
                        e.recibidas += 12;
                        return e;
                    },
                .cifras = cifrasPedido};
    QTest::newRow("pedido: la red muda con la confirmación")
        << Caso{.abrir = [](Prueba &p) { return lineaDelPedido(p, QStringLiteral("2")); },
                .corte = Corte::MudaEnLaConfirmacion,
                .tocar = pulsar(QStringLiteral("btnAceptar")),
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .cifras = cifrasPedido};
    const struct
    {
        const char *nombre;
        std::function<Form *(Prueba &)> abrir;
        std::function<void(Prueba &, Form &)> tocar;
        std::function<Estado(Estado)> cambio;
        std::function<void(Prueba &, Form &)> cifras;
    } postings[] = {
        {"entrada directa",
         regularizacion(1, QStringLiteral("4")),
         pulsar(QStringLiteral("cmdAceptar")),
         stockMas(4),
         kPanel},
        {"regularización",
         regularizacion(0, QStringLiteral("3")),
         pulsar(QStringLiteral("cmdAceptar")),
         stockMas(-3),
         kPanel},
        {"merma",
         regularizacion(2, QStringLiteral("2")),
         pulsar(QStringLiteral("cmdAceptar")),
         stockMas(-2),
         kPanel},
        {"devolución", devolucion, devolver, stockMas(-1), kPanel},
        {"inventario",
         inventario,
         pulsar(QStringLiteral("btnAceptar")),
         [](Estado e) {
             // The count replaces the stock and empties the kitchen's.
             e.stock = 25;
             e.cocina = 0;
             ++e.historia;
             return e;
         },
         kPanelInventario},
        {"baja de cocina",
         bajaCocina,
         pulsar(QStringLiteral("btnAceptar")),
         [](Estado e) {
             e.cocina -= 1;
             ++e.historia;
             return e;
         },
         cifrasCocina},
    };
    for (const auto &r : postings)
        QTest::newRow(qPrintable(QStringLiteral("%1: confirmación respondida").arg(r.nombre)))
            << Caso{.abrir = r.abrir,
                    .marca = commit,
                    .momento = M::Respondida,
                    .tocar = r.tocar,
                    .dicho = QueSePerdio::QuizaLaUltimaAccion,
                    .cambio = r.cambio,
                    .cifras = r.cifras};

    // A change on its own, then the read that shows it meets the loss: the change's fate
    // decides the box, and the list is read again.
    for (const auto &[momento, nombre] :
         {std::pair{M::Antes, "antes"}, std::pair{M::Respondida, "respondida"}})
        QTest::newRow(
            qPrintable(QStringLiteral("cerrar el pedido: la lista tras el cierre, %1").arg(nombre)))
            << Caso{.abrir = pedidoAbierto,
                    .marca = QStringLiteral("from pedidos p"),
                    .momento = momento,
                    .tocar = cerrarPedido,
                    .confirma = false,
                    .dicho = QueSePerdio::Nada,
                    .cambio =
                        [](Estado e) {
                            e.pedido = QStringLiteral("2");
                            return e;
                        },
                    .cifras = cifrasPedidos};

    // The network goes silent while the posting waits for the lock another computer holds: the
    // wait ends within the bound, the posting is undone whole and said so.
    QTest::newRow("entrada directa: la red muda esperando el cerrojo")
        << Caso{.abrir = regularizacion(1, QStringLiteral("4")),
                .corte = Corte::MudaEsperandoCerrojo,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::UltimaAccion,
                .cifras = kPanel};
}

void tst_Desenlace::toque()
{
    QFETCH(Caso, caso);
    if (!m_listo)
        QSKIP("no network of the test's own");
    m_p = std::make_unique<Prueba>();
    Prueba &p = *m_p;
    p.inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    p.inst->platform().setReconnectWaitMs(20000);
    p.inst->platform().setConnectionFactory([] { return std::make_unique<ConexionConCorte>(); });
    QString error;
    QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("directo"), &error),
             qPrintable(error));
    const auto directo = DataSource::find(QStringLiteral("directo"));
    QVERIFY(directo);
    QMap<QString, QString> local = m_servidor.ajustes();
    local.insert(QStringLiteral("host"), m_servidor.carpetaSocket());
    writePgSource(QStringLiteral("otro"), local, directo->database());
    // The program reaches the server through the proxy, or straight (a silence must reach it).
    if (caso.corte == Corte::Proxy) {
        p.proxy = std::make_unique<ProxyCorte>(directo->entry(QStringLiteral("Servername")),
                                               directo->entry(QStringLiteral("Port")).toInt());
        QVERIFY2(p.proxy->arrancar(&error), qPrintable(error));
        QMap<QString, QString> porProxy = m_servidor.ajustes();
        porProxy.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        porProxy.insert(QStringLiteral("port"), QString::number(p.proxy->puerto()));
        writePgSource(QStringLiteral("hosteleria"), porProxy, directo->database());
    } else {
        writePgSource(QStringLiteral("hosteleria"), m_servidor.ajustes(), directo->database());
    }
    p.inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
    p.otro = std::make_unique<Connection>();
    QVERIFY2(p.otro->open(QStringLiteral("otro")), qPrintable(p.otro->lastError()));
    AbrirConexion();
    QVERIFY2(Conexion().isOpen(), qPrintable(Conexion().lastError()));
    prepararGlobales(Programa::Stock, {kEdicion, kId1, kId2, kTerminal}, *p.inst);
    GlobalesDeStock().EmpleadoActual = kEmpleado;

    Form *f = caso.abrir(p);
    QVERIFY2(f, "the screen is not ready for the touch");
    QCOMPARE(p.inst->dialogs().texts(), QStringList());
    const Estado antes = estado(p.leer());

    // What the database holds when the box comes up: nothing is written after it.
    std::optional<Estado> alDecir;
    p.inst->dialogs().alMostrar = [&](const FakeDialogs::Shown &s) {
        if (!s.question && !alDecir)
            alDecir = estado(p.leer());
    };
    // The confirmation accepted, the network silenced first when the row says so.
    QPointer<Form> confirmacion;
    int confirmaciones = 0;
    QTimer aceptar;
    aceptar.setInterval(10);
    connect(&aceptar, &QTimer::timeout, &aceptar, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<Form *>(w); a && a->isVisible() && a != confirmacion
                                                   && a->formName() == QLatin1String("frmAviso")) {
                confirmacion = a;
                ++confirmaciones;
                if (caso.corte == Corte::MudaAlConfirmar)
                    QVERIFY(m_silencio.empezar());
                clickControl(*a, QStringLiteral("command1"));
            }
    });
    aceptar.start();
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
    aceptar.stop();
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
    QCOMPARE(confirmaciones, caso.confirma ? 1 : 0);

    // One box about the connection, with the meaning of what happened.
    QStringList dichos;
    for (const auto &s : p.inst->dialogs().shown)
        if (!s.question)
            dichos << s.text;
    QCOMPARE(dichos, QStringList{TextoConexionRecuperada(caso.dicho)});
    QCOMPARE(p.inst->dialogs().shown.last().parent.data(), static_cast<QWidget *>(f));
    QVERIFY(Conexion().isOpen());
    // The database as the box says, and nothing written after it.
    const Estado despues = estado(p.leer());
    QVERIFY(alDecir);
    QCOMPARE(despues, *alDecir);
    if (caso.dicho == QueSePerdio::UltimaAccion || !caso.cambio)
        QCOMPARE(despues, antes);
    else
        QCOMPARE(despues, caso.cambio(antes));
    // The screen shows what the database holds.
    caso.cifras(p, *f);
}

int main(int argc, char **argv)
{
    RedPropia::entrar(argc, argv);
    QApplication app(argc, argv);
    tst_Desenlace t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_desenlace.moc"
