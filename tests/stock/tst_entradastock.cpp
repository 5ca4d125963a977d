/*
 * Tests the stock-entry screen, where goods are received against supplier orders. Each test builds
 * a fresh database on SQLite or PostgreSQL, seeds suppliers, products, orders and received note
 * lines, and opens frmEntradaStock past its first panel. It then drives the screen with real
 * clicks and typing, and checks both its widgets and the rows it wrote. init gives each test a new
 * TestInstallation with Spanish regional settings and a fixed clock, and cleanup fails the test if
 * any error text was shown. Confirmations in an frmAviso window are answered by Aviso's polling
 * timer; the screen's other questions take their answers from the installation's dialogs queue.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "GlobalesStock.h"
#include "GridModel.h"
#include "GridView.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "frmAviso.h"
#include "frmEntradaStock.h"
#include "frmMenu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// The day init sets the test clock to. Orders are dated relative to it, and albaranDeVariosDias
// moves the clock two days past it.
const QDate kHoy(2026, 4, 3);
// Above what a 16-bit number holds, like the codes below.
constexpr qint64 kPedido = 40000;
const QString kTonica = QStringLiteral("40001");
// Order lines are found in the grids by these codes compared as text (see filaDe), so a short code
// and one past 16 bits are looked up the same way.
const QString kCola = QStringLiteral("102");
// Compared with GridModel::background. The entrada cell is expected in kVerde when the line has
// received units, or when a zero-unit posting wrote the header, and in kRojo otherwise. The
// tonic's nombre cell is expected in kRojo.
const QColor kVerde(0xC0, 0xFF, 0xC0);
const QColor kRojo(0xFF, 0xC0, 0xC0);

// Creates the tables the screen and its postings read: the colour schemes, a terminal-options
// table declared column by column, and the product, supplier, order and note tables from the
// catalogue. It runs on the connection that openConexion opens, before any seeding.
void crearBase(Connection &c)
{
    createCatalogueTable(c, QStringLiteral("colores"));
    InsertarEsquemasColor(c);
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"ColorPredefinido", "bit"}});
    for (const char *tabla : {"Productos",
                              "proveedores",
                              "pedidos",
                              "pedidosdet",
                              "cabecera_entrada",
                              "detalle_entrada"})
        createCatalogueTable(c, QString::fromLatin1(tabla));
}

// One supplier row with borrar 0. Codes are text, and the tiles are ordered by name, not by code.
void proveedor(Connection &c, const QString &codigo, const QString &nombre)
{
    c.execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
              {codigo, nombre, 0});
}

// A product with cost 1, stock and entrada both set to `stock`, and salida 0. The posting tests
// check that stock and entrada rise by the units posted and that Coste takes the typed cost.
void producto(Connection &c, const QString &codigo, const QString &nombre, double stock)
{
    c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, Coste, Borrar, stock, "
                             "entrada, salida) values (?, ?, ?, ?, ?, ?, ?)"),
              {codigo, nombre, 1.0, 0, stock, stock, 0.0});
}

// estado is a QVariant so that tests can write a null, an empty string, "1" or "2". In these
// tests, null and "1" orders are listed as pending and "2" orders as closed.
void pedido(
    Connection &c, qint64 cod, const QString &prov, const QDate &dia, const QVariant &estado)
{
    c.execute(QStringLiteral("insert into pedidos (cod, proveedor, fecha, estado, observaciones) "
                             "values (?, ?, ?, ?, ?)"),
              {cod, prov, dia, estado, QStringLiteral("por la mañana")});
}

// One ordered line: units ordered and the unit cost that the panel proposes.
void linea(Connection &c, qint64 ped, const QString &prod, double unidades, double coste)
{
    c.execute(QStringLiteral(
                  "insert into pedidosdet (pedido, producto, unidades, coste) values (?, ?, ?, ?)"),
              {ped, prod, unidades, coste});
}

// A received note line with its own cod and a fixed cost of 1. Its units add to the line's entrada
// cell, not to the product's stock, which producto seeds directly.
void recibido(Connection &c, qint64 cod, qint64 ped, const QString &prod, double unidades)
{
    c.execute(QStringLiteral("insert into detalle_entrada (cod, pedido, producto, unidades, "
                             "coste) values (?, ?, ?, ?, ?)"),
              {cod, ped, prod, unidades, 1.0});
}

// The order every posting test works on: 10 tonics (2 already in) and 4 colas.
void pedidoDePrueba(Connection &c)
{
    // 70001 owns the test order. Supplier 5 has no order here, and tests add orders of their own
    // for it.
    proveedor(c, QStringLiteral("70001"), QStringLiteral("Bebidas del Norte"));
    proveedor(c, QStringLiteral("5"), QStringLiteral("Aceites Sur"));
    // The tonic starts with stock 7, so a posting of 3 should leave 10.
    producto(c, kTonica, QStringLiteral("Tonica"), 7);
    producto(c, kCola, QStringLiteral("Cola"), 0);
    pedido(c, kPedido, QStringLiteral("70001"), kHoy.addDays(-3), QStringLiteral("1"));
    // The order's total is 10 x 1,2 + 4 x 2 = 20, the "total" the order grids show for it.
    linea(c, kPedido, kTonica, 10, 1.2);
    linea(c, kPedido, kCola, 4, 2);
    recibido(c, 7, kPedido, kTonica, 2);
}

// A single value from a query on a fresh Conexion handle; used for counts and for single fields.
QVariant columna(const QString &sql, const QVariantList &v = {})
{
    return Conexion().scalar(sql, v);
}

// Looks the control up by name and returns it typed as a GridView.
GridView *grid(const Form &f, const char *nombre)
{
    return f.ctl<GridView>(QString::fromLatin1(nombre));
}

// The first row whose value in `columna_` matches `valor` when both are compared as text. Returns
// -1 when none matches, which cerrarPedido uses to show that a closed order has left the pending
// list.
int filaDe(const GridView *g, const QString &columna_, const QVariant &valor)
{
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->value(i, columna_).toString() == valor.toString())
            return i;
    return -1;
}

// Clicks the centre of the row's first cell in the viewport, so the grid handles a real mouse
// press and reacts as it would to a user.
void tocarFila(GridView *g, int fila)
{
    const QModelIndex i = g->gridModel()->index(fila, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
}

// Touches a box of the entry panel (which selects its text) and types into it.
void escribir(const Form &f, const QString &caja, const QString &t)
{
    f.control(caja)->setFocus();
    typeInto(f, caja, t);
}

// A QLabel gives its text; any other control is read as a QLineEdit.
QString texto(const Form &f, const char *nombre)
{
    QWidget *w = f.control(QString::fromLatin1(nombre));
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return qobject_cast<QLineEdit *>(w)->text();
}

// Answers the next confirmation window; `mostrado` tells whether one came. The answer goes
// with the object: a window that never came is not answered later for somebody else.
struct Aviso
{
    // Set the first time the timer finds a visible frmAviso, and never cleared again.
    bool mostrado = false;
    // The texts of Label1 to Label3, in that order, as the window showed them.
    QStringList lineas;
    // Fires every 10 ms from the event loop that the modal window runs while the click that opened
    // it is still inside clickControl.
    QTimer timer;

    // Must be called before the click that brings the window up: the tests read mostrado as soon
    // as that click returns. command1 gives the yes answer and command2 the no answer.
    void responder(bool si)
    {
        timer.setInterval(10);
        // The timer is the connection's context, so the slot goes away with the Aviso and cannot
        // answer a later window.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, si] {
            auto *a = qobject_cast<frmAviso *>(QApplication::activeModalWidget());
            // No window yet, or not shown yet: keep polling on the next tick.
            if (!a || !a->isVisible())
                return;
            // Stopped before the click so that the window is answered only once.
            timer.stop();
            mostrado = true;
            for (const char *l : {"Label1", "Label2", "Label3"})
                lineas << a->ctl<QLabel>(QString::fromLatin1(l))->text();
            clickControl(*a, si ? QStringLiteral("command1") : QStringLiteral("command2"));
        });
        timer.start();
    }
};

} // namespace

// Each test seeds its own data through the shared Conexion. Data functions either call
// addEngineRows or add one row per engine themselves.
class tst_EntradaStock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void recibirParteDeUnaLinea_data();
    void recibirParteDeUnaLinea();
    void albaranDeVariosDias_data();
    void albaranDeVariosDias();
    void entradasQueNoSeRegistran_data();
    void entradasQueNoSeRegistran();
    void panelPropuestaYTeclado_data();
    void panelPropuestaYTeclado();
    void filaBajaDesplazaLaLista();
    void cerrarPedido_data();
    void cerrarPedido();
    void pedidosCerradosSoloLectura();
    void proveedorFiltraLasListas();
    void cerrarUnoDeTresPendientes_data();
    void cerrarUnoDeTresPendientes();
    void costeConComaOPunto_data();
    void costeConComaOPunto();
    void paginador_data();
    void paginador();
    void elMenuLaAbreUnaVez();

private:
    // Creates the tables on a new connection for `engine`, then reports whether the shared
    // Conexion is open.
    bool abrir(TestEngine engine);
    // Opens the screen past its choice panel, on the test order's lines.
    std::unique_ptr<frmEntradaStock> pantalla(bool abrirPedido = true);
    // Touches the order line of `codigo` and checks that the quantity panel came up.
    void abrirPanel(frmEntradaStock &f, const QString &codigo);

    std::unique_ptr<TestInstallation> m_inst;
};

void tst_EntradaStock::initTestCase()
{
    // Registers the stock environment once, before any test.
    RegistrarEntornoStock();
}

void tst_EntradaStock::init()
{
    // Globals are reset first so that no setting carries over from the previous test. Two decimals
    // is why totals read as "2,40" and "7,50".
    GlobalesDeStock() = {};
    GlobalesDeStock().IdColor = 1;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    GlobalesDeStock().NumeroDecimales = 2;
    // A new installation per test starts with an empty dialogs queue, a fresh clock and fresh
    // regional settings.
    m_inst = std::make_unique<TestInstallation>();
    // Spanish settings write decimals with a comma, which is why the expected texts read "1,5" and
    // "7,50".
    m_inst->platform().setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    // Postings are dated from this clock, so the note headers are dated kHoy.
    m_inst->clock().set(QDateTime(kHoy, QTime(9, 0)));
}

void tst_EntradaStock::cleanup()
{
    // The error text is read before the error window is closed, and compared only after the
    // connection and installation are torn down. That way a failing comparison still leaves
    // nothing behind for the next test.
    const QString logged = shownErrorText();
    CerrarVentanaError();
    ConexionSlot().reset();
    m_inst.reset();
    QCOMPARE(logged, QString());
}

bool tst_EntradaStock::abrir(TestEngine engine)
{
    crearBase(openConexion(*m_inst, engine));
    return Conexion().isOpen();
}

std::unique_ptr<frmEntradaStock> tst_EntradaStock::pantalla(bool abrirPedido)
{
    auto f = std::make_unique<frmEntradaStock>();
    // The screen must be active before clicks reach it. lblPPrev takes it past its choice panel to
    // the pending orders.
    f->showModeless();
    waitUntilActive(f.get());
    clickControl(*f, QStringLiteral("lblPPrev"));
    if (abrirPedido) {
        GridView *g = grid(*f, "grid_pedidosGen");
        // Touching the test order's pending row opens its details with one row per line.
        tocarFila(g, filaDe(g, QStringLiteral("cod"), kPedido));
    }
    return f;
}

void tst_EntradaStock::abrirPanel(frmEntradaStock &f, const QString &codigo)
{
    GridView *g = grid(f, "grid_DetallesPedido");
    tocarFila(g, filaDe(g, QStringLiteral("producto"), codigo));
    QVERIFY(f.control(QStringLiteral("fraCantidad"))->isVisible());
}

void tst_EntradaStock::recibirParteDeUnaLinea_data()
{
    addEngineRows();
}

void tst_EntradaStock::recibirParteDeUnaLinea()
{
    TEZ_FETCH_ENGINE(engine);
    QVERIFY(abrir(engine));
    pedidoDePrueba(Conexion());
    auto f = pantalla();
    // The details frame shows, headed with the supplier's name.
    QVERIFY(f->control(QStringLiteral("frDetalles"))->isVisible());
    QCOMPARE(f->pedidoActual(), kPedido);
    QCOMPARE(texto(*f, "Label3"), QStringLiteral("DETALLES DEL PEDIDO  =  Bebidas del Norte"));
    GridView *g = grid(*f, "grid_DetallesPedido");
    QCOMPARE(g->rowCount(), 2);
    const int fila = filaDe(g, QStringLiteral("producto"), kTonica);
    QCOMPARE(g->text(fila, QStringLiteral("entrada")), QStringLiteral("2"));
    QCOMPARE(g->gridModel()->background(fila, QStringLiteral("entrada")), kVerde);
    QCOMPARE(g->gridModel()->background(fila, QStringLiteral("nombre")), kRojo);
    const int cola = filaDe(g, QStringLiteral("producto"), kCola);
    QCOMPARE(g->text(cola, QStringLiteral("entrada")), QStringLiteral("0"));
    QCOMPARE(g->gridModel()->background(cola, QStringLiteral("entrada")), kRojo);
    // The cost total sums received units times cost: 2 tonics x 1,2 + 0 colas = 2,40.
    QCOMPARE(texto(*f, "lblCosteTotal"), QStringLiteral("2,40"));

    abrirPanel(*f, kTonica);
    escribir(*f, QStringLiteral("txtEntrada"), QStringLiteral("3"));
    escribir(*f, QStringLiteral("txtCoste"), QStringLiteral("1,5"));
    f->ctl<QPlainTextEdit>(QStringLiteral("txtObservaciones"))
        ->setPlainText(QStringLiteral("caja rota"));
    Aviso aviso;
    // Yes to the confirmation, set up before btnAceptar opens it.
    aviso.responder(true);
    clickControl(*f, QStringLiteral("btnAceptar"));
    QVERIFY(aviso.mostrado);
    // The confirmation names the product and the units typed.
    QCOMPARE(aviso.lineas,
             QStringList({QStringLiteral("ESTA HACIENDO UNA ENTRADA DE PRODUCTO"),
                          QStringLiteral("Tonica"),
                          QStringLiteral("CANTIDAD = 3")}));

    const Recordset p = Conexion().query(
        QStringLiteral("select stock, entrada, coste from Productos where Codigo = ?"), {kTonica});
    // Stock and entrada were both 7; with the 3 posted they are 10. Coste takes the typed 1,5.
    QCOMPARE(p.value(0).toDouble(), 10.0);
    QCOMPARE(p.value(1).toDouble(), 10.0);
    QCOMPARE(p.value(2).toDouble(), 1.5);
    Recordset d = Conexion().query(
        QStringLiteral("select cod, producto, unidades, coste, observaciones from detalle_entrada "
                       "where pedido = ? order by cod"),
        {kPedido});
    QCOMPARE(d.RecordCount(), 2);
    d.moveLast();
    QCOMPARE(d.value(0).toLongLong(), 8);
    QCOMPARE(d.value(1).toString(), kTonica);
    QCOMPARE(d.value(2).toDouble(), 3.0);
    QCOMPARE(d.value(3).toDouble(), 1.5);
    QCOMPARE(d.value(4).toString(), QStringLiteral("caja rota"));

    // The row adds its note lines, 2 + 3 = 5, and shows the cost just posted.
    QCOMPARE(g->text(fila, QStringLiteral("entrada")), QStringLiteral("5"));
    QCOMPARE(g->text(fila, QStringLiteral("coste")), QStringLiteral("1,5"));
    // 2 x 1,2 before; the row is now 5 x 1,5.
    QCOMPARE(texto(*f, "lblCosteTotal"), QStringLiteral("7,50"));
    // After the posting the panel closes, and the close-order button shows again.
    QVERIFY(!f->control(QStringLiteral("fraCantidad"))->isVisible());
    QVERIFY(f->control(QStringLiteral("cmd_cerrarPedido"))->isVisible());
}

void tst_EntradaStock::albaranDeVariosDias_data()
{
    addEngineRows();
}

void tst_EntradaStock::albaranDeVariosDias()
{
    TEZ_FETCH_ENGINE(engine);
    QVERIFY(abrir(engine));
    pedidoDePrueba(Conexion());
    // The note starts empty, so the lines written here take cods 1, 2 and 3.
    Conexion().execute(QStringLiteral("delete from detalle_entrada"));
    auto f = pantalla();
    // One posting of `unidades` for `codigo`, answered yes at the confirmation.
    const auto recibir = [&](const QString &codigo, const QString &unidades) {
        abrirPanel(*f, codigo);
        escribir(*f, QStringLiteral("txtEntrada"), unidades);
        Aviso aviso;
        aviso.responder(true);
        clickControl(*f, QStringLiteral("btnAceptar"));
        QVERIFY(aviso.mostrado);
    };
    recibir(kTonica, QStringLiteral("1"));
    // Two days later; the header written at the first posting must keep its own dates.
    m_inst->clock().set(QDateTime(kHoy.addDays(2), QTime(9, 0)));
    // The same product again on a later day: a second note line under the first day's header.
    recibir(kTonica, QStringLiteral("2"));
    recibir(kCola, QStringLiteral("4"));

    const Recordset cab = Conexion().query(
        QStringLiteral("select cod, proveedor, fecha, entrega, estado from cabecera_entrada"));
    // One header for the order, whatever the number of days; fecha and entrega both keep the first
    // posting's day.
    QCOMPARE(cab.RecordCount(), 1);
    QCOMPARE(cab.value(0).toLongLong(), kPedido);
    QCOMPARE(cab.value(1).toString(), QStringLiteral("70001"));
    QCOMPARE(cab.value(2).toDateTime().date(), kHoy);
    QCOMPARE(cab.value(3).toDateTime().date(), kHoy);
    QCOMPARE(cab.value(4).toString(), QStringLiteral("1"));
    const Recordset d = Conexion().query(
        QStringLiteral("select cod, producto, unidades from detalle_entrada order by cod"));
    QCOMPARE(d.RecordCount(), 3);
    QStringList lineas;
    for (int i = 0; i < d.RecordCount(); ++i)
        lineas << QStringLiteral("%1:%2:%3")
                      .arg(d.row(i).value(0).toLongLong())
                      .arg(d.row(i).value(1).toString())
                      .arg(d.row(i).value(2).toDouble());
    // Each posting is its own line, even for the same product.
    QCOMPARE(
        lineas,
        QStringList(
            {QStringLiteral("1:40001:1"), QStringLiteral("2:40001:2"), QStringLiteral("3:102:4")}));
    GridView *g = grid(*f, "grid_DetallesPedido");
    // The tonic's row shows 1 + 2 = 3 straight after the postings.
    QCOMPARE(g->text(filaDe(g, QStringLiteral("producto"), kTonica), QStringLiteral("entrada")),
             QStringLiteral("3"));
    // Loaded again, the lines add the note lines up.
    f->MostrarDetallesPedido(QString::number(kPedido));
    QCOMPARE(g->text(filaDe(g, QStringLiteral("producto"), kTonica), QStringLiteral("entrada")),
             QStringLiteral("3"));
}

void tst_EntradaStock::entradasQueNoSeRegistran_data()
{
    // Columns of their own instead of addEngineRows, so each case runs on both engines.
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("confirmacion");
    QTest::addColumn<QString>("mensaje"); // what the user is told, if anything
    QTest::addColumn<double>("coste");
    QTest::addColumn<bool>("cabecera"); // the order's note header written
    // The expected message is taken from ResultadoRegistro for the state, so it follows that
    // class's text rather than a copy of it.
    const auto registro = [](EstadoRegistro e) { return ResultadoRegistro{e}.mensaje(); };
    // Every case appears once per engine, with the engine's name at the end of the row name.
    for (const auto &[motor, sufijo] : {std::pair{TestEngine::SQLite, "sqlite"},
                                        std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        const auto fila = [&](const char *caso,
                              bool confirmacion,
                              const QString &mensaje,
                              double coste,
                              bool cabecera) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(caso), QLatin1String(sufijo))))
                << motor << QString::fromLatin1(caso) << confirmacion << mensaje << coste
                << cabecera;
        };
        // Confirmation shown and answered no: nothing written and the cost stays at 1.
        fila("cancelled", true, QString(), 1.0, false);
        // A posting of no units changes the cost, writes the note's header and no line, and
        // marks its row.
        fila("zero units", true, QString(), 1.75, true);
        const QString costeNoValido = QStringLiteral("El nuevo coste no es un número válido.");
        // cmd_BorrarCantidad empties the box that has the focus, here the cost box, so the posting
        // is refused before any confirmation.
        fila("cost erased", false, costeNoValido, 1.0, false);
        fila("product deleted meanwhile",
             false,
             registro(EstadoRegistro::ProductoNoEncontrado),
             1.0,
             false);
        // The boxes take decimal numbers as a person types them, below the limit.
        fila("units pasted in hexadecimal",
             false,
             QStringLiteral("Las unidades de entrada no son un número válido."),
             1.0,
             false);
        fila("cost pasted with an exponent", false, costeNoValido, 1.0, false);
        // The units pass the box and the confirmation, and are refused at posting for being over
        // the limit.
        fila("units a bar code", true, registro(EstadoRegistro::CantidadExcesiva), 1.0, false);
        fila("cost past the limit", true, registro(EstadoRegistro::CosteExcesivo), 1.0, false);
    }
}

void tst_EntradaStock::entradasQueNoSeRegistran()
{
    QFETCH(TestEngine, engine);
    // Each row carries its engine; PostgreSQL rows are skipped when no test server is configured.
    if (engine == TestEngine::PostgreSQL && TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(QString, caso);
    QFETCH(bool, confirmacion);
    QFETCH(QString, mensaje);
    QFETCH(double, coste);
    QFETCH(bool, cabecera);
    QVERIFY(abrir(engine));
    pedidoDePrueba(Conexion());
    // No note lines beforehand, so the counts below show whether anything was written.
    Conexion().execute(QStringLiteral("delete from detalle_entrada"));
    auto f = pantalla();
    abrirPanel(*f, kCola);
    // Valid units and cost go in first, so each case changes just one thing from a posting that
    // would succeed.
    escribir(*f, QStringLiteral("txtEntrada"), QStringLiteral("3"));
    escribir(*f, QStringLiteral("txtCoste"), QStringLiteral("1,75"));
    if (caso == QLatin1String("zero units"))
        escribir(*f, QStringLiteral("txtEntrada"), QStringLiteral("0"));
    if (caso == QLatin1String("cost erased"))
        clickControl(*f, QStringLiteral("cmd_BorrarCantidad"));
    if (caso == QLatin1String("product deleted meanwhile"))
        Conexion().execute(QStringLiteral("update Productos set Borrar = ? where Codigo = ?"),
                           {-1, kCola});
    if (caso == QLatin1String("units pasted in hexadecimal"))
        f->ctl<QLineEdit>(QStringLiteral("txtEntrada"))->setText(QStringLiteral("&H10"));
    if (caso == QLatin1String("cost pasted with an exponent"))
        f->ctl<QLineEdit>(QStringLiteral("txtCoste"))->setText(QStringLiteral("1e3"));
    if (caso == QLatin1String("units a bar code"))
        escribir(*f, QStringLiteral("txtEntrada"), QStringLiteral("8412345678901"));
    if (caso == QLatin1String("cost past the limit")) {
        clickControl(*f, QStringLiteral("cmd_BorrarCantidad"));
        escribir(*f, QStringLiteral("txtCoste"), QStringLiteral("1000000000000"));
    }
    Aviso aviso;
    // Every case but "cancelled" answers yes, should a confirmation come.
    aviso.responder(caso != QLatin1String("cancelled"));
    clickControl(*f, QStringLiteral("btnAceptar"));
    QCOMPARE(aviso.mostrado, confirmacion);
    // The one message each refused case shows, or none at all.
    QCOMPARE(m_inst->dialogs().texts(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});

    const Recordset p = Conexion().query(
        QStringLiteral("select stock, entrada, coste from Productos where Codigo = ?"), {kCola});
    // No case adds units: stock and entrada stay 0, and only "zero units" changes the cost.
    QCOMPARE(p.value(0).toDouble(), 0.0);
    QCOMPARE(p.value(1).toDouble(), 0.0);
    QCOMPARE(p.value(2).toDouble(), coste);
    QCOMPARE(columna(QStringLiteral("select count(*) from detalle_entrada")).toInt(), 0);
    QCOMPARE(columna(QStringLiteral("select count(*) from cabecera_entrada")).toInt(),
             cabecera ? 1 : 0);
    if (cabecera)
        QCOMPARE(columna(QStringLiteral("select proveedor from cabecera_entrada where cod = ?"),
                         {kPedido})
                     .toString(),
                 QStringLiteral("70001"));
    GridView *g = grid(*f, "grid_DetallesPedido");
    const int fila = filaDe(g, QStringLiteral("producto"), kCola);
    // The row shows no units in every case; only a written header turns its entrada cell to
    // kVerde.
    QCOMPARE(g->text(fila, QStringLiteral("entrada")), QStringLiteral("0"));
    QCOMPARE(g->gridModel()->background(fila, QStringLiteral("entrada")),
             cabecera ? kVerde : kRojo);
    // Refused before the confirmation: the panel stays for the box to be typed again.
    if (!confirmacion && !mensaje.isEmpty() && caso != QLatin1String("product deleted meanwhile"))
        QVERIFY(f->control(QStringLiteral("fraCantidad"))->isVisible());
}

void tst_EntradaStock::panelPropuestaYTeclado_data()
{
    // The panel proposes ordered minus received, never below zero: 10 - 0 = 10, 10 - 2,5 = 7,5,
    // and 10 - 12 gives 0.
    QTest::addColumn<QList<double>>("recibidas");
    QTest::addColumn<QString>("propuesta");
    QTest::newRow("nothing in") << QList<double>{} << "10";
    QTest::newRow("part in") << QList<double>{2.5} << "7,5";
    QTest::newRow("more in than ordered") << QList<double>{12} << "0";
    // Lines whose sum carries a double's leftover: the proposal is what a person would type,
    // never a number the box itself refuses ("1,77635683940025E-15").
    QTest::newRow("all in, over three lines") << QList<double>{3.3, 6.6, 0.1} << "0";
    // 3,3 x 3 = 9,9, so 10 - 9,9 leaves 0,1.
    QTest::newRow("a tenth left, over three lines") << QList<double>{3.3, 3.3, 3.3} << "0,1";
}

void tst_EntradaStock::panelPropuestaYTeclado()
{
    QFETCH(QList<double>, recibidas);
    QFETCH(QString, propuesta);
    QVERIFY(abrir(TestEngine::SQLite));
    pedidoDePrueba(Conexion());
    Conexion().execute(QStringLiteral("delete from detalle_entrada"));
    // One note line per received amount, with cods 1 upwards.
    for (int i = 0; i < recibidas.size(); ++i)
        recibido(Conexion(), i + 1, kPedido, kTonica, recibidas.at(i));
    auto f = pantalla();
    abrirPanel(*f, kTonica);
    QCOMPARE(texto(*f, "txtEntrada"), propuesta);
    // The proposed cost is the order line's, 1,2.
    QCOMPARE(texto(*f, "txtCoste"), QStringLiteral("1,2"));
    // While the panel is open, the details and the supplier panel are disabled and the exit is
    // hidden.
    QVERIFY(!f->control(QStringLiteral("frDetalles"))->isEnabled());
    QVERIFY(!f->control(QStringLiteral("panelProveedor"))->isEnabled());
    QVERIFY(!f->control(QStringLiteral("cmd_salir"))->isVisible());

    // The proposal is selected: the first key replaces it, the next ones append.
    const auto tecla
        = [&](int d) { return f->ctl<QPushButton>(QStringLiteral("btnNumericoCantidad"), d); };
    tecla(4)->click();
    tecla(0)->click();
    // "4" replaced the selected "10", and "0" was appended.
    QCOMPARE(texto(*f, "txtEntrada"), QStringLiteral("40"));
    // The cost box takes the focus, and with it the keypad.
    f->control(QStringLiteral("txtCoste"))->setFocus();
    // Waits until the focus change has been handled before using the keypad.
    QTRY_VERIFY(QApplication::focusWidget() == f->control(QStringLiteral("txtCoste")));
    tecla(9)->click();
    QCOMPARE(texto(*f, "txtCoste"), QStringLiteral("9"));
    QCOMPARE(texto(*f, "txtEntrada"), QStringLiteral("40"));
    // Both boxes take numbers only, the decimal mark once and not first.
    clickControl(*f, QStringLiteral("cmd_BorrarCantidad"));
    // Trace: the leading comma is refused, "a" and "x" are dropped, and the point is taken as the
    // decimal mark and shown as a comma, giving "1,57".
    typeInto(*f, QStringLiteral("txtCoste"), QStringLiteral(",a1.5x7"));
    QCOMPARE(texto(*f, "txtCoste"), QStringLiteral("1,57"));
    clickControl(*f, QStringLiteral("cmd_BorrarCantidad"));
    QCOMPARE(texto(*f, "txtCoste"), QString());

    // Cancelling closes the panel, enables the details again and shows no message.
    clickControl(*f, QStringLiteral("btnCancelar"));
    QVERIFY(!f->control(QStringLiteral("fraCantidad"))->isVisible());
    QVERIFY(f->control(QStringLiteral("frDetalles"))->isEnabled());
    QVERIFY(f->control(QStringLiteral("cmd_salir"))->isVisible());
    QVERIFY(f->control(QStringLiteral("cmd_cerrarPedido"))->isVisible());
    QVERIFY(m_inst->dialogs().shown.isEmpty());
}

void tst_EntradaStock::filaBajaDesplazaLaLista()
{
    QVERIFY(abrir(TestEngine::SQLite));
    proveedor(Conexion(), QStringLiteral("1"), QStringLiteral("Mayorista"));
    pedido(Conexion(), kPedido, QStringLiteral("1"), kHoy, QVariant());
    // 60 products with codes 1001 to 1060; line i orders i units.
    for (int i = 1; i <= 60; ++i) {
        const QString codigo = QString::number(1000 + i);
        producto(Conexion(), codigo, QStringLiteral("Producto %1").arg(i), 0);
        linea(Conexion(), kPedido, codigo, i, 1);
    }
    auto f = pantalla();
    GridView *g = grid(*f, "grid_DetallesPedido");
    // Every line of the order is there, however many.
    QCOMPARE(g->rowCount(), 60);
    // The last row still on view before any scrolling.
    int fila = 0;
    // Walks on while the next row still ends inside the viewport, so fila ends as the last row
    // shown in full.
    while (fila + 1 < g->rowCount()
           && g->visualRect(g->gridModel()->index(fila + 1, 0)).bottom() < g->viewport()->height())
        ++fila;
    // More than four rows in view, so taking the touched row to the top is a real scroll.
    QVERIFY(fila > 3);
    tocarFila(g, fila);
    QWidget *panel = f->control(QStringLiteral("fraCantidad"));
    QVERIFY(panel->isVisible());
    // The row went to the top and the panel opens right under it, inside the screen.
    QCOMPARE(g->rowAt(0), fila);
    const QRect r = g->visualRect(g->gridModel()->index(fila, 0));
    // The first pixel below the row, in the form's coordinates.
    const int bajoLaFila = g->viewport()->mapTo(f.get(), QPoint(0, r.bottom() + 1)).y();
    QCOMPARE(panel->y(), bajoLaFila);
    QVERIFY(panel->geometry().bottom() < f->height());
    // The panel lines up with the grid's left edge.
    QCOMPARE(panel->x(), g->mapTo(f.get(), QPoint(0, 0)).x());

    // A row near the top opens the panel under it without scrolling.
    clickControl(*f, QStringLiteral("btnCancelar"));
    // After Cancel the grid goes back to the top, so row 0 is in view and needs no scroll.
    g->scrollToTop();
    tocarFila(g, 0);
    QCOMPARE(g->rowAt(0), 0);
    const QRect r0 = g->visualRect(g->gridModel()->index(0, 0));
    QCOMPARE(panel->y(), g->viewport()->mapTo(f.get(), QPoint(0, r0.bottom() + 1)).y());
}

void tst_EntradaStock::cerrarPedido_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("si");
    for (const auto &[motor, sufijo] : {std::pair{TestEngine::SQLite, "sqlite"},
                                        std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        // Both answers to the close question, on each engine.
        QTest::newRow(qPrintable(QStringLiteral("no %1").arg(QLatin1String(sufijo))))
            << motor << false;
        QTest::newRow(qPrintable(QStringLiteral("yes %1").arg(QLatin1String(sufijo))))
            << motor << true;
    }
}

void tst_EntradaStock::cerrarPedido()
{
    QFETCH(TestEngine, engine);
    if (engine == TestEngine::PostgreSQL && TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(bool, si);
    QVERIFY(abrir(engine));
    pedidoDePrueba(Conexion());
    // A second order with an empty state, to check that closing touches only the current order.
    pedido(Conexion(), 40002, QStringLiteral("5"), kHoy, QString());
    auto f = pantalla();
    // Queued before the click: this question is asked through the installation's dialogs, not
    // through an frmAviso.
    m_inst->dialogs().answers << si;
    clickControl(*f, QStringLiteral("cmd_cerrarPedido"));
    QCOMPARE(m_inst->dialogs().shown.size(), 1);
    QCOMPARE(m_inst->dialogs().shown.first().text,
             QStringLiteral("¿Ha terminado de realizar la entrada de los productos de este "
                            "pedido?"));
    QCOMPARE(m_inst->dialogs().shown.first().title, QStringLiteral("Cerrar Pedido"));
    // Yes writes state "2"; no leaves the "1" seeded by pedidoDePrueba.
    QCOMPARE(
        columna(QStringLiteral("select estado from pedidos where cod = ?"), {kPedido}).toString(),
        si ? QStringLiteral("2") : QStringLiteral("1"));
    // Yes goes back to the order list and takes the order off the pending grid; no stays on the
    // details.
    QCOMPARE(f->control(QStringLiteral("frDetalles"))->isVisible(), !si);
    QCOMPARE(f->control(QStringLiteral("frPedidos"))->isVisible(), si);
    if (si) {
        GridView *g = grid(*f, "grid_pedidosGen");
        QCOMPARE(filaDe(g, QStringLiteral("cod"), kPedido), -1);
        QVERIFY(!f->control(QStringLiteral("cmd_cerrarPedido"))->isVisible());
    }
    // Other orders keep their state.
    QCOMPARE(
        columna(QStringLiteral("select estado from pedidos where cod = ?"), {40002}).toString(),
        QString());
}

void tst_EntradaStock::pedidosCerradosSoloLectura()
{
    QVERIFY(abrir(TestEngine::SQLite));
    pedidoDePrueba(Conexion());
    // Every order closed, so the pending grid starts empty.
    Conexion().execute(QStringLiteral("update pedidos set estado = ?"), {QStringLiteral("2")});
    auto f = pantalla(false);
    QCOMPARE(grid(*f, "grid_pedidosGen")->rowCount(), 0);
    clickControl(*f, QStringLiteral("cmdCerrados"));
    QVERIFY(f->verCerrados);
    GridView *cerrados = grid(*f, "grid_Pedidos");
    QVERIFY(cerrados->isVisible());
    QCOMPARE(cerrados->rowCount(), 1);
    // The closed order shows the same total of 20 as a pending one.
    QCOMPARE(cerrados->text(0, QStringLiteral("total")), QStringLiteral("20"));
    tocarFila(cerrados, 0);
    QVERIFY(f->control(QStringLiteral("frDetalles"))->isVisible());
    QVERIFY(!f->control(QStringLiteral("cmd_cerrarPedido"))->isVisible());
    GridView *g = grid(*f, "grid_DetallesPedido");
    QCOMPARE(g->rowCount(), 2);
    // A closed order's lines open no panel, so nothing can be posted against them.
    tocarFila(g, 0);
    QVERIFY(!f->control(QStringLiteral("fraCantidad"))->isVisible());
}

void tst_EntradaStock::proveedorFiltraLasListas()
{
    QVERIFY(abrir(TestEngine::SQLite));
    pedidoDePrueba(Conexion());
    // A name longer than the supplier label shows.
    proveedor(Conexion(), QStringLiteral("6"), QStringLiteral("Distribuciones Generales del Mar"));
    // 40002 is pending (null state); 40003 and 40004 are closed, one for each of suppliers 5 and
    // 6.
    pedido(Conexion(), 40002, QStringLiteral("5"), kHoy, QVariant());
    pedido(Conexion(), 40003, QStringLiteral("5"), kHoy.addDays(-1), QStringLiteral("2"));
    pedido(Conexion(), 40004, QStringLiteral("6"), kHoy.addDays(-1), QStringLiteral("2"));
    auto f = pantalla(false);
    GridView *pendientes = grid(*f, "grid_pedidosGen");
    // Every supplier's pending orders, newest first, with the supplier's name and the total.
    QCOMPARE(pendientes->rowCount(), 2);
    // Newest first: 40002 is dated kHoy, the test order three days earlier. 40002 has no lines, so
    // its total is 0.
    QCOMPARE(pendientes->value(0, QStringLiteral("cod")).toLongLong(), 40002);
    QCOMPARE(pendientes->text(1, QStringLiteral("nombre")), QStringLiteral("Bebidas del Norte"));
    QCOMPARE(pendientes->text(1, QStringLiteral("total")), QStringLiteral("20"));
    QCOMPARE(pendientes->text(0, QStringLiteral("total")), QStringLiteral("0"));

    // The tiles in name order: Aceites Sur, Bebidas del Norte, Distribuciones...
    QWidget *tercero = f->control(QStringLiteral("picProveedor"), 2);
    QCOMPARE(tercero->property("codigo").toString(), QStringLiteral("6"));
    clickAtCentre(tercero);
    QCOMPARE(f->proveedorSeleccionado, QStringLiteral("6"));
    // Upper-cased and cut to 20 characters.
    QCOMPARE(texto(*f, "lblNombreProveedor"), QStringLiteral("DISTRIBUCIONES GENER"));
    // The pending list keeps every supplier's orders; the closed list is the supplier's.
    QCOMPARE(pendientes->rowCount(), 2);
    clickControl(*f, QStringLiteral("cmdCerrados"));
    QCOMPARE(grid(*f, "grid_Pedidos")->rowCount(), 1);
    QCOMPARE(grid(*f, "grid_Pedidos")->value(0, QStringLiteral("cod")).toLongLong(), 40004);

    // Tile 0 is supplier 5, Aceites Sur.
    clickAtCentre(f->control(QStringLiteral("picProveedor"), 0));
    QCOMPARE(f->proveedorSeleccionado, QStringLiteral("5"));
    // A tile shows the pending orders, whichever list was on view.
    QVERIFY(pendientes->isVisible());
    QCOMPARE(pendientes->rowCount(), 2);
    clickControl(*f, QStringLiteral("cmdCerrados"));
    QCOMPARE(grid(*f, "grid_Pedidos")->rowCount(), 1);
    QCOMPARE(grid(*f, "grid_Pedidos")->value(0, QStringLiteral("cod")).toLongLong(), 40003);

    QVERIFY(f->control(QStringLiteral("cmdTodosProveedores"))->isVisible());
    clickControl(*f, QStringLiteral("cmdCerrados"));
    clickControl(*f, QStringLiteral("cmdTodosProveedores"));
    QVERIFY(f->proveedorSeleccionado.isEmpty());
    // Without a supplier chosen, the closed list holds 40003 and 40004.
    QCOMPARE(grid(*f, "grid_Pedidos")->rowCount(), 2);
    clickControl(*f, QStringLiteral("cmdPendientes"));
    QCOMPARE(pendientes->rowCount(), 2);
    // The all-suppliers button hides once no supplier is chosen.
    QVERIFY(!f->control(QStringLiteral("cmdTodosProveedores"))->isVisible());
}

void tst_EntradaStock::cerrarUnoDeTresPendientes_data()
{
    addEngineRows();
}

// Three pending orders of two suppliers; touching one and closing it leaves the other two
// listed, also when the screen is opened again.
void tst_EntradaStock::cerrarUnoDeTresPendientes()
{
    TEZ_FETCH_ENGINE(engine);
    QVERIFY(abrir(engine));
    pedidoDePrueba(Conexion());
    // Dated between the other two, so the pending list reads 40003, 40002, then the test order.
    pedido(Conexion(), 40002, QStringLiteral("5"), kHoy.addDays(-1), QStringLiteral("1"));
    pedido(Conexion(), 40003, QStringLiteral("70001"), kHoy, QVariant());
    const auto listados = [](GridView *g) {
        QList<qint64> out;
        for (int i = 0; i < g->rowCount(); ++i)
            out << g->value(i, QStringLiteral("cod")).toLongLong();
        return out;
    };
    auto f = pantalla(false);
    GridView *pendientes = grid(*f, "grid_pedidosGen");
    QCOMPARE(listados(pendientes), (QList<qint64>{40003, 40002, kPedido}));
    tocarFila(pendientes, filaDe(pendientes, QStringLiteral("cod"), 40002));
    QCOMPARE(f->pedidoActual(), 40002);
    // Touching an order sets the label to its supplier's name as stored, not upper-cased as a tile
    // choice shows it.
    QCOMPARE(texto(*f, "lblNombreProveedor"), QStringLiteral("Aceites Sur"));
    // Yes to the close question, queued before the click.
    m_inst->dialogs().answers << true;
    clickControl(*f, QStringLiteral("cmd_cerrarPedido"));
    QVERIFY(pendientes->isVisible());
    QCOMPARE(listados(pendientes), (QList<qint64>{40003, kPedido}));
    // The closed list is the supplier's whose order was touched.
    clickControl(*f, QStringLiteral("cmdCerrados"));
    QCOMPARE(listados(grid(*f, "grid_Pedidos")), QList<qint64>{40002});
    clickControl(*f, QStringLiteral("cmdPendientes"));

    // The same screen is hidden and shown again, as the menu reopens it; the list is read afresh
    // and 40002 stays out.
    clickControl(*f, QStringLiteral("cmd_salir"));
    f->showModeless();
    waitUntilActive(f.get());
    clickControl(*f, QStringLiteral("lblPPrev"));
    QCOMPARE(listados(grid(*f, "grid_pedidosGen")), (QList<qint64>{40003, kPedido}));
}

void tst_EntradaStock::costeConComaOPunto_data()
{
    QTest::addColumn<bool>("punto"); // the computer writes decimals with a point
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<double>("coste");
    for (const bool punto : {false, true}) {
        // Each key typed under each regional setting; the box always shows that setting's mark.
        const char *regional = punto ? "point locale" : "comma locale";
        const QString marca = punto ? QStringLiteral(".") : QStringLiteral(",");
        QTest::addRow("%s, comma", regional) << punto << "1,5"
                                             << "1" + marca + "5" << 1.5;
        QTest::addRow("%s, point", regional) << punto << "1.5"
                                             << "1" + marca + "5" << 1.5;
        // A letter is dropped, never the mark before it.
        QTest::addRow("%s, comma and a letter", regional) << punto << "2,x5"
                                                          << "2" + marca + "5" << 2.5;
    }
}

// The cost typed on the keyboard keeps its decimal mark, whichever key and regional settings,
// and is stored as typed.
void tst_EntradaStock::costeConComaOPunto()
{
    QFETCH(bool, punto);
    QFETCH(QString, tecleado);
    QFETCH(QString, caja);
    QFETCH(double, coste);
    // Set before the screen is built, so the screen reads the point setting from the start.
    if (punto)
        m_inst->platform().setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(abrir(TestEngine::SQLite));
    pedidoDePrueba(Conexion());
    auto f = pantalla();
    abrirPanel(*f, kCola);
    escribir(*f, QStringLiteral("txtEntrada"), QStringLiteral("2"));
    escribir(*f, QStringLiteral("txtCoste"), tecleado);
    QCOMPARE(texto(*f, "txtCoste"), caja);
    Aviso aviso;
    aviso.responder(true);
    clickControl(*f, QStringLiteral("btnAceptar"));
    QVERIFY(aviso.mostrado);
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    // Stored as a number, the same under either setting, both on the product and on the note line.
    QCOMPARE(
        columna(QStringLiteral("select Coste from Productos where Codigo = ?"), {kCola}).toDouble(),
        coste);
    QCOMPARE(
        columna(QStringLiteral("select coste from detalle_entrada where producto = ?"), {kCola})
            .toDouble(),
        coste);
}

void tst_EntradaStock::paginador_data()
{
    QTest::addColumn<int>("proveedores");
    // Presses ('>' next, '<' previous) and, after the load and each press, the page as
    // "first-last" with the arrows shown ("<" and ">").
    QTest::addColumn<QString>("pulsaciones");
    QTest::addColumn<QStringList>("paginas");
    // Ten tiles to a page: 25 suppliers make pages 0-9, 10-19 and 20-24, with the previous arrow
    // shown only past the first page and the next arrow only before the last.
    QTest::newRow("25") << 25 << ">><<"
                        << QStringList{"0-9 >", "10-19 < >", "20-24 <", "10-19 < >", "0-9 >"};
    QTest::newRow("5") << 5 << "" << QStringList{"0-4"};
    // 11 suppliers leave one tile on the second page.
    QTest::newRow("11") << 11 << "><" << QStringList{"0-9 >", "10-10 <", "0-9 >"};
}

void tst_EntradaStock::paginador()
{
    QFETCH(int, proveedores);
    QFETCH(QString, pulsaciones);
    QFETCH(QStringList, paginas);
    QVERIFY(abrir(TestEngine::SQLite));
    // Codes from 70000, with names numbered in two digits, so name order is code order and tile i
    // holds code 70000 + i.
    for (int i = 0; i < proveedores; ++i)
        proveedor(Conexion(),
                  QString::number(70000 + i),
                  QStringLiteral("Proveedor %1").arg(i, 2, 10, QLatin1Char('0')));
    auto f = pantalla(false);
    const auto pagina = [&] {
        QStringList codigos;
        // Only tiles on view count; each page is written as its first and last offsets from 70000.
        for (int i : f->elementIndices(QStringLiteral("picProveedor"))) {
            QWidget *t = f->control(QStringLiteral("picProveedor"), i);
            if (t->isVisible())
                codigos << t->property("codigo").toString();
        }
        QString out = QStringLiteral("%1-%2")
                          .arg(codigos.first().toInt() - 70000)
                          .arg(codigos.last().toInt() - 70000);
        if (f->control(QStringLiteral("pic_AtrasProveedor"))->isVisible())
            out += QStringLiteral(" <");
        if (f->control(QStringLiteral("pic_SiguienteProveedor"))->isVisible())
            out += QStringLiteral(" >");
        // The click area lbl_AtrasProveedor must show exactly when the arrow does; a mismatch is
        // added to the text so that the comparison fails with the reason.
        if (f->control(QStringLiteral("lbl_AtrasProveedor"))->isVisible()
            != out.contains(QLatin1Char('<')))
            out += QStringLiteral(" (click area differs)");
        return out;
    };
    QStringList vistas{pagina()};
    for (QChar p : pulsaciones) {
        // The presses land on the label click areas, not on the arrow pictures.
        clickAtCentre(f->control(p == QLatin1Char('>') ? QStringLiteral("lbl_SiguienteProveedor")
                                                       : QStringLiteral("lbl_AtrasProveedor")));
        vistas << pagina();
    }
    QCOMPARE(vistas, paginas);
}

void tst_EntradaStock::elMenuLaAbreUnaVez()
{
    QVERIFY(abrir(TestEngine::SQLite));
    pedidoDePrueba(Conexion());
    frmMenu menu;
    // The menu creates the screen as its child; only one may exist.
    clickControl(menu, QStringLiteral("lblEntrada"));
    const QList<frmEntradaStock *> abiertas = menu.findChildren<frmEntradaStock *>();
    QCOMPARE(abiertas.size(), 1);
    frmEntradaStock *f = abiertas.first();
    QVERIFY(f->isVisible());
    // Opened from the menu, the screen starts on its choice panel.
    QVERIFY(f->control(QStringLiteral("frPrincipal"))->isVisible());
    clickControl(*f, QStringLiteral("lblPPrev"));
    // Tile 1 in name order is Bebidas del Norte, supplier 70001.
    clickAtCentre(f->control(QStringLiteral("picProveedor"), 1));
    QCOMPARE(f->proveedorSeleccionado, QStringLiteral("70001"));
    clickControl(*f, QStringLiteral("cmd_salir"));
    QVERIFY(!f->isVisible());
    // Opened again, the same screen keeps the supplier chosen last.
    clickControl(menu, QStringLiteral("btnEntrada"));
    QCOMPARE(menu.findChildren<frmEntradaStock *>().size(), 1);
    QVERIFY(f->isVisible());
    QCOMPARE(f->proveedorSeleccionado, QStringLiteral("70001"));
    // The test order, the only one seeded, is listed for the supplier kept from before.
    QCOMPARE(grid(*f, "grid_pedidosGen")->rowCount(), 1);
}

QTEST_MAIN(tst_EntradaStock)
#include "tst_entradastock.moc"
