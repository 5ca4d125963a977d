/*
 * Checks frmControlUsuarios, the screen that turns password switches on and off, sets the
 * management password with an on-screen keypad, lays out employee tiles and starts the permissions
 * program. Prueba builds an upgraded installation with fake program control and starting, a fixed
 * clock and, by default, three employees. Pantalla opens the form modeless and wraps finding
 * controls by name, clicks and keypad keys. Each test builds Prueba before Pantalla, because the
 * form reads the database and Globales() when it opens. FakeDialogs records every message shown
 * and takes its replies to questions from its answers list.
 */
#include "MenuPruebas.h"

#include "DemoData.h"
#include "Gerencia.h"
#include "Login.h"
#include "ProgramFakes.h"
#include "VariablesGlobales.h"
#include "VbColor.h"
#include "frmClave1024.h"
#include "frmControlUsuarios.h"
#include "frmopciones1024.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace MenuPruebas;

class tst_ControlUsuarios : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void loadShowsTheStoredSwitches_data();
    void loadShowsTheStoredSwitches();
    void computerSwitches_data() { addEngineRows(); }
    void computerSwitches();
    void withoutThisComputersRowTheSwitchesSayWhy();
    void managementSwitch_data();
    void managementSwitch();
    void managementSwitchFailingHalfwayChangesNothing_data() { addEngineRows(); }
    void managementSwitchFailingHalfwayChangesNothing();
    void changeEmployeeSwitch_data() { addEngineRows(); }
    void changeEmployeeSwitch();

    void newPassword_data();
    void newPassword();
    void keyFilter();
    void changingAsksForTheCurrentPassword();
    void passwordSetElsewhereWhileThePanelIsOpen();
    void newPasswordOpensManagementModeAtOnce_data() { addEngineRows(); }
    void newPasswordOpensManagementModeAtOnce();

    void keypad();
    void keypadAfterThePanelClosed();

    void permissionsProgram_data();
    void permissionsProgram();
    void employeeTiles();
    void tilesStopWhenTheAreaIsFull();
    void noActiveEmployee();
    void help();
    void openedFromTheConfiguration();
    void onTheDemoDatabase_data() { addEngineRows(); }
    void onTheDemoDatabase();
};

namespace {

// A switch's button that matches the stored state shows kVerde and the other one shows kBlanco.
constexpr qint64 kVerde = 0x00C000;
constexpr qint64 kBlanco = 0xFFFFFF;
// The fixed clock time from which the wait after a wrong password is measured.
const QDateTime kAhora(QDate(2026, 6, 9), QTime(12, 0));

// An upgraded database with three employees (the second has left) and the suite's programs
// answered by fakes.
struct Prueba
{
    Instalacion i;
    // Held as shared pointers so that the platform and the test see the same fake and can read
    // back close requests and program starts.
    std::shared_ptr<FakeProgramControl> programas = std::make_shared<FakeProgramControl>();
    std::shared_ptr<FakeProgramStarter> arranques = std::make_shared<FakeProgramStarter>();

    explicit Prueba(TestEngine engine = TestEngine::SQLite, bool conEmpleados = true)
        : i(engine)
    {
        i.inst.platform().setProgramControl(programas);
        i.inst.platform().setProgramStarter(arranques);
        // Caps how long the screen waits for the permissions program to close, so that the "never
        // closes" row ends quickly.
        i.inst.platform().setProgramWaitMs(300);
        i.inst.clock().set(kAhora);
        Globales().RutaFotos = i.carpeta(QStringLiteral("fotos/"));
        // Luis has left (baja true), so only Ana and Eva are active. Eva has a photo, so she gets
        // an image tile instead of a coloured one.
        if (conEmpleados)
            for (const auto &[codigo, nombre, baja, foto] :
                 {std::tuple{1, "Ana", false, ""},
                  std::tuple{2, "Luis", true, ""},
                  std::tuple{3, "Eva", false, "eva.png"}})
                empleado(codigo, QLatin1String(nombre), baja, QLatin1String(foto));
    }

    void empleado(int codigo, const QString &nombre, bool baja = false, const QString &foto = {})
    {
        // The colour is 255 times the code, so Ana's tile has colour 255, which employeeTiles
        // checks. An empty photo is stored as NULL.
        i.c().execute(QStringLiteral("insert into empleados (codigo, nombre, apellidos, baja, "
                                     "color, foto) values (?, ?, ?, ?, ?, ?)"),
                      {codigo,
                       nombre,
                       QStringLiteral("Pruebas"),
                       baja,
                       255 * codigo,
                       foto.isEmpty() ? QVariant() : QVariant(foto)});
    }
    // Counts the rows for one employee and entry, so a doubled right would show up as 2 instead of
    // 1.
    int derechos(int empleado, int entrada)
    {
        return i.cuenta(QStringLiteral("select count(*) from empleadosatributos where "
                                       "codempleado = ? and codatributo = ?"),
                        {empleado, entrada});
    }
    QVariant fijo(const char *columna)
    {
        return i.c().scalar(
            QStringLiteral("select %1 from valores_fijos").arg(QLatin1String(columna)));
    }
};

// The screen as the configuration opens it, up and active.
struct Pantalla
{
    std::unique_ptr<frmControlUsuarios> f = std::make_unique<frmControlUsuarios>();

    // The form is waited on until it is active, because focus only reaches a box in an active
    // window and tocar depends on that.
    Pantalla()
    {
        f->showModeless();
        waitUntilActive(f.get());
    }
    frmControlUsuarios *operator->() { return f.get(); }
    frmControlUsuarios &operator*() { return *f; }
    qint64 color(const char *nombre) const
    {
        return Form::backColour(f->control(QString::fromUtf8(nombre)));
    }
    bool visible(const char *nombre) const
    {
        return f->control(QString::fromUtf8(nombre))->isVisibleTo(f.get());
    }
    QLineEdit *caja(const char *nombre) const
    {
        return f->ctl<QLineEdit>(QString::fromUtf8(nombre));
    }
    void pulsar(const char *nombre) const { clickControl(*f, QString::fromUtf8(nombre)); }
    void tecla(int codigo) const
    {
        // Keypad keys are elements of the bt_letra array, indexed by the key's code: '5' for a
        // digit, 8 for BORRAR, 13 for Enter.
        f->ctl<QAbstractButton>(QStringLiteral("bt_letra"), codigo)->click();
    }
    // Touches a box, which selects its whole text.
    void tocar(const char *nombre) const
    {
        QLineEdit *e = caja(nombre);
        e->setFocus(Qt::MouseFocusReason);
        // Lets the focus-in event reach the box, where the form selects the whole text, before
        // focus is checked.
        QCoreApplication::processEvents();
        QVERIFY(e->hasFocus());
    }
    void escribirClaves(const QString &primera, const QString &segunda) const
    {
        caja("txtClave1")->setText(primera);
        caja("txtClave2")->setText(segunda);
    }
};

} // namespace

void tst_ControlUsuarios::cleanup()
{
    // Fails any test that leaves a modal widget open, such as an error window that was never
    // closed.
    QVERIFY(!QApplication::activeModalWidget());
}

// ---------------------------------------------------------------------------------------------
// Switches

void tst_ControlUsuarios::loadShowsTheStoredSwitches_data()
{
    QTest::addColumn<QVariant>("entrar");
    QTest::addColumn<QVariant>("cajetin");
    QTest::addColumn<bool>("gerencia");
    QTest::addColumn<bool>("cambioEmpleado");
    // The two column values are stored as they are: -1 is on and 0 is off.
    QTest::newRow("all on") << QVariant(-1) << QVariant(-1) << true << true;
    QTest::newRow("all off") << QVariant(0) << QVariant(0) << false << false;
    // Null in both columns reads as off. gerencia is true here to show that this switch follows
    // the global and not the columns.
    QTest::newRow("Null reads as off") << QVariant() << QVariant() << true << false;
    QTest::newRow("mixed") << QVariant(0) << QVariant(-1) << false << true;
}

void tst_ControlUsuarios::loadShowsTheStoredSwitches()
{
    QFETCH(QVariant, entrar);
    QFETCH(QVariant, cajetin);
    QFETCH(bool, gerencia);
    QFETCH(bool, cambioEmpleado);
    Prueba p;
    p.i.c().execute(QStringLiteral("update opciones set pedircontraseña = ?, "
                                   "PedirContraseñaCajetin = ? where identificador = ?"),
                    {entrar, cajetin, kId1});
    // The database's switch is not read: the run's value counts.
    p.i.c().execute(QStringLiteral("update valores_fijos set pedirClaveGerencia = ?"),
                    {gerencia ? 0 : -1});
    Globales().PedirClaveGerencia = gerencia;
    // The change-employee switch is on when a relaciones_fijas row with indice
    // PidePWDCambioEmpleado exists.
    if (cambioEmpleado)
        p.i.c().execute(QStringLiteral("insert into relaciones_fijas (indice) values (?)"),
                        {QStringLiteral("PidePWDCambioEmpleado")});
    Pantalla s;

    const auto comprobar = [&](const char *on, const char *off, bool encendido) {
        QCOMPARE(s.color(on), encendido ? kVerde : kBlanco);
        QCOMPARE(s.color(off), encendido ? kBlanco : kVerde);
    };
    // The same reading the form applies: null or 0 is off, and any other value is on.
    const bool entrarOn = !entrar.isNull() && entrar.toInt() != 0;
    const bool cajetinOn = !cajetin.isNull() && cajetin.toInt() != 0;
    comprobar("cmdActivarContraseñaEntrar", "cmdDesactivarContraseñaEntrar", entrarOn);
    comprobar("cmdActivarContraseñaCajetin", "cmdDesactivarContraseñaCajetin", cajetinOn);
    comprobar("cmdActivarContraseñaDireccion", "cmdDesactivarContraseñaDireccion", gerencia);
    comprobar("Command9", "Command8", cambioEmpleado);
    // Both panels start hidden, and an empty log means loading raised no error.
    QVERIFY(!s.visible("frClaveGerencia"));
    QVERIFY(!s.visible("fr_teclas"));
    QCOMPARE(p.i.log(), QString());
}

void tst_ControlUsuarios::computerSwitches()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    // Another computer's row is never touched.
    p.i.c().execute(QStringLiteral("insert into opciones (identificador, pedircontraseña, "
                                   "PedirContraseñaCajetin) values (?, ?, ?)"),
                    {QStringLiteral("222"), 0, -1});
    Pantalla s;
    const auto valor = [&](const QString &columna, const QString &id) {
        return p.i.c()
            .scalar(QStringLiteral("select %1 from opciones where identificador = ?").arg(columna),
                    {id})
            .toInt();
    };
    struct Interruptor
    {
        const char *columna;
        const char *on;
        const char *off;
    };
    for (const Interruptor &k :
         {Interruptor{
              "pedircontraseña", "cmdActivarContraseñaEntrar", "cmdDesactivarContraseñaEntrar"},
          Interruptor{"PedirContraseñaCajetin",
                      "cmdActivarContraseñaCajetin",
                      "cmdDesactivarContraseñaCajetin"}}) {
        const QString columna = QString::fromUtf8(k.columna);
        // The other computer's value is read before the presses, so that it can be checked
        // unchanged afterwards.
        const int otro = valor(columna, QStringLiteral("222"));
        s.pulsar(k.on);
        // Turning a switch on writes -1 into this computer's row (kId1), and turning it off writes
        // 0.
        QCOMPARE(valor(columna, kId1), -1);
        QCOMPARE(s.color(k.on), kVerde);
        QCOMPARE(s.color(k.off), kBlanco);
        s.pulsar(k.off);
        QCOMPARE(valor(columna, kId1), 0);
        QCOMPARE(s.color(k.on), kBlanco);
        QCOMPARE(s.color(k.off), kVerde);
        QCOMPARE(valor(columna, QStringLiteral("222")), otro);
    }
    // The run's login switch changes from the next start only.
    QCOMPARE(Globales().PedirContraseña, false);
    QVERIFY(p.i.inst.dialogs().shown.isEmpty());
}

void tst_ControlUsuarios::withoutThisComputersRowTheSwitchesSayWhy()
{
    Prueba p;
    p.i.c().execute(QStringLiteral("delete from opciones where identificador = ?"), {kId1});
    Pantalla s;
    // The scheme's button colour, as on the caption buttons.
    const qint64 antes = s.color("lbl_ObservacionesTicket");
    QCOMPARE(s.color("cmdActivarContraseñaEntrar"), antes);

    for (const char *boton : {"cmdActivarContraseñaEntrar",
                              "cmdDesactivarContraseñaEntrar",
                              "cmdActivarContraseñaCajetin",
                              "cmdDesactivarContraseñaCajetin"})
        s.pulsar(boton);
    // Each of the four presses shows the same message. No row is created for this computer, and
    // the buttons keep the scheme's colour.
    QCOMPARE(p.i.inst.dialogs().shown.size(), 4);
    QVERIFY(p.i.inst.dialogs().shown.at(0).text.contains(QLatin1String("no se puede guardar")));
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from opciones")), 0);
    QCOMPARE(s.color("cmdActivarContraseñaEntrar"), antes);
    QCOMPARE(s.color("cmdDesactivarContraseñaCajetin"), antes);
}

void tst_ControlUsuarios::managementSwitch_data()
{
    QTest::addColumn<TestEngine>("engine");
    // Whether valores_fijos has a row before the switch is used. Without one, the switch must
    // insert it, as the later count of 1 shows.
    QTest::addColumn<bool>("filaValores");
    for (const auto &[engine, nombre] : {std::pair{TestEngine::SQLite, "sqlite"},
                                         std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        QTest::addRow("%s, with the settings row", nombre) << engine << true;
        QTest::addRow("%s, without it", nombre) << engine << false;
    }
}

void tst_ControlUsuarios::managementSwitch()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, filaValores);
    Prueba p(engine);
    if (!filaValores)
        p.i.c().execute(QStringLiteral("delete from valores_fijos"));
    else if (p.i.cuenta(QStringLiteral("select count(*) from valores_fijos")) == 0)
        p.i.c().execute(
            QStringLiteral("insert into valores_fijos (pedirClaveGerencia) values (0)"));
    const QString derecho = QStringLiteral(
        "insert into empleadosatributos (codempleado, codatributo, tienda) values (?, ?, ?)");
    // What the permissions program set employee by employee: one of the three, and another
    // right that stays.
    p.i.c().execute(derecho, {1, 109, QStringLiteral("Tienda")});
    p.i.c().execute(derecho, {3, 5, QStringLiteral("Tienda")});
    Pantalla s;
    FakeDialogs &d = p.i.inst.dialogs();

    // Asked first; "no" changes nothing.
    s.pulsar("cmdActivarContraseñaDireccion");
    QCOMPARE(d.shown.size(), 1);
    QVERIFY(d.shown.at(0).question);
    QVERIFY(d.shown.at(0).text.contains(QLatin1String("sustituye")));
    QCOMPARE(p.derechos(1, 22), 0);
    QCOMPARE(Globales().PedirClaveGerencia, false);

    // Two "yes" answers for two presses. The second press turning on again must not double any
    // right: every count below stays 1.
    d.answers = {true, true};
    s.pulsar("cmdActivarContraseñaDireccion");
    s.pulsar("cmdActivarContraseñaDireccion");
    // Every employee gets the three entries, Luis included even though he has left.
    for (const int empleado : {1, 2, 3})
        for (const int entrada : {22, 109, 110})
            QCOMPARE(p.derechos(empleado, entrada), 1);
    QCOMPARE(p.derechos(3, 5), 1);
    // 3 employees × 3 entries gives 9 rows, all with tienda 'Tienda'. The existing row for
    // employee 1 and entry 109 is one of them, not doubled.
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from empleadosatributos where "
                                       "codatributo in (?, ?, ?) and tienda = ?"),
                        {22, 109, 110, QStringLiteral("Tienda")}),
             9);
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from valores_fijos")), 1);
    QCOMPARE(p.fijo("pedirClaveGerencia").toInt(), -1);
    QCOMPARE(Globales().PedirClaveGerencia, true);
    QCOMPARE(s.color("cmdActivarContraseñaDireccion"), kVerde);
    QCOMPARE(s.color("cmdDesactivarContraseñaDireccion"), kBlanco);

    // Turning off also asks once. It deletes every row for the three entries, keeps unrelated
    // rights such as employee 3's entry 5, and writes 0.
    d.answers = {true};
    s.pulsar("cmdDesactivarContraseñaDireccion");
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from empleadosatributos where "
                                       "codatributo in (?, ?, ?)"),
                        {22, 109, 110}),
             0);
    QCOMPARE(p.derechos(3, 5), 1);
    QCOMPARE(p.fijo("pedirClaveGerencia").toInt(), 0);
    QCOMPARE(Globales().PedirClaveGerencia, false);
    QCOMPARE(s.color("cmdActivarContraseñaDireccion"), kBlanco);
    QCOMPARE(s.color("cmdDesactivarContraseñaDireccion"), kVerde);
    QCOMPARE(p.i.log(), QString());
}

void tst_ControlUsuarios::managementSwitchFailingHalfwayChangesNothing()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    p.i.c().execute(QStringLiteral("update valores_fijos set pedirClaveGerencia = 0"));
    p.i.c().execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo, "
                                   "tienda) values (1, 22, 'Tienda')"));
    // The rows of the last entry cannot go in.
    if (engine == TestEngine::SQLite)
        p.i.c().execute(QStringLiteral(
            "create trigger sin110 before insert on empleadosatributos when new.codatributo = 110 "
            "begin select raise(abort, 'sin 110'); end"));
    else
        p.i.c().execute(QStringLiteral(
            "alter table empleadosatributos add constraint sin110 check (codatributo <> 110)"));
    Pantalla s;
    const qint64 antes = s.color("cmdActivarContraseñaDireccion");
    p.i.inst.dialogs().answers = {true};
    // Inserting entry 110 fails, so the whole change is undone. Only the existing row remains, the
    // setting stays 0, the global stays false and the colour is unchanged. The error is logged
    // under the click handler's name.
    s.pulsar("cmdActivarContraseñaDireccion");

    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from empleadosatributos")), 1);
    QCOMPARE(p.derechos(1, 22), 1);
    QCOMPARE(p.fijo("pedirClaveGerencia").toInt(), 0);
    QCOMPARE(Globales().PedirClaveGerencia, false);
    QCOMPARE(s.color("cmdActivarContraseñaDireccion"), antes);
    QVERIFY(p.i.log().contains(QStringLiteral("cmdActivarContraseñaDireccion_Click")));
    // Closes the error window so that cleanup finds no modal widget.
    CerrarVentanaError();
}

void tst_ControlUsuarios::changeEmployeeSwitch()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    const QString filas = QStringLiteral(
        "select count(*) from relaciones_fijas where indice = 'PidePWDCambioEmpleado'");
    // A doubled row left by an older program goes too.
    for (int n = 0; n < 2; ++n)
        p.i.c().execute(QStringLiteral("insert into relaciones_fijas (indice) values (?)"),
                        {QStringLiteral("PidePWDCambioEmpleado")});
    Pantalla s;
    // Pressing on twice leaves exactly one row: the doubled rows are removed and no second row is
    // added.
    s.pulsar("Command9");
    s.pulsar("Command9");
    QCOMPARE(p.i.cuenta(filas), 1);
    QCOMPARE(s.color("Command9"), kVerde);
    QCOMPARE(s.color("Command8"), kBlanco);
    // Turning off removes every such row.
    s.pulsar("Command8");
    QCOMPARE(p.i.cuenta(filas), 0);
    QCOMPARE(s.color("Command9"), kBlanco);
    QCOMPARE(s.color("Command8"), kVerde);
}

// ---------------------------------------------------------------------------------------------
// Management password

void tst_ControlUsuarios::newPassword_data()
{
    QTest::addColumn<QString>("primera");
    QTest::addColumn<QString>("segunda");
    QTest::addColumn<QString>("mensaje"); // empty: stored

    QTest::newRow("stored") << "4321"
                            << "4321"
                            << "";
    // Eight digits are accepted; the keypad test shows a box holds no more than that.
    QTest::newRow("eight digits") << "12345678"
                                  << "12345678"
                                  << "";
    QTest::newRow("boxes differ")
        << "4321"
        << "4322"
        << "La contraseña de la primera caja no es igual a la de la segunda";
    QTest::newRow("empty") << ""
                           << ""
                           << "La contraseña no puede estar vacía.";
    // The keypad can type a comma, so the check on saving must reject it.
    QTest::newRow("comma from the keypad")
        << "12,3"
        << "12,3"
        << "La contraseña sólo puede tener números, sin comas ni otros signos.";
    QTest::newRow("letters")
        << "12ab"
        << "12ab"
        << "La contraseña sólo puede tener números, sin comas ni otros signos.";
}

void tst_ControlUsuarios::newPassword()
{
    QFETCH(QString, primera);
    QFETCH(QString, segunda);
    QFETCH(QString, mensaje);
    Prueba p;
    // With no stored password and an employee (not 0) logged in, the panel opens in entry mode,
    // showing Grabar and hiding Modificar.
    p.i.c().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {QVariant()});
    Globales().EmpleadoActual = 3;
    Pantalla s;
    s.pulsar("Label43");
    QVERIFY(s.visible("frClaveGerencia"));
    QVERIFY(s.visible("fr_teclas"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Ingrese la contraseña de Direccion"));
    QVERIFY(s.visible("cmdGrabarClaveGerencia"));
    QVERIFY(!s.visible("cmdModificarClaveGerencia"));

    s.escribirClaves(primera, segunda);
    s.pulsar("cmdGrabarClaveGerencia");
    FakeDialogs &d = p.i.inst.dialogs();
    // On success the password goes into valores_fijos and the global, the panel closes and both
    // boxes are emptied. On failure one critical "Error Clave" dialog appears, nothing is stored,
    // and the panel stays open with the text kept.
    if (mensaje.isEmpty()) {
        QVERIFY(d.shown.isEmpty());
        QCOMPARE(p.fijo("ClaveGerencia").toString(), primera);
        QCOMPARE(Globales().ClaveGerencia, primera);
        QVERIFY(!s.visible("frClaveGerencia"));
        QVERIFY(!s.visible("fr_teclas"));
        QCOMPARE(s.caja("txtClave1")->text(), QString());
        QCOMPARE(s.caja("txtClave2")->text(), QString());
    } else {
        QCOMPARE(d.texts(), QStringList{mensaje});
        QCOMPARE(d.shown.at(0).title, QStringLiteral("Error Clave"));
        QCOMPARE(d.shown.at(0).icon, Dialogs::Icon::Critical);
        QVERIFY(p.fijo("ClaveGerencia").isNull());
        QCOMPARE(Globales().ClaveGerencia, QString());
        QVERIFY(s.visible("frClaveGerencia"));
        QCOMPARE(s.caja("txtClave1")->text(), primera);
    }
    // Never shown in clear, never logged.
    QCOMPARE(s.caja("txtClave1")->echoMode(), QLineEdit::Password);
    // An empty password is skipped, since every log contains the empty string.
    QVERIFY(primera.isEmpty() || !p.i.log().contains(primera));
}

void tst_ControlUsuarios::keyFilter()
{
    Prueba p;
    Pantalla s;
    s.pulsar("Label43");
    s.tocar("txtClave1");
    // Only digits get through the box's key filter: "1a2B-3,4 5" leaves 12345.
    QTest::keyClicks(s.caja("txtClave1"), QStringLiteral("1a2B-3,4 5"));
    QCOMPARE(s.caja("txtClave1")->text(), QStringLiteral("12345"));
    QTest::keyClick(s.caja("txtClave1"), Qt::Key_Backspace);
    QCOMPARE(s.caja("txtClave1")->text(), QStringLiteral("1234"));
    // Typing stops at eight digits: 1234 plus 5678, and 9 and 0 are dropped.
    QTest::keyClicks(s.caja("txtClave1"), QStringLiteral("567890"));
    QCOMPARE(s.caja("txtClave1")->text(), QStringLiteral("12345678"));
    // The focus colour while a box has the focus, the scheme's colour after.
    QCOMPARE(Form::backColour(s.caja("txtClave1")), VbColor::parse(s->colorFocoClave));
    s.tocar("txtClave2");
    QCOMPARE(Form::backColour(s.caja("txtClave1")), VbColor::parse(s->colorNormal));
}

void tst_ControlUsuarios::changingAsksForTheCurrentPassword()
{
    Prueba p;
    p.i.c().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"),
                    {QStringLiteral("1111")});
    FakeDialogs &d = p.i.inst.dialogs();

    // Management mode replaces it outright.
    Globales().EmpleadoActual = 0;
    {
        Pantalla s;
        s.pulsar("Label43");
        QCOMPARE(s->ctl<QLabel>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Cambiar la contraseña de Direccion"));
        QVERIFY(s.visible("cmdModificarClaveGerencia"));
        QVERIFY(s.visible("txtClave2"));
        s.pulsar("cmdModificarClaveGerencia");
        QVERIFY(s.visible("cmdGrabarClaveGerencia"));
        QVERIFY(!s.visible("cmdModificarClaveGerencia"));
        s.escribirClaves(QStringLiteral("2222"), QStringLiteral("2222"));
        s.pulsar("cmdGrabarClaveGerencia");
        QVERIFY(d.shown.isEmpty());
        QCOMPARE(p.fijo("ClaveGerencia").toString(), QStringLiteral("2222"));
    }

    // An employee types the current one first; wrong ones wait longer each time.
    Globales().EmpleadoActual = 3;
    Pantalla s;
    s.pulsar("cmdCambiaContraseñaDireccion");
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("Contraseña actual"));
    QVERIFY(!s.visible("txtClave2"));
    QVERIFY(!s.visible("cmdGrabarClaveGerencia"));
    s.caja("txtClave1")->setText(QStringLiteral("1111"));
    // A wrong current password shows a message, empties the box and keeps Grabar hidden.
    s.pulsar("cmdModificarClaveGerencia");
    QCOMPARE(d.texts(), QStringList{QStringLiteral("Clave de gerencia errónea.")});
    QCOMPARE(s.caja("txtClave1")->text(), QString());
    QVERIFY(!s.visible("cmdGrabarClaveGerencia"));

    d.shown.clear();
    // 2222 is now the right password, but it comes less than a second after the wrong attempt, so
    // the screen asks the user to wait.
    s.caja("txtClave1")->setText(QStringLiteral("2222"));
    s.pulsar("cmdModificarClaveGerencia");
    QCOMPARE(d.texts(),
             QStringList{QStringLiteral("Espere 1 segundo antes de volver a intentarlo.")});
    QVERIFY(!s.visible("cmdGrabarClaveGerencia"));

    d.shown.clear();
    // With the clock one second later, the same password is accepted and the screen moves on to
    // typing the new one.
    p.i.inst.clock().set(kAhora.addSecs(1));
    s.caja("txtClave1")->setText(QStringLiteral("2222"));
    s.pulsar("cmdModificarClaveGerencia");
    QVERIFY(d.shown.isEmpty());
    QVERIFY(s.visible("cmdGrabarClaveGerencia"));
    QVERIFY(s.visible("txtClave2"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Ingrese contraseña"));
    s.escribirClaves(QStringLiteral("3333"), QStringLiteral("3333"));
    s.pulsar("cmdGrabarClaveGerencia");
    QVERIFY(d.shown.isEmpty());
    QCOMPARE(p.fijo("ClaveGerencia").toString(), QStringLiteral("3333"));

    // Opened again, it asks again.
    s.pulsar("Label43");
    QVERIFY(!s.visible("txtClave2"));
    // Cancelling hides the panel.
    s.pulsar("cmdCancelarClaveGerencia");
    QVERIFY(!s.visible("frClaveGerencia"));
}

void tst_ControlUsuarios::passwordSetElsewhereWhileThePanelIsOpen()
{
    Prueba p;
    p.i.c().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {QString()});
    Globales().EmpleadoActual = 3;
    Pantalla s;
    s.pulsar("Label43");
    QVERIFY(s.visible("cmdGrabarClaveGerencia"));
    // The password is stored by someone else after the panel opened in entry mode. Saving must
    // re-read it and must not overwrite it: 9999 stays, one message is shown, and the panel
    // switches to asking for the current password.
    p.i.c().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"),
                    {QStringLiteral("9999")});
    s.escribirClaves(QStringLiteral("1234"), QStringLiteral("1234"));
    s.pulsar("cmdGrabarClaveGerencia");
    QCOMPARE(p.fijo("ClaveGerencia").toString(), QStringLiteral("9999"));
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QVERIFY(s.visible("frClaveGerencia"));
    QVERIFY(s.visible("cmdModificarClaveGerencia"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("Contraseña actual"));
}

void tst_ControlUsuarios::newPasswordOpensManagementModeAtOnce()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    p.i.c().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"),
                    {QStringLiteral("1111")});
    Globales().ClaveGerencia = QStringLiteral("1111");
    // Employee 0 can replace the password without typing the current one.
    Globales().EmpleadoActual = 0;
    {
        Pantalla s;
        s.pulsar("Label43");
        s.pulsar("cmdModificarClaveGerencia");
        s.tocar("txtClave1");
        // The digits are typed on the keypad into the touched box.
        for (const int k : {'8', '6', '4', '2'})
            s.tecla(k);
        s.tocar("txtClave2");
        for (const int k : {'8', '6', '4', '2'})
            s.tecla(k);
        s.pulsar("cmdGrabarClaveGerencia");
        // Command5 closes the screen, which is no longer loaded afterwards.
        s.pulsar("Command5");
        QVERIFY(!s->isLoaded());
    }
    QCOMPARE(Globales().ClaveGerencia, QStringLiteral("8642"));

    // The login screen needs the employees loaded from the database.
    CargarEmpleados(Conexion(), Globales());
    const auto entrar = [&](const QString &clave) {
        frmClave1024 login;
        login.showModeless();
        clickControl(login, QStringLiteral("cmdAdministrador"));
        login.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(clave);
        clickControl(login, QStringLiteral("cmd_aceptar"));
        return !login.isLoaded();
    };
    // The old password is refused. The clock then moves five seconds on, past the wait, and the
    // new one logs in as employee 0.
    QVERIFY(!entrar(QStringLiteral("1111")));
    p.i.inst.clock().set(kAhora.addSecs(5));
    QVERIFY(entrar(QStringLiteral("8642")));
    QCOMPARE(Globales().EmpleadoActual, 0L);
}

// ---------------------------------------------------------------------------------------------
// Keypad

void tst_ControlUsuarios::keypad()
{
    Prueba p;
    Pantalla s;
    s.pulsar("Label43");
    QLineEdit *uno = s.caja("txtClave1");
    QLineEdit *dos = s.caja("txtClave2");

    // No box touched yet: keys go nowhere.
    s.tecla('5');
    // Key 8 is BORRAR.
    s.tecla(8);
    QCOMPARE(uno->text(), QString());
    QCOMPARE(dos->text(), QString());
    QVERIFY(!s->cajaActiva());

    // A touched box is replaced by the first key, then added to.
    uno->setText(QStringLiteral("1234"));
    s.tocar("txtClave1");
    QCOMPARE(uno->selectedText(), QStringLiteral("1234"));
    s.tecla('5');
    QCOMPARE(uno->text(), QStringLiteral("5"));
    s.tecla('6');
    QCOMPARE(uno->text(), QStringLiteral("56"));
    // The keypad adds a comma even though typing on the keyboard would filter it out; the check on
    // saving rejects it.
    s.tecla(',');
    QCOMPARE(uno->text(), QStringLiteral("56,"));
    // Key 13 changes neither the text nor the panel.
    s.tecla(13);
    QCOMPARE(uno->text(), QStringLiteral("56,"));
    QVERIFY(s.visible("frClaveGerencia"));

    // BORRAR takes the last character, also off a wholly selected text.
    dos->setText(QStringLiteral("1234"));
    s.tocar("txtClave2");
    s.tecla(8);
    QCOMPARE(dos->text(), QStringLiteral("123"));
    QCOMPARE(uno->text(), QStringLiteral("56,"));

    // A ninth character is dropped.
    for (const int k : {'4', '5', '6', '7', '8', '9'})
        s.tecla(k);
    // 123 plus 4 to 9 would make nine characters, so the 9 is dropped, giving 12345678. The 0
    // after it is dropped too.
    QCOMPARE(dos->text(), QStringLiteral("12345678"));
    s.tecla('0');
    QCOMPARE(dos->text(), QStringLiteral("12345678"));
    QVERIFY(p.i.inst.dialogs().shown.isEmpty());
}

void tst_ControlUsuarios::keypadAfterThePanelClosed()
{
    Prueba p;
    Pantalla s;
    // Both Cancel and Command4 close the panel. Command4 also goes through the program fakes, as
    // permissionsProgram shows.
    for (const char *cerrar : {"cmdCancelarClaveGerencia", "Command4"}) {
        s.pulsar("Label43");
        s.tocar("txtClave1");
        s.tecla('7');
        QCOMPARE(s.caja("txtClave1")->text(), QStringLiteral("7"));
        s.pulsar(cerrar);
        QVERIFY(!s.visible("frClaveGerencia"));
        QVERIFY(!s.visible("fr_teclas"));
        // Nothing typed is kept, and keys wait for a box to be touched again.
        QCOMPARE(s.caja("txtClave1")->text(), QString());
        s.pulsar("cmdCambiaContraseñaDireccion");
        s.tecla('1');
        QCOMPARE(s.caja("txtClave1")->text(), QString());
        QCOMPARE(s.caja("txtClave2")->text(), QString());
        s.pulsar("cmdCancelarClaveGerencia");
    }
    // A new opening of the screen starts without an active box as well.
    s.pulsar("Label43");
    s.tocar("txtClave2");
    // Unloading and showing the same object again must reset the active box.
    s->unload();
    s->showModeless();
    waitUntilActive(s.f.get());
    s.pulsar("Label43");
    s.tecla('3');
    QCOMPARE(s.caja("txtClave2")->text(), QString());
}

// ---------------------------------------------------------------------------------------------
// Permissions program, tiles, help, opening

void tst_ControlUsuarios::permissionsProgram_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("cierres"); // requests it takes to close; -1 it is not running; 0 never
    QTest::addColumn<bool>("arranca");

    // Command4 is only reachable once the panel is open, so the test opens it first for that
    // button.
    for (const char *boton : {"cmdPermisos", "Label70", "Command4"}) {
        QTest::addRow("%s, not running", boton) << boton << -1 << true;
        QTest::addRow("%s, running", boton) << boton << 2 << true;
    }
    // A program that never closes is not started again, and one message naming Arquindel is shown.
    QTest::addRow("never closes") << "cmdPermisos" << 0 << false;
}

void tst_ControlUsuarios::permissionsProgram()
{
    QFETCH(QString, boton);
    QFETCH(int, cierres);
    QFETCH(bool, arranca);
    Prueba p;
    if (cierres >= 0)
        p.programas->run(QStringLiteral("Arquindel"), cierres);
    Pantalla s;
    if (boton == QLatin1String("Command4"))
        s.pulsar("Label43");
    clickControl(*s, boton);

    // -1 means no close request is sent, a positive number means exactly that many, and 0 means
    // requests keep coming, at least one.
    if (cierres < 0)
        QVERIFY(p.programas->closed().isEmpty());
    else if (cierres > 0)
        QCOMPARE(p.programas->closed().size(), cierres);
    else
        QVERIFY(!p.programas->closed().isEmpty());
    if (arranca) {
        // The program is started from the installation's program folder.
        QCOMPARE(
            p.arranques->started,
            QStringList{QDir(p.i.inst.programFolder()).filePath(QStringLiteral("Arquindel.exe"))});
        QVERIFY(p.i.inst.dialogs().shown.isEmpty());
    } else {
        QVERIFY(p.arranques->started.isEmpty());
        QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
        QVERIFY(p.i.inst.dialogs().shown.at(0).text.contains(QLatin1String("Arquindel")));
    }
    // The screen stays open, and the panel is hidden afterwards, Command4 included.
    QVERIFY(s->isVisible());
    QVERIFY(!s.visible("frClaveGerencia"));
}

void tst_ControlUsuarios::employeeTiles()
{
    Prueba p;
    Pantalla s;
    const auto indices = [&](const char *arreglo) {
        QList<int> out;
        for (const int i : s->elementIndices(QString::fromUtf8(arreglo)))
            if (i > 0 && s->control(QString::fromUtf8(arreglo), i)->isVisibleTo(s.f.get()))
                out << i;
        return out;
    };
    // Active employees in code order: Ana as a coloured tile, Eva with her photo.
    QCOMPARE(indices("picEmpleados"), QList<int>{1});
    QCOMPARE(indices("imgEmpleado"), QList<int>{2});
    QCOMPARE(indices("lblEmpleadoImagen"), (QList<int>{1, 2}));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblEmpleadoImagen"), 1)->text(),
             QStringLiteral("Ana Pruebas"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblEmpleadoImagen"), 2)->text(),
             QStringLiteral("Eva Pruebas"));
    // Ana's tile colour is 255 × code 1.
    QCOMPARE(Form::backColour(s->control(QStringLiteral("picEmpleados"), 1)), 255);
    const QRect ana = Form::twipsGeometry(s->control(QStringLiteral("picEmpleados"), 1));
    const QRect eva = Form::twipsGeometry(s->control(QStringLiteral("imgEmpleado"), 2));
    QCOMPARE(eva.top(), ana.top());
    // Tiles sit side by side 200 twips apart, and each label sits 20 twips below its tile.
    QCOMPARE(eva.left(), ana.left() + ana.width() + 200);
    const QRect etiqueta = Form::twipsGeometry(s->control(QStringLiteral("lblEmpleadoImagen"), 1));
    QCOMPARE(etiqueta.left(), ana.left());
    QCOMPARE(etiqueta.top(), ana.top() + ana.height() + 20);

    // A new opening fills them anew.
    p.empleado(4, QStringLiteral("Rosa"));
    s->unload();
    s->showModeless();
    QCOMPARE(indices("lblEmpleadoImagen"), (QList<int>{1, 2, 3}));
    // Four elements: index 0 plus the three labels now shown.
    QCOMPARE(s->elementIndices(QStringLiteral("lblEmpleadoImagen")).size(), 4);
    QCOMPARE(p.i.log(), QString());
}

void tst_ControlUsuarios::tilesStopWhenTheAreaIsFull()
{
    Prueba p(TestEngine::SQLite, false);
    // Forty active employees, more than the area can show.
    for (int codigo = 1; codigo <= 40; ++codigo)
        p.empleado(codigo, QStringLiteral("E%1").arg(codigo));
    Pantalla s;
    // Index 0 is subtracted. Between 9 and 39 labels are placed, each inside frEmpleados.
    const int etiquetas = int(s->elementIndices(QStringLiteral("lblEmpleadoImagen")).size()) - 1;
    QVERIFY(etiquetas > 8);
    QVERIFY(etiquetas < 40);
    QWidget *area = s->control(QStringLiteral("frEmpleados"));
    for (int i = 1; i <= etiquetas; ++i) {
        QWidget *e = s->control(QStringLiteral("lblEmpleadoImagen"), i);
        QVERIFY(area->rect().contains(e->geometry()));
    }
    QCOMPARE(p.i.log(), QString());
}

void tst_ControlUsuarios::noActiveEmployee()
{
    Prueba p(TestEngine::SQLite, false);
    p.empleado(2, QStringLiteral("Luis"), true);
    Pantalla s;
    FakeDialogs &d = p.i.inst.dialogs();
    // Only Luis exists and he has left, so a critical message without a title is shown and no tile
    // is created beyond index 0.
    QCOMPARE(d.texts(), QStringList{QStringLiteral("No hay empleados")});
    QCOMPARE(d.shown.at(0).title, QString());
    QCOMPARE(d.shown.at(0).icon, Dialogs::Icon::Critical);
    QCOMPARE(s->elementIndices(QStringLiteral("lblEmpleadoImagen")).size(), 1);
    // The screen works on: the management switch writes its setting.
    d.shown.clear();
    d.answers = {true};
    s.pulsar("cmdActivarContraseñaDireccion");
    QCOMPARE(p.fijo("pedirClaveGerencia").toInt(), -1);
    // Turning management on gives the entry to Luis as well, even though he has left.
    QCOMPARE(p.derechos(2, 22), 1);
}

void tst_ControlUsuarios::help()
{
    Prueba p;
    Pantalla s;
    s.pulsar("cmdAyuda");
    QCOMPARE(p.i.inst.openedDocuments.size(), 1);
    // Help opens the screen's own page.
    QVERIFY(p.i.inst.openedDocuments.at(0).endsWith(QLatin1String("A_ControlUsuarios.html")));
}

void tst_ControlUsuarios::openedFromTheConfiguration()
{
    Prueba p;
    Index21024 menu;
    frmopciones1024 opciones(menu);
    opciones.showModeless();
    waitUntilActive(&opciones);
    bool abierta = false;
    // The watcher closes the screen as it opens, so the click on cmd_usuarios returns and the
    // configuration screen stays visible.
    const auto watch = alAbrirse<frmControlUsuarios>([&](frmControlUsuarios &f) {
        abierta = f.isLoaded();
        clickControl(f, QStringLiteral("Command5"));
    });
    clickControl(opciones, QStringLiteral("cmd_usuarios"));
    QVERIFY(abierta);
    QVERIFY(opciones.isVisible());
}

// A manager turns on the login password and sets a management password; from the next start
// the login asks for the employee's password and takes the new management password.
void tst_ControlUsuarios::onTheDemoDatabase()
{
    TEZ_FETCH_ENGINE(engine);
    // The demo data goes in before the upgrade, as on a new installation.
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    inst.addSource(QStringLiteral("informes"), engine);
    AbrirConexion();
    Connection &c = Conexion();
    createShippedDatabase(c);
    DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate(2026, 4, 3));
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kId1});
    c.execute(QStringLiteral("insert into opciones (identificador, tipo_programa, idioma) "
                             "values (?, 'FASTFOOD', 'CASTELLANO')"),
              {kId1});
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, id_color, "
                             "colorpredefinido) values (?, 1, 0)"),
              {kId1 + kId2});
    GlobalesPrincipal &g = Globales();
    // The globals are cleared first, so that only the values set here count.
    g = {};
    g.TipoPrograma = QStringLiteral("FASTFOOD");
    g.Identificador1 = kId1;
    g.Identificador2 = kId2;
    g.Idioma = QStringLiteral("CASTELLANO");
    g.IdColor = 1;
    g.codis = [] { return kId1; };
    // Runs even when a failed check ends the test early, so that the connection and globals never
    // reach the next test.
    const auto fin = qScopeGuard([] {
        ConexionSlot().reset();
        Globales() = {};
    });

    Globales().EmpleadoActual = 0;
    {
        Pantalla s;
        // Five elements: index 0 plus four tiles for the demo data's employees.
        QCOMPARE(s->elementIndices(QStringLiteral("lblEmpleadoImagen")).size(), 5);
        s.pulsar("cmdActivarContraseñaEntrar");
        s.pulsar("Label43");
        QVERIFY(s.visible("cmdGrabarClaveGerencia"));
        s.escribirClaves(QStringLiteral("2468"), QStringLiteral("2468"));
        s.pulsar("cmdGrabarClaveGerencia");
        s.pulsar("Command5");
    }
    QVERIFY(inst.dialogs().shown.isEmpty());

    // The next start.
    g.PedirContraseña = false;
    g.ClaveGerencia.clear();
    CargarVariablesGlobales(Conexion(), g);
    QVERIFY(g.PedirContraseña);
    QCOMPARE(g.ClaveGerencia, QStringLiteral("2468"));
    CargarEmpleados(Conexion(), g);
    const auto entrar = [&](int codigo, const QString &clave) {
        frmClave1024 login;
        login.showModeless();
        if (codigo == 0) {
            clickControl(login, QStringLiteral("cmdAdministrador"));
        } else {
            auto *panel = login.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
            // Employee code n is button n - 1 of the panel.
            panel->button(codigo - 1)->click();
        }
        login.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(clave);
        clickControl(login, QStringLiteral("cmd_aceptar"));
        return !login.isLoaded();
    };
    QVERIFY(!entrar(2, QStringLiteral("mala")));
    // The right one, once the wrong one's wait is over.
    inst.clock().set(inst.clock().now().addSecs(1));
    // The demo employee's password is demoUserName for that code.
    QVERIFY(entrar(2, DemoData::demoUserName(2)));
    QCOMPARE(g.EmpleadoActual, 2L);
    QVERIFY(entrar(0, QStringLiteral("2468")));
    QCOMPARE(g.EmpleadoActual, 0L);
}

QTEST_MAIN(tst_ControlUsuarios)
#include "tst_controlusuarios.moc"
