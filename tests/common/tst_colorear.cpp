/*
 * Checks Colorear against a real database, once for each engine row. schemes() and terminals()
 * fill the colores and opciones_terminal tables, and screen() builds a form of nested frames and
 * other controls, each with its own recognisable design colour. Each test calls Colorear or one of
 * its single-colour readers, then compares the recorded control colours, grabbed pixels or the
 * stored terminal row. init() resets the shared Entorno so the terminal key is built from "111"
 * and "AB", and cleanup() empties the connection slot, so no test inherits another's state.
 */
#include "Colorear.h"
#include "Conexion.h"
#include "Controles.h"
#include "Entorno.h"
#include "ScreenFixtures.h"

#include <QTest>

// Every slot takes its rows from addEngineRows(), so each case runs once per database engine and
// reads that engine with TEZ_FETCH_ENGINE before opening its connection.
class tst_Colorear : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Starts from a default environment so that a program kind set by one test, as
        // terminalKeyByProgram does, does not carry into the next.
        Entorno() = {};
        // codis() and Identificador2 together make the terminal key: with the default program the
        // row changed is "111AB", while Clientes keys by "111" alone.
        Entorno().codis = [] { return QStringLiteral("111"); };
        Entorno().Identificador2 = QStringLiteral("AB");
    }
    // Drops the program's connection held in the shared slot so the next test opens its own.
    void cleanup() { ConexionSlot().reset(); }
    void paintsByKindDepthAndName_data() { addEngineRows(); }
    void paintsByKindDepthAndName();
    void letterColourThatWouldNotShow_data() { addEngineRows(); }
    void letterColourThatWouldNotShow();
    void unknownSchemePaintsWithFirstRowAndStoresTheId_data() { addEngineRows(); }
    void unknownSchemePaintsWithFirstRowAndStoresTheId();
    void sameSchemeWritesNothing_data() { addEngineRows(); }
    void sameSchemeWritesNothing();
    void terminalKeyByProgram_data() { addEngineRows(); }
    void terminalKeyByProgram();
    void unreadableSchemeFailsBeforePainting_data() { addEngineRows(); }
    void unreadableSchemeFailsBeforePainting();
    void singleColoursAreTheStoredTexts_data() { addEngineRows(); }
    void singleColoursAreTheStoredTexts();
};

namespace {

// Creates colores with id_color and fourteen text colour columns, in the order ObtenerColor joins
// them; with withRows false the table stays empty, which is what makes every read fail in
// unreadableSchemeFailsBeforePainting.
void schemes(Connection &c, bool withRows = true)
{
    QList<QPair<QString, QString>> cols = {{"id_color", "long"}};
    for (const char *n : {"Color_Padre",
                          "Color_Hijo",
                          "Color_Nieto",
                          "Color_BisNieto",
                          "Color_Boton",
                          "Color_Letra",
                          "Color_TextBox",
                          "Color_Zoom1",
                          "Color_Zoom2",
                          "Color_Zoom3",
                          "Color_Zoom4",
                          "Color_barras",
                          "Color_Foco",
                          "Color_Resalto"})
        cols.append({QLatin1String(n), QStringLiteral("text(50)")});
    createTable(c, QStringLiteral("colores"), cols);
    if (!withRows)
        return;
    // Fifteen placeholders: the id followed by one value per colour column.
    const QString insert = QStringLiteral(
        "insert into colores values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Scheme 1 as shipped, scheme 4 with its first colours (white letters), and scheme 7
    // with a distinct colour in every place.
    c.execute(insert,
              {1,
               "&HEBF5EC",
               "&HCDE7D2",
               "&HEBF5EC",
               "&HCDE7D2",
               "&HFFFFFF",
               "&H000000",
               "&HFFFFFF",
               "&H66AF43",
               "&H9FCD8B",
               "&HE1F3D3",
               "&HEFF8EF",
               "&H3F9255",
               "&HFFFF",
               "&HEBF5EC"});
    c.execute(insert,
              {4,
               "&HC1C0B9",
               "&H9E9C92",
               "&HC1C0B9",
               "&HD7D7D2",
               "&HFFFFFF",
               "&HFFFFFF",
               "&H808080",
               "&H404040",
               "&H767367",
               "&H404040",
               "&H404040",
               "&H767367",
               "&H8080",
               "&HEBF5EC"});
    // Each value here names its column: 0x10 to 0x40 are Color_Padre to Color_BisNieto, 0x50
    // Boton, 0x60 Letra, 0x70 TextBox, 0x80 to 0xB0 the four zooms, 0xC0 barras, 0xFFFF Foco and
    // 0xD0 Resalto.
    c.execute(insert,
              {7,
               "&H10",
               "&H20",
               "&H30",
               "&H40",
               "&H50",
               "&H60",
               "&H70",
               "&H80",
               "&H90",
               "&HA0",
               "&HB0",
               "&HC0",
               "&HFFFF",
               "&HD0"});
}

// Creates opciones_terminal with the given Identificador and Id_Color pairs; ColorPredefinido
// always starts at 0, so a -1 read back later can only have been written by Colorear.
void terminals(Connection &c, const QList<QPair<QString, QVariant>> &rows)
{
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"ColorPredefinido", "bit"}});
    for (const auto &[id, color] : rows)
        c.execute(QStringLiteral("insert into opciones_terminal values (?, ?, 0)"), {id, color});
}

// fr1 stands on the form and fr2 to fr5 nest one inside the next, giving zero to four containers
// above them; reserved names appear on frames at different depths and once on a label, and each
// frame has its own design colour so an unpainted one is recognisable.
std::unique_ptr<TestForm> screen()
{
    FormSpec diseno = testFormSpec(QStringLiteral("frmPrueba"));
    // A design colour no scheme uses, so the unreadable-scheme test can see the form was left as
    // designed.
    diseno.backColor = 0x123456;
    const unsigned plain = ControlFlag::NoBorder;
    return std::make_unique<TestForm>(diseno,
                                      QVector<ControlSpec>{
                                          {.name = "fr1",
                                           .kind = ControlKind::Frame,
                                           .left = 100,
                                           .top = 100,
                                           .width = 9000,
                                           .height = 6000,
                                           .backColor = 0x010101,
                                           .flags = plain},
                                          {.name = "lblEnFr1",
                                           .kind = ControlKind::Label,
                                           .container = "fr1",
                                           .caption = "Nombre",
                                           .left = 100,
                                           .top = 100,
                                           .width = 1500,
                                           .height = 300,
                                           .flags = ControlFlag::Transparent},
                                          {.name = "chkEnFr1",
                                           .kind = ControlKind::CheckBox,
                                           .container = "fr1",
                                           .caption = "Activo",
                                           .left = 100,
                                           .top = 500,
                                           .width = 1500,
                                           .height = 300},
                                          {.name = "fr2",
                                           .kind = ControlKind::Frame,
                                           .container = "fr1",
                                           .left = 2000,
                                           .top = 100,
                                           .width = 6000,
                                           .height = 5000,
                                           .backColor = 0x020202,
                                           .flags = plain},
                                          {.name = "fr3",
                                           .kind = ControlKind::Frame,
                                           .container = "fr2",
                                           .left = 100,
                                           .top = 100,
                                           .width = 5000,
                                           .height = 4000,
                                           .backColor = 0x030303,
                                           .flags = plain},
                                          {.name = "fr4",
                                           .kind = ControlKind::Frame,
                                           .container = "fr3",
                                           .left = 100,
                                           .top = 100,
                                           .width = 4000,
                                           .height = 3000,
                                           .backColor = 0x040404,
                                           .flags = plain},
                                          {.name = "fr5",
                                           .kind = ControlKind::Frame,
                                           .container = "fr4",
                                           .left = 100,
                                           .top = 100,
                                           .width = 3000,
                                           .height = 2000,
                                           .backColor = 0x050505,
                                           .flags = plain},
                                          {.name = "fr_Zoom2",
                                           .kind = ControlKind::Frame,
                                           .container = "fr1",
                                           .left = 100,
                                           .top = 1000,
                                           .width = 1500,
                                           .height = 1000,
                                           .backColor = 0x060606,
                                           .flags = plain},
                                          {.name = "fr_Zoom1",
                                           .kind = ControlKind::Frame,
                                           .left = 9500,
                                           .top = 100,
                                           .width = 2000,
                                           .height = 1000,
                                           .backColor = 0x070707,
                                           .flags = plain},
                                          {.name = "fr_SeparacionV",
                                           .kind = ControlKind::Frame,
                                           .left = 9300,
                                           .top = 100,
                                           .width = 120,
                                           .height = 6000,
                                           .backColor = 0xC0,
                                           .flags = plain},
                                          {.name = "fr_Zoom3",
                                           .kind = ControlKind::Label,
                                           .caption = "no es un marco",
                                           .left = 9500,
                                           .top = 1500,
                                           .width = 2000,
                                           .height = 300,
                                           .flags = ControlFlag::Transparent},
                                          {.name = "lblForm",
                                           .kind = ControlKind::Label,
                                           .caption = "Titulo",
                                           .left = 9500,
                                           .top = 2000,
                                           .width = 2000,
                                           .height = 300,
                                           .flags = ControlFlag::Transparent},
                                          {.name = "cmdAceptar",
                                           .kind = ControlKind::CommandButton,
                                           .caption = "Aceptar",
                                           .left = 9500,
                                           .top = 2500,
                                           .width = 2000,
                                           .height = 600},
                                          {.name = "txtNombre",
                                           .kind = ControlKind::TextBox,
                                           .left = 9500,
                                           .top = 3300,
                                           .width = 2000,
                                           .height = 300},
                                          {.name = "cboLista",
                                           .kind = ControlKind::ComboBox,
                                           .left = 9500,
                                           .top = 3800,
                                           .width = 2000,
                                           .height = 300},
                                          {.name = "imgLogo",
                                           .kind = ControlKind::Image,
                                           .left = 9500,
                                           .top = 4300,
                                           .width = 600,
                                           .height = 600},
                                      });
}

// Back colour recorded for the named control; the tests read -1 for the transparent label and the
// image, which end up without one.
qint64 back(const Form &f, const char *name)
{
    return Form::backColour(f.control(QLatin1String(name)));
}

// Fore colour recorded for the named control, which is where letter colours on labels, check boxes
// and text boxes are checked.
qint64 fore(const Form &f, const char *name)
{
    return Form::foreColour(f.control(QLatin1String(name)));
}

} // namespace

// With the terminal stored on scheme 1 and scheme 7 requested, traces each kind of control to the
// column it takes, then checks that the terminal now stores 7.
void tst_Colorear::paintsByKindDepthAndName()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c);
    terminals(c, {{QStringLiteral("111AB"), 1}});
    auto f = screen();

    Colorear::Colorear(*f, 7, c);

    // The form's back colour is 0xFFFFFF, a value scheme 7 does not hold in any column.
    QCOMPARE(f->formBackColour(), 0xFFFFFF);
    // Frames by the number of containers above them; four or more keep their design.
    QCOMPARE(back(*f, "fr1"), 0x10);
    QCOMPARE(back(*f, "fr2"), 0x20);
    QCOMPARE(back(*f, "fr3"), 0x30);
    QCOMPARE(back(*f, "fr4"), 0x40);
    // fr5 has fr4, fr3, fr2 and fr1 above it, one level past Color_BisNieto, so its design
    // 0x050505 stays.
    QCOMPARE(back(*f, "fr5"), 0x050505);
    // Reserved frame names win over depth; on a label the name means nothing.
    QCOMPARE(back(*f, "fr_Zoom1"), 0x80);
    // fr_Zoom2 sits inside fr1, where depth alone would give 0x20, yet it takes Color_Zoom2.
    QCOMPARE(back(*f, "fr_Zoom2"), 0x90);
    QCOMPARE(back(*f, "fr_SeparacionV"), 0xC0);
    QCOMPARE(fore(*f, "fr_Zoom3"), 0x60);
    QCOMPARE(back(*f, "fr_Zoom3"), -1);
    // Other kinds.
    QCOMPARE(fore(*f, "lblForm"), 0x60);
    QCOMPARE(fore(*f, "lblEnFr1"), 0x60);
    QCOMPARE(back(*f, "chkEnFr1"), 0x10); // its frame was painted before it
    QCOMPARE(fore(*f, "chkEnFr1"), 0x60);
    // Command buttons take Color_Boton as back colour.
    QCOMPARE(back(*f, "cmdAceptar"), 0x50);
    // Text boxes and combo boxes both take Color_TextBox as back colour; the text box also takes
    // Color_Letra for its letters.
    QCOMPARE(back(*f, "txtNombre"), 0x70);
    QCOMPARE(fore(*f, "txtNombre"), 0x60);
    QCOMPARE(back(*f, "cboLista"), 0x70);
    QCOMPARE(back(*f, "imgLogo"), -1);

    // What the widgets show, not only what was recorded.
    f->resize(1024, 752);
    // Grabs the resized form so the colours checked are the painted ones; a recorded value shows
    // with its low byte as red, so 0x10 is seen as QColor(0x10, 0, 0).
    const QImage shot = f->grab().toImage();
    // 50 across inside fr1 lies left of all its children, which start at 100 or more, so only
    // fr1's Color_Padre shows there.
    QCOMPARE(shot.pixelColor(Form::toPixels(QRect(100 + 50, 100 + 3000, 1, 1)).topLeft()),
             QColor(0x10, 0, 0));
    // The middle of fr_Zoom1, which lies outside fr1, so Color_Zoom1 shows.
    QCOMPARE(shot.pixelColor(Form::toPixels(QRect(9500 + 1000, 100 + 500, 1, 1)).topLeft()),
             QColor(0x80, 0, 0));
    // A point past every control, so only the form's own background is seen.
    QCOMPARE(shot.pixelColor(Form::toPixels(QRect(12000, 8000, 1, 1)).topLeft()),
             QColor(Qt::white));

    // The scheme became the terminal's.
    Recordset rs
        = c.query(QStringLiteral("select id_color, colorpredefinido from opciones_terminal"));
    // Scheme 7 replaced the stored 1, and ColorPredefinido reads -1 once it has been set.
    QCOMPARE(rs.integer(QStringLiteral("id_color")), 7);
    QCOMPARE(rs.integer(QStringLiteral("colorpredefinido")), -1);
}

// Scheme 4's Color_Letra equals the form's new back colour: a label standing on the form takes
// Color_Padre instead, while controls inside fr1, whose back becomes Color_Padre, keep the letter
// colour.
void tst_Colorear::letterColourThatWouldNotShow()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c);
    // No terminal row exists here, so there is nothing for Colorear to update.
    terminals(c, {});
    auto f = screen();
    // Scheme 4 writes white letters: on the now white form they would vanish.
    Colorear::Colorear(*f, 4, c);
    QCOMPARE(fore(*f, "lblForm"), 0xC1C0B9);
    QCOMPARE(fore(*f, "lblEnFr1"), 0xFFFFFF);
    QCOMPARE(back(*f, "chkEnFr1"), 0xC1C0B9);
    QCOMPARE(fore(*f, "chkEnFr1"), 0xFFFFFF);
}

// Id 99 is not in colores, so the colours come from scheme 1 (Color_Padre 0xEBF5EC on fr1,
// Color_Boton 0xFFFFFF on the button), yet 99 is still the id the terminal stores.
void tst_Colorear::unknownSchemePaintsWithFirstRowAndStoresTheId()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c);
    terminals(c, {{QStringLiteral("111AB"), 1}});
    auto f = screen();
    Colorear::Colorear(*f, 99, c);
    QCOMPARE(back(*f, "fr1"), 0xEBF5EC);
    QCOMPARE(back(*f, "cmdAceptar"), 0xFFFFFF);
    Recordset rs
        = c.query(QStringLiteral("select id_color, colorpredefinido from opciones_terminal"));
    QCOMPARE(rs.integer(QStringLiteral("id_color")), 99);
    QCOMPARE(rs.integer(QStringLiteral("colorpredefinido")), -1);
}

// Requesting the scheme already stored leaves the row as it is, so ColorPredefinido stays at its
// starting 0.
void tst_Colorear::sameSchemeWritesNothing()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c);
    terminals(c, {{QStringLiteral("111AB"), 7}});
    auto f = screen();
    Colorear::Colorear(*f, 7, c);
    QCOMPARE(back(*f, "fr1"), 0x10);
    QCOMPARE(c.scalar(QStringLiteral("select colorpredefinido from opciones_terminal")).toInt(), 0);

    // A terminal without a stored scheme keeps none.
    c.execute(QStringLiteral("update opciones_terminal set id_color = null"));
    Colorear::Colorear(*f, 4, c);
    QVERIFY(c.scalar(QStringLiteral("select id_color from opciones_terminal")).isNull());
    QCOMPARE(c.scalar(QStringLiteral("select colorpredefinido from opciones_terminal")).toInt(), 0);
}

// Two rows start on scheme 1, one keyed "111AB" and one keyed "111"; each program's run may change
// only the row its own key names.
void tst_Colorear::terminalKeyByProgram()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c);
    terminals(c, {{QStringLiteral("111AB"), 1}, {QStringLiteral("111"), 1}});
    auto f = screen();
    // Reads the scheme stored for one identifier as an int.
    const auto stored = [&c](const char *id) {
        return c
            .scalar(
                QStringLiteral("select id_color from opciones_terminal where identificador = ?"),
                {QLatin1String(id)})
            .toInt();
    };

    Entorno().programa = Programa::Principal;
    // Principal keys by codis() and Identificador2 together, so only "111AB" becomes 4.
    Colorear::Colorear(*f, 4, c);
    QCOMPARE(stored("111AB"), 4);
    QCOMPARE(stored("111"), 1);

    // Clientes' copy keys the row by identity part 1 alone.
    Entorno().programa = Programa::Clientes;
    Colorear::Colorear(*f, 7, c);
    QCOMPARE(stored("111AB"), 4);
    QCOMPARE(stored("111"), 7);
}

// With colores empty, or holding a colour that is no number, every entry point refuses before
// touching the form or the terminal row.
void tst_Colorear::unreadableSchemeFailsBeforePainting()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c, false);
    terminals(c, {{QStringLiteral("111AB"), 1}});
    auto f = screen();
    // For a missing id ObtenerColor gives an empty text instead of throwing, whereas Colorear and
    // ColorFoco throw ErrorPantalla.
    QCOMPARE(Colorear::ObtenerColor(c, 1), QString());
    // With no rows there is no first row to fall back on, so an unknown id is an error here,
    // unlike 99 in unknownSchemePaintsWithFirstRowAndStoresTheId.
    QVERIFY_THROWS_EXCEPTION(ErrorPantalla, Colorear::Colorear(*f, 2, c));
    QVERIFY_THROWS_EXCEPTION(ErrorPantalla, Colorear::ColorFoco(c, 2));
    // A colour that is no number among the painted ones.
    c.execute(QStringLiteral("insert into colores (id_color, color_padre) values (2, 'verde')"));
    // Row 2 now exists, but its Color_Padre is 'verde' and every other colour is null; Colorear
    // still throws.
    QVERIFY_THROWS_EXCEPTION(ErrorPantalla, Colorear::Colorear(*f, 2, c));
    // The form keeps 0x123456, fr1 keeps 0x010101 and the terminal still stores scheme 1, so no
    // colour was applied and nothing was written before the failure.
    QCOMPARE(f->formBackColour(), 0x123456);
    QCOMPARE(back(*f, "fr1"), 0x010101);
    QCOMPARE(c.scalar(QStringLiteral("select id_color from opciones_terminal")).toInt(), 1);
}

// ObtenerColor returns the row's fourteen colour columns as stored, each followed by a bar, and
// each single reader returns one column's text without converting it.
void tst_Colorear::singleColoursAreTheStoredTexts()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    schemes(c);
    QCOMPARE(
        Colorear::ObtenerColor(c, 7),
        QStringLiteral("&H10|&H20|&H30|&H40|&H50|&H60|&H70|&H80|&H90|&HA0|&HB0|&HC0|&HFFFF|&HD0|"));
    QCOMPARE(Colorear::ColorFoco(c, 7), QStringLiteral("&HFFFF"));
    QCOMPARE(Colorear::ColorResalto(c, 7), QStringLiteral("&HD0"));
    QCOMPARE(Colorear::ColorZoom1(c, 7), QStringLiteral("&H80"));
    QCOMPARE(Colorear::ColorZoom4(c, 7), QStringLiteral("&HB0"));
    // Scheme 4's Color_Foco comes back exactly as stored, &H8080.
    QCOMPARE(Colorear::ColorFoco(c, 4), QStringLiteral("&H8080"));
    // Null colours leave empty places.
    c.execute(QStringLiteral("insert into colores (id_color, color_padre) values (8, '&H1')"));
    // Only Color_Padre is set, so the text is "&H1" followed by one bar per column, the null
    // columns leaving empty places between the bars.
    QCOMPARE(Colorear::ObtenerColor(c, 8), QStringLiteral("&H1||||||||||||||"));
}

// QTEST_MAIN creates the application object that the widgets built in screen() need.
QTEST_MAIN(tst_Colorear)
#include "tst_colorear.moc"
