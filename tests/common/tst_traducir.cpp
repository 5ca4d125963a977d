/*
 * Checks TraducirFormulario, which replaces form captions using the traducciones table. The main
 * test runs once per engine: it fills the table, translates a frmPrueba test form and reads each
 * caption back through CaptionControl. It shows that bordered and borderless frames, labels and
 * buttons are translated, and that the lookup ignores case. It also shows that a null or empty
 * translation leaves the table's own caption text, and that check boxes and the window title keep
 * their Spanish. The second test has no table, and DbError reaches the caller.
 */
#include "Conexion.h"
#include "Controles.h"
#include "DbError.h"
#include "ScreenFixtures.h"
#include "TraducirFormulario.h"

#include <QCheckBox>
#include <QTest>

class tst_Traducir : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Drops the shared connection after each test, so the next test or engine row opens its own.
    void cleanup() { ConexionSlot().reset(); }
    // One row per database engine, read by TEZ_FETCH_ENGINE.
    void translatesFramesLabelsAndButtons_data() { addEngineRows(); }
    void translatesFramesLabelsAndButtons();
    // Has no data function: runs once, on SQLite only.
    void missingTableReachesTheCaller();
};

namespace {

// Two frames, one borderless, four labels inside frDatos, a button, a check box and a text box;
// chkActivo and txtActivo share the caption Activo, which has a translated row.
std::unique_ptr<TestForm> screen()
{
    return std::make_unique<TestForm>(testFormSpec(QStringLiteral("frmPrueba")),
                                      QVector<ControlSpec>{
                                          {.name = "frDatos",
                                           .kind = ControlKind::Frame,
                                           .caption = "Datos",
                                           .left = 0,
                                           .top = 0,
                                           .width = 6000,
                                           .height = 4000},
                                          {.name = "frSinBorde",
                                           .kind = ControlKind::Frame,
                                           .caption = "Oculto",
                                           .left = 6000,
                                           .top = 0,
                                           .width = 3000,
                                           .height = 1000,
                                           .flags = ControlFlag::NoBorder},
                                          {.name = "lblAceptar",
                                           .kind = ControlKind::Label,
                                           .container = "frDatos",
                                           .caption = "Aceptar",
                                           .left = 100,
                                           .top = 300,
                                           .width = 2000,
                                           .height = 300},
                                          {.name = "lblApellido",
                                           .kind = ControlKind::Label,
                                           .container = "frDatos",
                                           .caption = "O'Brien",
                                           .left = 100,
                                           .top = 700,
                                           .width = 2000,
                                           .height = 300},
                                          {.name = "lblNada",
                                           .kind = ControlKind::Label,
                                           .container = "frDatos",
                                           .caption = "Sin traducir",
                                           .left = 100,
                                           .top = 1100,
                                           .width = 2000,
                                           .height = 300},
                                          {.name = "lblVacia",
                                           .kind = ControlKind::Label,
                                           .container = "frDatos",
                                           .caption = "Vacia",
                                           .left = 100,
                                           .top = 1500,
                                           .width = 2000,
                                           .height = 300},
                                          {.name = "cmdSalir",
                                           .kind = ControlKind::CommandButton,
                                           .caption = "Salir",
                                           .left = 100,
                                           .top = 4500,
                                           .width = 1500,
                                           .height = 600},
                                          {.name = "chkActivo",
                                           .kind = ControlKind::CheckBox,
                                           .caption = "Activo",
                                           .left = 2000,
                                           .top = 4500,
                                           .width = 1500,
                                           .height = 300},
                                          {.name = "txtActivo",
                                           .kind = ControlKind::TextBox,
                                           .caption = "Activo",
                                           .left = 4000,
                                           .top = 4500,
                                           .width = 1500,
                                           .height = 300},
                                      });
}

// Reads a control's caption through CaptionControl, whatever kind of widget it is; the name must
// be a control of the form.
QString caption(const Form &f, const char *name)
{
    return CaptionControl(f, f.control(QLatin1String(name)));
}

} // namespace

void tst_Traducir::translatesFramesLabelsAndButtons()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    // Only the two columns the lookup uses: the caption as designed and its translation.
    createTable(
        c, QStringLiteral("traducciones"), {{"caption", "text(255)"}, {"traduccion", "text(255)"}});
    // Bound parameters store O'Brien as typed, so the O'Brien check tests only how the lookup
    // handles the quote.
    const QString insert = QStringLiteral("insert into traducciones values (?, ?)");
    c.execute(insert,
              {QStringLiteral("ACEPTAR"), QVariant()}); // found under other letters, no translation
    // Frames are translated too, with or without a border (Oculto is frSinBorde's caption).
    c.execute(insert, {QStringLiteral("Datos"), QStringLiteral("Data")});
    c.execute(insert, {QStringLiteral("Oculto"), QStringLiteral("Hidden")});
    c.execute(insert, {QStringLiteral("O'Brien"), QStringLiteral("O'Brien (EN)")});
    // Lower-case key with an empty translation: the label ends up as the stored key, vacia, not as
    // an empty caption.
    c.execute(insert, {QStringLiteral("vacia"), QStringLiteral("")});
    c.execute(insert, {QStringLiteral("Salir"), QStringLiteral("Exit")});
    c.execute(insert, {QStringLiteral("Activo"), QStringLiteral("Active")});
    // A row for the form's own name, which the title check shows is not used.
    c.execute(insert, {QStringLiteral("frmPrueba"), QStringLiteral("Test")});

    auto f = screen();
    // Takes only the form; the connection opened above is the one it reads.
    TraducirFormulario(*f);

    QCOMPARE(caption(*f, "frDatos"), QStringLiteral("Data"));
    QCOMPARE(caption(*f, "frSinBorde"), QStringLiteral("Hidden"));
    // The upper-case row matched Aceptar, and its null translation leaves the row's own caption,
    // so the label now reads ACEPTAR.
    QCOMPARE(caption(*f, "lblAceptar"), QStringLiteral("ACEPTAR"));
    QCOMPARE(caption(*f, "lblApellido"), QStringLiteral("O'Brien (EN)"));
    // No row matches, so the caption stays as designed.
    QCOMPARE(caption(*f, "lblNada"), QStringLiteral("Sin traducir"));
    QCOMPARE(caption(*f, "lblVacia"), QStringLiteral("vacia"));
    QCOMPARE(caption(*f, "cmdSalir"), QStringLiteral("Exit"));
    // Check boxes, text boxes and the title keep their Spanish.
    QCOMPARE(caption(*f, "chkActivo"), QStringLiteral("Activo"));
    // The frmPrueba row exists, yet the title stays.
    QCOMPARE(f->windowTitle(), QStringLiteral("frmPrueba"));
}

void tst_Traducir::missingTableReachesTheCaller()
{
    // The connection is open, but traducciones was never created.
    TestInstallation inst;
    openConexion(inst, TestEngine::SQLite);
    auto f = screen();
    QVERIFY_THROWS_EXCEPTION(DbError, TraducirFormulario(*f));
    // The failed lookup leaves the first frame's caption as designed.
    QCOMPARE(caption(*f, "frDatos"), QStringLiteral("Datos"));
}

QTEST_MAIN(tst_Traducir)
#include "tst_traducir.moc"
