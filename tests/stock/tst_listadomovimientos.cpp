/*
 * Tests the stock movement listing: the Movimientos loaders that read each kind into Fila rows for
 * a date range and optional product code, the texts those rows give, and the frmlistadoMovimientos
 * screen that stacks kinds in its grid, filters rows and stages them for a report. Base builds the
 * tables the loaders read and writes movements; clase() pairs a writer with a loader for each of
 * ten kind names, so data-driven tests run every kind on SQLite and PostgreSQL. Pantalla adds the
 * reports database, replaced print windows and a fixed clock.
 */
#include "ComputerSettings.h"
#include "Conexion.h"
#include "ConexionContada.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "MovimientosStock.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "VbColor.h"
#include "frmListadoInterno.h"
#include "frmRegularizacionStock.h"
#include "frmlistadoMovimientos.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using Movimientos::Fila;
using Movimientos::Filtro;

namespace {

// The shared database with every table the movement loaders read.
struct Base
{
    TestInstallation inst;
    Connection *c = nullptr;
    // One counter shared by every writer: it numbers sale lines, goods-received lines and history
    // rows, and clase() also draws sale and order numbers from it, so no two rows collide.
    int indice = 0;

    explicit Base(TestEngine engine)
    {
        c = &openConexion(inst, engine);
        for (const char *t : {"Productos",
                              "Salones",
                              "Cabecera_factura",
                              "Detalle_factura",
                              "cabecera_entrada",
                              "detalle_entrada",
                              "HistoricoStock",
                              "stockconsumointerno"})
            createCatalogueTable(*c, QLatin1String(t));
    }

    // hechoEn gives the product's place; internalStoreKindTexts expects 0 to read as the kitchen
    // and 1 as the bar.
    void
    producto(const QString &codigo, const QString &nombre, const QVariant &coste, int hechoEn = 0)
    {
        c->execute(QStringLiteral("insert into productos (codigo, nombre, coste, hechoen) "
                                  "values (?, ?, ?, ?)"),
                   {codigo, nombre, coste, hechoEn});
    }
    void salon(qint64 codigo, const QString &nombre)
    {
        c->execute(QStringLiteral("insert into salones (codigo, nombre) values (?, ?)"),
                   {codigo, nombre});
    }
    void venta(qint64 numero,
               const QVariant &fecha,
               qint64 zona,
               qint64 codigo,
               double unidades,
               const QVariant &menu = false)
    {
        // The header is written only for a sale number not seen before, so later calls add lines
        // to that sale and the first call's date and zone stay.
        if (c->scalar(QStringLiteral("select count(*) from cabecera_factura where numero = ?"),
                      {numero})
                .toInt()
            == 0)
            c->execute(QStringLiteral("insert into cabecera_factura (numero, fecha, zona_venta) "
                                      "values (?, ?, ?)"),
                       {numero, fecha, zona});
        // ++indice gives each line a distinct orden.
        c->execute(QStringLiteral("insert into detalle_factura (num_factura, orden, codigo, "
                                  "unidades, menu) values (?, ?, ?, ?, ?)"),
                   {numero, ++indice, codigo, unidades, menu});
    }
    void entrada(qint64 cod, const QVariant &fecha, const QString &producto, double unidades)
    {
        if (c->scalar(QStringLiteral("select count(*) from cabecera_entrada where cod = ?"), {cod})
                .toInt()
            == 0)
            c->execute(QStringLiteral("insert into cabecera_entrada (cod, fecha) values (?, ?)"),
                       {cod, fecha});
        // The order number goes in pedido while the line's cod takes the counter; the line's coste
        // of 99 matches no product cost, and valueTable expects the product's cost shown instead.
        c->execute(QStringLiteral("insert into detalle_entrada (cod, pedido, producto, unidades, "
                                  "coste) values (?, ?, ?, ?, ?)"),
                   {++indice, cod, producto, unidades, 99.0});
    }
    void historico(const QVariant &fecha,
                   int tipo,
                   int descripcion,
                   const QString &codigo,
                   double cantidad,
                   const QVariant &barra = QVariant())
    {
        // tienda is always "T1"; cantidadbarra stays Null unless given.
        c->execute(
            QStringLiteral("insert into historicostock (fecha, indice, tienda, codigo, tipo, "
                           "descripciontipo, cantidad, cantidadbarra) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {fecha, ++indice, QStringLiteral("T1"), codigo, tipo, descripcion, cantidad, barra});
    }
    void interno(const QVariant &fecha,
                 qint64 codigo,
                 double cantidad,
                 int tipo,
                 const QVariant &elaborado = QVariant(),
                 const QVariant &ticket = 0)
    {
        // The product code is stored as a number and ticket defaults to 0.
        c->execute(QStringLiteral("insert into stockconsumointerno (fecha, codigoproducto, "
                                  "cantidadentrada, tipomovimiento, cod_productoelaborado, ticket) "
                                  "values (?, ?, ?, ?, ?, ?)"),
                   {fecha, codigo, cantidad, tipo, elaborado, ticket});
    }
};

// One kind of movement: how a test writes one of its rows and how it is listed.
struct Clase
{
    // Writes one movement of this kind for a date, code and quantity.
    std::function<void(Base &, const QVariant &fecha, const QString &codigo, double cantidad)>
        poner;
    // Lists this kind for a connection and filter.
    std::function<QList<Fila>(Connection &, const Filtro &)> cargar;
};

Clase clase(const QString &nombre)
{
    using namespace Movimientos;
    // Descriptions 9 and 10 are written with tipo 2, the rest with tipo 1; an inventory (4) gets a
    // bar count of 0, so its quantity text reads "n + 0".
    auto historico = [](int descripcion, auto cargar) {
        return Clase{[descripcion](Base &b, const QVariant &f, const QString &cod, double n) {
                         b.historico(f,
                                     descripcion == 9 || descripcion == 10 ? 2 : 1,
                                     descripcion,
                                     cod,
                                     n,
                                     descripcion == 4 ? QVariant(0.0) : QVariant());
                     },
                     cargar};
    };
    auto interno = [](int tipo) {
        // Internal-store kinds keep the code as a number, so a text code such as "a7" becomes 0
        // through toLongLong.
        return Clase{[tipo](Base &b, const QVariant &f, const QString &cod, double n) {
                         b.interno(f, cod.toLongLong(), n, tipo);
                     },
                     [tipo](Connection &c, const Filtro &f) { return CargarGrid(c, f, tipo); }};
    };
    if (nombre == QLatin1String("ventas"))
        return {[](Base &b, const QVariant &f, const QString &cod, double n) {
                    // Each sale written this way is a new sale in zone 1, its number above 1000
                    // and drawn from indice.
                    b.venta(++b.indice + 1000, f, 1, cod.toLongLong(), n);
                },
                cargarVentas};
    if (nombre == QLatin1String("entradas"))
        return {[](Base &b, const QVariant &f, const QString &cod, double n) {
                    b.entrada(++b.indice + 1000, f, cod, n);
                },
                CargarEntradas};
    if (nombre == QLatin1String("entradas directas"))
        return {[](Base &b, const QVariant &f, const QString &cod, double n) {
                    // Direct entries are history rows of tipo 1 and description 1, listed by the
                    // same loader as goods received.
                    b.historico(f, 1, 1, cod, n);
                },
                CargarEntradas};
    if (nombre == QLatin1String("regularizaciones"))
        return historico(3, cargarRegularizaciones);
    if (nombre == QLatin1String("mermas"))
        return historico(10, cargarMermas);
    if (nombre == QLatin1String("inventarios"))
        return historico(4, cargarInventarios);
    if (nombre == QLatin1String("devoluciones proveedor"))
        return historico(9, CargarDevProveedor);
    if (nombre == QLatin1String("traspasos"))
        return interno(1);
    if (nombre == QLatin1String("bajas"))
        return interno(2);
    // Any other name, "devoluciones almacen" among them, is internal movement type 3.
    return interno(3);
}

// The ten kind names, in the order the data rows run.
const QStringList Clases{"ventas",
                         "entradas",
                         "entradas directas",
                         "regularizaciones",
                         "mermas",
                         "inventarios",
                         "devoluciones proveedor",
                         "traspasos",
                         "bajas",
                         "devoluciones almacen"};

// The locale for the duration of a test.
struct Regional
{
    // antes is read before the constructor body changes the locale, and put back on destruction.
    QLocale antes = Platform::current().locale();
    explicit Regional(const QLocale &l) { Platform::current().setLocale(l); }
    ~Regional() { Platform::current().setLocale(antes); }
};

// Decimal comma and point grouping, as in 1.500,00.
const QLocale Coma(QLocale::Spanish, QLocale::Spain);

// The screen over the shared database, with the reports database and a print whose two
// windows the test replaces.
struct Pantalla : Base
{
    int progresos = 0;
    std::optional<Report> mostrado;

    explicit Pantalla(TestEngine engine)
        : Base(engine)
    {
        inst.addSource(QStringLiteral("informes"), engine);
        // Opciones supplies the company heading the print stages.
        createCatalogueTable(*c, QStringLiteral("Opciones"));
        RestablecerImpresion();
        Impresion().progreso = [this](QWidget *) { ++progresos; };
        Impresion().visor = [this](const Report &r, QWidget *) { mostrado = r; };
        Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_REPORTS_DIR); };
        GlobalesDeStock().XMenu = 0;
        GlobalesDeStock().YMenu = 0;
        // A fixed clock makes both calendars open on a known day.
        inst.clock().set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    }
    ~Pantalla() { RestablecerImpresion(); }

    // The order is given by the caller, since the movement report sorts by group and value.
    Recordset staging(const QString &columnas, const QString &orden)
    {
        Connection informes;
        if (!informes.open(QStringLiteral("informes")))
            qFatal("informes");
        return informes.query(
            QStringLiteral("select %1 from informes order by %2").arg(columnas, orden));
    }
};

QString celda(const QTableView *g, int fila, int col)
{
    // The cell's display text, as the grid draws it.
    return g->model()->index(fila, col).data().toString();
}

int filasGrid(const QTableView *g)
{
    return g->model()->rowCount();
}

QColor fondo(const QTableView *g, int fila, int col)
{
    // The cell's background brush colour.
    return qvariant_cast<QBrush>(g->model()->index(fila, col).data(Qt::BackgroundRole)).color();
}

QString titulo(const QTableView *g, int col)
{
    return g->model()->headerData(col, Qt::Horizontal).toString();
}

// A click on a cell, as the user makes it.
void pulsar(QTableView *g, int fila, int col)
{
    // Emits clicked directly, so a hidden column can be clicked and no mouse position is needed.
    Q_EMIT g->clicked(g->model()->index(fila, col));
}

QStringList pestanas(const frmlistadoMovimientos &f)
{
    QStringList t;
    // Nine tab slots; hidden ones are skipped, so the list holds the kinds added, in slot order.
    for (int i = 0; i < 9; ++i) {
        auto *p = f.ctl<QLineEdit>(QStringLiteral("txtPestaña"), i);
        if (!p->isHidden())
            t << p->text();
    }
    return t;
}

int filasVisibles(const QTableView *g)
{
    int n = 0;
    for (int r = 0; r < filasGrid(g); ++r)
        n += g->isRowHidden(r) ? 0 : 1;
    return n;
}
// Decimal point and comma grouping, as in 1,500.00.
const QLocale Punto(QLocale::English, QLocale::UnitedKingdom);

} // namespace

class tst_ListadoMovimientos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rangeTakesBothDaysWhole_data();
    void rangeTakesBothDaysWhole();
    void productFilter_data();
    void productFilter();
    void missingProductLeavesNameAndValueEmpty_data();
    void missingProductLeavesNameAndValueEmpty();
    void eachRowShowsTheProductItsCodeFinds_data();
    void eachRowShowsTheProductItsCodeFinds();
    void productsReadWithoutAStatementEach_data();
    void productsReadWithoutAStatementEach();
    void valueTable_data();
    void valueTable();
    void salesLeaveOutMenuLinesAndKeepSalesWithoutRoom_data();
    void salesLeaveOutMenuLinesAndKeepSalesWithoutRoom();
    void documentsAndDates_data();
    void documentsAndDates();
    void saleDatesFollowEachRow_data();
    void saleDatesFollowEachRow();
    void saleRowsKeepTheirOwnZoneAndProduct_data();
    void saleRowsKeepTheirOwnZoneAndProduct();
    void internalStoreKindTexts_data();
    void internalStoreKindTexts();
    void screenOpensEmptyAndCalendarsEmptyIt();
    void listingsSlideInUnlessAnimationsAreOff_data();
    void listingsSlideInUnlessAnimationsAreOff();
    void kindsLoadOnceEach();
    void rowFilterAndUndo();
    void gridWritesDatesAndNumbersAsShown_data();
    void gridWritesDatesAndNumbersAsShown();
    void longestValueIsTheLongestWritten_data();
    void longestValueIsTheLongestWritten();
    void productPickerRestrictsKindsAddedLater();
    void textsFitTheDisplay_data();
    void textsFitTheDisplay();
    void printStagesTheRowsShown_data();
    void printStagesTheRowsShown();
    void printOfAnEmptyGridShowsAnEmptyReport();
    void printWritesTheLinesInTheReportsOrder();
    void reportTotalsAddUpLineValuesOnly_data();
    void reportTotalsAddUpLineValuesOnly();
    void progressStep();
};

void tst_ListadoMovimientos::rangeTakesBothDaysWhole_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("clase");
    // One row per kind and engine, twenty in all; several tests reuse these rows.
    for (const QString &c : Clases) {
        QTest::newRow(qPrintable(QStringLiteral("SQLite, ") + c)) << TestEngine::SQLite << c;
        QTest::newRow(qPrintable(QStringLiteral("PostgreSQL, ") + c))
            << TestEngine::PostgreSQL << c;
    }
}

void tst_ListadoMovimientos::rangeTakesBothDaysWhole()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, clase);
    Base b(engine);
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    const Clase k = ::clase(clase);
    const QDate desde(2026, 3, 1), hasta(2026, 3, 31);
    // Five movements: a second before the first day, the first day at midnight, the last day's
    // last second and its midnight, and the day after; quantities 1 to 5 tell them apart.
    k.poner(b, QDateTime(desde.addDays(-1), QTime(23, 59, 59)), QStringLiteral("7"), 1);
    k.poner(b, desde, QStringLiteral("7"), 2);
    k.poner(b, QDateTime(hasta, QTime(23, 59, 59)), QStringLiteral("7"), 3);
    k.poner(b, hasta, QStringLiteral("7"), 4);
    k.poner(b, hasta.addDays(1), QStringLiteral("7"), 5);

    // Loaders order rows differently by kind, so the quantities are sorted; -1 would mark a row
    // without one.
    QList<Fila> filas = k.cargar(*b.c, {desde, hasta, {}});
    QList<double> cantidades;
    for (const Fila &f : filas)
        cantidades << f.cantidad().value_or(-1);
    std::sort(cantidades.begin(), cantidades.end());
    // Both whole days count and nothing outside them does.
    QCOMPARE(cantidades, (QList<double>{2, 3, 4}));

    // A single day.
    filas = k.cargar(*b.c, {hasta, hasta, {}});
    QCOMPARE(filas.size(), 2);
    // From after To lists nothing.
    QVERIFY(k.cargar(*b.c, {hasta, desde, {}}).isEmpty());
}

void tst_ListadoMovimientos::productFilter_data()
{
    rangeTakesBothDaysWhole_data();
}

void tst_ListadoMovimientos::productFilter()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, clase);
    Base b(engine);
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    b.producto(QStringLiteral("8"), QStringLiteral("Pan"), 1.0);
    const Clase k = ::clase(clase);
    const QDate dia(2026, 3, 10);
    k.poner(b, dia, QStringLiteral("7"), 1);
    k.poner(b, dia, QStringLiteral("8"), 2);
    k.poner(b, dia, QStringLiteral("7"), 3);

    // With no product every row of the day is listed; with "8" only Pan's.
    QCOMPARE(k.cargar(*b.c, {dia, dia, {}}).size(), 3);
    const QList<Fila> filas = k.cargar(*b.c, {dia, dia, QStringLiteral("8")});
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas.at(0).producto(), QStringLiteral("Pan"));
    // Hostile text is a value, never part of the statement.
    QVERIFY(k.cargar(*b.c, {dia, dia, QStringLiteral("7' or '1'='1")}).isEmpty());
    QVERIFY(k.cargar(*b.c, {dia, dia, QStringLiteral("7 or 1=1")}).isEmpty());
}

void tst_ListadoMovimientos::missingProductLeavesNameAndValueEmpty_data()
{
    rangeTakesBothDaysWhole_data();
}

void tst_ListadoMovimientos::missingProductLeavesNameAndValueEmpty()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, clase);
    Base b(engine);
    Regional r(Coma);
    const Clase k = ::clase(clase);
    const QDate dia(2026, 3, 10);
    // Code 44 has no product row.
    k.poner(b, dia, QStringLiteral("44"), 2.5);

    const QList<Fila> filas = k.cargar(*b.c, {dia, dia, {}});
    QCOMPARE(filas.size(), 1);
    const Fila &f = filas.at(0);
    QVERIFY(!f.productoExiste);
    QVERIFY(f.producto().isEmpty());
    QVERIFY(!f.valor());
    QVERIFY(f.textoValor().isEmpty());
    // A midnight time is written as the date alone, and the quantity takes the locale's decimal
    // comma.
    QCOMPARE(f.textoFecha(), QStringLiteral("10/03/2026"));
    QCOMPARE(f.fecha.date(), dia);
    QVERIFY(f.textoCantidad().startsWith(QStringLiteral("2,5")));
    QCOMPARE(*f.cantidad(), 2.5);
    // The kind's text is there even without a product.
    QVERIFY(!f.tipo().isEmpty());
}

void tst_ListadoMovimientos::eachRowShowsTheProductItsCodeFinds_data()
{
    rangeTakesBothDaysWhole_data();
}

// Every kind with no product chosen: each row shows the name and cost of the product its code
// finds as the database compares codes (case aside on a text code, a number's code its digits
// written out), and nothing of a product it does not find.
void tst_ListadoMovimientos::eachRowShowsTheProductItsCodeFinds()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, clase);
    Base b(engine);
    const auto producto
        = [&](const QString &codigo, const QVariant &nombre, const QVariant &coste) {
              b.c->execute(QStringLiteral("insert into productos (codigo, nombre, coste, hechoen) "
                                          "values (?, ?, ?, ?)"),
                           {codigo, nombre, coste, 0});
          };
    // A name padded with spaces is expected trimmed; "007" is its own product; "A7" has a Null
    // cost, "8" a Null name, and one product has an empty code.
    producto(QStringLiteral("7"), QStringLiteral("  Tomate "), 2.5);
    producto(QStringLiteral("007"), QStringLiteral("Otro"), 9.0);
    producto(QStringLiteral("A7"), QStringLiteral("Pan"), QVariant());
    producto(QStringLiteral("8"), QVariant(), 4.0);
    producto(QStringLiteral(""), QStringLiteral("Sin código"), 3.0);
    const Clase k = ::clase(clase);
    // Kinds that keep the code as a number; their row's code is a number's digits, so "7" finds
    // only "7", never "007".
    const bool numero = clase == QLatin1String("ventas") || clase == QLatin1String("traspasos")
                        || clase == QLatin1String("bajas")
                        || clase == QLatin1String("devoluciones almacen");
    // The row's code, its quantity (which tells the rows apart), and the product it shows:
    // name and cost, or none.
    struct Caso
    {
        QString codigo;
        double cantidad;
        std::optional<std::pair<QString, double>> producto;
    };
    const std::pair<QString, double> tomate{QStringLiteral("Tomate"), 2.5};
    // Shared cases: "7" twice as Tomate trimmed of spaces, "8" finding a nameless product, "44"
    // finding nothing.
    QList<Caso> casos{{QStringLiteral("7"), 1, tomate},
                      {QStringLiteral("8"), 3, std::pair{QString(), 4.0}},
                      {QStringLiteral("44"), 4, std::nullopt},
                      {QStringLiteral("7"), 7, tomate}};
    // Text-code kinds add: "a7" finding "A7" whatever the case, a Null cost counted as 0; " 7"
    // with a leading space finding nothing; an empty code finding nothing though a product has
    // one; "007" finding its own product.
    if (!numero)
        casos += QList<Caso>{{QStringLiteral("a7"), 2, std::pair{QStringLiteral("Pan"), 0.0}},
                             {QStringLiteral(" 7"), 5, std::nullopt},
                             {QStringLiteral(""), 6, std::nullopt},
                             {QStringLiteral("007"), 8, std::pair{QStringLiteral("Otro"), 9.0}}};
    if (!numero) {
        // Beyond ASCII the database's own rules tell which codes are the same (a server folds
        // the case of its language's letters, and the Kelvin sign to a "k"; SQLite, of none).
        producto(QStringLiteral("Ñ9"), QStringLiteral("Eñe"), 1.0);
        producto(QStringLiteral("\u212A1"), QStringLiteral("Kelvin"), 2.0);
        for (const auto &[codigo, cantidad] :
             {std::pair{QStringLiteral("ñ9"), 9.0}, std::pair{QStringLiteral("k1"), 10.0}}) {
            // The expected product is whatever the engine's own equality returns for that code, so
            // the case holds under either engine's rules.
            const Recordset rs = b.c->query(
                QStringLiteral("select nombre, coste from productos where codigo = ?"), {codigo});
            casos << Caso{codigo,
                          cantidad,
                          rs.isEmpty()
                              ? std::nullopt
                              : std::optional(std::pair{rs.text(QStringLiteral("nombre")),
                                                        rs.number(QStringLiteral("coste"))})};
        }
    }
    const QDate dia(2026, 3, 10);
    for (const Caso &c : casos)
        k.poner(b, dia, c.codigo, c.cantidad);

    // The supplier return and the goods received show the unit cost; the rest, cost by quantity.
    const bool unitario = clase == QLatin1String("devoluciones proveedor")
                          || clase.startsWith(QLatin1String("entradas"));
    QStringList esperadas;
    for (const Caso &c : casos) {
        // Outside the unit-cost kinds the second Tomate row reads "7|existe|Tomate|17.5", as 2.5
        // times 7.
        QString fila = QString::number(c.cantidad) + QLatin1Char('|');
        if (c.producto)
            fila += QStringLiteral("existe|%1|%2")
                        .arg(c.producto->first,
                             QString::number(unitario ? c.producto->second
                                                      : c.producto->second * c.cantidad));
        else
            fila += QStringLiteral("no existe||");
        esperadas << fila;
    }
    QStringList filas;
    for (const Fila &f : k.cargar(*b.c, {dia, dia, {}}))
        filas << QStringLiteral("%1|%2|%3|%4")
                     .arg(QString::number(f.cantidad().value_or(-1)),
                          f.productoExiste ? QStringLiteral("existe") : QStringLiteral("no existe"),
                          f.producto(),
                          f.valor() ? QString::number(*f.valor()) : QString());
    // Both lists are sorted, as row order is not under test here.
    esperadas.sort();
    filas.sort();
    QCOMPARE(filas, esperadas);
}

void tst_ListadoMovimientos::productsReadWithoutAStatementEach_data()
{
    rangeTakesBothDaysWhole_data();
}

// On a venue's network each statement is a wait: a kind listed with no product chosen reads as
// many statements for forty products as for one.
void tst_ListadoMovimientos::productsReadWithoutAStatementEach()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, clase);
    Base b(engine);
    const Clase k = ::clase(clase);
    const QDate dia(2026, 3, 10);
    // ConexionContada counts the statements run through it, opened here on the "hosteleria"
    // source.
    ConexionContada c;
    QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    QList<int> sentencias;
    // Codes 101 to 140, each with one movement whose quantity is its index; the count is sampled
    // after the first product and after the fortieth.
    for (int productos = 1; productos <= 40; ++productos) {
        const QString codigo = QString::number(100 + productos);
        b.producto(codigo, QStringLiteral("Producto %1").arg(productos), 1.0);
        k.poner(b, dia, codigo, productos);
        if (productos != 1 && productos != 40)
            continue;
        c.sentencias = 0;
        QCOMPARE(k.cargar(c, {dia, dia, {}}).size(), productos);
        sentencias << c.sentencias;
    }
    // Forty products must take no more statements than one, so products are not read by a
    // statement per row.
    QCOMPARE(sentencias.at(1), sentencias.at(0));
}

void tst_ListadoMovimientos::valueTable_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QLocale>("regional");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<QVariant>("barra");
    QTest::addColumn<double>("coste");
    QTest::addColumn<QString>("textoCantidad");
    QTest::addColumn<QString>("textoValor");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("tipo");

    for (TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const QString m
            = e == TestEngine::SQLite ? QStringLiteral("SQLite, ") : QStringLiteral("PostgreSQL, ");
        // Each row is named by engine and case and starts with the engine.
        auto fila = [&](const char *nombre) -> QTestData & {
            return QTest::newRow(qPrintable(m + QLatin1String(nombre))) << e;
        };
        // The cost is cut to two decimals first: 0,13 x 3, not 0,127 x 3.
        fila("sale rounds the cost first") << "ventas" << Coma << 3.0 << QVariant() << 0.127 << "3"
                                           << "0,39" << 0.39 << "Venta / zona = Terraza";
        // 1.256 rounds to 1.26, times 3 is 3.78, written with a decimal point.
        fila("regularisation") << "regularizaciones" << Punto << 3.0 << QVariant() << 1.256 << "3"
                               << "3.78" << 3.78 << "Regularizacion";
        // 1000 times 1.5 shows grouping: 1.500,00.
        fila("regularisation, grouping")
            << "regularizaciones" << Coma << 1000.0 << QVariant() << 1.5 << "1000"
            << "1.500,00" << 1500.0 << "Regularizacion";
        fila("wastage") << "mermas" << Coma << 2.0 << QVariant() << 1.5 << "2"
                        << "3,00" << 3.0 << "Merma/Consumo";
        // The inventory's value takes both counts: (10 + 2) times 1.5 is 18, written without fixed
        // decimals.
        fila("inventory with both counts")
            << "inventarios" << Punto << 10.0 << QVariant(2.0) << 1.5 << "10 + 2"
            << "18" << 18.0 << "Inventario";
        // With no bar count the text ends in "+ " and the value is 10 times 1.5.
        fila("inventory without the bar count")
            << "inventarios" << Punto << 10.0 << QVariant() << 1.5 << "10 + "
            << "15" << 15.0 << "Inventario";
        // 1.254 rounds to 1.25 first, so (3 + 0.5) times 1.25 is 4.375, written in full.
        fila("inventory, all decimals")
            << "inventarios" << Coma << 3.0 << QVariant(0.5) << 1.254 << "3 + 0,5"
            << "4,375" << 4.375 << "Inventario";
        // The supplier return shows the unit cost 2 with two decimals, not 4 times 2.
        fila("supplier return is the unit cost")
            << "devoluciones proveedor" << Punto << 4.0 << QVariant() << 2.0 << "4"
            << "2.00" << 2.0 << "D. Proveedor";
        // Goods received show the unit cost unrounded, 2,345.
        fila("goods received is the unit cost")
            << "entradas" << Coma << 6.0 << QVariant() << 2.345 << "6"
            << "2,345" << 2.345 << "Entrada";
        fila("direct entry is the unit cost")
            << "entradas directas" << Coma << 0.5 << QVariant() << 2.0 << "0,5"
            << "2" << 2.0 << "Entrada";
        // Internal-store kinds write three decimals: 2 times 1.5 is 3,000.
        fila("transfer, three decimals") << "traspasos" << Coma << 2.0 << QVariant() << 1.5 << "2"
                                         << "3,000" << 3.0 << "Traspaso a Cocina";
        // A write-off's cost is not rounded first: 3 times 0.125 is 0.375, where 0.13 would give
        // 0.39.
        fila("write-off") << "bajas" << Punto << 3.0 << QVariant() << 0.125 << "3"
                          << "0.375" << 0.375 << "Baja de Cocina";
    }
}

void tst_ListadoMovimientos::valueTable()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, clase);
    QFETCH(QLocale, regional);
    QFETCH(double, cantidad);
    QFETCH(QVariant, barra);
    QFETCH(double, coste);
    QFETCH(QString, textoCantidad);
    QFETCH(QString, textoValor);
    QFETCH(double, valor);
    QFETCH(QString, tipo);
    Base b(engine);
    Regional r(regional);
    // The name is padded with spaces and must come out trimmed.
    b.producto(QStringLiteral("7"), QStringLiteral("  Tomate "), coste);
    b.salon(1, QStringLiteral("Terraza"));
    const QDate dia(2026, 3, 10);
    // The inventory row is written directly so its bar count comes from the data row.
    if (clase == QLatin1String("inventarios"))
        b.historico(dia, 1, 4, QStringLiteral("7"), cantidad, barra);
    else
        ::clase(clase).poner(b, dia, QStringLiteral("7"), cantidad);

    const QList<Fila> filas = ::clase(clase).cargar(*b.c, {dia, dia, {}});
    QCOMPARE(filas.size(), 1);
    const Fila &f = filas.at(0);
    QCOMPARE(f.producto(), QStringLiteral("Tomate"));
    QCOMPARE(f.textoCantidad(), textoCantidad);
    QCOMPARE(f.textoValor(), textoValor);
    QVERIFY(f.valor());
    // Compared within a tolerance, printing all digits if it fails.
    QVERIFY2(qAbs(*f.valor() - valor) < 1e-9, qPrintable(QString::number(*f.valor(), 'g', 17)));
    QCOMPARE(*f.cantidad(), cantidad);
    QCOMPARE(f.tipo(), tipo);
}

void tst_ListadoMovimientos::salesLeaveOutMenuLinesAndKeepSalesWithoutRoom_data()
{
    addEngineRows();
}

void tst_ListadoMovimientos::salesLeaveOutMenuLinesAndKeepSalesWithoutRoom()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    b.salon(1, QStringLiteral("Barra"));
    const QDate dia(2026, 3, 10);
    // Sale 15 has a plain line, a menu line and a line whose menu flag is Null; only the plain one
    // is listed.
    b.venta(15, dia, 1, 7, 1, false);
    b.venta(15, dia, 1, 7, 2, true);
    b.venta(15, dia, 1, 7, 4, QVariant());
    // Sale 16 is kept though its zone has no room row, with an empty zone name.
    b.venta(16, dia, 9, 7, 8, false); // zone 9 has no room row

    QList<Fila> filas = Movimientos::cargarVentas(*b.c, {dia, dia, {}});
    // Sorted by quantity, since the loader's order is not under test here.
    std::sort(filas.begin(), filas.end(), [](const Fila &x, const Fila &y) {
        return x.cantidad() < y.cantidad();
    });
    QCOMPARE(filas.size(), 2);
    QCOMPARE(*filas.at(0).cantidad(), 1.0);
    QCOMPARE(filas.at(0).tipo(), QStringLiteral("Venta / zona = Barra"));
    QCOMPARE(filas.at(0).documento(), QStringLiteral("V. Nro. 15"));
    QCOMPARE(*filas.at(1).cantidad(), 8.0);
    QCOMPARE(filas.at(1).tipo(), QStringLiteral("Venta / zona = "));
    QCOMPARE(filas.at(1).documento(), QStringLiteral("V. Nro. 16"));
}

void tst_ListadoMovimientos::documentsAndDates_data()
{
    addEngineRows();
}

void tst_ListadoMovimientos::documentsAndDates()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    const QDate dia(2026, 3, 10);
    // Two lines of order 31 the day before and one of order 32 at 18:30 on the day.
    b.entrada(31, dia.addDays(-1), QStringLiteral("7"), 1);
    b.entrada(31, dia.addDays(-1), QStringLiteral("7"), 2);
    b.entrada(32, QDateTime(dia, QTime(18, 30)), QStringLiteral("7"), 3);
    // Direct entries two days before and on the day; the two history rows after them are not stock
    // in.
    b.historico(dia.addDays(-2), 1, 1, QStringLiteral("7"), 4);
    b.historico(dia, 1, 1, QStringLiteral("7"), 5);
    b.historico(dia, 2, 1, QStringLiteral("7"), 6); // not stock in
    b.historico(dia, 1, 3, QStringLiteral("7"), 7); // a regularisation

    // From five days back: three goods-received lines and two direct entries.
    const QList<Fila> filas = Movimientos::CargarEntradas(*b.c, {dia.addDays(-5), dia, {}});
    QCOMPARE(filas.size(), 5);
    // Goods received first, newest first; then direct entries, newest first.
    QCOMPARE(filas.at(0).documento(), QStringLiteral("Pedido Nº32"));
    // A time other than midnight is written with seconds.
    QCOMPARE(filas.at(0).textoFecha(), QStringLiteral("10/03/2026 18:30:00"));
    QCOMPARE(filas.at(0).fecha, QDateTime(dia, QTime(18, 30)));
    QCOMPARE(filas.at(1).documento(), QStringLiteral("Pedido Nº31"));
    QCOMPARE(filas.at(2).documento(), QStringLiteral("Pedido Nº31"));
    QCOMPARE(filas.at(3).documento(), QStringLiteral("Entrada Directa"));
    QCOMPARE(*filas.at(3).cantidad(), 5.0);
    QCOMPARE(filas.at(4).documento(), QStringLiteral("Entrada Directa"));
    QCOMPARE(filas.at(4).textoFecha(), QStringLiteral("08/03/2026"));
    for (const Fila &f : filas)
        QCOMPARE(f.tipo(), QStringLiteral("Entrada"));

    // The stock-history kinds carry no document.
    QVERIFY(Movimientos::cargarRegularizaciones(*b.c, {dia, dia, {}}).at(0).documento().isEmpty());
}

void tst_ListadoMovimientos::saleDatesFollowEachRow_data()
{
    addEngineRows();
}

// Rows in date order repeat a date line after line and then change it, sometimes only in its
// time: each row has its own date and text, never the row before's.
void tst_ListadoMovimientos::saleDatesFollowEachRow()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    b.salon(1, QStringLiteral("Barra"));
    const QDate dia(2026, 3, 10);
    const struct
    {
        qint64 venta;
        QDateTime fecha;
        int lineas;
        const char *texto;
    } ventas[] = {
        // newest first, as listed
        {22, QDateTime(dia, QTime(18, 30, 1)), 1, "10/03/2026 18:30:01"},
        {21, QDateTime(dia, QTime(18, 30)), 3, "10/03/2026 18:30:00"},
        {23, QDateTime(dia, QTime(9, 15)), 2, "10/03/2026 09:15:00"},
        {24, QDateTime(dia, QTime(0, 0)), 2, "10/03/2026"},
        {25, QDateTime(dia.addDays(-1), QTime(18, 30)), 1, "09/03/2026 18:30:00"},
        {26, QDateTime(dia.addDays(-1), QTime(0, 0)), 1, "09/03/2026"},
        // A fraction of a second: kept where the engine stores it (a server), not on SQLite.
        {27, QDateTime(dia.addDays(-2), QTime(12, 0, 5, 250)), 2, "08/03/2026 12:00:05"},
        {28, QDateTime(dia.addDays(-2), QTime(12, 0, 5)), 1, "08/03/2026 12:00:05"},
    };
    // Built in the table's order, which is the listing's (newest first), one entry per line.
    QList<std::pair<QDateTime, QString>> esperadas;
    for (const auto &v : ventas)
        for (int i = 0; i < v.lineas; ++i) {
            b.venta(v.venta, v.fecha, 1, 7, 1);
            QDateTime guardada = v.fecha;
            // SQLite keeps whole seconds, so the expected time drops the milliseconds there; sales
            // 27 and 28 then share a time, and their lines match whichever comes first.
            if (engine == TestEngine::SQLite)
                guardada.setTime(
                    QTime(v.fecha.time().hour(), v.fecha.time().minute(), v.fecha.time().second()));
            esperadas.append({guardada, QString::fromLatin1(v.texto)});
        }

    // From two days back, taking in every sale of the table.
    const QList<Fila> filas = Movimientos::cargarVentas(*b.c, {dia.addDays(-2), dia, {}});
    QCOMPARE(filas.size(), esperadas.size());
    for (int i = 0; i < filas.size(); ++i) {
        QCOMPARE(filas.at(i).fecha, esperadas.at(i).first);
        QCOMPARE(filas.at(i).textoFecha(), esperadas.at(i).second);
    }
}

void tst_ListadoMovimientos::saleRowsKeepTheirOwnZoneAndProduct_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("producto");
    QTest::addColumn<QStringList>("esperadas");
    // Tomate costs 1.5 and Pan 2.5: 2 times 2.5 is 5,00, 3 times 1.5 is 4,50, 4 times 1.5 is 6,00;
    // code 99 has no product, so its name and value are empty.
    const QStringList todas{"V. Nro. 15|Barra|Pan|2|5,00",
                            "V. Nro. 15|Barra|Tomate|1|1,50",
                            "V. Nro. 15|Terraza|Pan|2|5,00",
                            "V. Nro. 15|Terraza|Tomate|1|1,50",
                            "V. Nro. 16|Barra|Tomate|3|4,50",
                            "V. Nro. 16|Barra||5|",
                            "V. Nro. 17|Terraza|Tomate|4|6,00"};
    // With "7" only the Tomate lines, still once for each header of sale 15.
    const QStringList tomate{"V. Nro. 15|Barra|Tomate|1|1,50",
                             "V. Nro. 15|Terraza|Tomate|1|1,50",
                             "V. Nro. 16|Barra|Tomate|3|4,50",
                             "V. Nro. 17|Terraza|Tomate|4|6,00"};
    for (const auto &[engine, motor] : {std::pair{TestEngine::SQLite, "sqlite"},
                                        std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        QTest::addRow("%s: every product", motor) << engine << QString() << todas;
        QTest::addRow("%s: one product", motor) << engine << QStringLiteral("7") << tomate;
    }
}

// The lines of one sale share its texts, but a row never takes another's: two sale headers
// under one number (an old database's) list each line once per header, each in its own zone,
// and a line's product is the one whose code is the line's number written out.
void tst_ListadoMovimientos::saleRowsKeepTheirOwnZoneAndProduct()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, producto);
    QFETCH(QStringList, esperadas);
    Base b(engine);
    Regional r(Coma);
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.5);
    // "007" must never match a line whose code is 7.
    b.producto(QStringLiteral("007"), QStringLiteral("Otro"), 9.0);
    b.producto(QStringLiteral("8"), QStringLiteral("Pan"), 2.5);
    b.salon(1, QStringLiteral("Barra"));
    b.salon(2, QStringLiteral("Terraza"));
    const QDate dia(2026, 3, 10);
    b.venta(15, dia, 1, 7, 1);
    b.venta(15, dia, 1, 8, 2);
    // Written directly, as venta() adds no header for a number it has seen.
    b.c->execute(
        QStringLiteral("insert into cabecera_factura (numero, fecha, zona_venta) values (?, ?, ?)"),
        {15, dia, 2});
    b.venta(16, dia, 1, 7, 3);
    b.venta(16, dia, 1, 99, 5); // no such product
    b.venta(17, dia, 2, 7, 4);

    QStringList filas;
    for (const Fila &f : Movimientos::cargarVentas(*b.c, {dia, dia, producto}))
        filas << QStringList{f.documento(),
                             f.tipo().mid(QStringLiteral("Venta / zona = ").size()),
                             f.producto(),
                             f.textoCantidad(),
                             f.textoValor()}
                     .join(QLatin1Char('|'));
    filas.sort();
    QCOMPARE(filas, esperadas);
}

void tst_ListadoMovimientos::internalStoreKindTexts_data()
{
    addEngineRows();
}

void tst_ListadoMovimientos::internalStoreKindTexts()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    // hechoEn: Tomate and Ensalada are kitchen products (0), Limón and Mojito bar products (1).
    b.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0, 0);
    b.producto(QStringLiteral("8"), QStringLiteral("Limón"), 1.0, 1);
    b.producto(QStringLiteral("50"), QStringLiteral("Ensalada"), 5.0, 0);
    b.producto(QStringLiteral("51"), QStringLiteral("Mojito"), 5.0, 1);
    const QDate dia(2026, 3, 10);
    b.interno(dia, 7, 1, 2, 50, 57);         // ingredient of a kitchen dish
    b.interno(dia, 7, 2, 2, 51, 58);         // of a bar drink: the drink's place counts
    b.interno(dia, 8, 3, 2, QVariant(), 0);  // by hand, a bar product
    b.interno(dia, 7, 4, 2, 99, 0);          // the dish is gone: the ingredient's place
    b.interno(dia, 44, 5, 2, QVariant(), 0); // the product is gone
    // A transfer made by hand, then one whose ticket is unknown: each its own document.
    b.interno(dia, 8, 5.5, 1, QVariant(), 0);
    b.interno(dia, 8, 6, 1, QVariant(), QVariant());
    b.interno(dia, 7, 7, 3, 50, 0);

    // Sorted by quantity, as the checks go by each row's quantity.
    auto porCantidad = [](QList<Fila> filas) {
        std::sort(filas.begin(), filas.end(), [](const Fila &x, const Fila &y) {
            return x.cantidad() < y.cantidad();
        });
        return filas;
    };
    const QList<Fila> bajas = porCantidad(Movimientos::CargarGrid(*b.c, {dia, dia, {}}, 2));
    QCOMPARE(bajas.size(), 5);
    // Quantity 1: a dish found gives its place and name, and the ticket gives the document.
    QCOMPARE(bajas.at(0).tipo(), QStringLiteral("Baja de Cocina / Ensalada"));
    QCOMPARE(bajas.at(0).documento(), QStringLiteral("V. Nro. 57"));
    QCOMPARE(bajas.at(1).tipo(), QStringLiteral("Baja de Barra / Mojito"));
    // Quantity 3: a write-off by hand of a bar product, whose ticket 0 reads "Traspaso manual".
    QCOMPARE(bajas.at(2).tipo(), QStringLiteral("Baja de Barra"));
    QCOMPARE(bajas.at(2).documento(), QStringLiteral("Traspaso manual"));
    // Quantity 4: dish 99 is gone, so the place is the ingredient's kitchen.
    QCOMPARE(bajas.at(3).tipo(), QStringLiteral("Baja de Cocina"));
    // Quantity 5: no product, so the place is empty.
    QCOMPARE(bajas.at(4).tipo(), QStringLiteral("Baja de "));
    QVERIFY(bajas.at(4).producto().isEmpty());

    const QList<Fila> traspasos = porCantidad(Movimientos::CargarGrid(*b.c, {dia, dia, {}}, 1));
    QCOMPARE(traspasos.size(), 2);
    QCOMPARE(traspasos.at(0).documento(), QStringLiteral("Traspaso manual"));
    QCOMPARE(traspasos.at(1).tipo(), QStringLiteral("Traspaso a Barra"));
    // A Null ticket gives the document's prefix with no number.
    QCOMPARE(traspasos.at(1).documento(), QStringLiteral("V. Nro. "));
    const QList<Fila> devoluciones = Movimientos::CargarGrid(*b.c, {dia, dia, {}}, 3);
    QCOMPARE(devoluciones.size(), 1);
    QCOMPARE(devoluciones.at(0).tipo(), QStringLiteral("Devolución a Almacen"));
    // Filtered by "8", only the write-off made by hand.
    QCOMPARE(Movimientos::CargarGrid(*b.c, {dia, dia, QStringLiteral("8")}, 2).size(), 1);
}

void tst_ListadoMovimientos::screenOpensEmptyAndCalendarsEmptyIt()
{
    Pantalla p(TestEngine::SQLite);
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    p.historico(QDate(2026, 3, 10), 1, 3, QStringLiteral("7"), 2);
    frmlistadoMovimientos f;
    f.showModeless();
    // The grid opens empty with eight columns, of which 0 and 6 are hidden.
    QCOMPARE(filasGrid(f.Grid()), 0);
    QCOMPARE(f.Grid()->model()->columnCount(), 8);
    QCOMPARE(titulo(f.Grid(), 7), QStringLiteral("Generado por"));
    QVERIFY(f.Grid()->isColumnHidden(0) && f.Grid()->isColumnHidden(6));
    // Both calendars open on the fixed clock's day.
    QCOMPARE(f.calendario(1)->selectedDate(), QDate(2026, 3, 10));
    QCOMPARE(f.calendario(2)->selectedDate(), QDate(2026, 3, 10));
    QVERIFY(pestanas(f).isEmpty());
    QVERIFY(f.ProductoABuscar.isEmpty());

    clickControl(f, QStringLiteral("cmdRegularizaciones"));
    QCOMPARE(filasGrid(f.Grid()), 1);
    // The tab appears when the kind's slide-in ends, so it is waited for.
    QTRY_COMPARE(pestanas(f), QStringList{QStringLiteral("Regularizaciones")});
    // A click on a calendar empties grid and tabs, even on the day already chosen.
    Q_EMIT f.calendario(2)->clicked(QDate(2026, 3, 10));
    QCOMPARE(filasGrid(f.Grid()), 0);
    QVERIFY(f.filas().isEmpty());
    QVERIFY(pestanas(f).isEmpty());
    // And the kind loads again.
    clickControl(f, QStringLiteral("cmdLblRegularizaciones"));
    QCOMPARE(filasGrid(f.Grid()), 1);
}

void tst_ListadoMovimientos::listingsSlideInUnlessAnimationsAreOff_data()
{
    QTest::addColumn<bool>("interno");
    QTest::addColumn<QVariant>("animaciones"); // null: never stored
    QTest::addColumn<bool>("desliza");
    for (const bool interno : {false, true}) {
        const char *pantalla = interno ? "journal" : "movements";
        const auto fila = [&](const char *caso, const QVariant &valor, bool desliza) {
            QTest::addRow("%s, %s", pantalla, caso) << interno << valor << desliza;
        };
        // "1|0" slides as "1" does.
        fila("1", QStringLiteral("1"), true);
        fila("1 and more fields", QStringLiteral("1|0"), true);
        fila("0", QStringLiteral("0"), false);
        fila("2", QStringLiteral("2"), false);
        // A setting that is no number slides the screen in, as 1 does.
        fila("never stored", QVariant(), true);
        fila("empty", QString(), true);
        fila("a word", QStringLiteral("si"), true);
    }
}

void tst_ListadoMovimientos::listingsSlideInUnlessAnimationsAreOff()
{
    QFETCH(bool, interno);
    QFETCH(QVariant, animaciones);
    QFETCH(bool, desliza);
    Pantalla p(TestEngine::SQLite);
    createCatalogueTable(*p.c, QStringLiteral("AlmacenInterno"));
    // A Null row stores nothing at all.
    if (!animaciones.isNull())
        QVERIFY(p.inst.platform().computerSettings().GuardarDato(QStringLiteral("Animaciones"),
                                                                 animaciones.toString()));
    // The menu stands at 3000 twips; the screen must end at the menu's left.
    GlobalesDeStock().XMenu = 3000;
    const int menu = 3000 / Platform::TwipsPerPixel;
    std::unique_ptr<Form> f;
    if (interno)
        f = std::make_unique<frmListadoInterno>();
    else
        f = std::make_unique<frmlistadoMovimientos>();
    f->showModeless();
    QTimer *t = f->timer(QStringLiteral("Timer1"));
    QCOMPARE(t->isActive(), desliza);
    if (!desliza) {
        QCOMPARE(f->x(), menu);
        return;
    }
    // From a screen's width to the left, 400 twips a tick, up to the menu's left.
    QCOMPARE(f->x(), (3000 - 15360) / Platform::TwipsPerPixel);
    for (int tick = 0; tick < 100 && t->isActive(); ++tick)
        QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    QVERIFY(!t->isActive());
    QCOMPARE(f->x(), menu);
}

void tst_ListadoMovimientos::kindsLoadOnceEach()
{
    Pantalla p(TestEngine::SQLite);
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    p.salon(1, QStringLiteral("Sala"));
    p.venta(15, QDate(2026, 3, 10), 1, 7, 1);
    p.venta(15, QDate(2026, 3, 10), 1, 7, 2);
    p.entrada(31, QDate(2026, 3, 10), QStringLiteral("7"), 3);
    frmlistadoMovimientos f;
    f.showModeless();

    // Pressed again while the box still drops: no second block.
    clickControl(f, QStringLiteral("cmdVentas"));
    // The label is pressed while the sales block still drops in; the sales must not load twice.
    clickControl(f, QStringLiteral("cmdLblVentas"));
    clickControl(f, QStringLiteral("cmdEntradas"));
    // Two sale lines and one goods-received line.
    QCOMPARE(filasGrid(f.Grid()), 3);
    QTRY_VERIFY(!f.timer(QStringLiteral("tmrMov"))->isActive());
    // Both kinds got their tab, in the order they were added.
    QCOMPARE(pestanas(f), (QStringList{QStringLiteral("Ventas"), QStringLiteral("Entradas")}));
    clickControl(f, QStringLiteral("cmdLblEntradas"));
    QCOMPARE(filasGrid(f.Grid()), 3);
    // Pressing the label of a kind already listed adds nothing.
    QCOMPARE(f.filas().size(), 3);

    // Each block in its colour; the grid shows what the rows hold.
    const QTableView *g = f.Grid();
    QCOMPARE(fondo(g, 0, 5), VbColor::toQColor(0xC0E0FF));
    QCOMPARE(fondo(g, 2, 7), VbColor::toQColor(0xC0C0FF));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(celda(g, r, 5), f.filas().at(r).tipo());
        QCOMPARE(celda(g, r, 7), f.filas().at(r).documento());
    }

    // A kind with more rows than those shown goes below them all the same.
    QStringList antes;
    for (int r = 0; r < 3; ++r)
        antes << celda(g, r, 5) + QLatin1Char('|') + celda(g, r, 7);
    // Four regularisations written after the screen opened; loading them appends them below and
    // leaves the first three rows as they were.
    for (int k = 1; k <= 4; ++k)
        p.historico(QDate(2026, 3, 10), 1, 3, QStringLiteral("7"), k);
    clickControl(f, QStringLiteral("cmdRegularizaciones"));
    QCOMPARE(f.filas().size(), 7);
    QCOMPARE(filasGrid(g), 7);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(celda(g, r, 5) + QLatin1Char('|') + celda(g, r, 7), antes.at(r));
    QCOMPARE(fondo(g, 0, 5), VbColor::toQColor(0xC0E0FF));
    QCOMPARE(fondo(g, 2, 7), VbColor::toQColor(0xC0C0FF));
    for (int r = 3; r < 7; ++r) {
        QCOMPARE(fondo(g, r, 5), VbColor::toQColor(0xC0FFFF));
        QCOMPARE(celda(g, r, 5), f.filas().at(r).tipo());
        QVERIFY(f.filas().at(r).cantidad().has_value());
    }
}

void tst_ListadoMovimientos::rowFilterAndUndo()
{
    Pantalla p(TestEngine::SQLite);
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    p.producto(QStringLiteral("8"), QStringLiteral("Pan"), 1.0);
    p.salon(1, QStringLiteral("Sala"));
    const QDate dia(2026, 3, 10);
    p.historico(dia, 1, 3, QStringLiteral("7"), 1); // no document, before any: hidden
    p.venta(15, dia, 1, 7, 1);
    p.venta(15, dia, 1, 8, 2);
    p.venta(16, dia, 1, 7, 3);
    // A write-off whose ticket is 15 shows the same document as sale 15's lines.
    p.interno(dia, 7, 4, 2, QVariant(), 15); // the same sale, another kind
    frmlistadoMovimientos f;
    f.showModeless();
    clickControl(f, QStringLiteral("cmdRegularizaciones"));
    clickControl(f, QStringLiteral("cmdBajas"));
    clickControl(f, QStringLiteral("cmdVentas"));
    clickControl(f, QStringLiteral("cmdMermas")); // nothing of that kind
    QTableView *g = f.Grid();
    // One regularisation, one write-off and three sale lines; wastage adds none.
    QCOMPARE(filasGrid(g), 5);

    // Regularisation, write-off (V. Nro. 15), then the sales newest first.
    int venta15 = -1;
    // Takes the last row showing sale 15's document.
    for (int r = 0; r < filasGrid(g); ++r)
        if (celda(g, r, 7) == QLatin1String("V. Nro. 15"))
            venta15 = r;
    QVERIFY(venta15 >= 0);
    QVERIFY(f.control(QStringLiteral("cmdDeshacer"))->isHidden());
    pulsar(g, venta15, 7);
    QVERIFY(!f.control(QStringLiteral("cmdDeshacer"))->isHidden());
    // Clicking a document keeps the rows with the same text: sale 15's two lines and the
    // write-off.
    QCOMPARE(filasVisibles(g), 3);
    for (int r = 0; r < filasGrid(g); ++r)
        if (!g->isRowHidden(r))
            QCOMPARE(celda(g, r, 7).mid(8), QStringLiteral("15"));

    // A second click narrows: only the bread of sale 15.
    int pan = -1;
    for (int r = 0; r < filasGrid(g); ++r)
        if (!g->isRowHidden(r) && celda(g, r, 2) == QLatin1String("Pan"))
            pan = r;
    pulsar(g, pan, 2);
    QCOMPARE(filasVisibles(g), 1);
    // A click on an empty cell hides nothing more.
    pulsar(g, pan, 0);
    QCOMPARE(filasVisibles(g), 1);

    clickControl(f, QStringLiteral("cmdDeshacer"));
    // Undo brings back every row, not just the last step, and hides itself.
    QCOMPARE(filasVisibles(g), 5);
    QVERIFY(f.control(QStringLiteral("cmdDeshacer"))->isHidden());
}

void tst_ListadoMovimientos::gridWritesDatesAndNumbersAsShown_data()
{
    QTest::addColumn<QLocale>("regional");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<QString>("filtrada");
    // Date | product | quantity | value, as the grid shows them, in the order listed.
    QTest::newRow("decimal comma") << Coma
                                   << QStringList{"10/03/2026 18:30:00|Tomate|2|3,00",
                                                  "10/03/2026 12:00:00|Pan|1,5|1.851,75",
                                                  "10/03/2026 11:00:00||4|",
                                                  "10/03/2026|Tomate||0,00",
                                                  "10/03/2026|Tomate|10 + 2,5|18,75",
                                                  "09/03/2026|Tomate| + 2|3",
                                                  "10/03/2026|Tomate|2|3,000"}
                                   << "3,00";
    QTest::newRow("decimal point") << Punto
                                   << QStringList{"10/03/2026 18:30:00|Tomate|2|3.00",
                                                  "10/03/2026 12:00:00|Pan|1.5|1,851.75",
                                                  "10/03/2026 11:00:00||4|",
                                                  "10/03/2026|Tomate||0.00",
                                                  "10/03/2026|Tomate|10 + 2.5|18.75",
                                                  "09/03/2026|Tomate| + 2|3",
                                                  "10/03/2026|Tomate|2|3.000"}
                                   << "3.00";
}

// The cells' dates and numbers are made from the rows' values as the grid draws them: a Null
// quantity, a missing product, an inventory's two counts, two and three decimals, grouping.
// The row filter compares those texts: three rows worth 3 show it three ways.
void tst_ListadoMovimientos::gridWritesDatesAndNumbersAsShown()
{
    QFETCH(QLocale, regional);
    QFETCH(QStringList, esperadas);
    QFETCH(QString, filtrada);
    Pantalla p(TestEngine::SQLite);
    Regional region(regional);
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.5);
    p.producto(QStringLiteral("8"), QStringLiteral("Pan"), 1234.5);
    p.salon(1, QStringLiteral("Sala"));
    const QDate dia(2026, 3, 10);
    p.venta(15, QDateTime(dia, QTime(18, 30)), 1, 7, 2);
    p.venta(16, QDateTime(dia, QTime(12, 0)), 1, 8, 1.5);
    p.venta(17, QDateTime(dia, QTime(11, 0)), 1, 99, 4); // no such product
    p.venta(18, dia, 1, 7, 1);
    // Sale 18 gets a Null quantity.
    p.c->execute(QStringLiteral("update detalle_factura set unidades = null where num_factura = ?"),
                 {18});
    p.historico(dia, 1, 4, QStringLiteral("7"), 10, 2.5);
    p.historico(dia.addDays(-1), 1, 4, QStringLiteral("7"), 0, 2.0);
    // Only yesterday's inventory has a count of 0, so only it becomes Null.
    p.c->execute(QStringLiteral("update historicostock set cantidad = null where cantidad = ?"),
                 {0.0});
    p.interno(dia, 7, 2, 1);
    frmlistadoMovimientos f;
    f.showModeless();
    // The first calendar goes back a day so yesterday's inventory is in range.
    f.calendario(1)->setSelectedDate(dia.addDays(-1));
    // Kinds are added in this order and stack in the grid the same way.
    for (const char *k : {"cmdVentas", "cmdInventario", "cmdTraspasos"})
        clickControl(f, QLatin1String(k));
    QTableView *g = f.Grid();
    QStringList filas;
    for (int r = 0; r < filasGrid(g); ++r)
        filas << QStringList{celda(g, r, 1), celda(g, r, 2), celda(g, r, 3), celda(g, r, 4)}.join(
            QLatin1Char('|'));
    QCOMPARE(filas, esperadas);
    // What the print reads of the texts: the inventory's quantity cell, whole.
    QCOMPARE(f.filas().at(4).textoCantidad(), esperadas.at(4).section(QLatin1Char('|'), 2, 2));

    // Clicking row 0's value "3,00" keeps only that row: the inventory's "3" and the transfer's
    // "3,000" differ as texts.
    pulsar(g, 0, 4);
    QCOMPARE(filasVisibles(g), 1);
    QCOMPARE(celda(g, 0, 4), filtrada);
    QVERIFY(!g->isRowHidden(0));
}

void tst_ListadoMovimientos::longestValueIsTheLongestWritten_data()
{
    QTest::addColumn<QLocale>("regional");
    QTest::addColumn<int>("formato");
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<QString>("esperado");
    using F = Fila::FormatoValor;
    const auto fila = [](const char *nombre, const QLocale &l, F formato) -> QTestData & {
        return QTest::newRow(nombre) << l << int(formato);
    };
    // Rounding carries into another digit and its group.
    fila("two decimals, carried", Coma, F::DosDecimales)
        << QList<double>{999.994, 12.5, 999.995, 3.0} << "1.000,00";
    fila("a negative is longer", Coma, F::DosDecimales)
        << QList<double>{999.0, -999.5, 5.0} << "-999,50";
    // -0.0004 rounds to zero; the expected length also requires it written without a sign.
    fila("a negative that rounds to zero", Punto, F::TresDecimales)
        << QList<double>{-0.0004, 0.25} << "0.250";
    // 100,000.000 and -99,999.900 are both eleven characters; the positive one is the text
    // expected.
    fila("three decimals", Punto, F::TresDecimales)
        << QList<double>{1.5, 100000.0, -99999.9} << "100,000.000";
    // A plain number's length does not follow its size.
    fila("plain numbers", Coma, F::Numero) << QList<double>{1000.0, 0.125, 3.0} << "0,125";
}

// The grid's value column is as wide as its longest text: found without writing every value,
// it is as long as the longest written.
void tst_ListadoMovimientos::longestValueIsTheLongestWritten()
{
    QFETCH(QLocale, regional);
    QFETCH(int, formato);
    QFETCH(QList<double>, valores);
    QFETCH(QString, esperado);
    TestInstallation inst;
    Regional r(regional);
    QList<Fila> filas;
    for (double v : valores)
        filas.emplaceBack().setValor(v, Fila::FormatoValor(formato));
    // A row with no value is among them.
    filas.emplaceBack(); // a row without a value
    Movimientos::Textos textos;
    qsizetype largo = 0;
    // The reference length, from writing every value.
    for (const Fila &f : filas)
        largo = qMax(largo, textos.valor(f).size());
    const QString masLargo = Movimientos::Textos().valorMasLargo(filas);
    QCOMPARE(masLargo, esperado);
    QCOMPARE(masLargo.size(), largo);
}

void tst_ListadoMovimientos::productPickerRestrictsKindsAddedLater()
{
    Pantalla p(TestEngine::SQLite);
    for (const char *t : {"proveedores", "seccion"})
        createCatalogueTable(*p.c, QLatin1String(t));
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    p.producto(QStringLiteral("8"), QStringLiteral("Pan"), 1.0);
    p.c->execute(QStringLiteral("update productos set borrar = ?"), {false});
    const QDate dia(2026, 3, 10);
    for (const char *codigo : {"7", "8"}) {
        // For each product, one regularisation and one wastage.
        p.historico(dia, 1, 3, QLatin1String(codigo), 1);
        p.historico(dia, 2, 10, QLatin1String(codigo), 1);
    }
    frmlistadoMovimientos f;
    f.showModeless();
    clickControl(f, QStringLiteral("cmdRegularizaciones"));
    // Only regularisations are loaded: two rows.
    QCOMPARE(filasGrid(f.Grid()), 2);

    // The regularisation screen opens as the picker of this listing.
    clickControl(f, QStringLiteral("cmd_buscar"));
    // The shared screen opened by cmd_buscar; Busqueda and modoBusqueda 2 mark it as this
    // listing's picker.
    frmRegularizacionStock &r = RegularizacionStock();
    QVERIFY(r.isVisible());
    QVERIFY(r.Busqueda);
    QCOMPARE(r.modoBusqueda, 2);
    waitUntilActive(&r);
    auto *lista = r.ctl<QListView>(QStringLiteral("lst_resultado"));
    // Finds the "Pan" entry; the result list fills after the screen opens, hence QTRY.
    const auto pan = [lista] {
        const QAbstractItemModel *m = lista->model();
        const QModelIndexList l
            = m->match(m->index(0, 0), Qt::DisplayRole, QStringLiteral("Pan"), 1, Qt::MatchExactly);
        return l.isEmpty() ? QModelIndex() : l.first();
    };
    QTRY_VERIFY(pan().isValid());
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(pan()).center());
    r.ctl<QAbstractButton>(QStringLiteral("cmdAceptar"))->click();
    QVERIFY(!r.isVisible());
    QCOMPARE(f.ProductoABuscar, QStringLiteral("8"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(), QStringLiteral("Pan"));

    // The rows shown stay; the kinds added now list the bread alone.
    QCOMPARE(filasGrid(f.Grid()), 2);
    clickControl(f, QStringLiteral("cmdMermas"));
    // Wastage, added after the choice, brings Pan's row alone: 2 + 1.
    QCOMPARE(filasGrid(f.Grid()), 3);
    QCOMPARE(celda(f.Grid(), 2, 2), QStringLiteral("Pan"));

    // Clearing forgets the product and its name.
    clickControl(f, QStringLiteral("cmdLimpiar"));
    QVERIFY(f.ProductoABuscar.isEmpty());
    QVERIFY(f.ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text().isEmpty());
}

void tst_ListadoMovimientos::textsFitTheDisplay_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void tst_ListadoMovimientos::textsFitTheDisplay()
{
    QFETCH(QSize, pantalla);
    Pantalla p(TestEngine::SQLite);
    p.inst.platform().setScreenSize(pantalla);
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.0);
    p.salon(1, QStringLiteral("Sala"));
    // A large sale number, a late time with seconds and a grouped quantity make the longest texts
    // of the row.
    p.venta(123456, QDateTime(QDate(2026, 3, 10), QTime(23, 58, 59)), 1, 7, 1234.5);
    frmlistadoMovimientos f;
    f.showModeless();
    clickControl(f, QStringLiteral("cmdVentas"));
    QTableView *g = f.Grid();
    QCOMPARE(filasGrid(g), 1);

    const QFontMetrics cabecera(g->horizontalHeader()->font());
    const QFontMetrics celdas(g->font());
    int total = 0;
    for (int c = 0; c < 8; ++c) {
        if (g->isColumnHidden(c))
            continue;
        const QString cabeceraTexto = titulo(g, c);
        // At each screen size every visible column is wider than its header and its cell, and all
        // fit the viewport.
        QVERIFY2(g->columnWidth(c) > cabecera.horizontalAdvance(cabeceraTexto),
                 qPrintable(cabeceraTexto));
        QVERIFY2(g->columnWidth(c) > celdas.horizontalAdvance(celda(g, 0, c)),
                 qPrintable(celda(g, 0, c)));
        total += g->columnWidth(c);
    }
    QVERIFY(total <= g->viewport()->width());
    for (int n = 1; n <= 2; ++n) {
        const QCalendarWidget *cal = f.calendario(n);
        QVERIFY(cal->width() >= cal->minimumSizeHint().width());
        QVERIFY(cal->height() >= cal->minimumSizeHint().height());
    }
}

void tst_ListadoMovimientos::printStagesTheRowsShown_data()
{
    addEngineRows();
}

void tst_ListadoMovimientos::printStagesTheRowsShown()
{
    TEZ_FETCH_ENGINE(engine);
    Pantalla p(engine);
    p.c->execute(QStringLiteral("insert into opciones (nombre, direccion) values (?, ?)"),
                 {QStringLiteral("Bar La Plaza"), QStringLiteral("Calle Mayor 1")});
    // Tomate is made in the bar (1), with 4 in the internal store at 1.5 each; product 9 is
    // deleted, so its 5 units must not count.
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.5, 1);
    p.producto(QStringLiteral("8"), QStringLiteral("Pan"), 2.0);
    p.c->execute(QStringLiteral("update productos set stockconsumointerno = ?, borrar = ? "
                                "where codigo = ?"),
                 {4.0, false, QStringLiteral("7")});
    p.c->execute(
        QStringLiteral("insert into productos (codigo, nombre, coste, stockconsumointerno, "
                       "borrar) values (?, ?, ?, ?, ?)"),
        {QStringLiteral("9"), QStringLiteral("Borrado"), 10.0, 5.0, true});
    p.salon(1, QStringLiteral("Sala"));
    const QDate dia(2026, 3, 10);
    p.venta(15, dia, 1, 7, 2);                            // Ventas, 2 x 1.5
    p.venta(16, dia, 1, 8, 1);                            // hidden by the filter below
    p.historico(dia, 1, 4, QStringLiteral("7"), 12, 0.0); // Inventario "12 + 0"
    p.interno(dia, 7, 2, 2, QVariant(), 0);               // "Baja de Barra": 3
    p.interno(dia, 7, 1, 2, 50, 0);                       // "Baja de Barra / Mojito": 1.5
    p.interno(dia, 8, 1, 1, QVariant(), 0);               // "Traspaso a Cocina": 2
    p.interno(dia, 8, 3, 3, QVariant(), 0);               // "Devolución a Almacen": 6
    // Mojito is added after its write-off row but before any loading, so the row finds it.
    p.producto(QStringLiteral("50"), QStringLiteral("Mojito"), 0.0, 1);

    frmlistadoMovimientos f;
    f.showModeless();
    for (const char *k :
         {"cmdVentas", "cmdInventario", "cmdBajas", "cmdTraspasos", "cmdDevolucionesAlmacen"})
        clickControl(f, QLatin1String(k));
    QTableView *g = f.Grid();
    // Seven rows: two sales, the inventory, two write-offs, the transfer and the return.
    QCOMPARE(filasGrid(g), 7);
    for (int r = 0; r < filasGrid(g); ++r)
        if (celda(g, r, 7) == QLatin1String("V. Nro. 16"))
            g->setRowHidden(r, true);
    // The calendars at the moment of printing give the range; a day picked empties the grid,
    // so the range is always the rows' own.
    QCOMPARE(f.calendario(1)->selectedDate(), dia);

    // The screen stays locked while the report is shown, as its lines may still be written.
    bool activo = true;
    // The viewer records whether the print button, a kind button and a calendar were all disabled
    // while the report is on show.
    Impresion().visor = [&](const Report &r, QWidget *) {
        p.mostrado = r;
        activo = f.control(QStringLiteral("command1"))->isEnabled()
                 || f.control(QStringLiteral("cmdVentas"))->isEnabled()
                 || f.calendario(1)->isEnabled();
    };
    clickControl(f, QStringLiteral("command1"));
    QVERIFY(!activo);
    // Afterwards the print button is enabled again and the progress frame hidden.
    QVERIFY(f.control(QStringLiteral("command1"))->isEnabled());
    QVERIFY(!f.control(QStringLiteral("Frame10"))->isVisible());
    QVERIFY(p.mostrado);
    QCOMPARE(p.mostrado->rowCount(), 6);

    // Ordered by group then value, as the report groups its lines.
    const Recordset rs = p.staging(
        QStringLiteral("texto21, texto3, numerico1, numerico2, texto2, fecha3, texto1, texto22, "
                       "texto7, fecha1, fecha2, numerico10, numerico11, numerico12, numerico13"),
        QStringLiteral("texto3, numerico1"));
    QCOMPARE(rs.RecordCount(), 6);
    // Groups by name; the two write-offs share one and go by value: Mojito's 1 times 1.5 before 2
    // times 1.5.
    const QStringList grupos{"C. Cocina / Barra",
                             "C. Cocina / Barra",
                             "Devoluciones",
                             "Inventarios",
                             "Traspasos",
                             "Ventas"};
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVector<QVariant> &r = rs.row(i);
        QCOMPARE(FieldValue::text(r.at(1)), grupos.at(i));
        QCOMPARE(r.at(5).toDateTime().date(), dia);
        // texto1 and texto22 carry the same text on every line.
        QCOMPARE(FieldValue::text(r.at(6)), FieldValue::text(r.at(7)));
        QCOMPARE(FieldValue::text(r.at(8)), QStringLiteral("Bar La Plaza"));
        QCOMPARE(r.at(9).toDateTime().date(), dia);
        QCOMPARE(r.at(10).toDateTime().date(), dia);
        QCOMPARE(r.at(11).toDouble(), 4.5); // both bar write-offs, named product or not
        QCOMPARE(r.at(12).toDouble(), 2.0); // the transfer
        QCOMPARE(r.at(13).toDouble(), 6.0); // the return
        QCOMPARE(r.at(14).toDouble(), 6.0); // Tomate 4 x 1.5; the deleted product left out
    }
    QCOMPARE(FieldValue::text(rs.row(0).at(0)), QStringLiteral("Baja de Barra / Mojito"));
    QCOMPARE(FieldValue::text(rs.row(1).at(0)), QStringLiteral("Baja de Barra"));
    // The inventory's quantity is its first count; its cell is printed whole.
    QCOMPARE(rs.row(3).at(3).toDouble(), 12.0);
    QCOMPARE(FieldValue::text(rs.row(3).at(4)), QStringLiteral("12 + 0"));
    // Row 5 is the sale, valued 2 times 1.5.
    QCOMPARE(rs.row(5).at(2).toDouble(), 3.0);

    const QString pdf = QDir(p.inst.path()).filePath(QStringLiteral("movimientos.pdf"));
    ReportEngine::writePdf(*p.mostrado, pdf);
    // The report renders to a PDF that is not empty.
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void tst_ListadoMovimientos::printOfAnEmptyGridShowsAnEmptyReport()
{
    Pantalla p(TestEngine::SQLite);
    frmlistadoMovimientos f;
    f.showModeless();
    // Printing with no rows shows no dialog and hands over a report of zero rows.
    clickControl(f, QStringLiteral("command1"));
    QVERIFY(p.inst.dialogs().shown.isEmpty());
    QVERIFY(p.mostrado);
    QCOMPARE(p.mostrado->rowCount(), 0);
}

// The report opens on the first lines while the rest are still being written, so the lines
// must be written in exactly the order the engine reads them for the report: names that sort
// differently by letter case, accents, characters past U+FFFF and by the code points of
// U+FF01; lines of one sale at one second, whose quantities sort as texts ("10" before "2");
// rows of every group given out of order, and a product no longer in the table.
void tst_ListadoMovimientos::printWritesTheLinesInTheReportsOrder()
{
    Pantalla p(TestEngine::SQLite);
    Regional regional(Coma);
    const QStringList nombres{QStringLiteral("Ñame"),
                              QStringLiteral("nabo"),
                              QStringLiteral("Nabo"),
                              QStringLiteral("ábaco"),
                              QStringLiteral("Zanahoria"),
                              QStringLiteral("\uFF01Oferta"),
                              QStringLiteral("\U0001F600 Helado"),
                              QStringLiteral("a b"),
                              QStringLiteral("ab")};
    for (int i = 0; i < nombres.size(); ++i)
        p.producto(QString::number(i + 1), nombres.at(i), 1.0 + i / 4.0);
    p.salon(1, QStringLiteral("Sala"));
    const QDate dia(2026, 3, 10);
    auto hora = [&](int segundos) { return QDateTime(dia, QTime(12, 0).addSecs(segundos)); };
    // Sales of a few lines each, several at one second, given in no order.
    for (int v = 0; v < 24; ++v) {
        // Sale v is at 12:00 plus (v times 7) mod 5 seconds, so several sales share a second; v =
        // 1 lands on 12:00:02.
        const QDateTime fecha = hora((v * 7) % 5);
        for (int k = 0; k < 3; ++k)
            p.venta(100 + v,
                    fecha,
                    1,
                    ((v * 5 + k * 4) % (nombres.size() + 1)) + 1, // one past: no product
                    k == 2 ? 10 : (v % 3 == 0 ? 2 : 2.5));
    }
    // Each of the twelve steps writes an internal movement of type 1 to 3, a regularisation, a
    // wastage and a goods-received line, at a few seconds.
    for (int i = 0; i < 12; ++i) {
        const QString codigo = QString::number((i * 4) % nombres.size() + 1);
        p.interno(hora(i % 3), codigo.toLongLong(), 1 + i % 2, 1 + i % 3);
        p.historico(hora(i % 2), 1, 3, codigo, i % 2 ? 10 : 2);
        p.historico(hora(i % 2), 2, 10, codigo, 1 + i);
        p.entrada(500 + i % 2, hora(i % 4), codigo, 3);
    }

    frmlistadoMovimientos f;
    f.showModeless();
    // Every kind is added directly, with no button or animation.
    for (int k = 0; k < frmlistadoMovimientos::NumClases; ++k)
        f.agregarClase(frmlistadoMovimientos::Clase(k));
    QVERIFY(f.Imprimir());
    QVERIFY(p.mostrado);
    const Report &r = *p.mostrado;
    QVERIFY(r.rowCount() > 100);

    // The lines as written, against the report's own reading of them.
    Connection informes;
    QVERIFY(informes.open(QStringLiteral("informes")));
    // The lines in the order they were written.
    const Recordset escritas = informes.query(QStringLiteral(
        "select fecha3, texto1, texto21, texto2, numerico1 from informes order by rowid"));
    // The report's rows over all its pages.
    const QVector<ReportData::Row> leidas = r.rows(0, r.pageCount() - 1);
    QCOMPARE(escritas.RecordCount(), int(leidas.size()));
    QStringList grupos;
    for (const ReportData::Group &g : r.data().groups())
        grupos << g.text;
    // No inventory or supplier return was written, so those groups are absent.
    QCOMPARE(grupos,
             (QStringList{"Entradas",
                          "Ventas",
                          "Traspasos",
                          "C. Cocina / Barra",
                          "Devoluciones",
                          "Regularizaciones",
                          "Mermas/Consumo"}));
    for (int i = 0; i < leidas.size(); ++i) {
        const QVector<QVariant> &w = escritas.row(i);
        for (int c = 0; c < w.size(); ++c)
            QVERIFY2(w.at(c) == leidas.at(i).at(c)
                         && w.at(c).isNull() == leidas.at(i).at(c).isNull(),
                     qPrintable(QStringLiteral("line %1 column %2: %3 written, %4 read")
                                    .arg(i)
                                    .arg(c)
                                    .arg(w.at(c).toString(), leidas.at(i).at(c).toString())));
    }
}

void tst_ListadoMovimientos::reportTotalsAddUpLineValuesOnly_data()
{
    addEngineRows();
}

void tst_ListadoMovimientos::reportTotalsAddUpLineValuesOnly()
{
    TEZ_FETCH_ENGINE(engine);
    Pantalla p(engine);
    Regional regional(Coma);
    // Unit costs that differ from every line's value.
    p.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.25);
    p.producto(QStringLiteral("8"), QStringLiteral("Pan"), 2.4);
    p.salon(1, QStringLiteral("Sala"));
    const QDate dia(2026, 3, 10);
    p.venta(15, dia, 1, 7, 3);
    p.venta(16, dia, 1, 8, 2);
    p.entrada(20, dia, QStringLiteral("7"), 10);
    p.historico(dia, 1, 1, QStringLiteral("8"), 4); // direct entry
    p.historico(dia, 2, 3, QStringLiteral("7"), 4);
    p.historico(dia, 2, 3, QStringLiteral("8"), 1);
    p.historico(dia, 2, 10, QStringLiteral("8"), 2);
    p.historico(dia, 1, 4, QStringLiteral("7"), 10, 2.0);
    p.historico(dia, 2, 9, QStringLiteral("8"), 5);
    // A transfer of 1000 takes the group's total past a thousand.
    p.interno(dia, 7, 1000, 1);
    p.interno(dia, 8, 2, 1);
    p.interno(dia, 7, 2, 2);
    p.interno(dia, 8, 3, 3);

    frmlistadoMovimientos f;
    f.showModeless();
    for (int k = 0; k < frmlistadoMovimientos::NumClases; ++k)
        f.agregarClase(frmlistadoMovimientos::Clase(k));
    clickControl(f, QStringLiteral("command1"));
    QVERIFY(p.mostrado);
    const QString pdf = QDir(p.inst.path()).filePath(QStringLiteral("movimientos.pdf"));
    ReportEngine::writePdf(*p.mostrado, pdf);
    const QString text = pdfText(pdf);

    // Each group's total against the same sum worked out on the movements themselves; the
    // groups whose "Valor" is the product's unit cost have none.
    const QString valor = QStringLiteral("select sum(productos.coste * %1) from %2, productos "
                                         "where productos.codigo = %3 and %4");
    const QString historico = valor.arg(QStringLiteral("historicostock.cantidad"),
                                        QStringLiteral("historicostock"),
                                        QStringLiteral("historicostock.codigo"),
                                        QStringLiteral("historicostock.descripciontipo = ?"));
    const QString interno = valor.arg(QStringLiteral("stockconsumointerno.cantidadentrada"),
                                      QStringLiteral("stockconsumointerno"),
                                      QStringLiteral("cast(stockconsumointerno.codigoproducto "
                                                     "as varchar(20))"),
                                      QStringLiteral("stockconsumointerno.tipomovimiento = ?"));
    const struct
    {
        const char *grupo;
        QString sql;
        QVariantList valores;
    } grupos[] = {
        {"Entradas", {}, {}},
        {"Ventas",
         valor.arg(QStringLiteral("detalle_factura.unidades"),
                   QStringLiteral("detalle_factura"),
                   QStringLiteral("cast(detalle_factura.codigo as varchar(20))"),
                   QStringLiteral("detalle_factura.menu = ?")),
         {false}},
        {"Traspasos", interno, {1}},
        {"C. Cocina / Barra", interno, {2}},
        {"Devoluciones", interno, {3}},
        {"Regularizaciones", historico, {3}},
        {"Inventarios",
         valor.arg(QStringLiteral("(historicostock.cantidad + historicostock.cantidadbarra)"),
                   QStringLiteral("historicostock"),
                   QStringLiteral("historicostock.codigo"),
                   QStringLiteral("historicostock.descripciontipo = ?")),
         {4}},
        {"D. Proveedores", {}, {}},
        {"Mermas/Consumo", historico, {10}},
    };
    const Formats fm = Platform::current().formats();
    qsizetype desde = 0;
    for (const auto &g : grupos) {
        const QString grupo = QLatin1String(g.grupo);
        // The groups in their order, each heading once.
        const QRegularExpression cabecera(
            QStringLiteral("^\\s*%1\\s*$").arg(QRegularExpression::escape(grupo)),
            QRegularExpression::MultilineOption);
        const auto m = cabecera.match(text, desde);
        QVERIFY2(m.hasMatch(), g.grupo);
        desde = m.capturedEnd();
        if (g.sql.isEmpty()) {
            QVERIFY2(!text.contains(QStringLiteral("Total ") + grupo), g.grupo);
            continue;
        }
        // Regularizaciones gives 4 times 1.25 + 1 times 2.4 = 7.40; Inventarios gives (10 + 2)
        // times 1.25 = 15.00.
        const double suma = p.c->scalar(g.sql, g.valores).toDouble();
        // A zero sum would mean the query matched no movement.
        QVERIFY(suma > 0);
        const QString total = QStringLiteral("Total %1\\s+%2\\s*$")
                                  .arg(QRegularExpression::escape(grupo),
                                       QRegularExpression::escape(fm.number(suma, "#,##0.00")));
        QVERIFY2(text.contains(QRegularExpression(total, QRegularExpression::MultilineOption)),
                 qPrintable(grupo + QLatin1Char(' ') + fm.number(suma, "#,##0.00") + '\n' + text));
    }
    // The transfers' total groups its thousands, as the listing-wide line does.
    QVERIFY(text.contains(QStringLiteral("1.254,80")));
    QVERIFY(text.contains(
        QRegularExpression(QStringLiteral("Total traspasos a cocina / barra\\s+1\\.254,80"))));
}

void tst_ListadoMovimientos::progressStep()
{
    Pantalla p(TestEngine::SQLite);
    frmlistadoMovimientos f;
    auto *barra = f.ctl<QProgressBar>(QStringLiteral("pb_barra"));
    // From 999 one step reaches 1000, and the next wraps to 1.
    barra->setValue(999);
    f.incrementaBarra();
    QCOMPARE(barra->value(), 1000);
    f.incrementaBarra();
    QCOMPARE(barra->value(), 1);
}

QTEST_MAIN(tst_ListadoMovimientos)
#include "tst_listadomovimientos.moc"
