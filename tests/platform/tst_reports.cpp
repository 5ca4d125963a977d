/*
 * Builds small SQLite-or-other-engine reports from JSON definitions and checks them three ways:
 * through the computed data and layout, through the PDF text that the command-line tools pdftotext
 * and pdffonts read back, and through the preview window. Each test makes an Informes fixture,
 * which creates the data source and the "lineas" table and writes the three definitions. It then
 * inserts rows with lineas(), loads a report with informe() and writes a PDF with pdf().
 * checkPages and the page-break cases are derived from one measured layout, so they follow the
 * layout's sizes rather than fixed numbers.
 */
#include "Connection.h"
#include "DbError.h"
#include "Formats.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

namespace {

// A report of our own over a table of our own, in a data source "informes" of one engine:
// groups "B" and "A" known in that order, "C" without a total (its figures are unit
// prices), and two listing-wide values.
const char *const Agrupado = R"({
  "title": "Informe de prueba",
  "company": { "name": "empresa", "address": "direccion" },
  "range": { "from": "desde", "to": "hasta" },
  "source": "lineas",
  "group": { "field": "grupo", "order": ["B", "A"], "untotalled": ["C"] },
  "sort": [ { "field": "nombre" } ],
  "columns": [
    { "field": "nombre", "caption": "Producto", "width": 40 },
    { "field": "grupo", "caption": "Grupo", "width": 10 },
    { "field": "cantidad", "caption": "Cantidad", "width": 15, "align": "right", "total": true },
    { "field": "valor", "caption": "Valor", "width": 15, "align": "right", "format": "#,##0.00",
      "total": true }
  ],
  "totals": true,
  "summary": [
    { "caption": "Primer resumen", "field": "resumen", "format": "#,##0.00" },
    { "caption": "Segundo resumen", "field": "resumen", "format": "#,##0.00" }
  ]
})";

// Names aligned right, as figures are.
const char *const Derecha = R"({
  "title": "Nombres a la derecha",
  "source": "lineas",
  "columns": [
    { "field": "nombre", "caption": "Producto", "width": 60, "align": "right" },
    { "field": "valor", "caption": "Valor", "width": 20, "align": "right" }
  ]
})";

const char *const Plano = R"({
  "title": "Lista plana",
  "source": "lineas",
  "sort": [ { "field": "nombre" } ],
  "columns": [
    { "field": "nombre", "caption": "Producto", "width": 60 },
    { "field": "valor", "caption": "Valor", "width": 20, "align": "right", "format": "#,##0.00" }
  ]
})";

// One row of the "lineas" table. The two figures default to 1 so that a test need only give group
// and name.
struct Linea
{
    QString grupo;
    QString nombre;
    double cantidad = 1;
    double valor = 1;
};

// Test fixture owning a fresh installation, an open connection to its "informes" source and the
// folder of report definitions. Its members must be used after construction, which does all the
// setup.
struct Informes
{
    TestInstallation inst;
    Connection c;
    QString definiciones;

    explicit Informes(TestEngine engine = TestEngine::SQLite)
    {
        inst.addSource(QStringLiteral("informes"), engine);
        // Without the connection nothing else can run, so the whole test process stops here
        // instead of failing one check.
        if (!c.open(QStringLiteral("informes")))
            qFatal("informes: %s", qPrintable(c.lastError()));
        // Types are asked of the engine's dialect so that the same create statement works on every
        // engine the tests run against.
        const QString text = c.dialect().columnType(QStringLiteral("text(100)"));
        const QString number = c.dialect().columnType(QStringLiteral("double"));
        const QString day = c.dialect().columnType(QStringLiteral("date"));
        c.execute(QStringLiteral("create table lineas (empresa %1, direccion %1, grupo %1, "
                                 "nombre %1, cantidad %2, valor %2, resumen %2, desde %3, "
                                 "hasta %3)")
                      .arg(text, number, day));
        // Definitions go in a "reports" folder under the installation, which is what informe()
        // passes to ReportEngine::load.
        definiciones = QDir(inst.path()).filePath(QStringLiteral("reports"));
        QDir().mkpath(definiciones);
        // Writes one file per definition, named after its key, so informe("plano") loads Plano and
        // informe("derecha") loads Derecha.
        for (const auto &[name, json] : {std::pair{"agrupado", Agrupado},
                                         std::pair{"plano", Plano},
                                         std::pair{"derecha", Derecha}}) {
            QFile f(QDir(definiciones).filePath(QLatin1String(name) + QStringLiteral(".json")));
            if (!f.open(QIODevice::WriteOnly) || f.write(json) < 0)
                qFatal("definition");
        }
    }

    // Every row gets the same company, address, range and summary value, so the report header and
    // the summary lines read from any row give the same text.
    void lineas(const QList<Linea> &lineas, double resumen = 77496.41)
    {
        QList<QVariantList> filas;
        for (const Linea &l : lineas)
            filas << QVariantList{QStringLiteral("Bar La Plaza"),
                                  QStringLiteral("Calle Mayor 1"),
                                  l.grupo,
                                  l.nombre,
                                  l.cantidad,
                                  l.valor,
                                  resumen,
                                  QDate(2026, 3, 1),
                                  QDate(2026, 3, 31)};
        // All rows go in one batch through executeMany, which matters for the 4000-row preview
        // test.
        c.executeMany(QStringLiteral("insert into lineas (empresa, direccion, grupo, nombre, "
                                     "cantidad, valor, resumen, desde, hasta) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      filas);
    }
    // `n` lines of group `grupo`, named so that they sort in the order made.
    static QList<Linea> grupo(const QString &grupo, int n, double valor = 1.5)
    {
        QList<Linea> out;
        for (int i = 0; i < n; ++i)
            out << Linea{grupo,
                         QStringLiteral("%1 %2").arg(grupo).arg(i, 5, 10, QLatin1Char('0')),
                         1,
                         valor};
        return out;
    }

    Report informe(const char *nombre = "agrupado")
    {
        return ReportEngine::load(definiciones, QLatin1String(nombre), QStringLiteral("informes"));
    }
    // Writes the PDF into the installation folder and returns its path. Calling it twice with the
    // same name overwrites the earlier file.
    QString pdf(const Report &r, const QString &nombre = QStringLiteral("informe.pdf"))
    {
        const QString file = QDir(inst.path()).filePath(nombre);
        ReportEngine::writePdf(r, file);
        return file;
    }
};

// Runs an external tool and returns its standard output. It returns an empty string if the tool
// does not finish within two minutes or exits non-zero, so callers see missing text rather than a
// crash.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdfPages(const QString &pdf)
{
    // The page text is split on form feeds, one per page. SkipEmptyParts drops the empty piece
    // after the final form feed, so the list size equals the page count.
    return pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

// `text` as printed on this machine: a character no installed font has (Qt's fallback has
// none to draw it from) is given by its code.
QString printedAs(const QString &text)
{
    const QFontMetricsF m{QFont(QStringLiteral("DejaVu Sans"))};
    QString out;
    for (const char32_t c : text.toUcs4())
        out += m.inFontUcs4(c)
                   ? QString::fromUcs4(&c, 1)
                   : QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Checks what the pages of `r` hold against the rules of its page breaks.
void checkPages(const Report &r)
{
    const ReportLayout &l = r.layout();
    const QVector<ReportData::Group> &groups = r.data().groups();
    // Rows must appear across pages in one unbroken sequence. next is the index the next Rows item
    // has to start at, and lastRowPage remembers where rows last appeared.
    qint64 next = 0; // the next row expected
    int lastRowPage = -1;
    for (int p = 0; p < l.pageCount(); ++p) {
        const ReportLayout::Page page = l.page(p);
        const auto &items = page.items;
        for (int i = 0; i < items.size(); ++i) {
            const ReportLayout::Item &it = items.at(i);
            const QString where = QStringLiteral("page %1 item %2").arg(p + 1).arg(i);
            switch (it.kind) {
            case ReportLayout::Item::GroupHeader:
                // A heading stands over one of its rows.
                QVERIFY2(i + 1 < items.size() && items.at(i + 1).kind == ReportLayout::Item::Rows
                             && items.at(i + 1).group == it.group,
                         qPrintable(where));
                // A heading is marked continued exactly when rows of its group were already
                // placed. For example, a group starting at row 10 whose heading appears with next
                // at 40 is a repeat, so continued must be true.
                QCOMPARE(it.continued, next > groups.at(it.group).first);
                break;
            case ReportLayout::Item::Rows:
                QCOMPARE(it.first, next);
                next += it.count;
                lastRowPage = p;
                // The run's last row has to end above the page foot. The 1e-6 allows for rounding
                // in the summed heights.
                QVERIFY2(it.top + it.count * l.rowHeight() <= l.height() - l.footHeight() + 1e-6,
                         qPrintable(where));
                break;
            case ReportLayout::Item::GroupTotal: {
                // A total follows the group's last row on its page.
                const ReportData::Group &g = groups.at(it.group);
                // The preceding Rows item must end exactly at the group's last row, first + rows.
                // A total after a partial run of its group would fail here.
                QVERIFY2(i > 0 && items.at(i - 1).kind == ReportLayout::Item::Rows
                             && items.at(i - 1).first + items.at(i - 1).count == g.first + g.rows,
                         qPrintable(where));
                break;
            }
            case ReportLayout::Item::GrandTotal:
            case ReportLayout::Item::Summary:
                // The grand total and the summary may only sit on the page that holds the last
                // rows, never alone on a page of their own.
                QVERIFY2(lastRowPage == p, qPrintable(where));
                break;
            case ReportLayout::Item::NoRows:
                break;
            }
        }
    }
    // Every row was placed once, since next advanced by each run's count.
    QCOMPARE(next, r.rowCount());
}

} // namespace

class tst_Reports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void brokenDefinitionsAreRefused_data();
    void brokenDefinitionsAreRefused();
    void groupsComeInTheirOrderWithTheirTotals_data();
    void groupsComeInTheirOrderWithTheirTotals();
    void pageBreaks_data();
    void pageBreaks();
    void scriptsPrintOrAreRefusedClearly_data();
    void scriptsPrintOrAreRefusedClearly();
    void rightAlignedTextEndsWhereItWasMeasured();
    void unwritablePdfIsRefused();
    void previewCoversTheScreenWithEveryButton();
    void previewReadsOnlyThePagesItShows();
    void previewSavesAndPrintsTheSamePages();
};

void tst_Reports::initTestCase()
{
    // pdftotext and pdffonts read back what was printed; without them no PDF check can run, so the
    // whole case stops at the start.
    for (const char *tool : {"pdftotext", "pdffonts"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 "poppler-utils is needed");
}

void tst_Reports::brokenDefinitionsAreRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("why");
    // An empty reason accepts any message, because every string contains the empty string; only
    // the definition's name is then checked.
    QTest::newRow("not JSON") << QByteArray("{") << "";
    QTest::newRow("no columns") << QByteArray(R"({"title": "x"})") << "no tiene columnas";
    // Field, source and group texts are refused when they hold anything beyond a name, so they
    // cannot carry extra SQL into the generated query.
    QTest::newRow("statement in a field")
        << QByteArray(R"({"columns": [{"field": "a from b; delete from c --"}]})") << "columna";
    QTest::newRow("statement in the source")
        << QByteArray(R"({"source": "b; delete from c", "columns": [{"field": "a"}]})") << "origen";
    QTest::newRow("statement in the group")
        << QByteArray(R"({"group": {"field": "a or 1=1"}, "columns": [{"field": "a"}]})")
        << "columna";
    QTest::newRow("no width") << QByteArray(R"({"columns": [{"field": "a", "width": 0}]})")
                              << "ancho";
}

void tst_Reports::brokenDefinitionsAreRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, why);
    try {
        ReportDefinition::fromJson(json, QStringLiteral("roto"));
        QFAIL("accepted");
    } catch (const ReportError &e) {
        // The message must name the broken definition in quotes, so a user can tell which file to
        // repair.
        QVERIFY2(e.message().contains(QStringLiteral("\"roto\"")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(why), qPrintable(e.message()));
    }
    // A definition name that climbs out of the folder with ".." must be refused.
    QVERIFY_THROWS_EXCEPTION(
        ReportError,
        ReportDefinition::file(QStringLiteral("/tmp"), QStringLiteral("../etc/passwd")));
}

void tst_Reports::groupsComeInTheirOrderWithTheirTotals_data()
{
    addEngineRows();
}

void tst_Reports::groupsComeInTheirOrderWithTheirTotals()
{
    TEZ_FETCH_ENGINE(engine);
    Informes i(engine);
    // Made out of order; "Z" is unknown and comes after the known ones.
    QList<Linea> lineas{{"Z", "z1", 1, 1},
                        {"A", "a2", 2, 0.25},
                        {"C", "c1", 3, 2.5},
                        {"B", "b1", 36000, 1000},
                        {"A", "a1", 4, 0.5},
                        {"B", "b2", 11, 2000.125},
                        {"C", "c2", 1, 3.5}};
    i.lineas(lineas);
    const Report r = i.informe();
    QCOMPARE(r.rowCount(), 7);
    const QVector<ReportData::Group> &g = r.data().groups();
    QStringList orden;
    for (const ReportData::Group &x : g)
        orden << x.text;
    QCOMPARE(orden, (QStringList{"B", "A", "C", "Z"}));
    // totals(g).at(c) is indexed by group position and column position: group 0 is "B" and column
    // 2 is cantidad, while group 1 is "A" and column 3 is valor.
    QCOMPARE(r.data().totals(0).at(2), 36011.0);
    QCOMPARE(r.data().totals(1).at(3), 0.75);

    // Every row of a page's run belongs to the run's group, in the order of the names.
    QStringList nombres;
    // Asking for rows from the first page to the last gives every row in print order.
    for (const ReportData::Row &row : r.rows(0, r.pageCount() - 1)) {
        nombres << row.at(0).toString();
        // Each name begins with its group's letter in lower case, so the group column must equal
        // that letter upper-cased.
        QCOMPARE(row.at(1).toString(), nombres.last().left(1).toUpper());
    }
    QCOMPARE(nombres, (QStringList{"b1", "b2", "a1", "a2", "c1", "c2", "z1"}));

    const Formats f = Platform::current().formats();
    const QString text = pdfPages(i.pdf(r)).join(QString());
    // Every total groups its digits, with or without a pattern of its own.
    QVERIFY2(text.contains(QRegularExpression(
                 QStringLiteral("Total B\\s+%1\\s+%2")
                     .arg(QRegularExpression::escape(f.fixed(36011, 0, true)),
                          QRegularExpression::escape(f.number(3000.125, "#,##0.00"))))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Total A")));
    QVERIFY(text.contains(QStringLiteral("Total Z")));
    // Unit prices do not add up: no total for "C", and the general total leaves it out.
    QVERIFY(!text.contains(QStringLiteral("Total C")));
    QVERIFY2(text.contains(QRegularExpression(
                 QStringLiteral("Total general\\s+%1\\s+%2")
                     .arg(QRegularExpression::escape(f.fixed(36018, 0, true)),
                          QRegularExpression::escape(f.number(3001.875, "#,##0.00"))))),
             qPrintable(text));
    // The range line prints both range fields in day/month/year form.
    QVERIFY(text.contains(QStringLiteral("Desde 01/03/2026 hasta 31/03/2026")));
    // The summary value is printed with its own pattern.
    QVERIFY(text.contains(f.number(77496.41, "#,##0.00")));
}

void tst_Reports::pageBreaks_data()
{
    // The rows that fit under a group heading on a first page, and in all on a following
    // page that repeats the heading; worked out from the layout of a one-row report.
    Informes i;
    i.lineas(Informes::grupo(QStringLiteral("A"), 1));
    const Report r = i.informe();
    const ReportLayout &l = r.layout();
    // The space for rows on a page is the page height minus its head and foot. A one-row report is
    // enough to measure it, because these heights do not depend on the row count.
    const double body = l.height() - l.footHeight() - l.headHeight();
    const double heading = l.height(ReportLayout::Item::GroupHeader);
    // The number of rows that fit below a heading, rounded down. For example, with 700 points of
    // body, a 20-point heading and 14-point rows, 48 rows fit.
    const int first = int((body - heading) / l.rowHeight());
    // The tail is everything that must follow the last row: the group total, the grand total and
    // the two summary lines of the "agrupado" definition.
    const double tail = l.height(ReportLayout::Item::GroupTotal)
                        + l.height(ReportLayout::Item::GrandTotal)
                        + 2 * l.height(ReportLayout::Item::Summary);

    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<int>("pages");
    QTest::newRow("one row") << QList<int>{1} << 1;
    QTest::newRow("a group ends at the page's end") << QList<int>{first} << 2;
    QTest::newRow("a group ends one row before") << QList<int>{first - 1} << 2;
    QTest::newRow("a group ends one row after") << QList<int>{first + 1} << 2;
    // The total and the summary fit under the last row: one page.
    const int withTail = int((body - heading - tail) / l.rowHeight());
    QTest::newRow("the summary just fits") << QList<int>{withTail} << 1;
    QTest::newRow("the summary falls on a new page") << QList<int>{withTail + 1} << 2;
    // Cases near the foot, where a following group's heading or its single row lands at the
    // bottom, check that a heading is never left without a row under it.
    QTest::newRow("a second group's heading at the foot") << QList<int>{first - 1, 5} << 2;
    QTest::newRow("a second group whose only row ends the page") << QList<int>{first - 3, 1} << 2;
    // -1 asks for no fixed count: the test takes the report's own page count and relies on
    // checkPages and the printed pages.
    QTest::newRow("several pages") << QList<int>{3 * first, first, 2} << -1;
}

void tst_Reports::pageBreaks()
{
    QFETCH(QList<int>, groups);
    QFETCH(int, pages);
    Informes i;
    QList<Linea> lineas;
    for (int g = 0; g < groups.size(); ++g)
        lineas += Informes::grupo(QString(QLatin1Char(char('D' + g))), groups.at(g));
    i.lineas(lineas);
    const Report r = i.informe();
    checkPages(r);
    if (pages < 0)
        pages = r.pageCount();
    QCOMPARE(r.pageCount(), pages);

    // On paper: a repeated heading is followed by a row of its group, and the summary stands
    // with the last rows.
    const QStringList text = pdfPages(i.pdf(r));
    QCOMPARE(text.size(), pages);
    for (int p = 0; p < text.size(); ++p) {
        const QRegularExpression repeated(
            QStringLiteral("([D-G]) \\(continuación\\)\\s*\\n\\s*(\\S)"));
        const auto m = repeated.match(text.at(p));
        if (m.hasMatch())
            QCOMPARE(m.captured(2), m.captured(1));
        // The page footer numbers each page out of the total count.
        QVERIFY(text.at(p).contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages)));
    }
    QVERIFY(text.last().contains(QStringLiteral("Segundo resumen")));
    // The last row inserted sorts last, so it has to be on the final page.
    QVERIFY(text.last().contains(lineas.last().nombre));
}

void tst_Reports::scriptsPrintOrAreRefusedClearly_data()
{
    // Fonts relied on, as scripts/install-deps installs them: DejaVu Sans (Latin, Greek,
    // Cyrillic), WenQuanYi Micro Hei (Chinese), Symbola (emoji); none of them has Devanagari.
    // A character without a font on the machine running the test is expected as its code.
    QTest::addColumn<QString>("name");
    QTest::newRow("Latin") << QStringLiteral("Tostadas y Té Verde");
    QTest::newRow("Greek") << QStringLiteral("Σουβλάκι με πίτα");
    QTest::newRow("Cyrillic") << QStringLiteral("Борщ с пампушками");
    QTest::newRow("Chinese") << QStringLiteral("拉面 担担面");
    QTest::newRow("emoji") << QStringLiteral("Sopa 🍜 caliente");
    QTest::newRow("Devanagari") << QStringLiteral("Samosa कचौरी");
}

void tst_Reports::scriptsPrintOrAreRefusedClearly()
{
    QFETCH(QString, name);
    Informes i;
    i.lineas({{"A", QStringLiteral("Antes"), 1, 1}, {"A", name, 1, 1}});
    const QString file = i.pdf(i.informe("plano"));
    const QString text = pdfPages(file).join(QString());
    QVERIFY(text.contains(QStringLiteral("Antes")));
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    // The expected text depends on the fonts this machine has, so a character with no font is
    // expected as its code instead of failing the case.
    const QString printed = printedAs(name);
    if (printed != name)
        qInfo() << name << "has no font here: printed as" << printed;
    const QList<uint> chars = printed.toUcs4();
    // Only basic-plane characters come back from the PDF as text, so these can be compared
    // directly.
    if (std::all_of(chars.cbegin(), chars.cend(), [](uint c) { return c < 0x10000; })) {
        QVERIFY2(text.contains(printed), qPrintable(text + fonts));
    } else {
        // Qt's PDF writer gives text back only for characters of the basic plane; the others
        // are drawn from the font that has them, which the file embeds beside DejaVu Sans.
        QVERIFY2(!text.contains(QStringLiteral("<U+")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Sopa")) && text.contains(QStringLiteral("caliente")),
                 qPrintable(text));
        // pdffonts lists an embedded CID font with Identity-H encoding once per font. At least two
        // means the fallback font was embedded beside the main one.
        QVERIFY2(fonts.count(QStringLiteral("Identity-H")) >= 2, qPrintable(fonts));
    }
}

void tst_Reports::rightAlignedTextEndsWhereItWasMeasured()
{
    // Kerned pairs ("Te", "AV", "Yo") measure less than their letters apart: a figure
    // drawn wider than measured would end past its column.
    Informes i;
    QList<Linea> lineas;
    for (const char *n : {"Tostadas y Té Verde", "AVATAR", "Yogur", "1.111,11", "WAVE"})
        lineas << Linea{QStringLiteral("A"), QLatin1String(n), 1, 1};
    i.lineas(lineas);
    const QString file = i.pdf(i.informe("derecha"));
    // The right edge of each name's last word, in points.
    const QString box
        = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    QList<double> rights;
    for (const char *last : {"Verde", "AVATAR", "Yogur", "1.111,11", "WAVE"}) {
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>%1<")
                .arg(QRegularExpression::escape(QLatin1String(last))));
        const auto m = word.match(box);
        QVERIFY2(m.hasMatch(), last);
        rights << m.captured(1).toDouble();
    }
    for (double r : rights)
        QVERIFY2(std::abs(r - rights.first()) < 0.05, qPrintable(QString::number(r)));
}

void tst_Reports::unwritablePdfIsRefused()
{
    Informes i;
    i.lineas(Informes::grupo(QStringLiteral("A"), 3));
    // The parent folders do not exist, so the file cannot be created.
    const QString file = QDir(i.inst.path()).filePath(QStringLiteral("no/existe/informe.pdf"));
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportEngine::writePdf(i.informe(), file));
    // A failed write must not leave a partial file behind.
    QVERIFY(!QFile::exists(file));
}

void tst_Reports::previewCoversTheScreenWithEveryButton()
{
    // The offscreen platform has no window manager: a request to maximise is not enough.
    Informes i;
    i.lineas(Informes::grupo(QStringLiteral("A"), 3));
    ReportPreview preview(i.informe());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QRect screen = preview.screen()->availableGeometry();
    // The frame, not just the client area, must equal the screen's available area, because no
    // window manager will fit a maximised window.
    QCOMPARE(preview.frameGeometry(), screen);
    for (const char *name :
         {"imprimir", "guardarPdf", "pagina", "alejar", "acercar", "ancho", "entera", "cerrar"}) {
        QWidget *w = preview.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w && w->isVisible(), name);
        const QRect at(w->mapTo(&preview, QPoint(0, 0)), w->size());
        QVERIFY2(preview.rect().contains(at), name);
        // Each button must be at least as wide as its size hint, so no label is cut short.
        QVERIFY2(w->width() >= w->sizeHint().width(), name);
    }
    QCOMPARE(preview.findChild<QAbstractButton *>(QStringLiteral("guardarPdf"))->text(),
             QStringLiteral("Guardar PDF"));
}

void tst_Reports::previewReadsOnlyThePagesItShows()
{
    Informes i;
    i.lineas(Informes::grupo(QStringLiteral("A"), 4000));
    const Report r = i.informe();
    QVERIFY(r.pageCount() > 60);
    ReportPreview preview(r);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // grab() forces a paint, which is what makes the preview load the pages it shows.
    preview.grab();
    QList<int> loaded = preview.pages()->loadedPages();
    QVERIFY(loaded.contains(0));
    // With more than 60 pages in the report, at most 16 loaded proves the preview reads only those
    // near the visible page, not the whole report.
    QVERIFY2(loaded.size() <= 16, qPrintable(QString::number(loaded.size())));
    preview.pages()->showPage(r.pageCount() - 1);
    preview.grab();
    loaded = preview.pages()->loadedPages();
    QVERIFY(loaded.contains(r.pageCount() - 1));
    // Jumping to the last page may add its neighbours, but the loaded set must stay within 32.
    QVERIFY2(loaded.size() <= 32, qPrintable(QString::number(loaded.size())));
}

void tst_Reports::previewSavesAndPrintsTheSamePages()
{
    Informes i;
    i.lineas(Informes::grupo(QStringLiteral("A"), 150) + Informes::grupo(QStringLiteral("B"), 30));
    const Report r = i.informe();
    ReportPreview preview(r);
    const QString saved = QDir(i.inst.path()).filePath(QStringLiteral("guardado.pdf"));
    preview.chooseFile = [&](QWidget *, const QString &suggested) {
        // QCOMPARE returns from its enclosing function on failure. Wrapping it in a lambda called
        // at once lets it return from that lambda, while this one still returns a QString.
        [&] { QCOMPARE(suggested, QStringLiteral("agrupado.pdf")); }();
        return saved;
    };
    // The print goes to a PDF file in place of a queue; a real queue is CUPS's.
    const QString printed = QDir(i.inst.path()).filePath(QStringLiteral("impreso.pdf"));
    preview.choosePrinter = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    {
        // Both files are their owner's alone, whatever the umask.
        const mode_t umaskWas = ::umask(022);
        auto restore = qScopeGuard([&] { ::umask(umaskWas); });
        preview.findChild<QAbstractButton *>(QStringLiteral("guardarPdf"))->click();
        preview.findChild<QAbstractButton *>(QStringLiteral("imprimir"))->click();
    }
    // No dialog, such as an error message, may have been shown while saving or printing.
    QVERIFY(i.inst.dialogs().shown.isEmpty());
    for (const QString &file : {saved, printed}) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Only the permission bits are kept and printed in octal, so an owner-only file reads
        // "600".
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QStringLiteral("600"));
    }
    const QStringList a = pdfPages(saved), b = pdfPages(printed);
    QCOMPARE(a.size(), r.pageCount());
    QCOMPARE(b, a);

    // A page range prints those pages only.
    const QString range = QDir(i.inst.path()).filePath(QStringLiteral("rango.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(range);
    printer.setPrintRange(QPrinter::PageRange);
    // Pages are numbered from 1 here, so 2 to 3 are the second and third pages, which are a.mid(1,
    // 2) in the zero-based list.
    printer.setFromTo(2, 3);
    ReportEngine::print(r, printer);
    QCOMPARE(pdfPages(range), a.mid(1, 2));
}

QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
