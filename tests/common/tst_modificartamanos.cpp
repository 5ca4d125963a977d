/*
 * Checks how ModificarTamaños rescales a form to the screen. It sets the globals ProporcionAncho
 * and ProporcionAlto to screen pixels times 15 over a reference of 15360 by 11280 twips. It then
 * sizes the window by the form's WindowScaling rule, moves and resizes controls, shrinks fonts
 * only when the mean ratio is below one, and redraws or rescales grid columns and pictures. Each
 * test sets a screen size on a TestInstallation, builds a form with screen() or rejillas(),
 * records its twip geometry, calls ModificarTamaños and compares the result against the scaled()
 * helper.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "GridView.h"
#include "ModificarTamanos.h"
#include "Pictures.h"
#include "ScreenFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Registered so that QTest data columns and QFETCH can carry the edition and window-rule enums.
Q_DECLARE_METATYPE(Programa)
Q_DECLARE_METATYPE(WindowScaling)

class tst_ModificarTamanos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clears the shared Entorno before every test, so an edition or colour callback set by one
    // test cannot reach the next; cleanup closes any error window a test left open.
    void init() { Entorno() = {}; }
    void cleanup() { CerrarVentanaError(); }
    void ratiosAndFormSize_data();
    void ratiosAndFormSize();
    void controlsOnASmallScreen_data();
    void controlsOnASmallScreen();
    void largerScreenGrowsControlsButNotFonts();
    void referenceScreenChangesNothing();
    void gridColumnsAndProgressBar_data();
    void gridColumnsAndProgressBar();
    void stockGivesEveryFormTheMenuColour();
    void connectionNoticeScalesUnlessTheLauncherShowsIt();
    void picturesFollowTheirControls_data();
    void picturesFollowTheirControls();
};

namespace {

// Builds a 9000 by 6000 twip form with one control of most kinds, mostly in 12-point Verdana with
// a 10-point button, while cmdAyuda and linSeparador carry no font. A QTableWidget is attached
// afterwards as a Custom control with three 100-pixel columns, so the price grid's header can be
// checked in pixels.
std::unique_ptr<TestForm> screen(WindowScaling scaling = WindowScaling::WholeDisplay)
{
    FormSpec diseno = testFormSpec(QStringLiteral("frmPrueba"), 9000, 6000);
    diseno.scaling = scaling;
    // clang-format off
    auto f = std::make_unique<TestForm>(
        diseno,
        QVector<ControlSpec>{
            {.name = "fr1", .kind = ControlKind::Frame, .caption = "Datos", .left = 1500, .top = 1500, .width = 6000,
             .height = 3000, .font = {"Verdana", 12}},
            {.name = "lblNombre", .kind = ControlKind::Label, .container = "fr1", .caption = "Nombre", .left = 300,
             .top = 600, .width = 3000, .height = 450, .font = {"Verdana", 12}},
            {.name = "txtNombre", .kind = ControlKind::TextBox, .container = "fr1", .left = 300, .top = 1200,
             .width = 3000, .height = 450, .font = {"Verdana", 12}},
            {.name = "cboSalon", .kind = ControlKind::ComboBox, .left = 1500, .top = 4800, .width = 3000,
             .height = 450, .font = {"Verdana", 12}},
            {.name = "lblSalonImagen", .kind = ControlKind::Label, .caption = "Salon", .left = 6000, .top = 4800,
             .width = 1200, .height = 300, .font = {"Verdana", 12}},
            {.name = "lblMesaImagen", .kind = ControlKind::Label, .caption = "Mesa", .left = 6000, .top = 5200,
             .width = 1200, .height = 300, .font = {"Verdana", 12}},
            {.name = "cmdAceptar", .kind = ControlKind::CommandButton, .caption = "Aceptar", .left = 7500,
             .top = 4800, .width = 1200, .height = 600, .font = {"Verdana", 10}},
            {.name = "lstEmpleados", .kind = ControlKind::ListBox, .left = 7500, .top = 300, .width = 1200,
             .height = 900, .font = {"Verdana", 12}},
            {.name = "linSeparador", .kind = ControlKind::Line, .left = 300, .top = 1200, .width = 8400,
             .height = 30},
            {.name = "cmdAyuda", .kind = ControlKind::CommandButton, .caption = "?", .left = 300, .top = 300,
             .width = 600, .height = 600},
        });
    // clang-format on
    auto *grid = new QTableWidget(2, 3, f.get());
    // Lets sections go down to one pixel, so that a style's minimum section size cannot keep
    // column 1 from reaching 78 pixels on an 800x600 screen.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    for (int i = 0; i < 3; ++i)
        grid->horizontalHeader()->resizeSection(i, 100);
    grid->setFont(QFont(QStringLiteral("Verdana"), 12));
    f->addControl(grid, QStringLiteral("grid_ListaPrecios"), ControlKind::Custom);
    // Given its twip geometry after addControl, so that the grid has a design rectangle of 4500 by
    // 900 twips like the declared controls.
    Form::setTwipsGeometry(grid, QRect(300, 300, 4500, 900));
    return f;
}

// Two grids declared in the layout table (one with a hidden key column) and a progress bar.
std::unique_ptr<TestForm> rejillas()
{
    // clang-format off
    const QVector<GridColumn> columnas = {{.name = "Codigo", .caption = "Cod.", .width = 900, .hidden = true},
                                          {.name = "Nombre", .caption = "Producto", .width = 3000},
                                          {.name = "Precio", .caption = "Precio", .width = 1275}};
    // Both grids share the same three columns, including the hidden key, so the only difference
    // under test is the name: grid_ListaPrecios versus Grid.
    return std::make_unique<TestForm>(
        testFormSpec(QStringLiteral("frmPrueba"), 9000, 6000),
        QVector<ControlSpec>{
            {.name = "grid_ListaPrecios", .kind = ControlKind::Grid, .left = 300, .top = 300, .width = 6000,
             .height = 2400, .font = {"Verdana", 12}, .columns = columnas},
            {.name = "Grid", .kind = ControlKind::Grid, .left = 300, .top = 3000, .width = 6000, .height = 1500,
             .font = {"Verdana", 12}, .columns = columnas},
            {.name = "pbCarga", .kind = ControlKind::ProgressBar, .left = 300, .top = 4800, .width = 6000,
             .height = 300, .font = {"Verdana", 12}},
        });
    // clang-format on
}

// Reads a control's current geometry back in twips, the unit every expectation below is written
// in.
QRect tw(const Form &f, const char *name)
{
    return Form::twipsGeometry(f.control(QLatin1String(name)));
}

double pointSize(const Form &f, const char *name)
{
    return f.control(QLatin1String(name))->font().pointSizeF();
}

// Expected geometry after scaling. The position always follows the width and height ratios; with
// resize false the size is kept, as for controls that are only moved. Example: left 1500 at pw
// 0.78125 gives 1171.875, which rounds to 1172.
QRect scaled(const QRect &r, double pw, double pa, bool resize = true)
{
    return QRect(qRound(r.left() * pw),
                 qRound(r.top() * pa),
                 resize ? qRound(r.width() * pw) : r.width(),
                 resize ? qRound(r.height() * pa) : r.height());
}

} // namespace

// The window follows the screen's own rule, in either program.
void tst_ModificarTamanos::ratiosAndFormSize_data()
{
    QTest::addColumn<Programa>("programa");
    QTest::addColumn<WindowScaling>("regla");
    QTest::addColumn<QSize>("pantalla"); // pixels
    QTest::addColumn<QSize>("tamano");   // twips

    for (const Programa programa : {Programa::Principal, Programa::Stock}) {
        const char *nombre = programa == Programa::Principal ? "Principal" : "Stock";
        // At 800x600 the whole-display window is the screen in twips: 800*15 by 600*15, which is
        // 12000 by 9000.
        QTest::addRow("%s, whole display", nombre)
            << programa << WindowScaling::WholeDisplay << QSize(800, 600) << QSize(12000, 9000);
        QTest::addRow("%s, whole display, large screen", nombre)
            << programa << WindowScaling::WholeDisplay << QSize(1920, 1080) << QSize(28800, 16200);
        // Proportional multiplies the 9000 by 6000 design by the ratios. 9000*0.78125 = 7031.25
        // and 6000*(9000/11280) = 4787.2, which round to 7031 by 4787.
        QTest::addRow("%s, proportions kept", nombre)
            << programa << WindowScaling::Proportional << QSize(800, 600) << QSize(7031, 4787);
        // At 1920x1080 the ratios are 1.875 and 16200/11280. Applied to the 9000 by 6000 design
        // they give 16875 and 8617.
        QTest::addRow("%s, proportions kept, large screen", nombre)
            << programa << WindowScaling::Proportional << QSize(1920, 1080) << QSize(16875, 8617);
        // The design-size rule leaves the window at 9000 by 6000 whatever the screen.
        QTest::addRow("%s, design size", nombre)
            << programa << WindowScaling::DesignSize << QSize(800, 600) << QSize(9000, 6000);
    }
}

void tst_ModificarTamanos::ratiosAndFormSize()
{
    QFETCH(Programa, programa);
    QFETCH(WindowScaling, regla);
    QFETCH(QSize, pantalla);
    QFETCH(QSize, tamano);
    TestInstallation inst;
    inst.platform().setScreenSize(pantalla);
    auto f = screen(regla);
    // Rules are passed explicitly for each edition; the expected window size does not depend on
    // it.
    ModificarTamaños(*f, ReglasEscalado::para(programa));
    // The ratios are globals written by the call: screen pixels times 15 twips, over the 15360 by
    // 11280 reference.
    QCOMPARE(ProporcionAncho, pantalla.width() * 15 / 15360.0);
    QCOMPARE(ProporcionAlto, pantalla.height() * 15 / 11280.0);
    QCOMPARE(f->twipsGeometry().size(), tamano);
    // The pixel size must equal the twip size converted back, which proves the widget itself was
    // resized and not only its stored twips.
    QCOMPARE(f->size(), Form::toPixels(QRect(QPoint(), tamano)).size());
}

void tst_ModificarTamanos::controlsOnASmallScreen_data()
{
    QTest::addColumn<Programa>("programa");
    QTest::newRow("Principal") << Programa::Principal;
    QTest::newRow("Stock") << Programa::Stock;
}

void tst_ModificarTamanos::controlsOnASmallScreen()
{
    QFETCH(Programa, programa);
    TestInstallation inst;
    inst.platform().setScreenSize({800, 600}); // 12000 x 9000 twips
    auto f = screen();
    // Snapshots every control's design geometry before the call, so each control can be checked
    // against its own scaled value.
    std::map<QString, QRect> before;
    for (QWidget *w : f->controls())
        before[w->objectName()] = Form::twipsGeometry(w);

    ModificarTamaños(*f, ReglasEscalado::para(programa));

    // fr, the mean of the two ratios, is the font factor: (0.78125 + 0.7978723) / 2 = 0.7895612.
    const double pw = 0.78125, pa = 9000 / 11280.0, fr = (pw + pa) / 2;
    QCOMPARE(ProporcionAncho, pw);
    QVERIFY(qAbs(ProporcionAlto - 0.7978723) < 1e-7);
    QVERIFY(qAbs(fr - 0.7895612) < 1e-7);
    for (const char *n :
         {"fr1", "lblNombre", "txtNombre", "cmdAceptar", "lstEmpleados", "grid_ListaPrecios"})
        QCOMPARE(tw(*f, n), scaled(before[QLatin1String(n)], pw, pa));
    // Moved, not resized.
    QCOMPARE(tw(*f, "cboSalon"), scaled(before["cboSalon"], pw, pa, false));
    QCOMPARE(tw(*f, "lblSalonImagen"), scaled(before["lblSalonImagen"], pw, pa, false));
    // lblMesaImagen is resized only under the Principal rules and merely moved under Stock, while
    // lblSalonImagen is only moved in both.
    QCOMPARE(tw(*f, "lblMesaImagen"),
             scaled(before["lblMesaImagen"], pw, pa, programa == Programa::Principal));
    // The separator line gets full scaling of both position and length.
    QCOMPARE(tw(*f, "linSeparador"), scaled(before["linSeparador"], pw, pa));
    // Fonts of the listed kinds shrink; combo and list boxes keep theirs.
    for (const char *n : {"fr1", "lblNombre", "txtNombre", "lblSalonImagen", "grid_ListaPrecios"})
        QCOMPARE(pointSize(*f, n), 12 * fr);
    // The 10-point button shrinks by the same factor, to about 7.9 points.
    QCOMPARE(pointSize(*f, "cmdAceptar"), 10 * fr);
    QCOMPARE(pointSize(*f, "cboSalon"), 12.0);
    QCOMPARE(pointSize(*f, "lstEmpleados"), 12.0);
    // The price grid's columns follow the width.
    auto *grid = f->ctl<QTableWidget>(QStringLiteral("grid_ListaPrecios"));
    // Column 1 was 100 pixels, and 100*0.78125 = 78.125 rounds to 78.
    QCOMPARE(grid->horizontalHeader()->sectionSize(1), 78);
    // Pixels follow the twips, and the help button stays.
    QCOMPARE(f->control(QStringLiteral("fr1"))->geometry(), Form::toPixels(tw(*f, "fr1")));
    QVERIFY(!f->control(QStringLiteral("cmdAyuda"))->isHidden());
}

void tst_ModificarTamanos::largerScreenGrowsControlsButNotFonts()
{
    TestInstallation inst;
    inst.platform().setScreenSize({1920, 1080});
    auto f = screen();
    const QRect fr1 = tw(*f, "fr1");
    ModificarTamaños(*f);
    // Both ratios exceed one here (1.875 and about 1.436), so fr1 grows while fonts keep their
    // design size.
    QCOMPARE(tw(*f, "fr1"), scaled(fr1, 1.875, 16200 / 11280.0));
    QCOMPARE(pointSize(*f, "lblNombre"), 12.0);
    QCOMPARE(pointSize(*f, "cmdAceptar"), 10.0);
}

void tst_ModificarTamanos::referenceScreenChangesNothing()
{
    TestInstallation inst;
    // 1024x752 pixels is exactly the 15360 by 11280 twip reference, so both ratios come out as 1.
    inst.platform().setScreenSize({1024, 752});
    auto f = screen();
    std::map<QString, QRect> before;
    for (QWidget *w : f->controls())
        before[w->objectName()] = Form::twipsGeometry(w);
    ModificarTamaños(*f);
    QCOMPARE(ProporcionAncho, 1.0);
    QCOMPARE(ProporcionAlto, 1.0);
    QCOMPARE(f->twipsGeometry().size(), QSize(15360, 11280));
    for (QWidget *w : f->controls())
        QCOMPARE(Form::twipsGeometry(w), before[w->objectName()]);
    QCOMPARE(pointSize(*f, "lblNombre"), 12.0);
    // A run with nothing to change must also log nothing, so no Errores.log may appear in the
    // program folder.
    QVERIFY(!QFile::exists(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log"))));
}

void tst_ModificarTamanos::gridColumnsAndProgressBar_data()
{
    QTest::addColumn<Programa>("programa");
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<bool>("columnasDeGrid"); // whether the grid named "Grid" scales its columns

    QTest::newRow("Principal 800x600") << Programa::Principal << QSize(800, 600) << false;
    QTest::newRow("Principal 1920x1080") << Programa::Principal << QSize(1920, 1080) << false;
    QTest::newRow("Stock 800x600") << Programa::Stock << QSize(800, 600) << true;
    QTest::newRow("Stock 1920x1080") << Programa::Stock << QSize(1920, 1080) << true;
}

void tst_ModificarTamanos::gridColumnsAndProgressBar()
{
    QFETCH(Programa, programa);
    QFETCH(QSize, pantalla);
    QFETCH(bool, columnasDeGrid);
    TestInstallation inst;
    inst.platform().setScreenSize(pantalla);
    // The edition reaches ModificarTamaños only through Entorno here, because the call below
    // passes no rules.
    Entorno().programa = programa;
    auto f = rejillas();
    const QRect lista = tw(*f, "grid_ListaPrecios");
    const QRect barra = tw(*f, "pbCarga");

    ModificarTamaños(*f);

    // The ratios are read back from the globals, so one body serves both screen sizes.
    const double pw = ProporcionAncho, pa = ProporcionAlto, fr = (pw + pa) / 2;
    // Placed and sized like any control.
    QCOMPARE(tw(*f, "grid_ListaPrecios"), scaled(lista, pw, pa));
    QCOMPARE(tw(*f, "pbCarga"), scaled(barra, pw, pa));
    QCOMPARE(f->control(QStringLiteral("pbCarga"))->geometry(),
             Form::toPixels(scaled(barra, pw, pa)));
    // Grids take the font step; progress bars do not.
    QCOMPARE(pointSize(*f, "grid_ListaPrecios"), fr < 1 ? 12 * fr : 12.0);
    QCOMPARE(pointSize(*f, "Grid"), fr < 1 ? 12 * fr : 12.0);
    QCOMPARE(pointSize(*f, "pbCarga"), 12.0);

    const QList<int> diseno = {900, 3000, 1275};
    for (const char *nombre : {"grid_ListaPrecios", "Grid"}) {
        auto *g = f->ctl<GridView>(QLatin1String(nombre));
        // Only Grid under Principal keeps its design widths, and every other case scales by the
        // width ratio. Example at 800x600: 3000*0.78125 = 2343.75, giving 2344 twips, and 2344/15
        // rounds to 156 header pixels.
        const double r
            = (QLatin1String(nombre) == QLatin1String("Grid") && !columnasDeGrid) ? 1.0 : pw;
        for (int c = 0; c < diseno.size(); ++c) {
            const int twips = qRound(diseno.at(c) * r);
            QCOMPARE(g->columnWidthTwips(c), twips);
            // Hidden columns still get a scaled twip width, but they have no visible header
            // section to compare.
            if (!g->isColumnHidden(c))
                QCOMPARE(g->horizontalHeader()->sectionSize(c), qRound(twips / 15.0));
        }
        // Scaling does not bring the hidden key into view.
        QVERIFY(g->isColumnHidden(0));
    }
}

void tst_ModificarTamanos::stockGivesEveryFormTheMenuColour()
{
    TestInstallation inst;
    Entorno().programa = Programa::Stock;
    // The colour is supplied through a callback in Entorno, and the form's back colour must end up
    // equal to the value it returns.
    Entorno().colorFondoMenu = [] { return qint64(0xE0E0E0); };
    // DesignSize keeps the window at 9000 by 6000, which shows the colour is applied even when no
    // resizing happens.
    auto f = screen(WindowScaling::DesignSize);
    ModificarTamaños(*f);
    QCOMPARE(f->formBackColour(), 0xE0E0E0);
    QCOMPARE(f->twipsGeometry().size(), QSize(9000, 6000));
}

void tst_ModificarTamanos::connectionNoticeScalesUnlessTheLauncherShowsIt()
{
    TestInstallation inst;
    inst.platform().setScreenSize({800, 600});
    // Built with true, the notice scales itself when loaded. Built with false, as when the
    // launcher shows it, loading leaves its design geometry in place.
    frmAvisoConexion escalado(true);
    escalado.load();
    QCOMPARE(escalado.twipsGeometry().size(), QSize(12000, 9000));
    QCOMPARE(Form::twipsGeometry(escalado.control(QStringLiteral("Frame3"))),
             scaled(QRect(4935, 1935, 9810, 6885), 0.78125, 9000 / 11280.0));
    frmAvisoConexion lanzador(false);
    lanzador.load();
    // The unscaled notice keeps its 15360 by 11460 design window, and Frame3 keeps its design
    // twips.
    QCOMPARE(lanzador.twipsGeometry().size(), QSize(15360, 11460));
    QCOMPARE(Form::twipsGeometry(lanzador.control(QStringLiteral("Frame3"))),
             QRect(4935, 1935, 9810, 6885));
}

void tst_ModificarTamanos::picturesFollowTheirControls_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void tst_ModificarTamanos::picturesFollowTheirControls()
{
    QFETCH(QSize, pantalla);
    TestInstallation inst;
    inst.platform().setScreenSize(pantalla);
    const QString archivo = QDir(inst.path()).filePath(QStringLiteral("foto.png"));
    QPixmap foto(64, 64);
    foto.fill(Qt::red);
    // A real PNG on disk gives cmdFoto a file picture whose icon size can be measured before and
    // after scaling.
    QVERIFY(foto.save(archivo));
    TestForm f(testFormSpec(QStringLiteral("frmPrueba")),
               {{.name = "cmdSalir",
                 .kind = ControlKind::CommandButton,
                 .left = 600,
                 .top = 600,
                 .width = 3000,
                 .height = 900,
                 .flags = ControlFlag::Graphical},
                {.name = "cmdFoto",
                 .kind = ControlKind::CommandButton,
                 .left = 600,
                 .top = 2000,
                 .width = 1500,
                 .height = 1500,
                 .picture = archivo},
                {.name = "imgLogo",
                 .kind = ControlKind::Image,
                 .left = 6000,
                 .top = 600,
                 .width = 3000,
                 .height = 2000}});
    auto *salir = f.ctl<QPushButton>(QStringLiteral("cmdSalir"));
    auto *conFoto = f.ctl<QPushButton>(QStringLiteral("cmdFoto"));
    auto *logo = f.ctl<QLabel>(QStringLiteral("imgLogo"));
    // cmdSalir gets a drawn exit picture laid out by exitLayout and imgLogo a drawn warning
    // picture. Both must be redrawn at the new size rather than stretched.
    Pictures::setPicture(salir, Pictures::exitPicture(QStringLiteral("Salir")));
    Pictures::setPicture(logo, Pictures::warning);
    const QSize salirAntes = salir->size();
    const QSize fotoAntes = conFoto->iconSize();
    // Precondition: before scaling, the icon already fills the picture area that exitLayout
    // computes for the button's design size.
    QCOMPARE(salir->iconSize(),
             Pictures::exitLayout(salir->size(), QStringLiteral("Salir")).picture);

    ModificarTamaños(f);

    // Both screen sizes change the button, so the redraw path is actually exercised.
    QVERIFY(salir->size() != salirAntes);
    const QSize area = Pictures::exitLayout(salir->size(), QStringLiteral("Salir")).picture;
    QCOMPARE(salir->iconSize(), area);
    // Drawn again at the new size, not stretched from the design-size picture.
    QCOMPARE(salir->icon().availableSizes(), QList<QSize>{area});
    QCOMPARE(logo->pixmap().size(), logo->size());
    // A picture from a file keeps its share of the button.
    const double pw = ProporcionAncho, pa = ProporcionAlto;
    // A file icon scales by pw in width and pa in height separately, and rounding may leave it one
    // pixel off the exact product.
    QVERIFY2(qAbs(conFoto->iconSize().width() - fotoAntes.width() * pw) <= 1,
             qPrintable(QString::number(conFoto->iconSize().width())));
    QVERIFY(qAbs(conFoto->iconSize().height() - fotoAntes.height() * pa) <= 1);
}

QTEST_MAIN(tst_ModificarTamanos)
#include "tst_modificartamanos.moc"
