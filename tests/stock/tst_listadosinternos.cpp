/*
 * Tests the internal-stock listings end to end on SQLite and PostgreSQL: the staging table
 * TablaInformes, which writes report lines in batches to the "informes" source, the report engine
 * that reads them back, the print entry MostrarInforme, the kitchen-stock valuation, the journal
 * screen frmListadoInterno and its print, and the progress window frmparar. Each test builds a
 * Listados_ fixture that opens a test installation, creates the catalogue tables and replaces the
 * print's progress and viewer hooks, so it can count progress windows and keep the shown report.
 * Tests seed rows through the fixture and drive a screen or the staging API. They then check the
 * staging table through a fresh connection and the text of the rendered PDF.
 */
#include "Conexion.h"
#include "DbError.h"
#include "FRMALMACENINTERNO.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "ListadosStock.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "VbColor.h"
#include "WithTransaction.h"
#include "frmListadoInterno.h"
#include "frmRegularizacionStock.h"
#include "frmparar.h"

#include <QBrush>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <numeric>
#include <optional>
#include <tuple>

namespace {

// An installation with the shared database (products, journal, company) and the reports
// database on one engine, and a print whose two windows the test replaces.
struct Listados_
{
    // The test installation that owns the databases, the dialog record, the clock and the error
    // log that the tests inspect.
    TestInstallation inst;
    // Non-owning pointer to the connection that openConexion returns; the constructor sets it and
    // every seeding helper writes through it.
    Connection *c = nullptr;
    // Counts calls to the replaced progress hook; tests expect 1 when a print opened its progress
    // window and 0 when it refused before that.
    int progresos = 0;
    // The last report handed to the replaced viewer, kept by value so it can still be rendered
    // after its staging table is gone; empty means the viewer was never called.
    std::optional<Report> mostrado;

    // Sets up the databases before the hooks, so a print started by any test finds both its
    // sources and its replaced windows.
    explicit Listados_(TestEngine engine)
    {
        c = &openConexion(inst, engine);
        // The reports source uses the same engine as the main connection, so each test row
        // exercises one engine throughout.
        inst.addSource(QStringLiteral("informes"), engine);
        // Only these three tables are created here; a test that opens screens needing more tables
        // creates them itself.
        for (const char *t : {"Opciones", "Productos", "stockconsumointerno"})
            createCatalogueTable(*c, QLatin1String(t));
        // Called before the three hooks are replaced and again in the destructor, because the
        // progress and viewer lambdas capture this fixture by pointer.
        RestablecerImpresion();
        // Counts the progress window instead of showing it, so a print runs without user
        // interaction.
        Impresion().progreso = [this](QWidget *) { ++progresos; };
        // Keeps the report instead of opening a preview window; several tests replace this hook
        // again to inspect the report while the print is still in progress.
        Impresion().visor = [this](const Report &r, QWidget *) { mostrado = r; };
        // Definitions are read from the build's report folder unless a test points the hook
        // elsewhere, as LineasEnOrden::definicion does.
        Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_REPORTS_DIR); };
        // The menu position is zeroed and the language set to the Spanish value whose texts the
        // tests compare dialogs against.
        GlobalesDeStock().XMenu = 0;
        GlobalesDeStock().YMenu = 0;
        GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    }
    ~Listados_() { RestablecerImpresion(); }

    // Adds a company row; companyHeading shows that the reports take the name and address from the
    // first such row.
    void empresa(const QString &nombre, const QString &direccion)
    {
        c->execute(QStringLiteral("insert into opciones (nombre, direccion) values (?, ?)"),
                   {nombre, direccion});
    }
    // Adds a product; an invalid QVariant for coste or stockCocina stores Null, and borrado sets
    // the borrar flag that removes the product from the valuation.
    void producto(const QString &codigo,
                  const QString &nombre,
                  const QVariant &coste,
                  const QVariant &stockCocina,
                  bool borrado = false)
    {
        c->execute(QStringLiteral("insert into productos (codigo, nombre, coste, "
                                  "stockconsumointerno, borrar) values (?, ?, ?, ?, ?)"),
                   {codigo, nombre, coste, stockCocina, borrado});
    }
    // Adds a journal move with ticket 0; the tests use kind 1 as transfer, 2 as write-off and 3 as
    // return, and fecha may be a date or a date with a time.
    void movimiento(const QVariant &fecha, qint64 codigo, double cantidad, int tipo)
    {
        c->execute(
            QStringLiteral("insert into stockconsumointerno (fecha, codigoproducto, "
                           "cantidadEntrada, tipomovimiento, ticket) values (?, ?, ?, ?, ?)"),
            {fecha, codigo, cantidad, tipo, 0});
    }
    // The staging rows, sorted by the given text column.
    Recordset staging(const QString &columnas, const QString &orden = QStringLiteral("texto1"))
    {
        // A separate connection for each read, so only lines the staging table committed are
        // counted, never its uncommitted writes.
        Connection informes;
        if (!informes.open(QStringLiteral("informes")))
            qFatal("informes");
        // Sorting by a caller-chosen column gives the same row positions on both engines.
        return informes.query(
            QStringLiteral("select %1 from informes order by %2").arg(columnas, orden));
    }
    // Counts every staging line through a fresh connection; a result of 0 after a failed or empty
    // print shows the table was emptied, including lines of an earlier print.
    int stagingRows()
    {
        Connection informes;
        if (!informes.open(QStringLiteral("informes")))
            qFatal("informes");
        return informes.scalar(QStringLiteral("select count(*) from informes")).toInt();
    }
};

// Display text of one grid cell, read from the view's model.
QString cell(const QTableView *g, int row, int col)
{
    return g->model()->index(row, col).data().toString();
}

// Background colour of a cell from its BackgroundRole brush; the journal colours a row by the kind
// of its move.
QColor background(const QTableView *g, int row, int col)
{
    return g->model()->index(row, col).data(Qt::BackgroundRole).value<QBrush>().color();
}

int rows(const QTableView *g)
{
    return g->model()->rowCount();
}

} // namespace

// QtTest runs each slot once for every row that its same-named _data slot adds.
class tst_ListadosInternos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks once at start for the executable that the message names, so a missing tool gives one
    // clear failure here rather than many inside the PDF checks.
    void initTestCase();
    void reportPdfHoldsEveryLine_data();
    void reportPdfHoldsEveryLine();
    void stagingKeepsEveryLineAcrossBatches_data();
    void stagingKeepsEveryLineAcrossBatches();
    void failedBatchLeavesStagingEmpty_data();
    void failedBatchLeavesStagingEmpty();
    void reportOpensBeforeEveryLineIsWritten_data();
    void reportOpensBeforeEveryLineIsWritten();
    void refusedLineStopsTheWritingAndEmptiesTheTable_data();
    void refusedLineStopsTheWritingAndEmptiesTheTable();
    void miscountedGroupsAreRefusedNotTotalled_data();
    void miscountedGroupsAreRefusedNotTotalled();
    void textsCompareAsTheEngineSortsThem_data();
    void textsCompareAsTheEngineSortsThem();
    void missingDefinitionIsToldAndLogged();
    void everyDefinitionIsValid();
    void companyHeading_data();
    void companyHeading();
    void valuation_data();
    void valuation();
    void valuationWithNothingRefusesAndEmptiesStaging_data();
    void valuationWithNothingRefusesAndEmptiesStaging();
    void journalListing_data();
    void journalListing();
    void journalNamesEveryProduct_data();
    void journalNamesEveryProduct();
    void journalPickerRestrictsTheListing();
    void journalPrint_data();
    void journalPrint();
    void journalPrintRefusesAnEmptyGrid();
    void reportTotalsAgainstTheJournal_data();
    void reportTotalsAgainstTheJournal();
    void progressWindowClosesAfterFiveTicks();
    void taskbarAndWriteOffs();
};

void tst_ListadosInternos::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed");
}

// Three rows fit on one page; 5000 rows run to many pages, which tests page numbering and the
// per-page heading.
void tst_ListadosInternos::reportPdfHoldsEveryLine_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("rows");
    QTest::newRow("SQLite, 3 rows") << TestEngine::SQLite << 3;
    QTest::newRow("SQLite, 5000 rows") << TestEngine::SQLite << 5000;
    QTest::newRow("PostgreSQL, 3 rows") << TestEngine::PostgreSQL << 3;
    QTest::newRow("PostgreSQL, 5000 rows") << TestEngine::PostgreSQL << 5000;
}

void tst_ListadosInternos::reportPdfHoldsEveryLine()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, rows);
    Listados_ l(engine);
    TablaInformes tabla;
    // Five staging columns: product name, company name, company address, a small count and the
    // value that the report totals.
    tabla.columnas({"texto1", "texto2", "texto3", "numerico1", "numerico5"});
    double total = 0;
    for (int i = 1; i <= rows; ++i) {
        tabla.agregar({QStringLiteral("Producto %1").arg(i, 5, 10, QLatin1Char('0')),
                       QStringLiteral("Bar La Plaza"),
                       QStringLiteral("Calle Mayor 1"),
                       i % 7,
                       i * 1.25});
        // The expected grand total: with 3 rows it is 1.25 + 2.5 + 3.75 = 7.5.
        total += i * 1.25;
    }
    // The lines must be committed before the report is loaded from another connection.
    tabla.guardar();
    const Report r = ReportEngine::load(QStringLiteral(TEZ_REPORTS_DIR),
                                        QStringLiteral("consumostock"),
                                        QStringLiteral("informes"));
    // The report must read back exactly the lines written, neither more nor fewer.
    QCOMPARE(r.rowCount(), rows);
    const QString pdf = QDir(l.inst.path()).filePath(QStringLiteral("consumostock.pdf"));
    ReportEngine::writePdf(r, pdf);
    const QString text = pdfText(pdf);
    // The extracted text separates pages with form feeds; SkipEmptyParts drops the empty piece
    // after the last one.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(!pages.isEmpty());
    // More than 50 pages for 5000 lines means no page carries 100 lines or more, so the paging is
    // real.
    if (rows > 100)
        QVERIFY(pages.size() > 50);
    const Formats f = Platform::current().formats();
    // Every page repeats the company heading and the title, and numbers itself as page p of the
    // page count.
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY2(pages.at(p).contains(QStringLiteral("Bar La Plaza")),
                 qPrintable(QString::number(p)));
        QVERIFY(pages.at(p).contains(QStringLiteral("Valoración del stock de cocina")));
        QVERIFY(
            pages.at(p).contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())));
    }
    // Each line must show its name and then, at the end of that text line, its value in the
    // locale's "#,##0.00" form; MultilineOption makes $ match at each line end.
    for (int i = 1; i <= rows; ++i) {
        const QString nombre = QStringLiteral("Producto %1").arg(i, 5, 10, QLatin1Char('0'));
        const QRegularExpression linea(
            QRegularExpression::escape(nombre) + QStringLiteral("\\s.*")
                + QRegularExpression::escape(f.number(i * 1.25, "#,##0.00"))
                + QStringLiteral("\\s*$"),
            QRegularExpression::MultilineOption);
        QVERIFY2(linea.match(text).hasMatch(), qPrintable(nombre));
    }
    // The grand total appears only as required on the last page, in the same number format.
    QVERIFY(pages.last().contains(QStringLiteral("Total general")));
    QVERIFY2(pages.last().contains(f.number(total, "#,##0.00")),
             qPrintable(f.number(total, "#,##0.00")));
}

namespace {

// How many lines the staging sends to the engine at a time.
int lineasPorLote()
{
    // Tests size their data from this constant, so their batch boundaries stay correct when the
    // batch size changes.
    return TablaInformes::Lote;
}

// A print before the one tested, whose line must go.
void lineaDeAntes()
{
    // Commits one line as an earlier print would, so a later test can see whether its own print
    // replaced it or emptied the table.
    TablaInformes previa;
    previa.columnas({"texto1"});
    previa.agregar({QStringLiteral("de antes")});
    previa.guardar();
}

// From now on the engine refuses to write a line whose texto1 is "rechazada".
void rechazarLineas(TestEngine engine)
{
    // The trigger text "línea rechazada" is what the tests later look for in the error, the dialog
    // and the error log.
    Connection informes;
    if (!informes.open(QStringLiteral("informes")))
        qFatal("informes");
    // SQLite aborts the insert with raise inside a before-insert trigger; PostgreSQL needs a
    // trigger function first and then a row-level trigger that calls it.
    if (engine == TestEngine::SQLite) {
        informes.execute(QStringLiteral(
            "create trigger rechaza before insert on informes when new.texto1 = 'rechazada' "
            "begin select raise(abort, 'línea rechazada'); end"));
    } else {
        informes.execute(QStringLiteral(
            "create function rechaza() returns trigger language plpgsql as $$ begin "
            "if new.texto1 = 'rechazada' then raise exception 'línea rechazada'; end if; "
            "return new; end $$"));
        informes.execute(QStringLiteral("create trigger rechaza before insert on informes "
                                        "for each row execute function rechaza()"));
    }
}

// Line `i` of a staging test: a Null now and then in a text and a date.
QVariantList lineaDePrueba(int i)
{
    return {QStringLiteral("Línea %1").arg(i),
            i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("Grupo %1").arg(i % 3)),
            i * 1.5,
            i % 5 == 0 ? QVariant() : QVariant(QDate(2026, 1, 1).addDays(i % 300))};
}

} // namespace

void tst_ListadosInternos::stagingKeepsEveryLineAcrossBatches_data()
{
    // The line count is antes whole batches plus despues, so a negative despues makes a count one
    // short of a batch boundary.
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("antes");   // lines around a whole number of batches
    QTest::addColumn<int>("despues"); // sent at once
    for (const auto &[motor, nombre] : {std::pair{TestEngine::SQLite, "SQLite"},
                                        std::pair{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        // With batch size B the five cases give 1, B - 1, B, B + 1 and 3B + 7 lines.
        const QList<std::tuple<const char *, int, int>> casos{{"one line", 0, 1},
                                                              {"one short of a batch", 1, -1},
                                                              {"one batch", 1, 0},
                                                              {"one batch and a line", 1, 1},
                                                              {"three batches and more", 3, 7}};
        for (const auto &[caso, lotes, resto] : casos)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(nombre), caso)))
                << motor << lotes << resto;
    }
}

// The lines come back whole and in their places, Nulls included, whether they fill their
// last batch or not.
void tst_ListadosInternos::stagingKeepsEveryLineAcrossBatches()
{
    // Each row of data writes a count of lines that ends at a different place relative to a batch.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, antes);
    QFETCH(int, despues);
    Listados_ l(engine);
    const int lineas = antes * lineasPorLote() + despues;
    {
        TablaInformes tabla;
        tabla.columnas({"texto1", "texto2", "numerico1", "fecha3"});
        for (int i = 0; i < lineas; ++i)
            tabla.agregar(lineaDePrueba(i));
        tabla.guardar();
        // filas counts the lines written, which after guardar must be every line added.
        QCOMPARE(tabla.filas(), lineas);
    }
    // Sorting by the unique numeric column returns line i at position i.
    const Recordset rs = l.staging(QStringLiteral("texto1, texto2, numerico1, fecha3"),
                                   QStringLiteral("numerico1"));
    QCOMPARE(rs.RecordCount(), lineas);
    for (int i = 0; i < lineas; ++i) {
        const QVariantList esperada = lineaDePrueba(i);
        const QVector<QVariant> &r = rs.row(i);
        QCOMPARE(r.at(0).toString(), esperada.at(0).toString());
        // Null-ness is compared separately because a Null and an empty text both convert to an
        // empty string.
        QCOMPARE(r.at(1).isNull(), esperada.at(1).isNull());
        QCOMPARE(r.at(1).toString(), esperada.at(1).toString());
        QCOMPARE(r.at(2).toDouble(), esperada.at(2).toDouble());
        QCOMPARE(r.at(3).isNull(), esperada.at(3).isNull());
        // The date is read back as a date-time and compared by its date; a Null gives an invalid
        // date on both sides.
        QCOMPARE(r.at(3).toDateTime().date(), esperada.at(3).toDate());
    }
}

void tst_ListadosInternos::failedBatchLeavesStagingEmpty_data()
{
    QTest::addColumn<TestEngine>("engine");
    // Batches 0 and 1 are full ones that fill while lines are added; batch 2 is the short last
    // one.
    QTest::addColumn<int>("lote"); // the batch holding the line the engine refuses, from 0
    // True only where the refused line is in the short last batch, which guardar writes, so the
    // failure is expected there and not while adding.
    QTest::addColumn<bool>("ultimo");
    for (const auto &[motor, nombre] : {std::pair{TestEngine::SQLite, "SQLite"},
                                        std::pair{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, first batch").arg(QLatin1String(nombre))))
            << motor << 0 << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, a later batch").arg(QLatin1String(nombre))))
            << motor << 1 << false;
        QTest::newRow(
            qPrintable(QStringLiteral("%1, the last, short batch").arg(QLatin1String(nombre))))
            << motor << 2 << true;
    }
}

// One line of a print that the engine refuses ends the print: neither its earlier batches
// nor the last print's lines stay in the table, and the failure reaches the caller.
void tst_ListadosInternos::failedBatchLeavesStagingEmpty()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, lote);
    QFETCH(bool, ultimo);
    Listados_ l(engine);
    // The earlier print's line, then the trigger; the count of 1 confirms that line is present
    // before this print starts.
    lineaDeAntes();
    rechazarLineas(engine);
    QCOMPARE(l.stagingRows(), 1);
    const int porLote = lineasPorLote();
    const int lineas = 2 * porLote + 3; // two whole batches and a short one
    const int rechazada = lote * porLote + 2;
    QString fallo;
    // Set just before guardar, so after the catch it tells whether the error came from adding
    // lines, when a batch fills, or from guardar.
    bool enGuardar = false;
    try {
        TablaInformes tabla;
        tabla.columnas({"texto1", "texto2", "numerico1", "fecha3"});
        for (int i = 0; i < lineas; ++i) {
            QVariantList linea = lineaDePrueba(i);
            if (i == rechazada)
                linea[0] = QStringLiteral("rechazada");
            tabla.agregar(linea);
        }
        enGuardar = true;
        tabla.guardar();
    } catch (const DbError &e) {
        fallo = e.message();
    }
    QVERIFY2(fallo.contains(QStringLiteral("línea rechazada")), qPrintable(fallo));
    QCOMPARE(enGuardar, ultimo);
    // Neither the batches written before the refused line nor the earlier print's line remain.
    QCOMPARE(l.stagingRows(), 0);
}

namespace {

// A report of numbered lines in three groups that do not come in the order of their names,
// with each group's total of their values.
const char *const DefinicionEnOrden = R"({
  "title": "Líneas en orden",
  "source": "informes",
  "group": { "field": "texto3", "order": ["Ventas", "Entradas", "Bajas"], "totals": true },
  "sort": [ { "field": "numerico2" } ],
  "columns": [
    { "field": "texto1", "caption": "Línea", "width": 40 },
    { "field": "numerico2", "caption": "Orden", "width": 12, "align": "right" },
    { "field": "numerico1", "caption": "Valor", "width": 20, "align": "right", "format": "#,##0.00", "total": true }
  ]
})";

// The lines of a print handed over in its report's order: `tamanos` lines of each group, the
// groups in the report's order, and the runs the print says they make (by default the same).
struct LineasEnOrden
{
    // Group names in the report's own order, which is not alphabetical, so a sort by name would be
    // detected.
    QStringList nombres{
        QStringLiteral("Ventas"), QStringLiteral("Entradas"), QStringLiteral("Bajas")};
    QList<qint64> tamanos;
    // A line index that linea turns into the text the trigger refuses; -1 refuses none.
    qint64 rechazada = -1; // the line the engine is to refuse

    // Accumulates in qint64, so large group sizes do not overflow an int.
    qint64 total() const { return std::accumulate(tamanos.begin(), tamanos.end(), qint64(0)); }
    QString grupoDe(qint64 i) const
    {
        for (int g = 0; g < tamanos.size(); i -= tamanos.at(g++))
            if (i < tamanos.at(g))
                return nombres.at(g);
        return {};
    }
    // Values whose sums a double holds exactly.
    QVariantList linea(qint64 i) const
    {
        return {i == rechazada ? QStringLiteral("rechazada")
                               : QStringLiteral("Línea %1").arg(i, 5, 10, QLatin1Char('0')),
                grupoDe(i),
                i * 0.25,
                i};
    }
    // Sums the values of the lines whose group is grupo by scanning every line, so a name no line
    // has gives 0.
    double suma(const QString &grupo) const
    {
        double s = 0;
        for (qint64 i = 0; i < total(); ++i)
            if (grupoDe(i) == grupo)
                s += i * 0.25;
        return s;
    }
    // One run for each group with its true size; a test can hand different runs to simulate a
    // miscounted print.
    QVector<ReportStaging::Run> runs() const
    {
        QVector<ReportStaging::Run> out;
        for (int g = 0; g < tamanos.size(); ++g)
            out.append({nombres.at(g), tamanos.at(g)});
        return out;
    }
    // Hands the lines over to `tabla`, saying they make `runs`.
    void entregar(TablaInformes &tabla, const QVector<ReportStaging::Run> &runs) const
    {
        tabla.columnas({"texto1", "texto3", "numerico1", "numerico2"});
        tabla.enOrden(total(), runs, [e = *this](qint64 i) { return e.linea(i); });
    }
    // The definition "enorden" in a folder of its own, which the print reads.
    static void definicion(Listados_ &l)
    {
        const QString carpeta = QDir(l.inst.path()).filePath(QStringLiteral("definiciones"));
        QDir().mkpath(carpeta);
        QFile f(QDir(carpeta).filePath(QStringLiteral("enorden.json")));
        // A definition that cannot be written stops the run, since every later check would fail
        // for another reason.
        if (!f.open(QIODevice::WriteOnly) || f.write(DefinicionEnOrden) < 0)
            qFatal("enorden.json");
        Impresion().carpetaDefiniciones = [carpeta] { return carpeta; };
    }
};

// Every row of a report, in its order.
QVector<ReportData::Row> todas(const Report &r)
{
    return r.pageCount() > 0 ? r.rows(0, r.pageCount() - 1) : QVector<ReportData::Row>();
}

} // namespace

void tst_ListadosInternos::reportOpensBeforeEveryLineIsWritten_data()
{
    QTest::addColumn<TestEngine>("engine");
    // False returns from the viewer at once, which shows that the writing still finishes when the
    // preview is closed early.
    QTest::addColumn<bool>("mira"); // the user reads the report; else closes it at once
    for (const auto &[motor, nombre] : {std::pair{TestEngine::SQLite, "SQLite"},
                                        std::pair{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, read").arg(QLatin1String(nombre))))
            << motor << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, closed at once").arg(QLatin1String(nombre))))
            << motor << false;
    }
}

// Lines handed over in order: on SQLite the report opens on the first batch, reads the first
// page and the first group's total while the rest are being written, and the window's idle
// time writes the rest; elsewhere they are all written first. Either way every line is
// committed, in its place, once the print is over, and the kept report totals every group.
void tst_ListadosInternos::reportOpensBeforeEveryLineIsWritten()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, mira);
    Listados_ l(engine);
    LineasEnOrden e;
    const qint64 lote = lineasPorLote();
    // The group sizes end inside a batch, on a batch boundary, and inside a batch again, so group
    // and batch boundaries do not coincide.
    e.tamanos = {4 * lote + 3, 5 * lote, 3 * lote + 4}; // 12 batches and 7 lines
    const qint64 n = e.total();
    LineasEnOrden::definicion(l);
    lineaDeAntes();

    // Held in an optional so it can be destroyed mid-test while the kept report lives on.
    auto tabla = std::make_optional<TablaInformes>();
    e.entregar(*tabla, e.runs());
    bool visto = false;
    // Replaces the fixture's viewer for this test; it captures by reference the table and the
    // flags it checks.
    Impresion().visor = [&](const Report &r, QWidget *) {
        visto = true;
        l.mostrado = r;
        if (!mira)
            return;
        // The report already knows every line count before all lines are written.
        QCOMPARE(r.rowCount(), n);
        // On PostgreSQL the viewer opens only after every line is committed.
        if (engine == TestEngine::PostgreSQL) {
            QCOMPARE(tabla->filas(), n);
            return;
        }
        // On SQLite the viewer runs with lines still unwritten, which is what the test is about.
        QVERIFY2(tabla->filas() < n, qPrintable(QString::number(tabla->filas())));
        // The first page must already hold more than ten lines, each matching its generated name
        // and value in order.
        const QVector<ReportData::Row> pagina = r.rows(0, 0);
        QVERIFY(pagina.size() > 10);
        for (int i = 0; i < pagina.size(); ++i) {
            QCOMPARE(pagina.at(i).at(0).toString(), e.linea(i).at(0).toString());
            QCOMPARE(pagina.at(i).at(2).toDouble(), e.linea(i).at(2).toDouble());
        }
        // The first group is the first one the definition's order lists, not the alphabetically
        // first.
        QCOMPARE(r.data().groups().first().text, QStringLiteral("Ventas"));
        // Column 2 of the first group's totals is the value column, and it must equal the exact
        // sum of that group's lines.
        QCOMPARE(r.data().totals(0).at(2), e.suma(QStringLiteral("Ventas")));
        // Reading the page and the total did not force the remaining lines to be written.
        QVERIFY2(tabla->filas() < n, qPrintable(QString::number(tabla->filas())));
        // QTRY_COMPARE spins the event loop, letting idle-time writing finish every line.
        QTRY_COMPARE(tabla->filas(), n);
    };
    // True means the report was shown without error.
    QVERIFY(MostrarInforme(nullptr, QStringLiteral("enorden"), *tabla));
    QVERIFY(visto);
    // One progress window for the whole print, however many batches were written.
    QCOMPARE(l.progresos, 1);
    QCOMPARE(l.inst.dialogs().texts(), QStringList());
    // Every line is committed by the time MostrarInforme returns, whether or not the user read the
    // report.
    QCOMPARE(tabla->filas(), n);
    // The report lives on after the print.
    tabla.reset();

    // Another connection: the lines written, and only those, in the order they were given.
    QCOMPARE(l.stagingRows(), n);
    // Reloaded from the same definition folder through a new connection, independent of the kept
    // report.
    const Report otra = ReportEngine::load(
        Impresion().carpetaDefiniciones(), QStringLiteral("enorden"), QStringLiteral("informes"));
    const QVector<ReportData::Row> filas = todas(otra);
    QCOMPARE(filas.size(), n);
    for (qint64 i = 0; i < n; ++i) {
        const QVariantList esperada = e.linea(i);
        // Row column 0 is texto1 and column 1 is numerico2, the definition's first two columns;
        // the position must equal the line index.
        if (filas.at(i).at(0).toString() != esperada.at(0).toString()
            || filas.at(i).at(1).toLongLong() != i)
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(i).arg(filas.at(i).at(0).toString())));
    }

    // The report kept by the viewer is rendered after its table is gone.
    QVERIFY(l.mostrado);
    const QString pdf = QDir(l.inst.path()).filePath(QStringLiteral("enorden.pdf"));
    ReportEngine::writePdf(*l.mostrado, pdf);
    const QString texto = pdfText(pdf);
    const Formats f = Platform::current().formats();
    Connection informes;
    QVERIFY(informes.open(QStringLiteral("informes")));
    // For each group the engine's SQL sum must equal the generated sum, and the PDF must end a
    // line with "Total <group>" followed by that sum.
    for (const QString &g : std::as_const(e.nombres)) {
        const double suma
            = informes
                  .scalar(QStringLiteral("select sum(numerico1) from informes where texto3 = ?"),
                          {g})
                  .toDouble();
        QCOMPARE(suma, e.suma(g));
        const QRegularExpression linea(
            QStringLiteral("Total %1\\s+%2\\s*$")
                .arg(g, QRegularExpression::escape(f.number(suma, "#,##0.00"))),
            QRegularExpression::MultilineOption);
        QVERIFY2(texto.contains(linea), qPrintable(g + ' ' + f.number(suma, "#,##0.00")));
    }
}

void tst_ListadosInternos::refusedLineStopsTheWritingAndEmptiesTheTable_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("lote"); // the batch holding the line the engine refuses, from 0
    for (const auto &[motor, nombre] : {std::pair{TestEngine::SQLite, "SQLite"},
                                        std::pair{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        // With 12 whole batches and 7 more lines, batch 12 is the short last one; batch 5 falls
        // inside the second group.
        for (const auto &[caso, lote] : {std::pair{"first batch", 0},
                                         std::pair{"a later batch", 5},
                                         std::pair{"the last, short batch", 12}})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(nombre), caso)))
                << motor << lote;
    }
}

// A line the engine refuses while the report is shown stops the writing there: the report's
// next read tells the engine's failure, so does the print, and neither the lines written
// before it nor the last print's stay in the table.
void tst_ListadosInternos::refusedLineStopsTheWritingAndEmptiesTheTable()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, lote);
    Listados_ l(engine);
    LineasEnOrden e;
    const qint64 porLote = lineasPorLote();
    e.tamanos = {4 * porLote + 3, 5 * porLote, 3 * porLote + 4};
    const qint64 n = e.total();
    LineasEnOrden::definicion(l);
    lineaDeAntes();
    rechazarLineas(engine);
    // The third line of the chosen batch, which the trigger refuses.
    e.rechazada = lote * porLote + 2;
    QVERIFY(e.rechazada < n);

    // Constructed in place inside an optional so it can be destroyed after the print and the table
    // then checked empty.
    std::optional<TablaInformes> tabla(std::in_place);
    e.entregar(*tabla, e.runs());
    bool visto = false;
    QString leida;
    Impresion().visor = [&](const Report &r, QWidget *) {
        visto = true;
        // Writing stops at the refused batch, so only the whole batches before it are committed.
        QTRY_COMPARE(tabla->filas(), lote * porLote);
        // Stopped for good: idle time writes nothing more.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(tabla->filas(), lote * porLote);
        try {
            // Reading the last page needs lines never written, so it throws the engine's failure.
            r.rows(r.pageCount() - 1, r.pageCount() - 1);
        } catch (const DbError &x) {
            leida = x.message();
        }
    };
    // False means the print reported the failure after the viewer returned.
    QVERIFY(!MostrarInforme(nullptr, QStringLiteral("enorden"), *tabla));
    // The first batch opens the report; on other engines every line is written before.
    QCOMPARE(visto, engine == TestEngine::SQLite && lote > 0);
    if (visto)
        QVERIFY2(leida.contains(QStringLiteral("línea rechazada")), qPrintable(leida));
    const QStringList dialogos = l.inst.dialogs().texts();
    // One dialog, naming the quoted definition and carrying the engine's message.
    QCOMPARE(dialogos.size(), 1);
    QVERIFY2(dialogos.first().contains(QStringLiteral("\"enorden\""))
                 && dialogos.first().contains(QStringLiteral("línea rechazada")),
             qPrintable(dialogos.first()));
    // The same message is written to the installation's error log.
    QVERIFY(errorLogText(l.inst).contains(QStringLiteral("línea rechazada")));
    tabla.reset();
    // Destroying the table leaves neither the lines written before the failure nor the earlier
    // print's line.
    QCOMPARE(l.stagingRows(), 0);
}

void tst_ListadosInternos::miscountedGroupsAreRefusedNotTotalled_data()
{
    QTest::addColumn<QList<qint64>>("tamanos"); // lines of each group, in batches
    QTest::addColumn<QList<qint64>>("dichas");  // what the print says they are
    QTest::addColumn<QStringList>("nombres");   // and of which groups
    const QStringList grupos{"Ventas", "Entradas", "Bajas"};
    // Batch size B; each case moves one line between groups, so the totals match and only the
    // grouping is wrong.
    const qint64 l = lineasPorLote();
    // The true first group is 2B + 1 lines, but the runs claim 2B, ending on a batch boundary, and
    // give the extra line to the second group.
    QTest::newRow("a line short, ending on a batch")
        << QList<qint64>{2 * l + 1, 3 * l, l + 6} << QList<qint64>{2 * l, 3 * l + 1, l + 6}
        << grupos;
    QTest::newRow("a line short") << QList<qint64>{2 * l + 3, 3 * l, l + 6}
                                  << QList<qint64>{2 * l + 2, 3 * l + 1, l + 6} << grupos;
    QTest::newRow("a line over, in a later group")
        << QList<qint64>{2 * l + 3, 3 * l, l + 6} << QList<qint64>{2 * l + 3, 3 * l + 1, l + 5}
        << grupos;
    QTest::newRow("a later group, ending on a batch")
        << QList<qint64>{2 * l, 3 * l + 1, l + 6} << QList<qint64>{2 * l, 3 * l, l + 7} << grupos;
    // The same sizes as the lines, but the middle run names a group that no line has.
    QTest::newRow("a group none of its lines hold")
        << QList<qint64>{2 * l + 3, 3 * l, l + 6} << QList<qint64>{2 * l + 3, 3 * l, l + 6}
        << QStringList{"Ventas", "Otras", "Bajas"};
}

// Runs that are not those of the lines (the print miscounted a group) make the report refuse
// the totals they would get wrong, as it shows its pages and in the PDF of the kept report,
// rather than print a group's sum without some of its lines.
void tst_ListadosInternos::miscountedGroupsAreRefusedNotTotalled()
{
    QFETCH(QList<qint64>, tamanos);
    QFETCH(QList<qint64>, dichas);
    QFETCH(QStringList, nombres);
    Listados_ l(TestEngine::SQLite);
    LineasEnOrden e;
    e.tamanos = tamanos;
    // Lines come from e and runs from dicho, so only the runs differ from what is written.
    LineasEnOrden dicho = e;
    dicho.tamanos = dichas;
    dicho.nombres = nombres;
    // The same total line count, so nothing but the group boundaries is wrong.
    QCOMPARE(dicho.total(), e.total());
    LineasEnOrden::definicion(l);
    // The mismatch message, in Spanish, that both the preview and the PDF must raise.
    const QString desajuste
        = QStringLiteral("Las líneas del informe \"enorden\" no son las que se escribieron.");

    std::optional<TablaInformes> tabla(std::in_place);
    e.entregar(*tabla, dicho.runs());
    QString fallo;
    Impresion().visor = [&](const Report &r, QWidget *) {
        l.mostrado = r;
        // The pages one at a time, as the preview shows them.
        try {
            for (int p = 0; p < r.pageCount(); ++p)
                r.rows(p, p);
        } catch (const DbError &x) {
            fallo = x.message();
        }
        // totalsIfRead gives totals only for groups whose totals were actually read; any total
        // that was read must equal the true sum of that group's lines.
        for (int g = 0; g < r.data().groups().size(); ++g)
            if (const QVector<double> *t = r.data().totalsIfRead(g))
                QCOMPARE(t->at(2), e.suma(r.data().groups().at(g).text));
    };
    // The print still succeeds; the mismatch surfaces inside the report, not as a failed print.
    QVERIFY(MostrarInforme(nullptr, QStringLiteral("enorden"), *tabla));
    QCOMPARE(fallo, desajuste);
    tabla.reset();
    QVERIFY(l.mostrado);
    // Rendering the kept report must throw the same mismatch rather than produce a PDF.
    try {
        ReportEngine::writePdf(*l.mostrado, QDir(l.inst.path()).filePath(QStringLiteral("x.pdf")));
        QFAIL("written");
    } catch (const DbError &x) {
        QCOMPARE(x.message(), desajuste);
    }
}

void tst_ListadosInternos::textsCompareAsTheEngineSortsThem_data()
{
    QTest::addColumn<bool>("sinMayusculas");
    QTest::newRow("as written") << false;
    // The second row orders by the column's own collation, then by binary order for ties.
    QTest::newRow("ASCII letters without their case, then as written") << true;
}

// The print sorts its lines as SQLite orders them in the staging table: a Null first, then by
// code point, the characters past U+FFFF after the rest; the table's own columns take ASCII
// letters without their case, and texts equal so come as written.
void tst_ListadosInternos::textsCompareAsTheEngineSortsThem()
{
    QFETCH(bool, sinMayusculas);
    Listados_ l(TestEngine::SQLite);
    // A Null, an empty text, case pairs, accented letters, a full-width sign, a character beyond
    // U+FFFF, a private-use character, embedded and leading spaces, and a bracket.
    const QStringList textos{QString(),
                             QStringLiteral(""),
                             QStringLiteral("a"),
                             QStringLiteral("A"),
                             QStringLiteral("b"),
                             QStringLiteral("á"),
                             QStringLiteral("Ñ"),
                             QStringLiteral("n"),
                             QStringLiteral("ñ"),
                             QStringLiteral("Z"),
                             QStringLiteral("\uFF01"),
                             QStringLiteral("\U0001F600"),
                             QStringLiteral("\uE000"),
                             QStringLiteral("ab"),
                             QStringLiteral("aB"),
                             QStringLiteral("a b"),
                             QStringLiteral(" a"),
                             QStringLiteral("[")};
    {
        TablaInformes tabla;
        tabla.columnas({"texto1", "numerico2"});
        for (int i = 0; i < textos.size(); ++i)
            tabla.agregar({textos.at(i), i});
        tabla.guardar();
    }
    Connection informes;
    QVERIFY(informes.open(QStringLiteral("informes")));
    // A Null and an empty text are stored as different values.
    QCOMPARE(informes.scalar(QStringLiteral("select count(*) from informes where texto1 is null"))
                 .toInt(),
             1);
    QCOMPARE(
        informes.scalar(QStringLiteral("select count(*) from informes where texto1 = ''")).toInt(),
        1);
    // In the folded case the column's own collation orders first and binary order breaks its ties.
    const QString orden = sinMayusculas ? QStringLiteral("texto1, texto1 collate binary")
                                        : QStringLiteral("texto1 collate binary");
    QList<int> motor;
    // Collects the lines' original indexes in the engine's order.
    informes.forEachRow(QStringLiteral("select numerico2 from informes order by ") + orden,
                        {},
                        [&](const QueryRow &r) {
                            motor << int(r.number(0, -1));
                            return true;
                        });
    // The same indexes sorted by CompararTextos, with the case-folding comparison first when the
    // row asks for it.
    QList<int> nuestro(textos.size());
    std::iota(nuestro.begin(), nuestro.end(), 0);
    std::sort(nuestro.begin(), nuestro.end(), [&](int a, int b) {
        if (sinMayusculas)
            if (const int k = CompararTextos(textos.at(a), textos.at(b), true))
                return k < 0;
        return CompararTextos(textos.at(a), textos.at(b)) < 0;
    });
    // Renders an order as quoted texts, with Null shown bare, so a failing comparison shows
    // readable sequences.
    auto nombres = [&](const QList<int> &lugares) {
        QStringList out;
        for (int i : lugares)
            out << (textos.at(i).isNull() ? QStringLiteral("Null") : '"' + textos.at(i) + '"');
        return out.join(' ');
    };
    QCOMPARE(nombres(nuestro), nombres(motor));
    // Each text compares equal to a copy of itself, the Null included, in both modes.
    for (int i = 0; i < textos.size(); ++i) {
        QCOMPARE(CompararTextos(textos.at(i), QString(textos.at(i))), 0);
        QCOMPARE(CompararTextos(textos.at(i), QString(textos.at(i)), true), 0);
    }
}

void tst_ListadosInternos::missingDefinitionIsToldAndLogged()
{
    // With no definition file for "noexiste", the print must fail.
    Listados_ l(TestEngine::SQLite);
    TablaInformes tabla;
    QVERIFY(!MostrarInforme(nullptr, QStringLiteral("noexiste"), tabla));
    QCOMPARE(l.progresos, 1); // the progress window still came first
    // The viewer was never called.
    QVERIFY(!l.mostrado);
    // One dialog naming the quoted definition.
    QCOMPARE(l.inst.dialogs().shown.size(), 1);
    QVERIFY(l.inst.dialogs().shown.first().text.contains(QStringLiteral("\"noexiste\"")));
    // The name is also written to the error log.
    QVERIFY(errorLogText(l.inst).contains(QStringLiteral("noexiste")));
}

void tst_ListadosInternos::everyDefinitionIsValid()
{
    // Each definition shipped in the reports folder must parse and carry a title; a parse error
    // turns into a test failure with the engine's message.
    for (const char *n : {"consumo",
                          "consumostock",
                          "movimientogeneralesalmacen",
                          "hosteleria_productos",
                          "hosteleria_productos_bajominimos"}) {
        try {
            const ReportDefinition d = ReportDefinition::fromFile(
                ReportEngine::definitionFile(QStringLiteral(TEZ_REPORTS_DIR), QLatin1String(n)));
            QVERIFY(!d.title.isEmpty());
        } catch (const ReportError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }
}

void tst_ListadosInternos::companyHeading_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("empresas");
    // No company rows, or two of them, to show which one the heading takes.
    for (int n : {0, 2}) {
        QTest::newRow(qPrintable(QStringLiteral("SQLite, %1 rows").arg(n)))
            << TestEngine::SQLite << n;
        QTest::newRow(qPrintable(QStringLiteral("PostgreSQL, %1 rows").arg(n)))
            << TestEngine::PostgreSQL << n;
    }
}

void tst_ListadosInternos::companyHeading()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, empresas);
    Listados_ l(engine);
    // With two companies the first inserted is the one expected in the heading.
    if (empresas > 0) {
        l.empresa(QStringLiteral("Primera"), QStringLiteral("Calle Uno"));
        l.empresa(QStringLiteral("Segunda"), QStringLiteral("Calle Dos"));
    }
    l.producto(QStringLiteral("1"), QStringLiteral("Salsa"), 2.0, 3.0);
    l.producto(QStringLiteral("2"), QStringLiteral("Caldo"), 1.0, 4.0);
    // Runs the valuation, which stages one line per product in stock and shows the report.
    FRMALMACENINTERNO f;
    QVERIFY(f.ValoracionStockCocina());
    QVERIFY(l.mostrado);
    QCOMPARE(l.mostrado->rowCount(), 2);
    const Recordset rs = l.staging(QStringLiteral("texto2, texto3"));
    QCOMPARE(rs.RecordCount(), 2);
    // Every staged line carries the first company's name in texto2 and its address in texto3, or
    // empty text when there is no company.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(FieldValue::text(rs.row(i).at(0)),
                 empresas ? QStringLiteral("Primera") : QString());
        QCOMPARE(FieldValue::text(rs.row(i).at(1)),
                 empresas ? QStringLiteral("Calle Uno") : QString());
    }
}

void tst_ListadosInternos::valuation_data()
{
    // Rows come from addEngineRows and are read back through TEZ_FETCH_ENGINE.
    addEngineRows();
}

void tst_ListadosInternos::valuation()
{
    TEZ_FETCH_ENGINE(engine);
    Listados_ l(engine);
    // Of these products only Salsa and Sin coste are staged: zero, negative or Null stock and the
    // deleted product are left out.
    l.empresa(QStringLiteral("Bar"), QStringLiteral("Calle"));
    l.producto(QStringLiteral("10"), QStringLiteral("Salsa"), 2.5, 5.0);
    l.producto(QStringLiteral("11"), QStringLiteral("Sin stock"), 1.0, 0.0);
    l.producto(QStringLiteral("12"), QStringLiteral("Negativo"), 1.0, -2.0);
    l.producto(QStringLiteral("13"), QStringLiteral("Nulo"), 1.0, QVariant());
    l.producto(QStringLiteral("14"), QStringLiteral("Borrado"), 1.0, 3.0, true);
    l.producto(QStringLiteral("15"), QStringLiteral("Sin coste"), QVariant(), 2.0);
    const QDate hoy(2026, 3, 10);
    // Two write-offs for Salsa, 3 and 1 units, sum to the 4 expected in its first value column.
    l.movimiento(hoy, 10, 3, 2);
    l.movimiento(hoy, 10, 1, 2);
    l.movimiento(hoy, 10, 7, 1); // transfers never count
    // A return of 2 units for the product without a cost.
    l.movimiento(hoy, 15, 2, 3);

    FRMALMACENINTERNO f;
    QVERIFY(f.ValoracionStockCocina());
    QCOMPARE(l.progresos, 1);
    QVERIFY(l.mostrado);
    const Recordset rs = l.staging(
        QStringLiteral("texto1, numerico1, numerico2, numerico3, numerico4, numerico5"));
    // Two lines, sorted by name.
    QCOMPARE(rs.RecordCount(), 2);
    const QVector<QVariant> &salsa = rs.row(0);
    QCOMPARE(salsa.at(0).toString(), QStringLiteral("Salsa"));
    // Salsa: 4 written off, 0 returned, stock 5, cost 2.5, value 5 x 2.5 = 12.5.
    QCOMPARE(salsa.at(1).toDouble(), 4.0);
    QCOMPARE(salsa.at(2).toDouble(), 0.0);
    QCOMPARE(salsa.at(3).toDouble(), 5.0);
    QCOMPARE(salsa.at(4).toDouble(), 2.5);
    QCOMPARE(salsa.at(5).toDouble(), 12.5);
    const QVector<QVariant> &sinCoste = rs.row(1);
    // A Null cost is valued as 0, so its stock is worth 0 while its 2 returned units still show.
    QCOMPARE(sinCoste.at(0).toString(), QStringLiteral("Sin coste"));
    QCOMPARE(sinCoste.at(2).toDouble(), 2.0);
    QCOMPARE(sinCoste.at(4).toDouble(), 0.0);
    QCOMPARE(sinCoste.at(5).toDouble(), 0.0);

    QString consumo, devolucion;
    // Gives the write-off and return quantities of one product code as texts: "4" and "0" for
    // Salsa.
    FRMALMACENINTERNO::ObtenerConsumoInterno(QStringLiteral("10"), consumo, devolucion);
    QCOMPARE(consumo, QStringLiteral("4"));
    QCOMPARE(devolucion, QStringLiteral("0"));
    // A code followed by other text matches no product, so its consumption reads 0.
    FRMALMACENINTERNO::ObtenerConsumoInterno(QStringLiteral("10 or 1=1"), consumo, devolucion);
    QCOMPARE(consumo, QStringLiteral("0"));

    // The report itself, as the user sees it.
    const QString pdf = QDir(l.inst.path()).filePath(QStringLiteral("valoracion.pdf"));
    ReportEngine::writePdf(*l.mostrado, pdf);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Salsa")));
    QVERIFY(!text.contains(QStringLiteral("Borrado")));
    QVERIFY(text.contains(Platform::current().formats().number(12.5, "#,##0.00")));
}

void tst_ListadosInternos::valuationWithNothingRefusesAndEmptiesStaging_data()
{
    addEngineRows();
}

void tst_ListadosInternos::valuationWithNothingRefusesAndEmptiesStaging()
{
    TEZ_FETCH_ENGINE(engine);
    Listados_ l(engine);
    // A first valuation stages one line, so the later refusal has something to empty.
    l.producto(QStringLiteral("1"), QStringLiteral("Salsa"), 2.0, 3.0);
    FRMALMACENINTERNO f;
    QVERIFY(f.ValoracionStockCocina());
    QCOMPARE(l.stagingRows(), 1);
    // With every stock at zero the valuation finds nothing to list.
    l.c->execute(QStringLiteral("update productos set stockconsumointerno = ?"), {0});
    l.mostrado.reset();
    // The refusal returns false, shows the no-data message once, empties the staging table, never
    // calls the viewer and opens no second progress window.
    QVERIFY(!f.ValoracionStockCocina());
    QCOMPARE(l.inst.dialogs().texts(),
             QStringList{QStringLiteral("No hay datos para ser mostrados.")});
    QCOMPARE(l.stagingRows(), 0);
    QVERIFY(!l.mostrado);
    QCOMPARE(l.progresos, 1);
}

void tst_ListadosInternos::journalListing_data()
{
    addEngineRows();
}

void tst_ListadosInternos::journalListing()
{
    TEZ_FETCH_ENGINE(engine);
    Listados_ l(engine);
    // The clock fixes today at midday; the moves are placed around that day.
    l.inst.clock().set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    l.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.5, 3.0);
    l.producto(QStringLiteral("8"), QStringLiteral("Pan"), 0.5, 1.0);
    // Moves of each kind on this day and the two before it, one of Pan on this day and one after
    // this day.
    l.movimiento(QDate(2026, 3, 8), 7, 2, 1);
    l.movimiento(QDateTime(QDate(2026, 3, 10), QTime(18, 45)), 7, 1, 2);
    l.movimiento(QDate(2026, 3, 9), 7, 4, 3);
    l.movimiento(QDate(2026, 3, 10), 8, 6, 1);
    l.movimiento(QDate(2026, 3, 11), 7, 9, 2); // after the range

    // The grid opens on today's moves only.
    frmListadoInterno f;
    f.showModeless();
    QTableView *g = f.Grid();
    // Today only: the row with a time on the day is in.
    QCOMPARE(rows(g), 2);

    // The start date is moved back and the listing filtered to product 7; the move after the end
    // date stays out.
    f.calendario(1)->setSelectedDate(QDate(2026, 3, 1));
    f.ProductoABuscar = QStringLiteral("7");
    f.CargarGrid();
    // Loading twice replaces the rows rather than appending them.
    f.CargarGrid(); // twice leaves one set
    QCOMPARE(rows(g), 3);
    const Formats fm = Platform::current().formats();
    // Rows come newest first, each with the name of its kind.
    const QStringList fechas{"10/03/2026", "09/03/2026", "08/03/2026"};
    const QStringList tipos{"Baja", "Devolución", "Traspaso"};
    // Every one of the seven columns of a row takes its kind's colour, given here as numbers that
    // VbColor converts.
    const qint64 colores[] = {0x8080FF, 0x80FFFF, 0x80FF80};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(cell(g, i, 1), fechas.at(i));
        QCOMPARE(cell(g, i, 2), QStringLiteral("Tomate"));
        QCOMPARE(cell(g, i, 5), tipos.at(i));
        for (int c = 0; c < 7; ++c)
            QCOMPARE(background(g, i, c), VbColor::toQColor(colores[i]));
    }
    // The value column is quantity times cost: the transfer of 2 units at 1.5 shows 3.
    QCOMPARE(cell(g, 2, 4), fm.text(3)); // 2 units at 1.5
    QCOMPARE(cell(g, 1, 3), fm.text(4));

    // A kind panel lists that kind only.
    clickAtCentre(f.control(QStringLiteral("Label9")));
    QCOMPARE(f.TipoAMostrar, 2);
    QCOMPARE(rows(g), 1);
    QCOMPARE(cell(g, 0, 5), QStringLiteral("Baja"));

    // A date click hides the close button and does not reload.
    f.calendario(2)->setSelectedDate(QDate(2026, 3, 11));
    QTest::mouseClick(f.calendario(2)->findChild<QAbstractItemView *>()->viewport(),
                      Qt::LeftButton);
    QVERIFY(!f.control(QStringLiteral("command2"))->isVisible());
    QCOMPARE(rows(g), 1);
    // command3 shows the close button again and clears both the kind filter, to -1, and the
    // product filter.
    clickControl(f, QStringLiteral("command3"));
    QVERIFY(f.control(QStringLiteral("command2"))->isVisible());
    QCOMPARE(f.TipoAMostrar, -1);
    QVERIFY(f.ProductoABuscar.isEmpty());
}

void tst_ListadosInternos::journalNamesEveryProduct_data()
{
    addEngineRows();
}

void tst_ListadosInternos::journalNamesEveryProduct()
{
    // Products are read a few hundred at a time: every row still finds its own, across the
    // batches, and a code with no product keeps an empty name and cost.
    TEZ_FETCH_ENGINE(engine);
    Listados_ l(engine);
    l.inst.clock().set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    // 450 products, so the product lookups span several batches.
    constexpr int Productos = 450;
    // All seeding runs in one transaction.
    withTransaction(*l.c, [&] {
        for (int i = 1; i <= Productos; ++i) {
            l.producto(QString::number(i), QStringLiteral("Producto %1").arg(i), i / 100.0, 1.0);
            // Newest first: product i is row Productos - i (the code without a product is
            // the oldest and last).
            l.movimiento(QDateTime(QDate(2026, 3, 10), QTime(0, 0).addSecs(i * 60)), i, 2, 1);
        }
        // A move for a code no product has, at the first minute of the day, so it is the oldest
        // and the last row.
        l.movimiento(QDateTime(QDate(2026, 3, 10), QTime(0, 0)), 9999, 2, 1);
    });
    frmListadoInterno f;
    f.showModeless();
    const QTableView *g = f.Grid();
    // Every move is listed, including the one without a product.
    QCOMPARE(rows(g), Productos + 1);
    const Formats fm = Platform::current().formats();
    for (int i = 1; i <= Productos; ++i) {
        const int fila = Productos - i;
        QCOMPARE(cell(g, fila, 2), QStringLiteral("Producto %1").arg(i));
        // Column 4 is 2 units times the cost i / 100: product 150 shows 3.
        QCOMPARE(cell(g, fila, 4), fm.text(2 * (i / 100.0)));
    }
    // The row without a product has an empty name and an empty value, but keeps its quantity of 2.
    QCOMPARE(cell(g, Productos, 2), QString());
    QCOMPARE(cell(g, Productos, 4), QString());
    QCOMPARE(cell(g, Productos, 3), fm.text(2));
}

void tst_ListadosInternos::journalPickerRestrictsTheListing()
{
    Listados_ l(TestEngine::SQLite);
    // The extra catalogue tables are created because this test opens the regularisation screen as
    // a picker.
    for (const char *t : {"proveedores", "seccion"})
        createCatalogueTable(*l.c, QLatin1String(t));
    l.inst.clock().set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    l.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.5, 3.0);
    l.producto(QStringLiteral("8"), QStringLiteral("Pan"), 0.5, 1.0);
    // The picker of this listing offers products of types 0 and 2.
    l.c->execute(QStringLiteral("update productos set tipoprod = ?"), {0});
    l.movimiento(QDate(2026, 3, 10), 7, 2, 1);
    l.movimiento(QDate(2026, 3, 10), 8, 6, 1);

    frmListadoInterno f;
    f.showModeless();
    QCOMPARE(rows(f.Grid()), 2);

    // The regularisation screen opens as this listing's picker and hands the product back.
    clickControl(f, QStringLiteral("cmd_buscar"));
    frmRegularizacionStock &r = RegularizacionStock();
    QVERIFY(r.isVisible());
    QVERIFY(r.Busqueda);
    QCOMPARE(r.modoBusqueda, 1);
    waitUntilActive(&r);
    auto *lista = r.ctl<QListView>(QStringLiteral("lst_resultado"));
    // Finds the list item whose text is exactly "Pan"; QTRY_VERIFY waits until the list has been
    // filled.
    const auto pan = [lista] {
        const QAbstractItemModel *m = lista->model();
        const QModelIndexList found
            = m->match(m->index(0, 0), Qt::DisplayRole, QStringLiteral("Pan"), 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    };
    QTRY_VERIFY(pan().isValid());
    // Selecting Pan and accepting closes the picker and hands back its code and name to the
    // listing.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(pan()).center());
    r.ctl<QAbstractButton>(QStringLiteral("cmdAceptar"))->click();
    QVERIFY(!r.isVisible());
    QCOMPARE(f.ProductoABuscar, QStringLiteral("8"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(), QStringLiteral("Pan"));

    // Active again, the listing holds that product alone.
    QCOMPARE(rows(f.Grid()), 1);
    QCOMPARE(cell(f.Grid(), 0, 2), QStringLiteral("Pan"));
}

void tst_ListadosInternos::journalPrint_data()
{
    addEngineRows();
}

void tst_ListadosInternos::journalPrint()
{
    TEZ_FETCH_ENGINE(engine);
    Listados_ l(engine);
    l.inst.clock().set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    l.empresa(QStringLiteral("Bar La Plaza"), QStringLiteral("Calle Mayor 1"));
    l.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.5, 3.0);
    // Pan has no cost, and the deleted product has a cost that must not count.
    l.producto(QStringLiteral("8"), QStringLiteral("Pan"), QVariant(), 2.0);
    l.producto(QStringLiteral("9"), QStringLiteral("Borrado"), 10.0, 5.0, true);
    l.movimiento(QDate(2026, 3, 9), 7, 2, 1);
    l.movimiento(QDate(2026, 3, 10), 7, 1, 2);
    l.movimiento(QDate(2026, 3, 10), 7, 4, 3);
    l.movimiento(QDate(2026, 3, 10), 99, 5, 2); // product gone: cost 0
    l.movimiento(QDate(2026, 3, 10), 8, 1, 5);  // unknown kind: not printed

    frmListadoInterno f;
    f.showModeless();
    f.calendario(1)->setSelectedDate(QDate(2026, 3, 1));
    // Five moves loaded, including the missing product and the unknown kind.
    f.CargarGrid();
    QCOMPARE(rows(f.Grid()), 5);
    // The calendars move after the load: the print carries the loaded range.
    f.calendario(2)->setSelectedDate(QDate(2026, 4, 30));

    // The zero-delay timer must fire while the print is still running, recording whether the print
    // or transfers controls were enabled; if it never fires the flag stays true and the check
    // fails.
    bool imprimirActivo = true;
    QTimer::singleShot(0, &f, [&] {
        imprimirActivo = f.control(QStringLiteral("command1"))->isEnabled()
                         || f.control(QStringLiteral("picTraspasos"))->isEnabled();
    });
    clickControl(f, QStringLiteral("command1"));
    // Both controls were disabled during the print; afterwards print is enabled again and Frame10
    // is hidden.
    QVERIFY(!imprimirActivo);
    QVERIFY(f.control(QStringLiteral("command1"))->isEnabled());
    QVERIFY(!f.control(QStringLiteral("Frame10"))->isVisible());
    QVERIFY(l.mostrado);

    // Sorted by kind name and then by the numeric column, so the first line is a write-off.
    const Recordset rs = l.staging(
        QStringLiteral("texto21, texto3, numerico1, numerico2, texto7, fecha1, fecha2, numerico10, "
                       "numerico11, numerico12, numerico13"),
        QStringLiteral("texto21, numerico2"));
    // Four lines: the move of unknown kind is not staged.
    QCOMPARE(rs.RecordCount(), 4);
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVector<QVariant> &r = rs.row(i);
        // Every line repeats the company name and the range that was loaded, not the calendar's
        // later end date.
        QCOMPARE(FieldValue::text(r.at(4)), QStringLiteral("Bar La Plaza"));
        QCOMPARE(r.at(5).toDateTime().date(), QDate(2026, 3, 1));
        QCOMPARE(r.at(6).toDateTime().date(), QDate(2026, 3, 10));
        QCOMPARE(r.at(7).toDouble(), 1.5); // write-offs: 1 x 1.5 and the lost product's 0
        // Transfers 2 x 1.5 = 3 and returns 4 x 1.5 = 6 are repeated on every line.
        QCOMPARE(r.at(8).toDouble(), 3.0);
        QCOMPARE(r.at(9).toDouble(), 6.0);
        QCOMPARE(r.at(10).toDouble(), 4.5); // Tomate 3 x 1.5, Pan without cost, Borrado out
    }
    // The first line's kind is Baja in group Bajas; the last line's group is Traspasos.
    QCOMPARE(FieldValue::text(rs.row(0).at(0)), QStringLiteral("Baja"));
    QCOMPARE(FieldValue::text(rs.row(0).at(1)), QStringLiteral("Bajas"));
    QCOMPARE(FieldValue::text(rs.row(3).at(1)), QStringLiteral("Traspasos"));

    const QString pdf = QDir(l.inst.path()).filePath(QStringLiteral("consumo.pdf"));
    ReportEngine::writePdf(*l.mostrado, pdf);
    const QString text = pdfText(pdf);
    // The PDF heading carries the loaded range, the write-off group's total line and the single
    // page number.
    QVERIFY(text.contains(QStringLiteral("Desde 01/03/2026 hasta 10/03/2026")));
    QVERIFY(text.contains(QStringLiteral("Total Bajas")));
    QVERIFY(text.contains(QStringLiteral("Valor actual del almacén interno")));
    QVERIFY(text.contains(QStringLiteral("Página 1 de 1")));
}

void tst_ListadosInternos::reportTotalsAgainstTheJournal_data()
{
    addEngineRows();
}

void tst_ListadosInternos::reportTotalsAgainstTheJournal()
{
    TEZ_FETCH_ENGINE(engine);
    Listados_ l(engine);
    // The Spanish locale groups thousands with a point, which the totals below rely on.
    l.inst.platform().setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    l.inst.clock().set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    // Unit costs that differ from the lines' values, and figures past a thousand.
    l.producto(QStringLiteral("7"), QStringLiteral("Tomate"), 1.25, 40.0);
    l.producto(QStringLiteral("8"), QStringLiteral("Pan"), 2.4, 1500.0);
    const QDate dia(2026, 3, 10);
    l.movimiento(dia, 7, 1000, 1);
    l.movimiento(dia, 8, 2, 1);
    l.movimiento(dia, 7, 3, 2);
    l.movimiento(dia, 8, 1200, 2);
    l.movimiento(dia, 8, 2500, 3);
    l.movimiento(dia, 7, 1, 3);
    const Formats fm = Platform::current().formats();
    auto sql = [&](const QString &sentencia, const QVariantList &valores) {
        return l.c->scalar(sentencia, valores).toDouble();
    };
    // Journal moves of one kind joined to their product; the product code is text, so the move's
    // number is cast to match it.
    const QString diario
        = QStringLiteral("from stockconsumointerno, productos where productos.codigo = "
                         "cast(stockconsumointerno.codigoproducto as varchar(20)) and "
                         "stockconsumointerno.tipomovimiento = ?");

    // The journal: each group's total is the value of its moves.
    frmListadoInterno journal;
    journal.showModeless();
    journal.calendario(1)->setSelectedDate(QDate(2026, 3, 1));
    journal.CargarGrid();
    // The journal print stages the loaded grid and shows the report.
    QVERIFY(journal.Imprimir());
    QVERIFY(l.mostrado);
    const QString consumo = QDir(l.inst.path()).filePath(QStringLiteral("consumo.pdf"));
    ReportEngine::writePdf(*l.mostrado, consumo);
    const QString texto = pdfText(consumo);
    // Each group's PDF total line must equal the SQL sum of cost times quantity for its kind, in
    // the locale's number format.
    for (const auto &[grupo, tipo] :
         {std::pair{"Traspasos", 1}, std::pair{"Bajas", 2}, std::pair{"Devoluciones", 3}}) {
        const double suma = sql(
            QStringLiteral("select sum(productos.coste * stockconsumointerno.cantidadentrada) ")
                + diario,
            {tipo});
        QVERIFY(suma > 1000);
        const QRegularExpression total(
            QStringLiteral("Total %1\\s+%2\\s*$")
                .arg(QLatin1String(grupo), QRegularExpression::escape(fm.number(suma, "#,##0.00"))),
            QRegularExpression::MultilineOption);
        QVERIFY2(texto.contains(total), qPrintable(fm.number(suma, "#,##0.00") + '\n' + texto));
    }

    // The valuation: the quantities written off and returned, and the stock's value.
    l.mostrado.reset();
    FRMALMACENINTERNO valoracion;
    QVERIFY(valoracion.ValoracionStockCocina());
    QVERIFY(l.mostrado);
    const QString stock = QDir(l.inst.path()).filePath(QStringLiteral("consumostock.pdf"));
    ReportEngine::writePdf(*l.mostrado, stock);
    // Limits the journal sums to products the valuation lists: not deleted and with stock above
    // zero.
    const QString en
        = QStringLiteral(" and productos.borrar = ? and productos.stockconsumointerno > ?");
    const double bajas
        = sql(QStringLiteral("select sum(stockconsumointerno.cantidadentrada) ") + diario + en,
              {2, false, 0});
    const double devoluciones
        = sql(QStringLiteral("select sum(stockconsumointerno.cantidadentrada) ") + diario + en,
              {3, false, 0});
    // Stock value of the listed products: 40 x 1.25 + 1500 x 2.4 = 3650.
    const double valor
        = sql(QStringLiteral("select sum(stockconsumointerno * coste) from "
                             "productos where borrar = ? and stockconsumointerno > ?"),
              {false, 0});
    // The grand total line holds the write-off and return quantities as grouped whole numbers,
    // then the stock value.
    const QRegularExpression general(
        QStringLiteral("Total general\\s+%1\\s+%2\\s+%3\\s*$")
            .arg(QRegularExpression::escape(fm.fixed(bajas, 0, true)),
                 QRegularExpression::escape(fm.fixed(devoluciones, 0, true)),
                 QRegularExpression::escape(fm.number(valor, "#,##0.00"))),
        QRegularExpression::MultilineOption);
    QVERIFY2(pdfText(stock).contains(general),
             qPrintable(general.pattern() + '\n' + pdfText(stock)));
    // Write-offs 3 + 1200 = 1203 units, shown with the Spanish thousands point.
    QCOMPARE(fm.fixed(bajas, 0, true), QStringLiteral("1.203"));
}

void tst_ListadosInternos::journalPrintRefusesAnEmptyGrid()
{
    Listados_ l(TestEngine::SQLite);
    // An earlier print's line, which the refused print must still remove.
    TablaInformes previa;
    previa.columnas({"texto1"});
    previa.agregar({QStringLiteral("de antes")});
    previa.guardar();
    frmListadoInterno f;
    f.showModeless();
    QCOMPARE(rows(f.Grid()), 0);
    // With an empty grid the print returns false, shows its message (without a final full stop),
    // empties staging and opens no progress window.
    QVERIFY(!f.Imprimir());
    QCOMPARE(l.inst.dialogs().texts(),
             QStringList{QStringLiteral("No hay datos para ser mostrados")});
    QCOMPARE(l.stagingRows(), 0);
    QCOMPARE(l.progresos, 0);
}

void tst_ListadosInternos::progressWindowClosesAfterFiveTicks()
{
    // Only an installation is needed; the progress window uses no database.
    TestInstallation inst;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    // The 5 passed here is the number of timer ticks the test expects before the window closes.
    frmparar f(nullptr, 5);
    QSignalSpy ticks(f.timer(QStringLiteral("Timer1")), &QTimer::timeout);
    // showModal returns after the fifth tick, with the bar full and the window hidden.
    f.showModal();
    QCOMPARE(ticks.count(), 5);
    QCOMPARE(f.ctl<QProgressBar>(QStringLiteral("barra"))->value(), 100);
    QVERIFY(!f.isVisible());
}

void tst_ListadosInternos::taskbarAndWriteOffs()
{
    Listados_ l(TestEngine::SQLite);
    QList<bool> barra;
    // Records each taskbar show or hide request, and counts write-off openings instead of opening
    // the screen.
    BarraTareas::setAccion([&](bool visible) { barra << visible; });
    int bajas = 0;
    GlobalesDeStock().abrirBajaCocina = [&](QWidget *) { ++bajas; };

    // At this screen size the stock screen never touches the taskbar.
    l.inst.platform().setScreenSize(QSize(1024, 768));
    {
        FRMALMACENINTERNO f;
        f.showModeless();
        QVERIFY(barra.isEmpty());
        f.unload();
    }
    // At the smaller size the screen hides the taskbar on showing and shows it again on exit.
    l.inst.platform().setScreenSize(QSize(800, 600));
    FRMALMACENINTERNO f;
    f.showModeless();
    QCOMPARE(barra, QList<bool>{false});
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Titulos"))->text(),
             QStringLiteral("Traspasos y movimientos de cocina"));
    // Both the regularisation label and the recycling button open the kitchen write-off.
    clickControl(f, QStringLiteral("lb_regu"));
    clickControl(f, QStringLiteral("bt_reciclaje"));
    QCOMPARE(bajas, 2);
    // The entry label opens the journal listing as a visible child.
    clickControl(f, QStringLiteral("lb_entrada"));
    QVERIFY(f.listado() && f.listado()->isVisible());
    clickControl(f, QStringLiteral("br_salir"));
    QCOMPARE(barra, (QList<bool>{false, true}));
    // Clears both hooks so later tests do not call lambdas that capture this test's locals.
    BarraTareas::setAccion({});
    GlobalesDeStock().abrirBajaCocina = {};
}

// Creates the application object that the widgets need and runs every slot of the test class.
QTEST_MAIN(tst_ListadosInternos)
#include "tst_listadosinternos.moc"
