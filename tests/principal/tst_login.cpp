/*
 * Exercises the employee login screen (frmClave1024) against small SQLite and PostgreSQL
 * databases. Each test builds tables with crearBase, or the shipped schema in the last test, then
 * fills the shared Globales() state with CargarEmpleados and CargarOpcionColorPanel before the
 * form is loaded, as abrir does. It then drives the form with clicks, typed text, on-screen keys
 * and real key presses. Results are read from the fake dialog log, the form's loaded flag,
 * Globales().EmpleadoActual and the Empleado column of this terminal's opciones_terminal row. init
 * gives every test the same terminal identity, and cleanup fails any test that left text in the
 * error log.
 */
#include "ActualizarBaseDatos.h"
#include "ButtonPanel.h"
#include "Conexion.h"
#include "DemoData.h"
#include "ErrorLog.h"
#include "Gerencia.h"
#include "Globales.h"
#include "Login.h"
#include "ModificarTamanos.h"
#include "OnScreenKeyboard.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "ShippedDatabase.h"
#include "VbColor.h"
#include "frmClave1024.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// QtTest runs these private slots in declaration order, with init before each and cleanup after
// it; a slot's `_data` function supplies its rows.
class tst_Login : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void employeeButtonsCarryNoPassword_data() { addEngineRows(); }
    void employeeButtonsCarryNoPassword();
    void panelColourOption_data();
    void panelColourOption();

    void aceptarWithNobodyChosen();
    void passwords_data();
    void passwords();
    void changesAfterLoadCountAtOnce_data() { addEngineRows(); }
    void changesAfterLoadCountAtOnce();
    void choosingShowsTheUserName();
    void demoPasswordFilledIn_data();
    void demoPasswordFilledIn();

    void managementWithoutStoredPassword_data();
    void managementWithoutStoredPassword();
    void newManagementPasswordRefused_data();
    void newManagementPasswordRefused();
    void wrongManagementPasswordsWait();

    void onScreenKeyboard_data();
    void onScreenKeyboard();
    void realKeyboard();
    void countdown();
    void panelLayoutOnShortScreens_data();
    void panelLayoutOnShortScreens();
    void messagesNeverStack();
    void onTheDemoDatabase_data() { addEngineRows(); }
    void onTheDemoDatabase();
};

namespace {

// Terminal of the tests: identity parts "111" and "AB"; a second terminal "222CD" beside it.
const QString kTerminal = QStringLiteral("111AB");
// A second terminal whose row must never change, so the tests can show that a login writes only
// the row of the terminal built from Identificador1 and Identificador2.
const QString kOtroTerminal = QStringLiteral("222CD");

// Builds four employees, inserted out of code order as 1, 5, 6, 3 so that sorting is proven by the
// tests. Employee 1 has a photo and a colour, 5 has a Null surname and colour, 6 has no user name
// or password, and 3 is dismissed. Also creates one VALORES_FIJOS row holding the management
// password with the wipe flag off, two terminal rows, an empty relaciones_fijas and a colour
// catalogue filled by InsertarEsquemasColor.
void crearBase(Connection &c)
{
    createTable(c,
                QStringLiteral("empleados"),
                {{"codigo", "long"},
                 {"nombre", "text(50)"},
                 {"apellidos", "text(100)"},
                 {"Usuario", "text(50)"},
                 {"clave", "text(50)"},
                 {"baja", "bit"},
                 {"color", "long"},
                 {"foto", "text(255)"}});
    const QString emp = QStringLiteral("insert into empleados values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant null;
    c.execute(emp, {1, "Juan", "García Pérez", "JUAN", "JUAN", false, 255, "juan.png"});
    c.execute(emp, {5, "Pedro", null, "pedro", "Secreta", false, null, null});
    c.execute(emp, {6, "Rosa", "Martí", null, null, false, null, null});
    c.execute(emp, {3, "Luis", "Baja", "LUIS", "LUIS", true, null, null});
    createTable(c,
                QStringLiteral("VALORES_FIJOS"),
                {{"ClaveGerencia", "text(50)"}, {"EliminarDatos", "bit"}});
    c.execute(QStringLiteral("insert into VALORES_FIJOS values (?, ?)"), {"Jefe", false});
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"},
                 {"Id_Color", "long"},
                 {"ColorPredefinido", "bit"},
                 {"Empleado", "long"},
                 {"Tienda", "text(50)"}});
    // Both terminals start with Empleado 7, the same value init puts in EmpleadoActual. 7 is no
    // employee code, so any other value read back proves that a login wrote the row.
    for (const QString &t : {kTerminal, kOtroTerminal})
        c.execute(QStringLiteral("insert into opciones_terminal values (?, 1, 0, 7, '')"), {t});
    createTable(
        c,
        QStringLiteral("relaciones_fijas"),
        {{"Indice", "text(50)"}, {"DatoN", "int"}, {"DatoA", "text(50)"}, {"Otros", "text(50)"}});
    createCatalogueTable(c, QStringLiteral("colores"));
    InsertarEsquemasColor(c);
}

// Reads the employee currently recorded for a terminal; the tests compare it with toInt, and 0
// means management mode.
QVariant empleadoDe(Connection &c, const QString &terminal)
{
    return c.scalar(
        QStringLiteral("select Empleado from opciones_terminal where Identificador = ?"),
        {terminal});
}

// The screen as the start-up shows it: employees read first, then loaded and shown.
std::unique_ptr<frmClave1024> abrir(Connection &c)
{
    // The loaders must run before load(), because the panel and its colour option are taken from
    // what they leave in Globales().
    CargarEmpleados(c, Globales());
    CargarOpcionColorPanel(c, Globales());
    auto f = std::make_unique<frmClave1024>();
    f->load();
    f->show();
    return f;
}

QLineEdit *caja(const Form &f, const char *nombre)
{
    return f.ctl<QLineEdit>(QLatin1String(nombre));
}

// Touches the employee's button on the panel.
void elegir(const Form &f, int codigo)
{
    // The panel gets one button per record with a non-empty Codigo, so the button index counts
    // only those records. With active codes 1, 5, 6 and a closing empty record, code 5 is button
    // 1.
    const auto &empleados = Globales().EmpleadosActivos;
    auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
    for (int i = 0, boton = 0; i < empleados.size(); ++i) {
        if (empleados.at(i).Codigo.isEmpty())
            continue;
        if (empleados.at(i).Codigo == QString::number(codigo)) {
            panel->button(boton)->click();
            return;
        }
        ++boton;
    }
    QFAIL(qPrintable(QStringLiteral("no button for employee %1").arg(codigo)));
}

void tecla(const Form &f, int codigo)
{
    // bt_letra is a control array indexed by key code; QVERIFY2 names the code when no such key
    // exists.
    auto *b = f.ctl<QPushButton>(QStringLiteral("bt_letra"), codigo);
    QVERIFY2(b, qPrintable(QString::number(codigo)));
    b->click();
}

// Message boxes that answer at once and can run something while one is open.
class DialogsWithHook : public FakeDialogs
{
public:
    // A one-shot hook: std::exchange empties it before it runs, so a message raised from inside
    // the hook does not run it again, and later messages run nothing.
    std::function<void()> whileOpen;
    void message(const QString &text, const QString &title, Icon icon, QWidget *parent) override
    {
        // The message is recorded first and the hook then runs, standing in for input that arrives
        // while the box is still open.
        FakeDialogs::message(text, title, icon, parent);
        if (auto hook = std::exchange(whileOpen, nullptr))
            hook();
    }
};

} // namespace

void tst_Login::init()
{
    // Starts from a blank state so that no employees, password or option from an earlier test leak
    // in.
    Globales() = {};
    // Together with Identificador2 this gives "111AB", the kTerminal row that the screen reads and
    // writes.
    Globales().Identificador1 = QStringLiteral("111");
    Globales().Identificador2 = QStringLiteral("AB");
    Globales().IdColor = 1;
    Globales().Idioma = QStringLiteral("CASTELLANO");
    Globales().RutaFotos = QStringLiteral("/fotos/");
    // Not an employee code in crearBase, so a changed value shows that a login happened.
    Globales().EmpleadoActual = 7;
    Globales().codis = [] { return QStringLiteral("111"); };
}

void tst_Login::cleanup()
{
    // The screen loaded without a failure to log.
    const QString logged = shownErrorText();
    CerrarVentanaError();
    QCOMPARE(logged, QString());
    // Drops the shared connection so the next test's openConexion starts afresh.
    ConexionSlot().reset();
}

void tst_Login::employeeButtonsCarryNoPassword()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    crearBase(c);

    CargarEmpleados(c, Globales());
    const auto &e = Globales().EmpleadosActivos;
    // Active employees in code order and a closing empty record; the dismissed one is left out.
    QCOMPARE(e.size(), 4);
    QCOMPARE(e.at(0).Codigo, QStringLiteral("1"));
    QCOMPARE(e.at(0).Caption, QStringLiteral("Juan García Pérez"));
    // Imagen is RutaFotos followed by the foto column; a Null foto gives an empty string, as the
    // next employee shows.
    QCOMPARE(e.at(0).Imagen, QStringLiteral("/fotos/juan.png"));
    QCOMPARE(e.at(0).Color, QStringLiteral("255"));
    QCOMPARE(e.at(1).Codigo, QStringLiteral("5"));
    // The caption is name, a blank and the surname, so a Null surname leaves a trailing blank.
    QCOMPARE(e.at(1).Caption, QStringLiteral("Pedro "));
    QCOMPARE(e.at(1).Imagen, QString());
    // A Null colour is read as 16777215 (0xFFFFFF).
    QCOMPARE(e.at(1).Color, QStringLiteral("16777215"));
    QCOMPARE(e.at(2).Codigo, QStringLiteral("6"));
    QCOMPARE(e.at(3).Codigo, QString());
    QCOMPARE(e.at(3).Caption, QString());
    for (const DatosBotonPanel &b : e)
        QCOMPARE(b.ImagenSuelo, QString());

    // With nobody active the list of the run stays as it was.
    c.execute(QStringLiteral("update empleados set baja = ?"), {true});
    CargarEmpleados(c, Globales());
    // The earlier list is kept when the query finds no active employee, so the panel never becomes
    // empty.
    QCOMPARE(Globales().EmpleadosActivos.size(), 4);

    // The screen shows one button per employee, in that order.
    c.execute(QStringLiteral("update empleados set baja = ?"), {false});
    auto f = abrir(c);
    auto *panel = f->ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
    // With Luis reactivated there are four active employees and four buttons, and Luis (code 3)
    // comes second, which shows code order rather than insert order.
    QCOMPARE(panel->buttonCount(), 4);
    QCOMPARE(panel->button(0)->text(), QStringLiteral("Juan García Pérez"));
    QCOMPARE(panel->button(1)->text(), QStringLiteral("Luis Baja"));
}

void tst_Login::panelColourOption_data()
{
    QTest::addColumn<QVariant>("datoN");
    QTest::addColumn<bool>("antes");
    QTest::addColumn<bool>("despues");
    // DatoN -1 turns the panel colour on, and 1 or Null turns it off; a String value in the row is
    // the marker for "insert no row", which leaves the flag as it was.
    QTest::newRow("-1 turns it on") << QVariant(-1) << false << true;
    QTest::newRow("1 turns it off") << QVariant(1) << true << false;
    QTest::newRow("Null turns it off") << QVariant() << true << false;
    QTest::newRow("no row leaves it on") << QVariant(QStringLiteral("sin fila")) << true << true;
}

void tst_Login::panelColourOption()
{
    QFETCH(QVariant, datoN);
    QFETCH(bool, antes);
    QFETCH(bool, despues);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    // A decoy row with a similar index and the "on" value, so only the exact
    // Opcion_Color_Panel_Empleados row can change the flag.
    c.execute(QStringLiteral("insert into relaciones_fijas (Indice, DatoN) values (?, ?)"),
              {QStringLiteral("opcion_color_panel_otros"), -1});
    if (datoN.typeId() != QMetaType::QString)
        c.execute(QStringLiteral("insert into relaciones_fijas (Indice, DatoN) values (?, ?)"),
                  {QStringLiteral("Opcion_Color_Panel_Empleados"), datoN});
    // The flag starts at the opposite of the expected result, except in the no-row case, so each
    // row shows a real change.
    Globales().ColorPanelEmpleados = antes;
    CargarOpcionColorPanel(c, Globales());
    QCOMPARE(Globales().ColorPanelEmpleados, despues);
}

void tst_Login::aceptarWithNobodyChosen()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    auto f = abrir(c);
    // Even the stored management password is refused while neither an employee nor management mode
    // has been chosen.
    typeInto(*f, "txtClave", QStringLiteral("Jefe"));
    clickControl(*f, "cmd_aceptar");

    QCOMPARE(inst.dialogs().shown.size(), 1);
    QCOMPARE(inst.dialogs().shown.at(0).text,
             QStringLiteral("Tiene que seleccionar un empleado o entrar en modo Direccion"));
    QCOMPARE(inst.dialogs().shown.at(0).title, QStringLiteral("Claves"));
    QCOMPARE(inst.dialogs().shown.at(0).icon, Dialogs::Icon::Information);
    QVERIFY(f->isLoaded());
    // A refusal writes nothing: the terminal row and EmpleadoActual both keep 7.
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 7);
    QCOMPARE(Globales().EmpleadoActual, 7L);
}

void tst_Login::passwords_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("codigo"); // 0 = management mode
    QTest::addColumn<QString>("tecleada");
    QTest::addColumn<QString>("mensaje"); // empty = accepted

    struct Caso
    {
        const char *nombre;
        int codigo;
        const char *tecleada;
        const char *mensaje;
    };
    // The comparisons are exact, so case and trailing blanks matter. A Null employee password
    // matches only an empty box, while a stored management password never matches an empty box.
    const Caso casos[] = {
        {"employee, right", 5, "Secreta", ""},
        {"employee, case differs", 5, "secreta", "Contraseña errónea."},
        {"employee, trailing blank", 5, "Secreta ", "Contraseña errónea."},
        {"employee, Null password, empty box", 6, "", ""},
        {"employee, Null password, something typed", 6, "x", "Contraseña errónea."},
        {"management, right", 0, "Jefe", ""},
        {"management, case differs", 0, "JEFE", "Clave de gerencia errónea."},
        {"management, empty box", 0, "", "Clave de gerencia errónea."},
    };
    // Every case runs on both engines, with rows named "engine: case".
    for (const auto &[engine, nombreMotor] :
         {std::pair{TestEngine::SQLite, "sqlite"}, std::pair{TestEngine::PostgreSQL, "postgresql"}})
        for (const Caso &k : casos)
            QTest::addRow("%s: %s", nombreMotor, k.nombre)
                << engine << k.codigo << QString::fromUtf8(k.tecleada)
                << QString::fromUtf8(k.mensaje);
}

void tst_Login::passwords()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, codigo);
    QFETCH(QString, tecleada);
    QFETCH(QString, mensaje);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    crearBase(c);
    auto f = abrir(c);

    // Code 0 stands for pressing cmdAdministrador instead of choosing an employee.
    if (codigo == 0)
        clickControl(*f, "cmdAdministrador");
    else
        elegir(*f, codigo);
    typeInto(*f, "txtClave", tecleada);
    clickControl(*f, "cmd_aceptar");

    // Accepted: no dialog is shown, the form unloads, and both EmpleadoActual and the terminal row
    // take the chosen code, which is 0 for management mode.
    if (mensaje.isEmpty()) {
        QVERIFY(inst.dialogs().shown.isEmpty());
        QVERIFY(!f->isLoaded());
        QCOMPARE(Globales().EmpleadoActual, long(codigo));
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), codigo);
    } else {
        QCOMPARE(inst.dialogs().shown.size(), 1);
        QCOMPARE(inst.dialogs().shown.at(0).text, mensaje);
        QCOMPARE(inst.dialogs().shown.at(0).title, QStringLiteral("Clave de Gerencia"));
        QCOMPARE(inst.dialogs().shown.at(0).icon, Dialogs::Icon::Critical);
        QVERIFY(f->isLoaded());
        QCOMPARE(caja(*f, "txtClave")->text(), tecleada);
        QCOMPARE(Globales().EmpleadoActual, 7L);
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), 7);
    }
    // Only this terminal's row is ever written.
    QCOMPARE(empleadoDe(c, kOtroTerminal).toInt(), 7);
}

void tst_Login::changesAfterLoadCountAtOnce()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    crearBase(c);

    // A new password counts at once, and the old one no longer does.
    {
        auto f = abrir(c);
        elegir(*f, 5);
        // The password is changed after the choice but before Aceptar, so the screen reads it when
        // the button is pressed and not when the form loads.
        c.execute(QStringLiteral("update empleados set clave = ? where codigo = ?"), {"Nueva", 5});
        typeInto(*f, "txtClave", QStringLiteral("Secreta"));
        clickControl(*f, "cmd_aceptar");
        QCOMPARE(inst.dialogs().texts(), QStringList{QStringLiteral("Contraseña errónea.")});
        // After the wait a wrong try costs.
        inst.clock().set(inst.clock().now().addSecs(1));
        caja(*f, "txtClave")->setText(QStringLiteral("Nueva"));
        clickControl(*f, "cmd_aceptar");
        QVERIFY(!f->isLoaded());
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), 5);
    }
    // So does a new management password.
    inst.dialogs().shown.clear();
    {
        auto f = abrir(c);
        clickControl(*f, "cmdAdministrador");
        // The management password is changed after cmdAdministrador is pressed and still counts,
        // so it is also read when Aceptar is pressed.
        c.execute(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"), {"Otra"});
        typeInto(*f, "txtClave", QStringLiteral("Otra"));
        clickControl(*f, "cmd_aceptar");
        QVERIFY(inst.dialogs().shown.isEmpty());
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), 0);
    }
    // An employee dismissed while the screen was up cannot log in, with the right password too.
    c.execute(QStringLiteral("update opciones_terminal set Empleado = 7"));
    Globales().EmpleadoActual = 7;
    {
        auto f = abrir(c);
        elegir(*f, 5);
        c.execute(QStringLiteral("update empleados set baja = ? where codigo = ?"), {true, 5});
        typeInto(*f, "txtClave", QStringLiteral("Nueva"));
        clickControl(*f, "cmd_aceptar");
        QCOMPARE(inst.dialogs().texts(),
                 QStringList{
                     QStringLiteral("Este empleado ya no está activo. Seleccione otro empleado.")});
        QVERIFY(f->isLoaded());
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), 7);
        QCOMPARE(Globales().EmpleadoActual, 7L);
        // Nor can one removed from the file.
        inst.dialogs().shown.clear();
        // The employee's row is deleted while the button stays on the panel. Aceptar gives one
        // message and writes nothing.
        c.execute(QStringLiteral("delete from empleados where codigo = ?"), {5});
        clickControl(*f, "cmd_aceptar");
        QCOMPARE(inst.dialogs().shown.size(), 1);
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), 7);
    }
}

void tst_Login::managementWithoutStoredPassword_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("guardada"); // "null", "empty" or "no row"
    for (const auto &[engine, nombreMotor] :
         {std::pair{TestEngine::SQLite, "sqlite"}, std::pair{TestEngine::PostgreSQL, "postgresql"}})
        for (const char *guardada : {"null", "empty", "no row"})
            QTest::addRow("%s: %s", nombreMotor, guardada)
                << engine << QString::fromLatin1(guardada);
}

// Covers three ways of having no stored management password: a Null column, an empty string or no
// VALORES_FIJOS row at all.
void tst_Login::managementWithoutStoredPassword()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, guardada);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    crearBase(c);
    if (guardada == QLatin1String("no row"))
        c.execute(QStringLiteral("delete from VALORES_FIJOS"));
    else
        c.execute(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"),
                  {guardada == QLatin1String("null") ? QVariant() : QVariant(QString())});
    auto f = abrir(c);
    FakeDialogs &d = inst.dialogs();
    // The third lbl_titulo label shows the step the password box is at: "Clave:", "Nueva:" or
    // "Repita:".
    const auto rotulo = [&] { return f->ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text(); };
    // Clears the dialog log, types, presses Aceptar and returns only the messages that this press
    // raised.
    const auto aceptar = [&](const QString &clave) {
        d.shown.clear();
        typeInto(*f, "txtClave", clave);
        clickControl(*f, "cmd_aceptar");
        return d.texts();
    };

    // With no password stored, cmdAdministrador shows one Information message and goes straight to
    // asking for a new password.
    clickControl(*f, "cmdAdministrador");
    QCOMPARE(d.shown.size(), 1);
    QCOMPARE(d.shown.at(0).icon, Dialogs::Icon::Information);
    QCOMPARE(rotulo(), QStringLiteral("Nueva:"));

    // The empty box no longer opens management mode.
    QCOMPARE(aceptar(QString()),
             QStringList{QStringLiteral("La contraseña no puede estar vacía.")});
    QVERIFY(f->isLoaded());
    // Typed differently the second time: the first is asked again.
    QCOMPARE(aceptar(QStringLiteral("2468")), QStringList());
    QCOMPARE(rotulo(), QStringLiteral("Repita:"));
    QCOMPARE(caja(*f, "txtClave")->text(), QString());
    // A second entry that differs sends the screen back to "Nueva:", so both entries have to be
    // typed again.
    QCOMPARE(aceptar(QStringLiteral("2469")),
             QStringList{QStringLiteral(
                 "Las dos contraseñas no son iguales. Escriba otra vez la nueva contraseña.")});
    QCOMPARE(rotulo(), QStringLiteral("Nueva:"));
    QVERIFY(f->isLoaded());

    QCOMPARE(aceptar(QStringLiteral("2468")), QStringList());
    // Two matching entries save the password and log in management mode (0) in one step.
    QCOMPARE(aceptar(QStringLiteral("2468")), QStringList());
    QVERIFY(!f->isLoaded());
    QCOMPARE(Globales().EmpleadoActual, 0L);
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 0);
    // There is exactly one row afterwards in all three cases, including the one that started with
    // no row.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from VALORES_FIJOS")).toInt(), 1);
    // The new password is both in the database and in Globales().ClaveGerencia.
    QCOMPARE(Login::ClaveGerencia(c), QStringLiteral("2468"));
    QCOMPARE(Globales().ClaveGerencia, QStringLiteral("2468"));

    // From now on it is asked for.
    f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    QCOMPARE(rotulo(), QStringLiteral("Clave:"));
    QCOMPARE(aceptar(QString()), QStringList{QStringLiteral("Clave de gerencia errónea.")});
}

void tst_Login::newManagementPasswordRefused_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("mensaje");
    // A new management password may hold only digits, at most 8 of them: "12 4" is refused for the
    // blank, and "123456789" gets the length message instead.
    const QString soloNumeros
        = QStringLiteral("La contraseña sólo puede tener números, sin comas ni otros signos.");
    QTest::newRow("letters") << "ab12" << soloNumeros;
    QTest::newRow("comma") << "1,2" << soloNumeros;
    QTest::newRow("blank") << "12 4" << soloNumeros;
    QTest::newRow("nine digits") << "123456789"
                                 << "La contraseña no puede tener más de 8 números.";
}

void tst_Login::newManagementPasswordRefused()
{
    QFETCH(QString, clave);
    QFETCH(QString, mensaje);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    // A Null password sends cmdAdministrador into the new-password path; its Information message
    // is cleared before the check.
    c.execute(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"), {QVariant()});
    auto f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    inst.dialogs().shown.clear();
    typeInto(*f, "txtClave", clave);
    clickControl(*f, "cmd_aceptar");
    QCOMPARE(inst.dialogs().texts(), QStringList{mensaje});
    QCOMPARE(inst.dialogs().shown.at(0).icon, Dialogs::Icon::Critical);
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text(), QStringLiteral("Nueva:"));
    QVERIFY(f->isLoaded());
    // A refused new password leaves the column Null.
    QVERIFY(c.scalar(QStringLiteral("select ClaveGerencia from VALORES_FIJOS")).isNull());
}

void tst_Login::wrongManagementPasswordsWait()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    // The installation's fake clock is fixed here, so the waits can be checked to the second.
    const QDateTime t0(QDate(2026, 6, 9), QTime(12, 0));
    inst.clock().set(t0);
    FakeDialogs &d = inst.dialogs();
    auto f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    // Sets the clock to t0 plus the given seconds, clears the log, sets the box directly and
    // presses Aceptar.
    const auto probar = [&](int segundos, const QString &clave) {
        inst.clock().set(t0.addSecs(segundos));
        d.shown.clear();
        caja(*f, "txtClave")->setText(clave);
        clickControl(*f, "cmd_aceptar");
        return d.texts();
    };
    const QStringList erronea{QStringLiteral("Clave de gerencia errónea.")};
    const auto espere = [](const char *texto) { return QStringList{QString::fromUtf8(texto)}; };

    // The wait doubles with each wrong management password: wrong tries at 0, 1 and 3 s give waits
    // of 1, 2 and 4 s. Tries made too soon are neither compared nor counted, which is why the
    // third wrong try gives 4 and not 8.
    QCOMPARE(probar(0, QStringLiteral("x")), erronea);
    // Too soon: not even the right one is compared.
    QCOMPARE(probar(0, QStringLiteral("Jefe")),
             espere("Espere 1 segundo antes de volver a intentarlo."));
    QCOMPARE(probar(1, QStringLiteral("y")), erronea);
    QCOMPARE(probar(1, QStringLiteral("Jefe")),
             espere("Espere 2 segundos antes de volver a intentarlo."));
    // The wait outlives the screen.
    f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    QCOMPARE(probar(3, QStringLiteral("z")), erronea);
    // The wrong try at 3 s closes the door until 7 s, and the message gives the whole wait, since
    // this too-soon try is at the same second.
    QCOMPARE(probar(3, QStringLiteral("Jefe")),
             espere("Espere 4 segundos antes de volver a intentarlo."));
    QVERIFY(f->isLoaded());
    // Employees' passwords are not held back by it.
    elegir(*f, 5);
    // At 4 s management mode is still waiting, yet employee 5's password is accepted.
    QCOMPARE(probar(4, QStringLiteral("Secreta")), QStringList());
    QVERIFY(!f->isLoaded());

    f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    // 3 + 4 = 7, so the right password is compared and accepted exactly when the wait ends.
    QCOMPARE(probar(7, QStringLiteral("Jefe")), QStringList());
    QVERIFY(!f->isLoaded());
    QCOMPARE(Globales().EmpleadoActual, 0L);
    // A right one starts the count again.
    f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    // After a success a wrong try waits 1 s again, so the right one is accepted at 8 s.
    QCOMPARE(probar(7, QStringLiteral("w")), erronea);
    QCOMPARE(probar(8, QStringLiteral("Jefe")), QStringList());
}

void tst_Login::choosingShowsTheUserName()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    auto f = abrir(c);

    elegir(*f, 5);
    // The user box shows the employee's stored user name as it is written, not the button caption.
    QCOMPARE(caja(*f, "txtUsuario")->text(), QStringLiteral("pedro"));
    // Without a user name the box keeps the button's caption; the choice stands.
    elegir(*f, 6);
    QCOMPARE(caja(*f, "txtUsuario")->text(), QStringLiteral("Rosa Martí"));
    // Employee 6 has a Null password, so an empty box is accepted.
    clickControl(*f, "cmd_aceptar");
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 6);

    // Management mode replaces an employee's choice, and an employee's replaces it again.
    f = abrir(c);
    elegir(*f, 5);
    clickControl(*f, "cmdAdministrador");
    // Management mode shows "Director" and empties the password box.
    QCOMPARE(caja(*f, "txtUsuario")->text(), QStringLiteral("Director"));
    QCOMPARE(caja(*f, "txtClave")->text(), QString());
    // Choosing employee 5 again leaves management mode, so the management password is now compared
    // with 5's password and refused.
    elegir(*f, 5);
    typeInto(*f, "txtClave", QStringLiteral("Jefe"));
    clickControl(*f, "cmd_aceptar");
    QCOMPARE(inst.dialogs().texts(), QStringList{QStringLiteral("Contraseña errónea.")});
}

void tst_Login::demoPasswordFilledIn_data()
{
    QTest::addColumn<QVariant>("eliminarDatos");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("rellenada");
    // In these rows the box is filled only when both the user name and the password stay at the
    // demo values. The wipe flag takes false, true and Null and never changes the outcome.
    QTest::newRow("demo data, both the demo name") << QVariant(false) << "JUAN"
                                                   << "JUAN"
                                                   << "JUAN";
    // The wipe flag says nothing of the employees: a second computer's first run sets it, and
    // a database the upgrade gave the column has it set, with the demo employees all there.
    QTest::newRow("wipe flag set, demo employee there") << QVariant(true) << "JUAN"
                                                        << "JUAN"
                                                        << "JUAN";
    QTest::newRow("wipe flag Null, demo employee there") << QVariant() << "JUAN"
                                                         << "JUAN"
                                                         << "JUAN";
    QTest::newRow("password changed") << QVariant(false) << "JUAN"
                                      << "Juan1"
                                      << "";
    QTest::newRow("password in other letters") << QVariant(false) << "JUAN"
                                               << "juan"
                                               << "";
    QTest::newRow("user name changed") << QVariant(false) << "JUANITO"
                                       << "JUAN"
                                       << "";
}

void tst_Login::demoPasswordFilledIn()
{
    QFETCH(QVariant, eliminarDatos);
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(QString, rellenada);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    c.execute(QStringLiteral("update VALORES_FIJOS set EliminarDatos = ?"), {eliminarDatos});
    c.execute(QStringLiteral("update empleados set Usuario = ?, clave = ? where codigo = 1"),
              {usuario, clave});
    auto f = abrir(c);

    elegir(*f, 1);
    QCOMPARE(caja(*f, "txtClave")->text(), rellenada);
    if (!rellenada.isEmpty()) {
        // One touch on Aceptar logs the demo employee in.
        clickControl(*f, "cmd_aceptar");
        QVERIFY(inst.dialogs().shown.isEmpty());
        QCOMPARE(empleadoDe(c, kTerminal).toInt(), 1);
    }
}

void tst_Login::onScreenKeyboard_data()
{
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    // Erase and Enter are special keys; other keys send a character code, with 32 for a blank and
    // 209 for Ñ.
    const int borrar = OnScreenKeyboard::Erase;
    const int ok = OnScreenKeyboard::Enter;
    QTest::newRow("BORRAR on an empty box") << QList<int>{borrar} << ""
                                            << "";
    QTest::newRow("letters, digits, signs")
        << QList<int>{'P', 'E', '-', '7', '.', '@', '_', ','} << "PE-7.@_,"
        << "";
    QTest::newRow("BORRAR takes the last one") << QList<int>{'A', 'B', borrar} << "A"
                                               << "";
    QTest::newRow("ESPACIO types a blank") << QList<int>{'A', 32, 'B'} << "A B"
                                           << "";
    QTest::newRow("209 types Ñ") << QList<int>{209} << QString::fromUtf8("Ñ") << "";
    QTest::newRow("OK moves to the password box") << QList<int>{'A', ok, 'B'} << "A"
                                                  << "B";
    // The first OK moves to the password box, where B is typed; the second moves back to the user
    // box, where C is typed.
    QTest::newRow("OK moves back") << QList<int>{ok, 'B', ok, 'C'} << "C"
                                   << "B";
}

void tst_Login::onScreenKeyboard()
{
    QFETCH(QList<int>, teclas);
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    auto f = abrir(c);

    for (const int t : teclas)
        tecla(*f, t);
    QCOMPARE(caja(*f, "txtUsuario")->text(), usuario);
    QCOMPARE(caja(*f, "txtClave")->text(), clave);
    QVERIFY(inst.dialogs().shown.isEmpty());

    // The box in use carries the scheme's focus colour (yellow), the other its normal one.
    const bool enClave = teclas.count(OnScreenKeyboard::Enter) % 2 == 1;
    QCOMPARE(Form::backColour(caja(*f, enClave ? "txtClave" : "txtUsuario")),
             VbColor::parse("&HFFFF"));
    QCOMPARE(Form::backColour(caja(*f, enClave ? "txtUsuario" : "txtClave")),
             VbColor::parse("&HFFFFFF"));
}

void tst_Login::realKeyboard()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);

    // Enter with nobody chosen is Aceptar's refusal.
    auto f = abrir(c);
    // Return in the user box with nobody chosen gives the same refusal as Aceptar.
    QTest::keyClick(caja(*f, "txtUsuario"), Qt::Key_Return);
    QCOMPARE(inst.dialogs().texts(),
             QStringList{
                 QStringLiteral("Tiene que seleccionar un empleado o entrar en modo Direccion")});

    // Enter confirms, also on a button: it never presses the button itself (here Salir).
    clickControl(*f, "cmdAdministrador");
    typeInto(*f, "txtClave", QStringLiteral("Jefe"));
    // Enter on the Salir button confirms the login, and inst.ended stays empty, so the program was
    // not ended.
    QTest::keyClick(f->control(QStringLiteral("cmdsalir")), Qt::Key_Enter);
    QVERIFY(!f->isLoaded());
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 0);
    QVERIFY(inst.ended.isEmpty());

    // Enter in the password box.
    c.execute(QStringLiteral("update opciones_terminal set Empleado = 7"));
    f = abrir(c);
    elegir(*f, 5);
    typeInto(*f, "txtClave", QStringLiteral("Secreta"));
    QTest::keyClick(caja(*f, "txtClave"), Qt::Key_Return);
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 5);

    // Escape ends the program, writing nothing.
    c.execute(QStringLiteral("update opciones_terminal set Empleado = 7"));
    f = abrir(c);
    elegir(*f, 5);
    typeInto(*f, "txtClave", QStringLiteral("Secreta"));
    // Escape ends the program with code 0 and leaves the terminal row at 7.
    QTest::keyClick(caja(*f, "txtClave"), Qt::Key_Escape);
    QCOMPARE(inst.ended, QList<int>{0});
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 7);
}

void tst_Login::countdown()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);

    // Someone has a user name (a dismissed employee counts): no countdown.
    c.execute(QStringLiteral("update empleados set Usuario = null where codigo <> 3"));
    auto f = abrir(c);
    QVERIFY(!f->control(QStringLiteral("lbl_CuentaAtras"))->isVisible());
    QVERIFY(!f->timer(QStringLiteral("CuentaAtras"))->isActive());

    // Nobody has one: 5, 4, ... 0, then one press of Aceptar and no more.
    c.execute(QStringLiteral("update empleados set Usuario = null"));
    f = abrir(c);
    auto *cuenta = f->ctl<QLabel>(QStringLiteral("lbl_CuentaAtras"));
    QVERIFY(cuenta->isVisible());
    QCOMPARE(cuenta->text(), QStringLiteral("5"));
    QTimer *reloj = f->timer(QStringLiteral("CuentaAtras"));
    QVERIFY(reloj->isActive());
    QCOMPARE(reloj->interval(), 1000);
    QStringList vistos;
    // Records the label at each tick. The interval is then cut to 5 ms so the five-second
    // countdown runs in moments.
    connect(reloj, &QTimer::timeout, this, [&] { vistos << cuenta->text(); });
    reloj->setInterval(5);
    QTRY_COMPARE(inst.dialogs().shown.size(), 1);
    QCOMPARE(inst.dialogs().shown.at(0).text,
             QStringLiteral("Tiene que seleccionar un empleado o entrar en modo Direccion"));
    // The label goes from 4 to 0 over five ticks; a sixth tick still reads 0, and after it the
    // timer stops with exactly one refusal shown.
    QCOMPARE(vistos, (QStringList{"4", "3", "2", "1", "0", "0"}));
    QVERIFY(!reloj->isActive());
    // Extra events run here, and still only one message is shown, so the countdown presses Aceptar
    // only once.
    QCoreApplication::processEvents();
    QCOMPARE(inst.dialogs().shown.size(), 1);

    // With a choice made in time, the press at 0 logs in.
    f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    typeInto(*f, "txtClave", QStringLiteral("Jefe"));
    // Management mode is chosen with the right password before the sped-up countdown ends, so its
    // final press logs in.
    f->timer(QStringLiteral("CuentaAtras"))->setInterval(5);
    QTRY_VERIFY(!f->isLoaded());
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 0);
}

void tst_Login::panelLayoutOnShortScreens_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<int>("separacion");
    // As the rows give them, 752 and 600 pixel screens both get a start of 600 and a spacing of
    // 200, and a 768 pixel screen gets 180 and 300.
    QTest::newRow("752 pixels high (11280 twips)") << QSize(1024, 752) << 600 << 200;
    QTest::newRow("600 pixels high") << QSize(800, 600) << 600 << 200;
    QTest::newRow("768 pixels high") << QSize(1024, 768) << 180 << 300;
}

void tst_Login::panelLayoutOnShortScreens()
{
    QFETCH(QSize, pantalla);
    QFETCH(int, inicio);
    QFETCH(int, separacion);
    TestInstallation inst;
    inst.platform().setScreenSize(pantalla);
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    auto f = abrir(c);
    const ButtonPanel::Layout &l
        = f->ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"))->buttonLayout();
    QCOMPARE(l.boton_posx, inicio);
    QCOMPARE(l.margen_entre_botones, separacion);
    // The window keeps its proportions rather than taking the whole screen.
    QCOMPARE(f->twipsGeometry().size(),
             QSize(qRound(15060 * ProporcionAncho), qRound(8790 * ProporcionAlto)));
}

void tst_Login::messagesNeverStack()
{
    TestInstallation inst;
    // The hooked dialogs are installed before the connection opens, so the form uses them.
    auto dialogs = std::make_shared<DialogsWithHook>();
    inst.platform().setDialogs(dialogs);
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    auto f = abrir(c);
    elegir(*f, 5);
    typeInto(*f, "txtClave", QStringLiteral("mala"));

    // Enter again (or the countdown) while the refusal is still open shows nothing more.
    dialogs->whileOpen = [&] {
        QTest::keyClick(caja(*f, "txtClave"), Qt::Key_Return);
        clickControl(*f, "cmd_aceptar");
    };
    clickControl(*f, "cmd_aceptar");
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Contraseña errónea.")});

    // Once it is closed, the next Aceptar answers again.
    clickControl(*f, "cmd_aceptar");
    // The hook has been spent, so this press shows a second message with nothing nested in it.
    QCOMPARE(dialogs->shown.size(), 2);
}

void tst_Login::onTheDemoDatabase()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    // Builds the shipped schema with demo data and upgrades it, then adds this terminal's row with
    // Empleado 9 as the starting value.
    createShippedDatabase(c);
    DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate(2026, 4, 3));
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), QStringLiteral("111")});
    c.execute(
        QStringLiteral(
            "insert into opciones_terminal (Identificador, Id_Color, Empleado) values (?, 1, 9)"),
        {kTerminal});
    // Reads the management password the upgraded database holds; it may be empty, and the last
    // block adapts to that.
    const QString gerencia
        = c.scalar(QStringLiteral("select ClaveGerencia from VALORES_FIJOS")).toString();

    // By touch: a demo employee's button and Aceptar.
    auto f = abrir(c);
    QVERIFY(f->ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"))->buttonCount() >= 4);
    elegir(*f, 2);
    QCOMPARE(caja(*f, "txtUsuario")->text(), DemoData::demoUserName(2));
    // Aceptar is pressed without typing, so it depends on the box having been filled for the demo
    // employee.
    clickControl(*f, "cmd_aceptar");
    QVERIFY(!f->isLoaded());
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 2);

    // By keyboard: the password typed on the real keyboard, Enter to confirm.
    f = abrir(c);
    elegir(*f, 3);
    // The filled text is cleared first, and the demo user name is typed as the password.
    caja(*f, "txtClave")->clear();
    typeInto(*f, "txtClave", DemoData::demoUserName(3));
    QTest::keyClick(caja(*f, "txtClave"), Qt::Key_Return);
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 3);

    // Management mode with the database's management password, typed on the screen's keys;
    // while the database has none, a new one typed twice.
    const bool sinClave = gerencia.isEmpty();
    const QString clave = sinClave ? QStringLiteral("2026") : gerencia;
    f = abrir(c);
    clickControl(*f, "cmdAdministrador");
    QCOMPARE(inst.dialogs().shown.size(), sinClave ? 1 : 0);
    for (int vez = 0; vez < (sinClave ? 2 : 1); ++vez) {
        for (const QChar ch : clave)
            tecla(*f, ch == QChar(0xD1) ? 209 : ch.toUpper().unicode());
        clickControl(*f, "cmd_aceptar");
    }
    // The only message is the Information one cmdAdministrador shows when no password is stored.
    QCOMPARE(inst.dialogs().shown.size(), sinClave ? 1 : 0);
    QCOMPARE(empleadoDe(c, kTerminal).toInt(), 0);
    QCOMPARE(Globales().EmpleadoActual, 0L);
    // Afterwards the password read from the database equals the one typed, whether it was stored
    // already or just created.
    QCOMPARE(Login::ClaveGerencia(c), clave);
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
