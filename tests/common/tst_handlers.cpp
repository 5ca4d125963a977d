/*
 * Exercises how a Form wraps its event handlers. An exception escaping a click, change, timer,
 * item or custom-widget handler is caught and written to Errores.log in the installation's program
 * folder as "<form>_<control>_<event>, Descripcion: <text>". It is also shown once in a critical
 * dialog, and the screen stays usable. Each test builds a fresh TestInstallation and form,
 * connects a handler through onClick, onChange, onTimer or on, triggers the widget, then reads the
 * log and the recorded dialogs. Other tests check that lookups of absent or mismatched controls
 * throw MissingControl, and that CargaPantalla runs every load step and logs only the last failure
 * under "<form>_Load".
 */
#include "ButtonPanel.h"
#include "CargaPantalla.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "ScreenFixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using Fallo = std::function<void()>;
using Conectar = std::function<void(Form &, const Fallo &)>;
using Disparar = std::function<void(Form &)>;
// Registering the std::function aliases as metatypes lets QTest::addColumn and QFETCH carry the
// failing action, the connector and the trigger as data-row values.
Q_DECLARE_METATYPE(Fallo)
Q_DECLARE_METATYPE(Conectar)
Q_DECLARE_METATYPE(Disparar)

class tst_Handlers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt calls cleanup after every test function and data row, so an error window one row opened
    // does not carry over into the next.
    void cleanup() { CerrarVentanaError(); }
    void uncaughtFailureIsLoggedShownAndTheScreenGoesOn_data();
    void uncaughtFailureIsLoggedShownAndTheScreenGoesOn();
    void everyKindOfHandlerIsCaughtUnderItsName_data();
    void everyKindOfHandlerIsCaughtUnderItsName();
    void memberHandlersAndSignalArguments();
    void missingControlsFailLoudly();
    void loadKeepsTheLastFailureUnderTheLoadCode();
    void loadWithoutFailureLogsNothing();
};

namespace {

// A log that cannot be opened, such as one never written, reads as an empty string, so a
// comparison with an expected line fails instead of throwing.
QString logText(const TestInstallation &inst)
{
    QFile f(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll());
}

bool logExists(const TestInstallation &inst)
{
    return QFile::exists(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log")));
}

// Builds the test form "frmPrueba" with one control of each kind the handler tests trigger.
// ButtonPanel is added by hand as a custom control.
std::unique_ptr<TestForm> screen()
{
    auto f = std::make_unique<TestForm>(
        testFormSpec(QStringLiteral("frmPrueba"), 9000, 6000),
        QVector<ControlSpec>{
            {.name = "cmdAceptar",
             .kind = ControlKind::CommandButton,
             .caption = "Aceptar",
             .left = 300,
             .top = 300,
             .width = 1200,
             .height = 600},
            {.name = "chkMarca",
             .kind = ControlKind::CheckBox,
             .caption = "Marca",
             .left = 300,
             .top = 1000,
             .width = 1200,
             .height = 300},
            {.name = "txtNombre",
             .kind = ControlKind::TextBox,
             .left = 300,
             .top = 1500,
             .width = 3000,
             .height = 450},
            {.name = "txtNotas",
             .kind = ControlKind::TextBox,
             .left = 300,
             .top = 2000,
             .width = 3000,
             .height = 900,
             .flags = ControlFlag::Multiline},
            {.name = "lstEmpleados",
             .kind = ControlKind::ListBox,
             .left = 3600,
             .top = 300,
             .width = 2000,
             .height = 1200},
            {.name = "tmrAviso", .kind = ControlKind::Timer, .interval = 1},
        });
    // Parented to the form, so Qt deletes it with the form; addControl makes it reachable by name
    // like the controls built from specs.
    auto *panel = new ButtonPanel(f.get());
    f->addControl(panel, QStringLiteral("PanelEmpleados"), ControlKind::Custom);
    // One item lets the item-view row emit itemClicked with item(0) rather than a null item.
    qobject_cast<QListWidget *>(f->control(QStringLiteral("lstEmpleados")))
        ->addItem(QStringLiteral("Ana"));
    return f;
}

} // namespace

void tst_Handlers::uncaughtFailureIsLoggedShownAndTheScreenGoesOn_data()
{
    // Each row pairs a throwing action with the description the log and dialog must show. DbError
    // and std::exception contribute their own message; any other thrown value is reported as
    // "Error desconocido".
    QTest::addColumn<Fallo>("fallo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("failing statement")
        << Fallo([] { throw DbError(QStringLiteral("near \"selec\": syntax error")); })
        << QStringLiteral("near \"selec\": syntax error");
    QTest::newRow("standard exception")
        << Fallo([] { throw std::runtime_error("disco lleno"); }) << QStringLiteral("disco lleno");
    QTest::newRow("anything else")
        << Fallo([] { throw 42; }) << QStringLiteral("Error desconocido");
}

void tst_Handlers::uncaughtFailureIsLoggedShownAndTheScreenGoesOn()
{
    QFETCH(Fallo, fallo);
    QFETCH(QString, texto);
    TestInstallation inst;
    auto f = screen();
    f->showModeless();
    int pulsaciones = 0;
    // The handler fails only on its first call, so the second click shows whether the connection
    // survived the exception.
    f->onClick(QStringLiteral("cmdAceptar"), [&] {
        ++pulsaciones;
        if (pulsaciones == 1)
            fallo();
    });

    auto *aceptar = f->ctl<QPushButton>(QStringLiteral("cmdAceptar"));
    aceptar->click();
    // The log line joins form, control and event with underscores, then the description, ended
    // with CRLF.
    QCOMPARE(logText(inst),
             QStringLiteral("frmPrueba_cmdAceptar_Click, Descripcion: %1\r\n").arg(texto));
    QCOMPARE(inst.dialogs().shown.size(), 1);
    QVERIFY2(inst.dialogs().shown.first().text.contains(texto),
             qPrintable(inst.dialogs().shown.first().text));
    QVERIFY(
        inst.dialogs().shown.first().text.contains(QStringLiteral("frmPrueba_cmdAceptar_Click")));
    QCOMPARE(inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);

    // The screen is still there and the next press works.
    aceptar->click();
    QCOMPARE(pulsaciones, 2);
    QVERIFY(f->isVisible());
    // A handler that no longer throws adds no dialog, so the count is still the single one from
    // the first press.
    QCOMPARE(inst.dialogs().shown.size(), 1);
}

void tst_Handlers::everyKindOfHandlerIsCaughtUnderItsName_data()
{
    // Each row connects the throwing handler to one control and signal, fires that signal, and
    // gives the code the failure must be logged under.
    QTest::addColumn<Conectar>("conectar");
    QTest::addColumn<Disparar>("disparar");
    QTest::addColumn<QString>("codigo");

    QTest::newRow("check box") << Conectar([](Form &f, const Fallo &h) {
        f.onClick(QStringLiteral("chkMarca"), h);
    }) << Disparar([](Form &f) { f.ctl<QCheckBox>(QStringLiteral("chkMarca"))->click(); })
                               << QStringLiteral("frmPrueba_chkMarca_Click");
    QTest::newRow("timer") << Conectar([](Form &f, const Fallo &h) {
        f.onTimer(QStringLiteral("tmrAviso"), h);
    }) << Disparar([](Form &f) {
        // The timer is made single-shot and started by hand. QTRY_VERIFY spins the event loop
        // until it has fired and stopped, so the handler has run before the log is read.
        QTimer *t = f.timer(QStringLiteral("tmrAviso"));
        t->setSingleShot(true);
        t->start();
        QTRY_VERIFY(!t->isActive());
    }) << QStringLiteral("frmPrueba_tmrAviso_Timer");
    QTest::newRow("text box") << Conectar([](Form &f, const Fallo &h) {
        f.onChange(QStringLiteral("txtNombre"), h);
    }) << Disparar([](Form &f) {
        auto *caja = f.ctl<QLineEdit>(QStringLiteral("txtNombre"));
        // Appending a character makes the text really change on each of the two triggers.
        caja->setText(caja->text() + QLatin1Char('x'));
    }) << QStringLiteral("frmPrueba_txtNombre_Change");
    QTest::newRow("multi-line text box") << Conectar([](Form &f, const Fallo &h) {
        f.onChange(QStringLiteral("txtNotas"), h);
    }) << Disparar([](Form &f) {
        f.ctl<QPlainTextEdit>(QStringLiteral("txtNotas"))->setPlainText(QStringLiteral("x"));
    }) << QStringLiteral("frmPrueba_txtNotas_Change");
    QTest::newRow("item view") << Conectar([](Form &f, const Fallo &h) {
        // The generic on() takes the control, a signal of its widget class and the event code; the
        // form name is prefixed to that code in the log.
        f.on(QStringLiteral("lstEmpleados"),
             &QListWidget::itemClicked,
             QStringLiteral("lstEmpleados_Click"),
             h);
    }) << Disparar([](Form &f) {
        auto *lista = f.ctl<QListWidget>(QStringLiteral("lstEmpleados"));
        Q_EMIT lista->itemClicked(lista->item(0));
    }) << QStringLiteral("frmPrueba_lstEmpleados_Click");
    QTest::newRow("custom widget") << Conectar([](Form &f, const Fallo &h) {
        f.on(QStringLiteral("PanelEmpleados"),
             &ButtonPanel::BotonPulsado,
             QStringLiteral("PanelEmpleados_BotonPulsado"),
             h);
    }) << Disparar([](Form &f) {
        // The signal carries three arguments while the handler takes none, so the wrapper accepts
        // handlers that ignore the signal's arguments.
        Q_EMIT f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"))
            ->BotonPulsado(QStringLiteral("1"), QStringLiteral("Ana"), 0);
    }) << QStringLiteral("frmPrueba_PanelEmpleados_BotonPulsado");
}

void tst_Handlers::everyKindOfHandlerIsCaughtUnderItsName()
{
    QFETCH(Conectar, conectar);
    QFETCH(Disparar, disparar);
    QFETCH(QString, codigo);
    TestInstallation inst;
    auto f = screen();
    f->load();
    int veces = 0;
    conectar(*f, [&] {
        ++veces;
        throw DbError(QStringLiteral("fallo %1").arg(veces));
    });

    disparar(*f);
    QCOMPARE(logText(inst), codigo + QStringLiteral(", Descripcion: fallo 1\r\n"));
    QCOMPARE(inst.dialogs().shown.size(), 1);
    disparar(*f);
    QCOMPARE(veces, 2);
    // After the second failure the log holds only the "fallo 2" line, so each logged failure
    // replaces the file's contents.
    QCOMPARE(logText(inst), codigo + QStringLiteral(", Descripcion: fallo 2\r\n"));
}

namespace {
// A Form subclass that builds its controls in the constructor and binds private member functions
// as handlers, one of them receiving the signal's int argument.
class Pantalla : public Form
{
public:
    Pantalla()
    {
        build(
            testFormSpec(QStringLiteral("frmPantalla"), 6000, 3000),
            {{.name = "cmdSalir", .kind = ControlKind::CommandButton, .width = 1200, .height = 600},
             {.name = "lstMesas",
              .kind = ControlKind::ListBox,
              .top = 700,
              .width = 1200,
              .height = 600}});
        onClick(QStringLiteral("cmdSalir"), &Pantalla::cmdSalir_Click);
        on(QStringLiteral("lstMesas"),
           &QListWidget::currentRowChanged,
           QStringLiteral("lstMesas_Click"),
           &Pantalla::lstMesas_Click);
    }
    int salidas = 0;
    // -2 is a value currentRowChanged never delivers (it sends -1 or a row index), so reading 1
    // shows the handler really ran.
    int fila = -2;

private:
    void cmdSalir_Click()
    {
        ++salidas;
        // A member handler's std::logic_error is logged with its what() text under the subclass's
        // form name.
        throw std::logic_error("sin salida");
    }
    void lstMesas_Click(int f) { fila = f; }
};
} // namespace

void tst_Handlers::memberHandlersAndSignalArguments()
{
    TestInstallation inst;
    Pantalla p;
    p.load();
    p.ctl<QPushButton>(QStringLiteral("cmdSalir"))->click();
    QCOMPARE(p.salidas, 1);
    QCOMPARE(logText(inst),
             QStringLiteral("frmPantalla_cmdSalir_Click, Descripcion: sin salida\r\n"));

    auto *mesas = p.ctl<QListWidget>(QStringLiteral("lstMesas"));
    mesas->addItems({QStringLiteral("1"), QStringLiteral("2")});
    mesas->setCurrentRow(1);
    QCOMPARE(p.fila, 1);
}

void tst_Handlers::missingControlsFailLoudly()
{
    TestInstallation inst;
    auto f = screen();
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->control(QStringLiteral("cmdNoExiste")));
    // Asks for cmdAceptar at index 1, which does not exist.
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->control(QStringLiteral("cmdAceptar"), 1));
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->ctl<QPushButton>(QStringLiteral("cmdNoExiste")));
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->timer(QStringLiteral("tmrNoExiste")));
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->onClick(QStringLiteral("cmdNoExiste"), [] {}));
    // A control of another kind than the signal's is as much a mistake as a missing one.
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->onClick(QStringLiteral("txtNombre"), [] {}));
    QVERIFY_THROWS_EXCEPTION(MissingControl, f->onTimer(QStringLiteral("cmdAceptar"), [] {}));

    // Asking on purpose.
    QVERIFY(!f->findControl(QStringLiteral("cmdNoExiste")));
    QVERIFY(!f->findTimer(QStringLiteral("tmrNoExiste")));
    // findControl ignores case: "CMDACEPTAR" finds the same widget that control() returns for
    // "cmdAceptar".
    QCOMPARE(f->findControl(QStringLiteral("CMDACEPTAR")),
             f->control(QStringLiteral("cmdAceptar")));
    QVERIFY(f->findTimer(QStringLiteral("tmrAviso")));
}

void tst_Handlers::loadKeepsTheLastFailureUnderTheLoadCode()
{
    TestInstallation inst;
    auto f = screen();
    QStringList pasos;
    {
        // Each paso runs its step and catches what it throws, keeping the failure pending; nothing
        // is written until terminar() or destruction.
        CargaPantalla carga(*f, DatosCarga{});
        carga.paso([&] {
            pasos << QStringLiteral("1");
            throw DbError(QStringLiteral("primero"));
        });
        carga.paso([&] {
            pasos << QStringLiteral("2");
            // control() on an absent name throws MissingControl, whose message replaces the
            // DbError from step 1 as the kept failure.
            f->control(QStringLiteral("cmdNoExiste"));
        });
        carga.paso([&] { pasos << QStringLiteral("3"); });
        QVERIFY(carga.fallo());
        QVERIFY(!logExists(inst));
        // terminar() logs the pending failure and answers true, then clears it, so fallo() turns
        // false and a second terminar() has nothing to log.
        QVERIFY(carga.terminar());
        QVERIFY(!carga.fallo());
        QVERIFY(!carga.terminar());
    }
    // Every step ran; only the last failure is kept, under the screen's load code.
    QCOMPARE(pasos, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(logText(inst),
             QStringLiteral(
                 "frmPrueba_Load, Descripcion: No existe el control cmdNoExiste en frmPrueba\r\n"));
    QVERIFY(inst.dialogs().shown.isEmpty());

    {
        // A load that ends without terminar() still logs what is pending.
        CargaPantalla carga(*f, DatosCarga{});
        carga.paso([] { throw std::runtime_error("al final"); });
    }
    QCOMPARE(logText(inst), QStringLiteral("frmPrueba_Load, Descripcion: al final\r\n"));
}

void tst_Handlers::loadWithoutFailureLogsNothing()
{
    TestInstallation inst;
    auto f = screen();
    // Spanish needs no translation, so no statement runs without a connection.
    CargaPantalla carga(*f, DatosCarga{.idioma = QStringLiteral("CASTELLANO")});
    carga.traduccion().paso([] {});
    QVERIFY(!carga.fallo());
    QVERIFY(!carga.terminar());
    QVERIFY(!logExists(inst));
    // Any other language looks the captions up, here without a connection.
    CargaPantalla(*f, DatosCarga{.idioma = QStringLiteral("INGLES")}).traduccion();
    QVERIFY2(logText(inst).startsWith(QStringLiteral("frmPrueba_Load, Descripcion: ")),
             qPrintable(logText(inst)));
}

QTEST_MAIN(tst_Handlers)
#include "tst_handlers.moc"
