/*
 * Checks two helpers for tiled screens. ColocarElemento copies a tile template of an array into
 * the next place after the last tile in a container, adds a copy from a label array, and sets
 * picture, colours and caption. The tests drive it through colocar on a screen built by screen,
 * then read back indices, twips geometry, colours and the error log. ContarEntradaFormulario
 * counts how often each employee opens each form in the entradas1 table. init and cleanup reset
 * the shared environment, connection and error window around every test.
 */
#include "ColocarElemento.h"
#include "Conexion.h"
#include "Controles.h"
#include "ErrorLog.h"
#include "ScreenFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>

// Lets Programa travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Programa)

class tst_ColocarElemento : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test starts from a default Entorno, so a photo folder set by one test does not reach
    // the next.
    void init() { Entorno() = {}; }
    void cleanup()
    {
        // Drops the shared connection and error window so their state does not carry into the next
        // test.
        ConexionSlot().reset();
        CerrarVentanaError();
    }
    void placesInTheRowOrStartsANewOne_data();
    void placesInTheRowOrStartsANewOne();
    void labelsGiveTheIndexAcrossTwoTileArrays();
    void colours();
    void pictureFallsBackToDefectoThenNone();
    void failuresByProgram();
    void entryCounterStopsAtSix_data();
    void entryCounterStopsAtSix();
};

namespace {

// A container, the two tile templates of the security screen (pictures and picture boxes)
// sharing one label array, and a button template.
std::unique_ptr<TestForm> screen(const QRect &container)
{
    // Every tile template sits at 100, 100 and measures 1000 x 800. The label sits 20 twips below
    // the tile, at 920.
    auto f = std::make_unique<TestForm>(testFormSpec(QStringLiteral("frmControlUsuarios")),
                                        QVector<ControlSpec>{
                                            {.name = "shpEmpleados",
                                             .kind = ControlKind::Frame,
                                             .left = container.left(),
                                             .top = container.top(),
                                             .width = container.width(),
                                             .height = container.height(),
                                             .backColor = 0xEEEEEE,
                                             .flags = ControlFlag::NoBorder},
                                            {.name = "imgEmpleado",
                                             .kind = ControlKind::Image,
                                             .container = "shpEmpleados",
                                             .left = 100,
                                             .top = 100,
                                             .width = 1000,
                                             .height = 800,
                                             .index = 0},
                                            {.name = "picEmpleados",
                                             .kind = ControlKind::PictureBox,
                                             .container = "shpEmpleados",
                                             .left = 100,
                                             .top = 100,
                                             .width = 1000,
                                             .height = 800,
                                             .backColor = 0x00FF00,
                                             .index = 0},
                                            {.name = "cmdMesa",
                                             .kind = ControlKind::CommandButton,
                                             .container = "shpEmpleados",
                                             .caption = "0",
                                             .left = 100,
                                             .top = 100,
                                             .width = 1000,
                                             .height = 800,
                                             .backColor = 0x0000FF,
                                             .index = 0},
                                            {.name = "lblEmpleadoImagen",
                                             .kind = ControlKind::Label,
                                             .container = "shpEmpleados",
                                             .caption = "Nombre",
                                             .left = 100,
                                             .top = 920,
                                             .width = 1000,
                                             .height = 300,
                                             .flags = ControlFlag::Centred,
                                             .index = 0},
                                        });
    return f;
}

// posY and posX are the top and left of the last placed tile, top first. The label array, its text
// Ana and the caption 7 are fixed, and imagen, conColor, color, colorEtiqueta and conTexto follow
// in that order.
bool colocar(Form &f,
             const char *tiles,
             int posY,
             int posX,
             const OpcionesMosaico &o = OpcionesMosaico::para(Programa::Principal),
             const QString &imagen = {},
             bool conColor = false,
             const QString &color = {},
             const QString &colorEtiqueta = {},
             bool conTexto = false)
{
    return ColocarElemento(f,
                           QLatin1String(tiles),
                           f.control(QStringLiteral("shpEmpleados")),
                           true,
                           conTexto,
                           posY,
                           posX,
                           conColor,
                           color,
                           QStringLiteral("lblEmpleadoImagen"),
                           QStringLiteral("Ana"),
                           imagen,
                           colorEtiqueta,
                           QStringLiteral("7"),
                           o);
}

} // namespace

void tst_ColocarElemento::placesInTheRowOrStartsANewOne_data()
{
    QTest::addColumn<Programa>("programa");
    QTest::addColumn<QRect>("contenedor");
    QTest::addColumn<QPoint>("sitio"); // left, top of the new tile; null = refused
    // The expected top of the new label.
    QTest::addColumn<int>("arribaEtiqueta");

    // Tiles 1000 x 800 from left 100, labels 300 high; the last tile sits at 100, 100.
    QTest::newRow("room in the row")
        << Programa::Principal << QRect(0, 0, 2301, 3000) << QPoint(1300, 100) << 920;
    // The next column starts 200 past the last tile, at 1300, and fits only while its right edge
    // 1300 + 1000 = 2300 stays below the width. So 2301 fits, while 2300 starts a row at left 100,
    // top 1300, with its label at 1300 + 800 + 20 = 2120.
    QTest::newRow("reaching the width starts a row")
        << Programa::Principal << QRect(0, 0, 2300, 3000) << QPoint(100, 1300) << 2120;
    // The new row's tile would end at 1300 + 800 = 2100, and it is refused once that reaches the
    // container's bottom. Only the tile is compared: at 2101 the label at 2120 to 2420 is allowed
    // past the bound.
    QTest::newRow("row ending at the bound is refused")
        << Programa::Principal << QRect(0, 0, 2300, 2100) << QPoint() << 0;
    QTest::newRow("one twip inside the bound")
        << Programa::Principal << QRect(0, 0, 2300, 2101) << QPoint(100, 1300) << 2120;
    // The bottom is top plus height, 500 + 1600 = 2100, so this is refused as in the row above.
    QTest::newRow("bound counts the container's top")
        << Programa::Principal << QRect(0, 500, 2300, 1600) << QPoint() << 0;
    // Stock puts the label at 100 + 800 = 900, with no gap.
    QTest::newRow("Stock: label right under")
        << Programa::Stock << QRect(0, 0, 2301, 3000) << QPoint(1300, 100) << 900;
}

void tst_ColocarElemento::placesInTheRowOrStartsANewOne()
{
    QFETCH(Programa, programa);
    QFETCH(QRect, contenedor);
    QFETCH(QPoint, sitio);
    QFETCH(int, arribaEtiqueta);
    TestInstallation inst;
    auto f = screen(contenedor);

    // The last tile is the template itself, at 100, 100.
    const bool placed = colocar(*f, "imgEmpleado", 100, 100, OpcionesMosaico::para(programa));

    QCOMPARE(placed, !sitio.isNull());
    // A refused place adds neither a tile nor a label.
    if (!placed) {
        QCOMPARE(f->elementIndices(QStringLiteral("imgEmpleado")), QList<int>{0});
        QCOMPARE(f->elementIndices(QStringLiteral("lblEmpleadoImagen")), QList<int>{0});
        return;
    }
    // The new tile takes index 1 in both arrays. It and its label must be visible, with the given
    // text and nothing logged.
    QWidget *tile = f->control(QStringLiteral("imgEmpleado"), 1);
    QWidget *label = f->control(QStringLiteral("lblEmpleadoImagen"), 1);
    QCOMPARE(Form::twipsGeometry(tile), QRect(sitio, QSize(1000, 800)));
    QCOMPARE(Form::twipsGeometry(label), QRect(sitio.x(), arribaEtiqueta, 1000, 300));
    QVERIFY(!tile->isHidden());
    QVERIFY(!label->isHidden());
    QCOMPARE(CaptionControl(*f, label), QStringLiteral("Ana"));
    QCOMPARE(errorLogText(inst), QString());
}

void tst_ColocarElemento::labelsGiveTheIndexAcrossTwoTileArrays()
{
    TestInstallation inst;
    auto f = screen(QRect(0, 0, 3500, 10000));
    int top = 100, left = 100;
    const char *arrays[]
        = {"imgEmpleado", "picEmpleados", "picEmpleados", "imgEmpleado", "imgEmpleado"};
    QList<QPoint> places;
    // Each new tile's place is fed back as the last one. A third column would start at 2500 and
    // end at 3500, reaching the width, so every second tile starts a row 1200 lower.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(colocar(*f, arrays[i], top, left));
        // Tile number i takes index i + 1 whichever array it joins, since the indices run on the
        // shared label array. Each tile array therefore skips the numbers used by the other.
        const QRect t = Form::twipsGeometry(f->control(QLatin1String(arrays[i]), i + 1));
        top = t.top();
        left = t.left();
        places << t.topLeft();
    }
    QCOMPARE(f->elementIndices(QStringLiteral("imgEmpleado")), (QList<int>{0, 1, 4, 5}));
    QCOMPARE(f->elementIndices(QStringLiteral("picEmpleados")), (QList<int>{0, 2, 3}));
    QCOMPARE(f->elementIndices(QStringLiteral("lblEmpleadoImagen")),
             (QList<int>{0, 1, 2, 3, 4, 5}));
    // Two to a row in 3500 twips: 100, 1300 | 100, 1300 | 100.
    QCOMPARE(places,
             (QList<QPoint>{{1300, 100}, {100, 1300}, {1300, 1300}, {100, 2500}, {1300, 2500}}));
}

void tst_ColocarElemento::colours()
{
    TestInstallation inst;
    auto f = screen(QRect(0, 0, 20000, 3000));
    // With the colour flag on and no colour given, the tile turns white.
    QVERIFY(colocar(*f,
                    "picEmpleados",
                    100,
                    100,
                    OpcionesMosaico::para(Programa::Principal),
                    {},
                    true,
                    {},
                    {}));
    QCOMPARE(Form::backColour(f->control(QStringLiteral("picEmpleados"), 1)), 0xFFFFFF);
    // A colour given as a plain number is used as is, and the label's colour with an &H prefix is
    // read as hexadecimal.
    QVERIFY(colocar(*f,
                    "picEmpleados",
                    100,
                    1300,
                    OpcionesMosaico::para(Programa::Principal),
                    {},
                    true,
                    QStringLiteral("255"),
                    QStringLiteral("&HC0C0C0")));
    QCOMPARE(Form::backColour(f->control(QStringLiteral("picEmpleados"), 2)), 255);
    QCOMPARE(Form::backColour(f->control(QStringLiteral("lblEmpleadoImagen"), 2)), 0xC0C0C0);
    // With the flag off, the colour is ignored: the tile keeps its template's 0x00FF00 and the
    // label reports no colour, -1.
    QVERIFY(colocar(*f,
                    "picEmpleados",
                    100,
                    2500,
                    OpcionesMosaico::para(Programa::Principal),
                    {},
                    false,
                    QStringLiteral("255")));
    QCOMPARE(Form::backColour(f->control(QStringLiteral("picEmpleados"), 3)), 0x00FF00);
    QCOMPARE(Form::backColour(f->control(QStringLiteral("lblEmpleadoImagen"), 3)), -1);
}

void tst_ColocarElemento::pictureFallsBackToDefectoThenNone()
{
    TestInstallation inst;
    const QDir fotos(inst.path());
    // The photo folder comes from Entorno, set here with a trailing separator.
    Entorno().RutaFotos = fotos.path() + QLatin1Char('/');
    QImage(20, 10, QImage::Format_RGB32).save(fotos.filePath(QStringLiteral("ana.png")));
    auto f = screen(QRect(0, 0, 20000, 3000));
    const auto picture
        = [&f](int i) { return f->ctl<QLabel>(QStringLiteral("imgEmpleado"), i)->pixmap(); };

    QVERIFY(colocar(*f,
                    "imgEmpleado",
                    100,
                    100,
                    OpcionesMosaico::para(Programa::Principal),
                    fotos.filePath(QStringLiteral("ana.png"))));
    // An existing file is loaded at its own size.
    QCOMPARE(picture(1).size(), QSize(20, 10));

    QVERIFY(colocar(*f,
                    "imgEmpleado",
                    100,
                    1300,
                    OpcionesMosaico::para(Programa::Principal),
                    fotos.filePath(QStringLiteral("luis.jpg"))));
    // A missing file, with no defecto.gif yet in the folder, leaves no picture.
    QVERIFY(picture(2).isNull());

    // A 1 x 1 picture as the pictures folder's default.
    QFile gif(fotos.filePath(QStringLiteral("defecto.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write(QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c0000000001000100"
        "0002024401003b"));
    gif.close();
    // Once defecto.gif exists in the folder, the same missing file falls back to it.
    QVERIFY(colocar(*f,
                    "imgEmpleado",
                    100,
                    2500,
                    OpcionesMosaico::para(Programa::Principal),
                    fotos.filePath(QStringLiteral("luis.jpg"))));
    QCOMPARE(picture(3).size(), QSize(1, 1));
    // Neither missing file is logged as an error.
    QCOMPARE(errorLogText(inst), QString());
}

void tst_ColocarElemento::failuresByProgram()
{
    TestInstallation inst;
    const OpcionesMosaico principal = OpcionesMosaico::para(Programa::Principal);
    const OpcionesMosaico stock = OpcionesMosaico::para(Programa::Stock);
    {
        // A picture has no caption: Principal's copy skips the step, goes on and logs it.
        auto f = screen(QRect(0, 0, 20000, 3000));
        // conTexto, the last argument, asks for a caption on a tile that has none.
        QVERIFY(colocar(*f, "imgEmpleado", 100, 100, principal, {}, false, {}, {}, true));
        QVERIFY(!f->control(QStringLiteral("lblEmpleadoImagen"), 1)->isHidden());
        // The log line begins with the error number after two spaces. QVERIFY2 prints the whole
        // log when it does not match.
        QVERIFY2(errorLogText(inst).startsWith(QLatin1String("**Error Nro:  5, Descripcion: ")),
                 qPrintable(errorLogText(inst)));
    }
    {
        // With a picture, a failure after it reaches the caller.
        auto f = screen(QRect(0, 0, 20000, 3000));
        // With a picture, the same caption failure throws ErrorPantalla, and the label copy is
        // never made.
        QVERIFY_THROWS_EXCEPTION(ErrorPantalla,
                                 colocar(*f,
                                         "imgEmpleado",
                                         100,
                                         100,
                                         principal,
                                         QStringLiteral("/no/such.png"),
                                         false,
                                         {},
                                         {},
                                         true));
        QVERIFY(!f->findControl(QStringLiteral("lblEmpleadoImagen"), 1));
    }
    {
        // Stock's copy stops at the first failure.
        auto f = screen(QRect(0, 0, 20000, 3000));
        // Stock throws even without a picture, before its label exists.
        QVERIFY_THROWS_EXCEPTION(
            ErrorPantalla, colocar(*f, "imgEmpleado", 100, 100, stock, {}, false, {}, {}, true));
        QVERIFY(!f->findControl(QStringLiteral("lblEmpleadoImagen"), 1));
        // A button takes its caption.
        auto g = screen(QRect(0, 0, 20000, 3000));
        // A button accepts a caption, so Stock's copy completes and shows the caption 7.
        QVERIFY(colocar(*g, "cmdMesa", 100, 100, stock, {}, false, {}, {}, true));
        QCOMPARE(CaptionControl(*g, g->control(QStringLiteral("cmdMesa"), 1)), QStringLiteral("7"));
    }
}

void tst_ColocarElemento::entryCounterStopsAtSix_data()
{
    QTest::addColumn<TestEngine>("engine");
    // The employee column is numeric or text, so the counter must find its row under both column
    // types on both engines.
    QTest::addColumn<QString>("tipoEmpleado");
    QTest::newRow("sqlite, number") << TestEngine::SQLite << "long";
    QTest::newRow("sqlite, text") << TestEngine::SQLite << "text(50)";
    QTest::newRow("postgresql, number") << TestEngine::PostgreSQL << "long";
    QTest::newRow("postgresql, text") << TestEngine::PostgreSQL << "text(50)";
}

void tst_ColocarElemento::entryCounterStopsAtSix()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, tipoEmpleado);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    createTable(c,
                QStringLiteral("entradas1"),
                {{"formulario", "text(50)"},
                 {"empleado", tipoEmpleado},
                 {"entradas", "long"},
                 {"ultimafecha", "text(10)"}});
    FormSpec diseno = testFormSpec(QStringLiteral("frmMenu1024"));
    TestForm menu(diseno,
                  {{.name = "tmrMovAyuda", .kind = ControlKind::Timer, .interval = 50},
                   {.name = "tmrMovAyuda2", .kind = ControlKind::Timer, .interval = 50}});
    TestForm otra(testFormSpec(QStringLiteral("frmOtra")), {});
    // The employee is passed as text, which matches under both column types.
    const auto count = [&c](const char *form, int emp) {
        return c
            .scalar(QStringLiteral(
                        "select entradas from entradas1 where formulario = ? and empleado = ?"),
                    {QLatin1String(form), QString::number(emp)})
            .toInt();
    };

    // Each opening by employee 3 adds one to a single row, from 1 up to 6.
    for (int opening = 1; opening <= 6; ++opening) {
        ContarEntradaFormulario(menu, 3);
        QCOMPARE(count("frmMenu1024", 3), opening);
    }
    // Another form, or another employee, starts its own row at 1. The new row also records
    // ultimafecha as text.
    ContarEntradaFormulario(otra, 3);
    ContarEntradaFormulario(menu, 4);
    QCOMPARE(count("frmOtra", 3), 1);
    QCOMPARE(count("frmMenu1024", 4), 1);
    QCOMPARE(c.scalar(QStringLiteral("select ultimafecha from entradas1 where empleado = ?"),
                      {QStringLiteral("4")})
                 .toString(),
             QStringLiteral("03/04/2026"));

    // Loading the menu starts its help timer. A seventh opening leaves the count at 6 and stops
    // both timers.
    menu.load();
    QVERIFY(menu.timer(QStringLiteral("tmrMovAyuda"))->isActive());
    ContarEntradaFormulario(menu, 3);
    QCOMPARE(count("frmMenu1024", 3), 6);
    QVERIFY(!menu.timer(QStringLiteral("tmrMovAyuda"))->isActive());
    QVERIFY(!menu.timer(QStringLiteral("tmrMovAyuda2"))->isActive());
    // Three rows in all: one per form and employee, not one per opening.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from entradas1")).toInt(), 3);
    QCOMPARE(errorLogText(inst), QString());

    // Without its table the screen still opens; the failure is logged.
    c.execute(QStringLiteral("drop table entradas1"));
    ContarEntradaFormulario(menu, 3);
    // A missing table is logged as error 2 and does not throw.
    QVERIFY(errorLogText(inst).startsWith(QLatin1String("**Error Nro:  2, Descripcion: ")));
}

QTEST_MAIN(tst_ColocarElemento)
#include "tst_colocarelemento.moc"
