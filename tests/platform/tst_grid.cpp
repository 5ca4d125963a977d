/*
 * Checks a grid and a progress bar that a form builds from its layout table, where sizes are given
 * in twips and become pixels at 15 twips each. Pantalla lays out a frame holding a four-column
 * grid whose first column is hidden, and productos supplies a Recordset whose fields differ from
 * the columns in order, case and number. Each test makes a TestInstallation before any form or
 * model. It then fills the grid through GridView::setRows or GridModel's setRows, setCells and
 * setValue, and reads cells back by row and column name; an unknown name or row throws
 * std::out_of_range.
 */
#include "Form.h"
#include "GridModel.h"
#include "GridView.h"
#include "Recordset.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

class tst_Grid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnsComeFromTheLayoutTable();
    void hiddenColumnKeepsItsData();
    void rowsInOneBlock();
    void valuesShowThroughTheLocale_data();
    void valuesShowThroughTheLocale();
    void namesOutsideTheGridFail();
    void touchingARowGivesItsIndex();
    void progressBarFromTheLayoutTable();
};

namespace {

// Design in twips: the frame fills the whole 9000 by 6000 form and the grid sits inside it at
// 150,300, 7500 by 3000, so at 15 twips per pixel it lands at 10,20, 500 by 200; the progress bar
// has no container.
class Pantalla : public Form
{
public:
    Pantalla()
    {
        FormSpec diseno;
        diseno.name = QStringLiteral("frmPrueba");
        diseno.width = 9000;
        diseno.height = 6000;
        // clang-format off
        build(diseno, {
            {.name = "Frame1", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 9000, .height = 6000,
             .flags = ControlFlag::NoBorder},
            {.name = "grid_ListaPrecios", .kind = ControlKind::Grid, .container = "Frame1", .left = 150, .top = 300,
             .width = 7500, .height = 3000, .font = {"Verdana", 11},
             .columns = {{.name = "Codigo", .caption = "Cod.", .width = 900, .hidden = true},
                         {.name = "Nombre", .caption = "Producto", .width = 3000},
                         {.name = "Precio", .caption = "Precio", .width = 1500, .alignment = Qt::AlignRight,
                          .format = "#,##0.00"},
                         {.name = "Alta", .caption = "Alta", .width = 1800, .format = "dd/mm/yyyy"}}},
            {.name = "pbCarga", .kind = ControlKind::ProgressBar, .left = 150, .top = 3600, .width = 6000,
             .height = 300},
        });
        // clang-format on
    }
    // Looks the grid up by its control name; columnsComeFromTheLayoutTable checks that it is
    // found.
    GridView *grid() const { return ctl<GridView>(QStringLiteral("grid_ListaPrecios")); }
};

// Fields in another order and letter case than the columns, with one the grid does not show.
Recordset productos()
{
    // Row 0 holds code 17 and row 1 code 4 with a Null Alta, so the tests can tell the rows apart
    // and see how Null shows; Familia matches no column.
    return Recordset(
        {QStringLiteral("PRECIO"),
         QStringLiteral("nombre"),
         QStringLiteral("Familia"),
         QStringLiteral("codigo"),
         QStringLiteral("Alta")},
        {{1234.5, QStringLiteral("Agua"), 3, 17, QDateTime(QDate(2026, 4, 3), QTime(0, 0))},
         {2.0, QStringLiteral("Café"), 1, 4, QVariant()}});
}

} // namespace

void tst_Grid::columnsComeFromTheLayoutTable()
{
    TestInstallation inst;
    Pantalla f;
    GridView *g = f.grid();
    QVERIFY(g);
    QCOMPARE(f.kindOf(g), ControlKind::Grid);
    QCOMPARE(g->parentWidget(), f.control(QStringLiteral("Frame1")));
    // The position is relative to Frame1, which sits at 0,0: 150/15 = 10, 300/15 = 20, 7500/15 =
    // 500, 3000/15 = 200.
    QCOMPARE(g->geometry(), QRect(10, 20, 500, 200));
    QCOMPARE(g->font().pointSizeF(), 11.0);

    const QAbstractItemModel *m = g->model();
    QCOMPARE(m->columnCount(), 4);
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(captions, (QStringList{"Cod.", "Producto", "Precio", "Alta"}));
    // 15 twips to the pixel.
    QCOMPARE(g->horizontalHeader()->sectionSize(1), 200);
    // Precio is 1500/15 = 100 and Alta 1800/15 = 120, just as Producto is 3000/15 = 200.
    QCOMPARE(g->horizontalHeader()->sectionSize(2), 100);
    QCOMPARE(g->horizontalHeader()->sectionSize(3), 120);
    // Column 0 is hidden, so its header section is not compared in pixels; its design width stays
    // readable in twips.
    QCOMPARE(g->columnWidthTwips(0), 900);

    // Read-only whole rows, no row headers.
    QVERIFY(g->verticalHeader()->isHidden());
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    // Alignment and flags are read from cells, which only exist once rows are set.
    g->setRows(productos());
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    // Only the horizontal bits are compared, whatever vertical alignment comes with them; Precio's
    // design asks for right alignment.
    QCOMPARE(Qt::Alignment(m->index(0, 2).data(Qt::TextAlignmentRole).toInt())
                 & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    // Nombre gives no alignment in its design and comes out left-aligned.
    QCOMPARE(Qt::Alignment(m->index(0, 1).data(Qt::TextAlignmentRole).toInt())
                 & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
}

void tst_Grid::hiddenColumnKeepsItsData()
{
    TestInstallation inst;
    Pantalla f;
    GridView *g = f.grid();
    // Running the same fill twice shows that a second setRows neither unhides column 0 nor resets
    // the widths.
    for (int vez = 0; vez < 2; ++vez) {
        // Filling it again keeps the design: the key stays out of sight, widths stay.
        g->setRows(productos());
        QCOMPARE(g->rowCount(), 2);
        QVERIFY(g->isColumnHidden(0));
        QVERIFY(!g->isColumnHidden(1));
        QCOMPARE(g->horizontalHeader()->sectionSize(1), 200);
        // The Recordset spells the field codigo, yet it fills column Codigo: fields are matched to
        // columns by name regardless of case and position.
        QCOMPARE(g->value(1, QStringLiteral("Codigo")), QVariant(4));
        // The column name passed to value is matched regardless of case too.
        QCOMPARE(g->value(0, QStringLiteral("CODIGO")), QVariant(17));
        // The hidden column still holds the raw value behind Qt::UserRole.
        QCOMPARE(g->model()->index(1, 0).data(Qt::UserRole), QVariant(4));
        QCOMPARE(g->text(1, QStringLiteral("Nombre")), QStringLiteral("Café"));
        // Row 1's Alta is an invalid QVariant: value reports it as Null and text shows it as an
        // empty string.
        QVERIFY(g->value(1, QStringLiteral("Alta")).isNull());
        QCOMPARE(g->text(1, QStringLiteral("Alta")), QString());
    }
    // Rows given by code, in column order; short rows are padded with Null.
    g->gridModel()->setRows({{99, QStringLiteral("Pan")}});
    QCOMPARE(g->rowCount(), 1);
    // The first value of a row fills column 0, Codigo, even though that column is hidden.
    QCOMPARE(g->value(0, QStringLiteral("Codigo")), QVariant(99));
    QVERIFY(g->value(0, QStringLiteral("Precio")).isNull());
    // Replacing rows through the model leaves the view's column design in place.
    QVERIFY(g->isColumnHidden(0));
}

// Rows read by the thousand come in one block of cells, row after row.
void tst_Grid::rowsInOneBlock()
{
    TestInstallation inst;
    Pantalla f;
    GridView *g = f.grid();
    g->setRows(productos());
    // The colour is set on the Recordset rows so that the next step can show setCells discards it.
    g->gridModel()->setBackground(0, QStringLiteral("Nombre"), Qt::red);
    // Two rows and a short third one, padded with Null.
    g->gridModel()->setCells({1,
                              QStringLiteral("Sal"),
                              0.5,
                              QVariant(),
                              2,
                              QStringLiteral("Pan"),
                              1.25,
                              QVariant(),
                              3,
                              QStringLiteral("Té")});
    // Ten cells over four columns: rows 1,Sal,0.5,Null and 2,Pan,1.25,Null, then 3,Té padded with
    // two Nulls, which makes three rows.
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(g->value(1, QStringLiteral("Codigo")), QVariant(2));
    QCOMPARE(g->text(1, QStringLiteral("Nombre")), QStringLiteral("Pan"));
    QCOMPARE(g->value(1, QStringLiteral("Precio")), QVariant(1.25));
    QCOMPARE(g->text(2, QStringLiteral("Nombre")), QStringLiteral("Té"));
    QVERIFY(g->value(2, QStringLiteral("Precio")).isNull());
    // Row 3 is one past the last, so the lookup throws instead of returning Null.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g->value(3, QStringLiteral("Codigo")));
    // The old rows' colours went with them.
    QVERIFY(!g->gridModel()->background(0, QStringLiteral("Nombre")).isValid());
    // A change reaches its own row and column only.
    g->gridModel()->setValue(1, QStringLiteral("Nombre"), QStringLiteral("Pan tostado"));
    QCOMPARE(g->text(1, QStringLiteral("Nombre")), QStringLiteral("Pan tostado"));
    QCOMPARE(g->text(0, QStringLiteral("Nombre")), QStringLiteral("Sal"));
    QCOMPARE(g->text(2, QStringLiteral("Nombre")), QStringLiteral("Té"));
    // Row 2's hidden code is 3, the ninth cell of the block.
    QCOMPARE(g->model()->index(2, 0).data(Qt::UserRole), QVariant(3));
    // An empty block leaves no rows at all, not one padded row.
    g->gridModel()->setCells({});
    QCOMPARE(g->rowCount(), 0);
}

// Each row gives a locale, a raw value, a column format and the expected text; formats use # and 0
// digit patterns, dd, mm, mmmm and yyyy for dates, and nn for minutes, as 21:30 under hh:nn shows.
void tst_Grid::valuesShowThroughTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    const QLocale coma(QLocale::Spanish, QLocale::Spain);
    const QLocale punto(QLocale::English, QLocale::UnitedStates);
    const QVariant dia = QDateTime(QDate(2026, 4, 3), QTime(21, 30));
    // 1234.5 under #,##0.00 takes the locale's separators: 1.234,50 for Spain, 1,234.50 for the
    // United States.
    QTest::newRow("pattern, comma") << coma << QVariant(1234.5) << "#,##0.00"
                                    << "1.234,50";
    QTest::newRow("pattern, point") << punto << QVariant(1234.5) << "#,##0.00"
                                    << "1,234.50";
    QTest::newRow("plain, comma") << coma << QVariant(12.25) << ""
                                  << "12,25";
    QTest::newRow("plain, point") << punto << QVariant(12.25) << ""
                                  << "12.25";
    // An integer under 0.00 still gets two decimals: 7 shows as 7,00.
    QTest::newRow("whole number") << coma << QVariant(qint64(7)) << "0.00"
                                  << "7,00";
    QTest::newRow("short date") << coma << dia << "dd/mm/yyyy"
                                << "03/04/2026";
    QTest::newRow("time") << punto << dia << "hh:nn"
                          << "21:30";
    QTest::newRow("month name, comma") << coma << dia << "d mmmm yyyy"
                                       << "3 abril 2026";
    QTest::newRow("month name, point") << punto << dia << "d mmmm yyyy"
                                       << "3 April 2026";
    // A bare date with no format comes out day first, 03/04/2026, even under the US locale; a
    // date-time with no format adds the time with seconds.
    QTest::newRow("date alone") << punto << QVariant(QDate(2026, 4, 3)) << ""
                                << "03/04/2026";
    QTest::newRow("general date") << coma << dia << ""
                                  << "03/04/2026 21:30:00";
    // A string is shown as it is, with no format applied, and an invalid value shows as empty
    // text.
    QTest::newRow("text as it is") << coma << QVariant(QStringLiteral("12.5")) << "0.00"
                                   << "12.5";
    QTest::newRow("null") << coma << QVariant() << "0.00"
                          << "";
}

void tst_Grid::valuesShowThroughTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    TestInstallation inst;
    // The locale is set on the platform before the model formats anything.
    inst.platform().setLocale(locale);
    // A model on its own, with no form or view, shows that the formatting belongs to GridModel.
    GridModel m({{.name = "Valor", .caption = "Valor", .format = format}});
    m.setRows({{value}});
    QCOMPARE(m.index(0, 0).data(Qt::DisplayRole).toString(), text);
    // Formatting only touches DisplayRole; UserRole gives back the value exactly as stored.
    QCOMPARE(m.index(0, 0).data(Qt::UserRole), value);
}

void tst_Grid::namesOutsideTheGridFail()
{
    TestInstallation inst;
    Pantalla f;
    GridView *g = f.grid();
    g->setRows(productos());
    // A record set without one of the columns changes nothing.
    QVERIFY_THROWS_EXCEPTION(
        std::out_of_range,
        g->setRows(Recordset({QStringLiteral("Codigo"), QStringLiteral("Nombre")},
                             {{1, QStringLiteral("Sal")}})));
    // The Recordset lacks Precio and Alta, so setRows throws and the two rows from productos stay
    // as they were.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->value(0, QStringLiteral("Codigo")), QVariant(17));
    // Familia was in the Recordset but is not a column, so it cannot be read.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g->value(0, QStringLiteral("Familia")));
    // Row 2 is one past the end and row -1 lies before the start; both throw.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g->value(2, QStringLiteral("Codigo")));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g->text(-1, QStringLiteral("Nombre")));
}

void tst_Grid::touchingARowGivesItsIndex()
{
    TestInstallation inst;
    Pantalla f;
    GridView *g = f.grid();
    g->setRows(productos());
    // The form is shown and exposed first, so visualRect gives on-screen positions the clicks can
    // hit.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QSignalSpy tocadas(g, &GridView::rowClicked);
    // The header is grabbed before any click so its look after a row is selected can be compared
    // pixel for pixel.
    const QImage cabecera = g->horizontalHeader()->grab().toImage();
    // The first click lands on row 1, column 3, and the second on row 0, column 1.
    QTest::mouseClick(
        g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 3)).center());
    // The captions keep their weight: a bolder one would no longer fit its column.
    QCOMPARE(g->horizontalHeader()->grab().toImage(), cabecera);
    QTest::mouseClick(
        g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
    // The whole row is selected.
    const QModelIndexList filas = g->selectionModel()->selectedRows();
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas.first().row(), 0);
    // Below the last row: nothing.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(20, g->viewport()->height() - 5));
    // Only the two clicks on rows emitted rowClicked, carrying rows 1 and 0 in that order.
    QCOMPARE(tocadas.size(), 2);
    QCOMPARE(tocadas.at(0).at(0).toInt(), 1);
    QCOMPARE(tocadas.at(1).at(0).toInt(), 0);
}

void tst_Grid::progressBarFromTheLayoutTable()
{
    TestInstallation inst;
    Pantalla f;
    auto *p = f.ctl<QProgressBar>(QStringLiteral("pbCarga"));
    QVERIFY(p);
    QCOMPARE(f.kindOf(p), ControlKind::ProgressBar);
    // With no container the position is relative to the form: 150/15 = 10, 3600/15 = 240, 6000/15
    // = 400, 300/15 = 20.
    QCOMPARE(p->geometry(), QRect(10, 240, 400, 20));
    // twipsGeometry turns the pixel geometry back into the design numbers.
    QCOMPARE(Form::twipsGeometry(p), QRect(150, 3600, 6000, 300));
    // Once built, the control behaves as a plain QProgressBar.
    p->setRange(0, 40);
    p->setValue(10);
    QCOMPARE(p->value(), 10);
    QCOMPARE(p->maximum(), 40);
}

QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"
