/*
 * Tests frmTraspasosConsumoInterno in mode 2, the write-off of products made in the kitchen. The
 * tests cover which products the search finds, posting after a frmAviso confirmation, the rows
 * written to HistoricoStock and stockconsumointerno, the hiding of the Aceptar button, decimal
 * entry, reading by frmListadoInterno and opening from FRMALMACENINTERNO. init fixes the clock at
 * kHoy, the Spanish locale, store T1 and two decimals; each test then opens its own database with
 * abrir and shows the form with mostrar. Confirmation windows are answered by Contestador, a
 * polling timer, while other message boxes are collected by the installation's fake dialogs and
 * compared as text. cleanup fails any test that left an error window shown.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "FRMALMACENINTERNO.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "frmAviso.h"
#include "frmListadoInterno.h"
#include "frmTraspasosConsumoInterno.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The clock is set to this day, and the history rows seeded in baja compare it against the
// previous day.
const QDate kHoy(2026, 3, 14);
const QString kTienda = QStringLiteral("T1");
// The exact message the search shows when no product is listed, compared by text in several tests.
const QString kSinProductos = QStringLiteral("No se han encontrado productos en cocina.");

void crearBase(Connection &c)
{
    // Only the tables that the form, the list and the seeds touch are created.
    for (const char *tabla : {"Opciones",
                              "Productos",
                              "HistoricoStock",
                              "stockconsumointerno",
                              "proveedores",
                              "seccion",
                              "colores"})
        createCatalogueTable(c, QString::fromLatin1(tabla));
    InsertarEsquemasColor(c);
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"ColorPredefinido", "bit"}});
    createTable(
        c, QStringLiteral("traducciones"), {{"caption", "text(255)"}, {"traduccion", "text(255)"}});
}

// A product with its stock columns; the warehouse columns are there to show they stay.
void producto(Connection &c,
              const QString &codigo,
              const QString &nombre,
              const QVariant &cocina,
              bool borrado = false)
{
    // Warehouse stock, entries, exits and cost are fixed at 12.5, 20, 7.5 and 2.25 for every
    // product; kitchen stock may be a null QVariant, and a deleted product stores -1 in Borrar.
    c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, stock, entrada, salida, "
                             "stockconsumointerno, Coste, Borrar) values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {codigo, nombre, 12.5, 20.0, 7.5, cocina, 2.25, borrado ? -1 : 0});
}

QLineEdit *caja(const Form &f, const QString &nombre, int indice = -1)
{
    // An index of -1 is the default passed to ctl; the search box is reached with index 2 of its
    // control array.
    return f.ctl<QLineEdit>(nombre, indice);
}

QLineEdit *unidades(const Form &f)
{
    return caja(f, QStringLiteral("Text_Unidades"));
}

void teclear(QLineEdit *box, const QString &texto)
{
    // Focus and key clicks go through the box's own key handling, unlike setText, so filters on
    // typed input take effect.
    box->setFocus();
    QTest::keyClicks(box, texto);
}

// Searches by the start of the name; a single product found is chosen at once.
void buscarPorNombre(const Form &f, const QString &nombre)
{
    // The box is emptied first, so a new name is not appended to what an earlier search left.
    QLineEdit *box = caja(f, QStringLiteral("TxtBusProd"), 2);
    box->clear();
    teclear(box, nombre);
    pressEnter(box);
}

bool botonVisible(const Form &f)
{
    // isHidden reports whether the button itself was hidden, whether or not the form is on screen.
    return !f.control(QStringLiteral("btnAceptar"))->isHidden();
}

// Answers every confirmation window that shows up while it lives, and keeps what it showed.
class Contestador : public QObject
{
public:
    // Polls every 10 ms; the timer also fires while a modal window runs its own loop, so windows
    // opened by a click or Enter are answered during that call.
    explicit Contestador(bool aceptar)
        : m_aceptar(aceptar)
    {
        m_t.setInterval(10);
        QObject::connect(&m_t, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *aviso = qobject_cast<frmAviso *>(w);
                // m_ultimo skips a window that was already answered but is still visible; being a
                // QPointer, it becomes null when that window is destroyed, so a new window at the
                // same address still counts.
                if (!aviso || !aviso->isVisible() || aviso == m_ultimo)
                    continue;
                m_ultimo = aviso;
                ++vistos;
                // The lines and colour are copied before the click closes the window, so tests can
                // check what was asked.
                lineas = {aviso->ctl<QLabel>(QStringLiteral("Label1"))->text(),
                          aviso->ctl<QLabel>(QStringLiteral("Label2"))->text(),
                          aviso->ctl<QLabel>(QStringLiteral("Label3"))->text()};
                color = aviso->COLORFondo;
                if (antes)
                    antes();
                clickControl(*aviso,
                             m_aceptar ? QStringLiteral("command1") : QStringLiteral("command2"));
            }
        });
        m_t.start();
    }
    // Number of distinct confirmation windows answered so far.
    int vistos = 0;
    QStringList lineas;
    QString color;
    // Runs while the window is up, before the answer: what another terminal does meanwhile.
    std::function<void()> antes;

private:
    bool m_aceptar;
    QTimer m_t;
    QPointer<frmAviso> m_ultimo;
};

QVariant columna(Connection &c, const QString &col, const QString &codigo)
{
    // The column name is pasted into the SQL text, while the code is bound as a parameter.
    return c.scalar(QStringLiteral("select %1 from Productos where Codigo = ?").arg(col), {codigo});
}

bool cerca(const QVariant &v, double esperado)
{
    // A null value never matches, so a missing column value fails the check instead of reading as
    // 0.
    return !v.isNull() && std::abs(v.toDouble() - esperado) < 1e-9;
}

int filas(Connection &c, const QString &tabla)
{
    return c.scalar(QStringLiteral("select count(*) from %1").arg(tabla)).toInt();
}

void filasPorMotor(const char *nombre, const std::function<void(QTestData &)> &valores)
{
    // Adds one row per database engine, named after the case plus the engine, with the engine as
    // the first column and the case's values after it.
    for (const auto &[motor, sufijo] : {std::pair{TestEngine::SQLite, "sqlite"},
                                        std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        QTestData &fila = QTest::newRow(qPrintable(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(nombre), QString::fromLatin1(sufijo))));
        fila << motor;
        valores(fila);
    }
}

} // namespace

class tst_BajaCocina : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sinProductosEnCocina_data();
    void sinProductosEnCocina();
    void baja_data();
    void baja();
    void stockBajadoMientrasSeConfirma();
    void ultimoProductoDeCocina();
    void botonTrasAceptar_data();
    void botonTrasAceptar();
    void bajaDeshechaSeHaceOtraVez();
    void marcaDecimal_data();
    void marcaDecimal();
    void leidaPorElListado_data();
    void leidaPorElListado();
    void abiertaDesdeElAlmacenInterno();

private:
    Connection &abrir(TestEngine motor);
    std::unique_ptr<frmTraspasosConsumoInterno> mostrar();

    std::unique_ptr<TestInstallation> m_inst;
};

void tst_BajaCocina::initTestCase()
{
    RegistrarEntornoStock();
}

void tst_BajaCocina::init()
{
    GlobalesDeStock().IdColor = 1;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    GlobalesDeStock().CodigoTienda = kTienda;
    GlobalesDeStock().NumeroDecimales = 2;
    m_inst = std::make_unique<TestInstallation>();
    m_inst->clock().set(QDateTime(kHoy, QTime(10, 0)));
    // Spanish formats use a comma for decimals, as in the expected label "Stock almacen general:
    // 12,5".
    m_inst->platform().setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
}

void tst_BajaCocina::cleanup()
{
    const QString logged = shownErrorText();
    CerrarVentanaError();
    ConexionSlot().reset();
    m_inst.reset();
    QCOMPARE(logged, QString());
}

Connection &tst_BajaCocina::abrir(TestEngine motor)
{
    Connection &c = openConexion(*m_inst, motor);
    crearBase(c);
    return c;
}

std::unique_ptr<frmTraspasosConsumoInterno> tst_BajaCocina::mostrar()
{
    auto f = std::make_unique<frmTraspasosConsumoInterno>();
    // Mode 2 is set before showing, so the first activation already runs the kitchen search.
    f->modo = 2;
    f->showModeless();
    waitUntilActive(f.get());
    // Lets the activation handling, which includes the search and its message, finish before the
    // test looks at the form.
    QCoreApplication::processEvents();
    return f;
}

void tst_BajaCocina::sinProductosEnCocina_data()
{
    // Products listed must have kitchen stock above 0 and must not be deleted; a null value, 0, a
    // negative value and a deleted product each lead to the warning.
    QTest::addColumn<QVariant>("cocina");
    QTest::addColumn<bool>("borrado");
    QTest::addColumn<bool>("aviso");
    QTest::newRow("empty kitchen stock") << QVariant() << false << true;
    QTest::newRow("kitchen stock 0") << QVariant(0.0) << false << true;
    QTest::newRow("kitchen stock below 0") << QVariant(-2.0) << false << true;
    QTest::newRow("deleted product with kitchen stock") << QVariant(3.0) << true << true;
    QTest::newRow("kitchen stock above 0") << QVariant(0.5) << false << false;
}

void tst_BajaCocina::sinProductosEnCocina()
{
    QFETCH(QVariant, cocina);
    QFETCH(bool, borrado);
    QFETCH(bool, aviso);
    Connection &c = abrir(TestEngine::SQLite);
    producto(c, QStringLiteral("3"), QStringLiteral("Salsa brava"), cocina, borrado);
    auto f = mostrar();
    // Returns -1 or -2 if any shown dialog has the wrong text or title, otherwise the count, so an
    // unexpected message fails the comparison.
    const auto avisos = [&] {
        int n = 0;
        for (const FakeDialogs::Shown &s : std::as_const(m_inst->dialogs().shown)) {
            if (s.text != kSinProductos)
                return -1;
            if (s.title != QStringLiteral("Consumo Interno"))
                return -2;
            ++n;
        }
        return n;
    };
    QCOMPARE(avisos(), aviso ? 1 : 0);
    // The only product listed is chosen at once.
    QCOMPARE(f->panel().codigoElegido(), aviso ? QString() : QStringLiteral("3"));

    // Every later activation searches again and tells it again.
    TestForm encima(testFormSpec(QStringLiteral("frmEncima")), {}, f.get());
    QTimer::singleShot(0, &encima, [&] { encima.unload(); });
    encima.showModal();
    QCOMPARE(avisos(), aviso ? 2 : 0);
    // So do "Buscar" and Enter in a search box.
    f->ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 1)->click();
    QCOMPARE(avisos(), aviso ? 3 : 0);
    buscarPorNombre(*f, QStringLiteral("Salsa"));
    QCOMPARE(avisos(), aviso ? 4 : 0);
}

void tst_BajaCocina::baja_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<bool>("conHistorico");
    QTest::addColumn<bool>("registrado");
    QTest::addColumn<double>("cocinaDespues");
    QTest::addColumn<qint64>("indice");
    // Folds the case's values into each engine's row after the engine column.
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // Today's history rows carry indice 7 in store T9 and 2 in T1, and yesterday's 40 is ignored,
    // so the next index is 8; with no history it is 1. Writing off 5 of 5 leaves 0.
    fila("the whole kitchen stock", QStringLiteral("5"), true, true, 0.0, qint64(8));
    // 5 minus 1,25 leaves 3.75 in the kitchen.
    fila("part of it with decimals", QStringLiteral("1,25"), false, true, 3.75, qint64(1));
    fila("nothing is a movement of 0", QStringLiteral("0"), true, true, 5.0, qint64(8));
    // 5,01 is above the 5 in stock, so nothing is asked or written, and the index column is not
    // checked.
    fila("above the kitchen stock", QStringLiteral("5,01"), true, false, 5.0, qint64(0));
}

void tst_BajaCocina::baja()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(QString, cantidad);
    QFETCH(bool, conHistorico);
    QFETCH(bool, registrado);
    QFETCH(double, cocinaDespues);
    QFETCH(qint64, indice);
    Connection &c = abrir(motor);
    const QString codigo = QStringLiteral("42");
    producto(c, codigo, QStringLiteral("Croquetas caseras de jamon iberico"), 5.0);
    // Other products keep stock in the kitchen, so the search after the posting still finds
    // something unless the kitchen empties; product 43 also shows that other products' stock does
    // not move.
    producto(c, QStringLiteral("43"), QStringLiteral("Pan"), 4.0);
    producto(c, QStringLiteral("44"), QStringLiteral("Tortilla"), 3.0);
    if (conHistorico) {
        // The day's highest number of any store and kind; other days do not count.
        const QString sql = QStringLiteral("insert into HistoricoStock (Codigo, Tipo, "
                                           "DescripcionTipo, Cantidad, fecha, Tienda, indice) "
                                           "values (?, ?, ?, ?, ?, ?, ?)");
        c.execute(sql, {QStringLiteral("43"), 2, 3, 1.0, kHoy, QStringLiteral("T9"), 7});
        c.execute(sql, {QStringLiteral("43"), 1, 4, 1.0, kHoy, kTienda, 2});
        c.execute(sql, {QStringLiteral("43"), 1, 7, 1.0, kHoy.addDays(-1), kTienda, 40});
    }
    const int historicoAntes = filas(c, QStringLiteral("HistoricoStock"));
    auto f = mostrar();
    buscarPorNombre(*f, QStringLiteral("Croq"));
    QCOMPARE(f->panel().codigoElegido(), codigo);
    // The label keeps the first 30 characters of the name.
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(),
             QStringLiteral("Croquetas caseras de jamon ibe"));
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockActual"))->text(),
             QStringLiteral("Stock almacen general: 12,5"));
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->text(),
             QStringLiteral("Stock en cocina: 5"));
    // Choosing a product moves focus to the quantity box.
    QCOMPARE(QApplication::focusWidget(), unidades(*f));
    // The search after the posting then lists every product in the kitchen.
    caja(*f, QStringLiteral("TxtBusProd"), 2)->clear();
    teclear(unidades(*f), cantidad);
    // Created only now, so the only window it can answer is the one Enter raises.
    Contestador si(true);
    pressEnter(unidades(*f));

    QCOMPARE(si.vistos, registrado ? 1 : 0);
    // Above the stock, the form shows its own inline message instead of a dialog or a
    // confirmation.
    QCOMPARE(f->control(QStringLiteral("frMensajeCant"))->isVisible(), !registrado);
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    QVERIFY(cerca(columna(c, QStringLiteral("stockconsumointerno"), codigo), cocinaDespues));
    // The warehouse columns and the cost never move.
    QVERIFY(cerca(columna(c, QStringLiteral("stock"), codigo), 12.5));
    QVERIFY(cerca(columna(c, QStringLiteral("entrada"), codigo), 20));
    QVERIFY(cerca(columna(c, QStringLiteral("salida"), codigo), 7.5));
    QVERIFY(cerca(columna(c, QStringLiteral("coste"), codigo), 2.25));
    QVERIFY(cerca(columna(c, QStringLiteral("stockconsumointerno"), QStringLiteral("43")), 4));
    if (!registrado) {
        QCOMPARE(filas(c, QStringLiteral("HistoricoStock")), historicoAntes);
        QCOMPARE(filas(c, QStringLiteral("stockconsumointerno")), 0);
        QCOMPARE(unidades(*f)->text(), cantidad);
        return;
    }
    // The confirmation's second line keeps only the first 20 characters of the name.
    QCOMPARE(si.lineas,
             (QStringList{QStringLiteral("ESTA HACIENDO UNA BAJA DE PRODUCTO"),
                          QStringLiteral("Croquetas caseras de"),
                          QStringLiteral("CANTIDAD = ") + cantidad}));
    // The confirmation background is the decimal colour string 8421631.
    QCOMPARE(si.color, QStringLiteral("8421631"));

    const Recordset h = c.query(
        QStringLiteral("select Codigo, Nombre, Tipo, DescripcionTipo, Cantidad, Coste, "
                       "ObservacionR, ObservacionC, fecha, Tienda, indice from HistoricoStock "
                       "where Codigo = ?"),
        {codigo});
    QCOMPARE(h.RecordCount(), 1);
    QCOMPARE(filas(c, QStringLiteral("HistoricoStock")), historicoAntes + 1);
    QCOMPARE(h.text(QStringLiteral("Nombre")),
             QStringLiteral("Croquetas caseras de jamon iberico"));
    QCOMPARE(h.value(QStringLiteral("Tipo")).toInt(), 1);
    QCOMPARE(h.value(QStringLiteral("DescripcionTipo")).toInt(), 7);
    // The quantity recorded is what left the kitchen, for example 5 - 3.75 = 1.25.
    QVERIFY(cerca(h.value(QStringLiteral("Cantidad")), 5.0 - cocinaDespues));
    QVERIFY(cerca(h.value(QStringLiteral("Coste")), 2.25));
    // The observation columns hold a single space rather than being empty.
    QCOMPARE(h.text(QStringLiteral("ObservacionR")), QStringLiteral(" "));
    QCOMPARE(h.text(QStringLiteral("ObservacionC")), QStringLiteral(" "));
    QCOMPARE(h.value(QStringLiteral("fecha")).toDate(), kHoy);
    QCOMPARE(h.text(QStringLiteral("Tienda")), kTienda);
    QCOMPARE(h.value(QStringLiteral("indice")).toLongLong(), indice);

    const Recordset j = c.query(QStringLiteral(
        "select codigoproducto, cantidadEntrada, tipomovimiento, fecha from stockconsumointerno"));
    QCOMPARE(j.RecordCount(), 1);
    QCOMPARE(j.value(QStringLiteral("codigoproducto")).toLongLong(), 42);
    QVERIFY(cerca(j.value(QStringLiteral("cantidadEntrada")), 5.0 - cocinaDespues));
    // Each journal row stores the product code as a number, the quantity as cantidadEntrada and
    // movement type 2.
    QCOMPARE(j.value(QStringLiteral("tipomovimiento")).toInt(), 2);
    QCOMPARE(j.value(QStringLiteral("fecha")).toDate(), kHoy);

    // Ready for the next one: box empty, no line chosen, and the kitchen stock the write-off
    // left, not the one shown before it (which would say that nothing was written off).
    QCOMPARE(unidades(*f)->text(), QString());
    QCOMPARE(f->panel().codigoElegido(), QString());
    // With no product chosen, the warehouse label falls back to its bare caption.
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockActual"))->text(),
             QStringLiteral("Stock Actual: "));
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->text(),
             QStringLiteral("Stock en cocina: ")
                 + Platform::current().formats().text(cocinaDespues));
    // Written off whole, it is no longer found.
    buscarPorNombre(*f, QStringLiteral("Croq"));
    QCOMPARE(m_inst->dialogs().texts(),
             cocinaDespues > 0 ? QStringList() : QStringList{kSinProductos});
}

// The kitchen stock is read again after the confirmation, so a drop made meanwhile by another
// terminal refuses the posting and writes nothing.
void tst_BajaCocina::stockBajadoMientrasSeConfirma()
{
    Connection &c = abrir(TestEngine::SQLite);
    const QString codigo = QStringLiteral("7");
    producto(c, codigo, QStringLiteral("Caldo"), 5.0);
    producto(c, QStringLiteral("8"), QStringLiteral("Pan"), 1.0);
    auto f = mostrar();
    buscarPorNombre(*f, QStringLiteral("Cal"));
    // The form's cached kitchen stock is 5 when the quantity is typed.
    QCOMPARE(f->stockCocina(), 5.0);
    teclear(unidades(*f), QStringLiteral("4"));
    Contestador si(true);
    // Another terminal writes 3 off while this one confirms.
    si.antes = [&] {
        c.execute(QStringLiteral("update Productos set stockconsumointerno = ? where Codigo = ?"),
                  {2.0, codigo});
    };
    clickControl(*f, QStringLiteral("btnAceptar"));
    QCOMPARE(si.vistos, 1);
    QCOMPARE(m_inst->dialogs().texts(),
             QStringList{QStringLiteral("No puede hacer un movimiento por esta cantidad. "
                                        "Compruebe las unidades del producto.")});
    QVERIFY(cerca(columna(c, QStringLiteral("stockconsumointerno"), codigo), 2));
    QCOMPARE(filas(c, QStringLiteral("HistoricoStock")), 0);
    QCOMPARE(filas(c, QStringLiteral("stockconsumointerno")), 0);
    // After the refusal the label shows the stock now in the database, 2, not the cached 5.
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->text(),
             QStringLiteral("Stock en cocina: 2"));
    QCOMPARE(unidades(*f)->text(), QStringLiteral("4"));
}

// With one product in the kitchen, it is chosen when the form opens; writing off all 2 units
// empties the kitchen.
void tst_BajaCocina::ultimoProductoDeCocina()
{
    Connection &c = abrir(TestEngine::SQLite);
    producto(c, QStringLiteral("7"), QStringLiteral("Caldo"), 2.0);
    auto f = mostrar();
    QCOMPARE(f->panel().codigoElegido(), QStringLiteral("7"));
    teclear(unidades(*f), QStringLiteral("2"));
    Contestador si(true);
    clickControl(*f, QStringLiteral("btnAceptar"));
    QCOMPARE(si.vistos, 1);
    // The search after the posting finds the kitchen empty.
    QCOMPARE(m_inst->dialogs().texts(), QStringList{kSinProductos});
    QCOMPARE(f->panel().codigoElegido(), QString());
    QVERIFY(cerca(columna(c, QStringLiteral("stockconsumointerno"), QStringLiteral("7")), 0));
}

void tst_BajaCocina::botonTrasAceptar_data()
{
    // Each row gives the quantity text, whether a product is chosen, the confirmation answer, the
    // dialog texts expected, whether the button ends up hidden and how many journal rows are
    // written.
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<bool>("elegido");
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<bool>("oculto");
    QTest::addColumn<int>("bajas");
    const QString sinValor = QStringLiteral("Tiene que introducir un valor en cantidad");
    QTest::newRow("posted") << "2" << true << true << QStringList() << true << 1;
    // Above the stock, a cancelled answer and a missing product all still hide the button,
    // although nothing is written.
    QTest::newRow("above the stock") << "9" << true << true << QStringList() << true << 0;
    QTest::newRow("cancelled") << "2" << true << false << QStringList() << true << 0;
    QTest::newRow("no line chosen")
        << "2" << false << true
        << QStringList{QStringLiteral("Primero debe seleccionar un producto")} << true << 0;
    const QString noValida
        = QStringLiteral("La cantidad no es válida. No se ha registrado el movimiento.");
    // Only a decimal number as a person types it is a quantity.
    for (const char *pegado : {"2x", "&H2", "2e0", "+2"})
        QTest::addRow("not a number: %s", pegado)
            << QString::fromLatin1(pegado) << true << true << QStringList{noValida} << true << 0;
    // An empty quantity is the only case that leaves the button visible.
    QTest::newRow("empty quantity") << "" << true << true << QStringList{sinValor} << false << 0;
}

void tst_BajaCocina::botonTrasAceptar()
{
    QFETCH(QString, cantidad);
    QFETCH(bool, elegido);
    QFETCH(bool, acepta);
    QFETCH(QStringList, mensajes);
    QFETCH(bool, oculto);
    QFETCH(int, bajas);
    Connection &c = abrir(TestEngine::SQLite);
    producto(c, QStringLiteral("7"), QStringLiteral("Caldo"), 5.0);
    producto(c, QStringLiteral("8"), QStringLiteral("Pan"), 5.0);
    auto f = mostrar();
    QVERIFY(botonVisible(*f));
    if (elegido)
        buscarPorNombre(*f, QStringLiteral("Cal"));
    QCOMPARE(f->panel().codigoElegido(), elegido ? QStringLiteral("7") : QString());
    // Pasted text is not filtered.
    unidades(*f)->setText(cantidad);
    // Held by pointer so it can be destroyed before the later Contestador starts, leaving one
    // timer to answer each window.
    auto respuesta = std::make_unique<Contestador>(acepta);
    clickControl(*f, QStringLiteral("btnAceptar"));
    QCOMPARE(m_inst->dialogs().texts(), mensajes);
    QCOMPARE(filas(c, QStringLiteral("stockconsumointerno")), bajas);
    QCOMPARE(!botonVisible(*f), oculto);
    if (!oculto)
        return;

    // Enter does nothing while the button is hidden: nothing asked, nothing written.
    if (elegido)
        buscarPorNombre(*f, QStringLiteral("Cal"));
    const int vistos = respuesta->vistos;
    // Messages from the first click are dropped, so only new ones count.
    m_inst->dialogs().shown.clear();
    pressEnter(unidades(*f));
    QCOMPARE(respuesta->vistos, vistos);
    respuesta.reset();
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    QCOMPARE(filas(c, QStringLiteral("stockconsumointerno")), bajas);

    // A changed quantity brings it back, and Enter posts again.
    unidades(*f)->clear();
    QVERIFY(!botonVisible(*f));
    teclear(unidades(*f), QStringLiteral("1"));
    QVERIFY(botonVisible(*f));
    Contestador si(true);
    pressEnter(unidades(*f));
    // With no product chosen, Enter asks nothing and writes nothing, even with the button visible.
    QCOMPARE(si.vistos, elegido ? 1 : 0);
    QCOMPARE(filas(c, QStringLiteral("stockconsumointerno")), elegido ? bajas + 1 : 0);
    QVERIFY(!botonVisible(*f));
}

// A posting that fails is undone whole and stays as typed, its button up: once the failure is
// gone, Enter posts it, once.
void tst_BajaCocina::bajaDeshechaSeHaceOtraVez()
{
    Connection &c = abrir(TestEngine::SQLite);
    producto(c, QStringLiteral("7"), QStringLiteral("Caldo"), 5.0);
    producto(c, QStringLiteral("8"), QStringLiteral("Pan"), 5.0);
    auto f = mostrar();
    buscarPorNombre(*f, QStringLiteral("Cal"));
    teclear(unidades(*f), QStringLiteral("2"));
    // The journal refuses the row, the last of the posting's writes.
    c.execute(QStringLiteral("create trigger sin_diario before insert on stockconsumointerno "
                             "begin select raise(abort, 'sin diario'); end"));
    {
        Contestador si(true);
        clickControl(*f, QStringLiteral("btnAceptar"));
        QCOMPARE(si.vistos, 1);
    }
    QCOMPARE(m_inst->dialogs().texts().size(), 1);
    QVERIFY(m_inst->dialogs().texts().first().startsWith(QStringLiteral(
        "No se ha podido registrar el movimiento de stock; no se ha guardado nada.")));
    // Logged under the posting.
    QVERIFY(shownErrorText().startsWith(QStringLiteral("frmTraspasosConsumoInterno_Aceptar")));
    // Closed here because cleanup would fail the test on any error text still shown.
    CerrarVentanaError();
    // Kitchen stock is back at 5 and there is no history row, so the product update and history
    // insert were rolled back with the journal insert.
    QVERIFY(cerca(columna(c, QStringLiteral("stockconsumointerno"), QStringLiteral("7")), 5));
    QCOMPARE(filas(c, QStringLiteral("HistoricoStock")), 0);
    QVERIFY(botonVisible(*f));
    QCOMPARE(f->panel().codigoElegido(), QStringLiteral("7"));
    QCOMPARE(unidades(*f)->text(), QStringLiteral("2"));

    c.execute(QStringLiteral("drop trigger sin_diario"));
    Contestador si(true);
    pressEnter(unidades(*f));
    QCOMPARE(si.vistos, 1);
    // After the trigger is dropped, the posting goes through once: 5 - 2 = 3.
    QVERIFY(cerca(columna(c, QStringLiteral("stockconsumointerno"), QStringLiteral("7")), 3));
    QCOMPARE(filas(c, QStringLiteral("HistoricoStock")), 1);
    QCOMPARE(filas(c, QStringLiteral("stockconsumointerno")), 1);
    QVERIFY(!botonVisible(*f));
}

void tst_BajaCocina::marcaDecimal_data()
{
    QTest::addColumn<QLocale>("regional");
    QTest::addColumn<int>("decimales");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("texto");
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // A point typed under a comma locale becomes a comma, and a comma typed under a point locale
    // becomes a point.
    QTest::newRow("point under a comma locale") << es << 2 << "1.5"
                                                << "1,5";
    QTest::newRow("comma under a point locale") << en << 2 << "1,5"
                                                << "1.5";
    // Digits past the allowed decimals are dropped, and with 0 decimals the separator itself is
    // dropped, so 1,5 turns into 15.
    QTest::newRow("decimals allowed") << es << 2 << "1,257"
                                      << "1,25";
    QTest::newRow("no decimals") << es << 0 << "1,5"
                                 << "15";
}

void tst_BajaCocina::marcaDecimal()
{
    QFETCH(QLocale, regional);
    QFETCH(int, decimales);
    QFETCH(QString, tecleado);
    QFETCH(QString, texto);
    m_inst->platform().setLocale(regional);
    GlobalesDeStock().NumeroDecimales = decimales;
    Connection &c = abrir(TestEngine::SQLite);
    producto(c, QStringLiteral("7"), QStringLiteral("Caldo"), 5.0);
    auto f = mostrar();
    QCOMPARE(f->panel().codigoElegido(), QStringLiteral("7"));
    teclear(unidades(*f), tecleado);
    QCOMPARE(unidades(*f)->text(), texto);
}

void tst_BajaCocina::leidaPorElListado_data()
{
    // One row per database engine.
    addEngineRows();
}

void tst_BajaCocina::leidaPorElListado()
{
    TEZ_FETCH_ENGINE(engine);
    Connection &c = abrir(engine);
    producto(c, QStringLiteral("42"), QStringLiteral("Croquetas"), 5.0);
    {
        auto f = mostrar();
        QCOMPARE(f->panel().codigoElegido(), QStringLiteral("42"));
        teclear(unidades(*f), QStringLiteral("1,5"));
        Contestador si(true);
        clickControl(*f, QStringLiteral("btnAceptar"));
        QCOMPARE(si.vistos, 1);
    }
    frmListadoInterno listado;
    listado.showModeless();
    // The type and product are set before CargarGrid, which reads them to fill the grid.
    listado.TipoAMostrar = 2;
    listado.ProductoABuscar = QStringLiteral("42");
    listado.CargarGrid();
    QTableView *g = listado.Grid();
    QCOMPARE(g->model()->rowCount(), 1);
    const Formats fm = Platform::current().formats();
    const auto celda = [g](int col) { return g->model()->index(0, col).data().toString(); };
    // Dates show as day/month/year under the Spanish locale.
    QCOMPARE(celda(1), QStringLiteral("14/03/2026"));
    QCOMPARE(celda(2), QStringLiteral("Croquetas"));
    QCOMPARE(celda(3), fm.text(1.5));
    // The cost cell is quantity times cost: 1.5 * 2.25 = 3.375, formatted by the platform.
    QCOMPARE(celda(4), fm.text(1.5 * 2.25));
    QCOMPARE(celda(5), QStringLiteral("Baja"));
}

void tst_BajaCocina::abiertaDesdeElAlmacenInterno()
{
    Connection &c = abrir(TestEngine::SQLite);
    producto(c, QStringLiteral("7"), QStringLiteral("Caldo"), 5.0);
    // Finds the visible instance of the form among the top-level windows, or returns null.
    const auto abierta = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<frmTraspasosConsumoInterno *>(w); b && b->isVisible())
                return b;
        return static_cast<frmTraspasosConsumoInterno *>(nullptr);
    };
    FRMALMACENINTERNO almacen;
    almacen.showModeless();
    // Both entries open the same form in mode 2.
    for (const char *entrada : {"lb_regu", "bt_reciclaje"}) {
        clickControl(almacen, QString::fromLatin1(entrada));
        frmTraspasosConsumoInterno *baja = abierta();
        QVERIFY(baja);
        QCOMPARE(baja->modo, 2);
        QCOMPARE(baja->ctl<QLabel>(QStringLiteral("lbl_buscar"))->text(),
                 QStringLiteral("Baja de productos elaborados en cocina"));
        // Left with its exit button, it opens afresh: boxes empty, nothing chosen yet.
        teclear(unidades(*baja), QStringLiteral("3"));
        clickControl(*baja, QStringLiteral("btnSalir"));
        QVERIFY(!abierta());
    }
    // Opened a third time after the exit button, the form shows an empty quantity and fresh stock,
    // with nothing left from the 3 typed before.
    clickControl(almacen, QStringLiteral("lb_regu"));
    QCOMPARE(unidades(*abierta())->text(), QString());
    QCOMPARE(abierta()->ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->text(),
             QStringLiteral("Stock en cocina: 5"));
    almacen.unload();
}

QTEST_MAIN(tst_BajaCocina)
#include "tst_bajacocina.moc"
