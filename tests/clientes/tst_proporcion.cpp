/*
 * Checks Proporcion, which rescales a screen's controls to the free area of the monitor and
 * records the monitor size per terminal. Each test builds a Base with a database and sets the fake
 * platform's monitor and free area. It then builds a screen with pantalla and calls
 * ModificarTamaños, which fills four out-parameters: new width and height, then the screen's
 * design width and height, all in twips. The checks read back the ratios, the scaled geometry and
 * fonts, and the rows of opciones_terminal.
 */
#include "Proporcion.h"
#include "PruebasClientes.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace PruebasClientes;

// The data-driven slots run once per row of their _data companion, and storedSize runs once per
// database engine that addEngineRows adds.
class tst_Proporcion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaling_data();
    void scaling();
    void otherScreensScaleFromTheirSize();
    void storedSize_data() { addEngineRows(); }
    void storedSize();
};

namespace {

// Counts the updates it is asked to run.
class ConexionContada : public Connection
{
public:
    // Every statement still goes on to Connection::execute after it is counted, so the database
    // changes as it would through a plain connection.
    int execute(const QString &sql, const QVariantList &params) override
    {
        // A case-insensitive prefix match: a statement with leading spaces, or any other verb, is
        // not counted.
        if (sql.startsWith(QLatin1String("update"), Qt::CaseInsensitive))
            ++updates;
        return Connection::execute(sql, params);
    }
    int updates = 0;
};

// Builds a screen of the given name and design size in twips, with a frame at top 900 holding a
// 10-point label and a 12-point text box, plus an image outside the frame. The tests use it to
// check per-axis scaling and font shrinking.
std::unique_ptr<TestForm> pantalla(const QString &nombre, int ancho, int alto)
{
    // clang-format off
    return std::make_unique<TestForm>(testFormSpec(nombre, ancho, alto), QVector<ControlSpec>{
        {.name = "Frame1", .kind = ControlKind::Frame, .left = 0, .top = 900, .width = 15000, .height = 6000},
        {.name = "lbl", .kind = ControlKind::Label, .container = "Frame1", .caption = "Nombre", .left = 300,
         .top = 600, .width = 1500, .height = 300, .font = {QStringLiteral("Verdana"), 10}},
        {.name = "txt", .kind = ControlKind::TextBox, .container = "Frame1", .left = 2100, .top = 600,
         .width = 4500, .height = 450, .font = {QStringLiteral("Verdana"), 12, true}},
        {.name = "img", .kind = ControlKind::Image, .left = 450, .top = 135, .width = 705, .height = 705},
    });
    // clang-format on
}

} // namespace

void tst_Proporcion::scaling_data()
{
    QTest::addColumn<QSize>("monitor");
    QTest::addColumn<QRect>("libre"); // what the window manager leaves free
    // Each expected ratio is the free area in twips, at 15 per pixel, over the design's 15330 x
    // 11055.
    QTest::addColumn<double>("ancho");
    QTest::addColumn<double>("alto");
    // The design: 15330 x 11055 twips free.
    QTest::newRow("design") << QSize(1022, 767) << QRect(0, 0, 1022, 737) << 1.0 << 1.0;
    // 800 x 15 = 12000 and 600 x 15 = 9000, so both ratios fall below 1.
    QTest::newRow("smaller, no panel")
        << QSize(800, 600) << QRect(0, 0, 800, 600) << 12000.0 / 15330 << 9000.0 / 11055;
    QTest::newRow("larger, no panel")
        << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << 28800.0 / 15330 << 16200.0 / 11055;
    // The free area decides, not the monitor: 738 free rows give 11070 twips, not the 11520 of all
    // 768.
    QTest::newRow("panel at the top")
        << QSize(1024, 768) << QRect(0, 30, 1024, 738) << 15360.0 / 15330 << 11070.0 / 11055;
    QTest::newRow("panel at the left")
        << QSize(1366, 768) << QRect(48, 0, 1318, 768) << 19770.0 / 15330 << 11520.0 / 11055;
}

void tst_Proporcion::scaling()
{
    QFETCH(QSize, monitor);
    QFETCH(QRect, libre);
    QFETCH(double, ancho);
    QFETCH(double, alto);
    Base b(TestEngine::SQLite);
    b.inst.platform().setScreenSize(monitor);
    b.inst.platform().setAvailableGeometry(libre);
    auto f = pantalla(QStringLiteral("frmClientes"), 15330, 11055);
    QWidget *txt = f->control(QStringLiteral("txt"));
    QWidget *lbl = f->control(QStringLiteral("lbl"));
    const double puntos = txt->font().pointSizeF();
    const double puntosImagen = f->control(QStringLiteral("img"))->font().pointSizeF();

    Proporcion p;
    // The sentinel -5 values show that the call overwrites all four outputs.
    double anchoNuevo = -5, altoNuevo = -5, anchoAnt = -5, altoAnt = -5;
    p.ModificarTamaños(b.c(), *f, anchoNuevo, altoNuevo, anchoAnt, altoAnt);
    // The new size is the free area at 15 twips a pixel, and the old size is the record screen's
    // design size.
    QCOMPARE(anchoNuevo, libre.width() * 15.0);
    QCOMPARE(altoNuevo, libre.height() * 15.0);
    QCOMPARE(anchoAnt, 15330.0);
    QCOMPARE(altoAnt, 11055.0);
    QCOMPARE(p.ProporcionAncho(), ancho);
    QCOMPARE(p.ProporcionAlto(), alto);
    QCOMPARE(f->twipsGeometry().size(), QSize(qRound(15330 * ancho), qRound(11055 * alto)));
    QCOMPARE(f->size(), libre.size());
    // Controls scale per axis and round. For the smaller monitor, the text box left becomes 2100 x
    // 12000 / 15330 = 1643.8, so 1644.
    QCOMPARE(
        Form::twipsGeometry(txt),
        QRect(qRound(2100 * ancho), qRound(600 * alto), qRound(4500 * ancho), qRound(450 * alto)));
    // Fonts follow the mean of the two ratios and shrink only when it is below 1. The smaller
    // monitor gives about (0.783 + 0.814) / 2 = 0.80, taking the 12-point box to about 9.6, while
    // every other row keeps 12.
    const double fuente = (ancho + alto) / 2;
    QCOMPARE(txt->font().pointSizeF(), fuente < 1 ? puntos * fuente : puntos);
    QCOMPARE(lbl->font().pointSizeF() < 10, fuente < 1);
    // Pictures keep their font (they have none to shrink).
    QCOMPARE(f->control(QStringLiteral("img"))->font().pointSizeF(), puntosImagen);

    // A second scaling of the record screen comes out the same.
    p.ModificarTamaños(b.c(), *f, anchoNuevo, altoNuevo, anchoAnt, altoAnt);
    // The size holds at design times ratio, not ratio squared.
    QCOMPARE(f->twipsGeometry().size(), QSize(qRound(15330 * ancho), qRound(11055 * alto)));
}

void tst_Proporcion::otherScreensScaleFromTheirSize()
{
    // No free area is set here, yet the new width still comes out at 1022 x 15 = 15330.
    Base b(TestEngine::SQLite);
    b.inst.platform().setScreenSize(QSize(1022, 767));
    auto f = pantalla(QStringLiteral("frmBuscar"), 15270, 10710);
    Proporcion p;
    double a = 0, b2 = 0, c = 0, d = 0;
    p.ModificarTamaños(b.c(), *f, a, b2, c, d);
    QCOMPARE(c, 15270.0);
    // The ratio is taken against this screen's own design width, 15270, not the record screen's
    // 15330.
    QCOMPARE(p.ProporcionAncho(), 15330.0 / 15270);
    QCOMPARE(f->twipsGeometry().width(), 15330);
}

void tst_Proporcion::storedSize()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    // The monitor is stored, less the task bar it was designed around, whatever a panel takes.
    b.inst.platform().setScreenSize(QSize(1024, 768));
    // Stored height is the monitor less 30 pixels, whatever the free area: 768 - 30 = 738 rows
    // gives 11070 twips, where the free 744 would give 11160. Width is 1024 x 15 = 15360.
    b.inst.platform().setAvailableGeometry(QRect(0, 24, 1024, 744));
    auto f = pantalla(QStringLiteral("frmClientes"), 15330, 11055);
    Proporcion p;
    double a = 0, h = 0, c = 0, d = 0;
    // No row under part 1: nothing stored, and said so.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("No terminal row")));
    p.ModificarTamaños(b.c(), *f, a, h, c, d);
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from opciones_terminal")), 0);

    // The row of part 1 alone, not the terminal's full identifier.
    b.c().execute(QStringLiteral("insert into opciones_terminal (identificador) values (?)"),
                  {b.part1});
    // A row under the full identifier holds other values, to show that it is left untouched.
    b.c().execute(
        QStringLiteral("insert into opciones_terminal (identificador, aumento_x, aumento_y) "
                       "values (?, ?, ?)"),
        {b.part1 + b.part2, 1.0, 2.0});
    p.ModificarTamaños(b.c(), *f, a, h, c, d);
    // Reads through b.c(), so updates made through the counting connection must land in the same
    // database.
    const auto fila = [&](const QString &id) {
        const Recordset rs = b.c().query(
            QStringLiteral(
                "select aumento_x, aumento_y from opciones_terminal where identificador = ?"),
            {id});
        return QVariantList{rs.number(QStringLiteral("aumento_x")),
                            rs.number(QStringLiteral("aumento_y"))};
    };
    QCOMPARE(fila(b.part1), (QVariantList{15360.0, 11070.0}));
    QCOMPARE(fila(b.part1 + b.part2), (QVariantList{1.0, 2.0}));

    // Written again only when the monitor differs from what is stored.
    ConexionContada contada;
    QVERIFY(contada.open(QStringLiteral("hosteleria")));
    // The monitor matches what is stored, so no update runs.
    p.ModificarTamaños(contada, *f, a, h, c, d);
    QCOMPARE(contada.updates, 0);
    // A 1280 x 1024 monitor stores 1280 x 15 = 19200 and (1024 - 30) x 15 = 14910 with exactly one
    // update.
    b.inst.platform().setScreenSize(QSize(1280, 1024));
    b.inst.platform().setAvailableGeometry(QRect(0, 24, 1280, 1000));
    p.ModificarTamaños(contada, *f, a, h, c, d);
    QCOMPARE(contada.updates, 1);
    QCOMPARE(fila(b.part1), (QVariantList{19200.0, 14910.0}));
}

QTEST_MAIN(tst_Proporcion)
#include "tst_proporcion.moc"
