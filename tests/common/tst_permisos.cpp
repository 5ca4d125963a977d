/*
 * Checks how Permisos::AplicarRestricciones restricts a form's controls for one employee code,
 * using the Atributos and EmpleadosAtributos tables. Each test builds a frmMenu1024 test form and
 * a catalogue of rows, applies restrictions for several employees in turn on the same form, and
 * compares each control's own enabled and hidden flags. The main test runs once per engine row. It
 * checks that each call starts from the form as designed, that rows for another form are ignored,
 * and that a control the form lacks is logged once. The second test makes the query throw DbError
 * and finds the previous restrictions still in place.
 */
#include "Conexion.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Permisos.h"
#include "ScreenFixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_Permisos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test: the shared connection is dropped and any error window is closed, so
    // the next test or engine row opens its own connection.
    void cleanup()
    {
        ConexionSlot().reset();
        CerrarVentanaError();
    }
    // One row per database engine; the test reads it with TEZ_FETCH_ENGINE.
    void restrictsThisEmployeeOnThisScreen_data() { addEngineRows(); }
    void restrictsThisEmployeeOnThisScreen();
    // Has no data function, so it runs once, on SQLite only.
    void failingQueryLeavesTheScreenAlone();
};

namespace {

// Two button-and-label pairs, a lone button, and cmdOculto designed hidden and disabled, which
// shows that restoring the design does not mean enabling and showing everything.
std::unique_ptr<TestForm> screen()
{
    return std::make_unique<TestForm>(testFormSpec(QStringLiteral("frmMenu1024")),
                                      QVector<ControlSpec>{
                                          {.name = "cmdStock",
                                           .kind = ControlKind::CommandButton,
                                           .caption = "Stock",
                                           .left = 0,
                                           .top = 0,
                                           .width = 1500,
                                           .height = 600},
                                          {.name = "lblStock",
                                           .kind = ControlKind::Label,
                                           .caption = "Stock",
                                           .left = 0,
                                           .top = 700,
                                           .width = 1500,
                                           .height = 300},
                                          {.name = "cmdClientes",
                                           .kind = ControlKind::CommandButton,
                                           .caption = "Clientes",
                                           .left = 2000,
                                           .top = 0,
                                           .width = 1500,
                                           .height = 600},
                                          {.name = "cmdConfig",
                                           .kind = ControlKind::CommandButton,
                                           .caption = "Config",
                                           .left = 4000,
                                           .top = 0,
                                           .width = 1500,
                                           .height = 600},
                                          {.name = "lblConfig",
                                           .kind = ControlKind::Label,
                                           .caption = "Config",
                                           .left = 4000,
                                           .top = 700,
                                           .width = 1500,
                                           .height = 300},
                                          {.name = "cmdOculto",
                                           .kind = ControlKind::CommandButton,
                                           .caption = "Oculto",
                                           .left = 6000,
                                           .top = 0,
                                           .width = 1500,
                                           .height = 600,
                                           .flags = ControlFlag::Hidden | ControlFlag::Disabled},
                                      });
}

// Control state as two flags; the defaulted equality lets QCOMPARE compare whole states, and
// {true, true} means untouched.
struct Estado
{
    bool enabled;
    bool visible;
    bool operator==(const Estado &) const = default;
};

// Reads the control's own WA_Disabled attribute and isHidden rather than isEnabled and isVisible,
// so the result is what was set on that control whatever its parents' state. The name must be a
// control of the form.
Estado estado(const Form &f, const char *name)
{
    const QWidget *w = f.control(QLatin1String(name));
    return {!w->testAttribute(Qt::WA_Disabled), !w->isHidden()};
}

// Fills both tables so each employee covers different cases. Employee 1 has a button with its
// label, a control missing from the form and a button with no label. Employee 2 has another form's
// row and an upper-case name. Employee 0 has a button with an empty label name. Tienda is left
// empty in every row.
void catalogue(Connection &c)
{
    createTable(c,
                QStringLiteral("Atributos"),
                {{"codigo", "long"},
                 {"form", "text(50)"},
                 {"form_Desc", "text(50)"},
                 {"boton", "text(50)"},
                 {"boton_desc", "text(100)"},
                 {"boton_Auxiliar", "text(50)"},
                 {"Administrar", "bit"}});
    createTable(c,
                QStringLiteral("EmpleadosAtributos"),
                {{"CodEmpleado", "long"}, {"CodAtributo", "long"}, {"Tienda", "text(50)"}});
    const QString atributo
        = QStringLiteral("insert into atributos (codigo, form, boton, boton_auxiliar) "
                         "values (?, ?, ?, ?)");
    // boton_auxiliar names a second control: the button is disabled but stays visible, and the
    // label is hidden but stays enabled.
    c.execute(atributo, {1, "frmMenu1024", "cmdStock", "lblStock"});
    // A null auxiliary: only the button is restricted.
    c.execute(atributo, {2, "frmMenu1024", "cmdClientes", QVariant()});
    // An empty auxiliary name, used by employee 0: only cmdConfig is affected and lblConfig stays
    // untouched.
    c.execute(atributo, {3, "frmMenu1024", "cmdConfig", ""});
    c.execute(atributo,
              {4, "frmMenu1024", "cmdRetirado", "lblRetirado"});   // no longer on the screen
    c.execute(atributo, {5, "frmOtra", "cmdConfig", "lblConfig"}); // another screen's entry
    // The same button in upper case; employee 2's results show cmdConfig and lblConfig restricted,
    // so the name matches regardless of case.
    c.execute(atributo, {6, "frmMenu1024", "CMDCONFIG", "lblConfig"});
    const QString fila
        = QStringLiteral("insert into empleadosatributos (codempleado, codatributo) values (?, ?)");
    // Employee 1: Stock (with its label), the retired button, and Clientes.
    for (int a : {1, 4, 2})
        c.execute(fila, {1, a});
    // Employee 2: the other screen's entry, and Config with its label. Employee 0 has one.
    for (int a : {5, 6})
        c.execute(fila, {2, a});
    // No row names employee 7, which the test uses for the unrestricted case.
    c.execute(fila, {0, 3});
}

} // namespace

// Applies four employees in order on one form and one Permisos object, so each step also checks
// what the previous one left behind.
void tst_Permisos::restrictsThisEmployeeOnThisScreen()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    catalogue(c);

    auto f = screen();
    Permisos p;
    // The state of every control the restrictions leave alone.
    const Estado libre{true, true};

    p.AplicarRestricciones(c, *f, 7); // no rows: as designed
    QCOMPARE(estado(*f, "cmdStock"), libre);
    // A control designed hidden and disabled keeps that state when no row mentions it.
    QCOMPARE(estado(*f, "cmdOculto"), (Estado{false, false}));

    // Row 4 names cmdRetirado, which the form lacks; the call goes on and still restricts the
    // other rows.
    p.AplicarRestricciones(c, *f, 1);
    QCOMPARE(estado(*f, "cmdStock"), (Estado{false, true}));
    QCOMPARE(estado(*f, "lblStock"), (Estado{true, false}));
    QCOMPARE(estado(*f, "cmdClientes"), (Estado{false, true})); // applied after the missing control
    QCOMPARE(estado(*f, "cmdConfig"), libre);
    // Both the missing button and its auxiliary name reach the log; if the check fails, the
    // message prints the whole log.
    QVERIFY2(errorLogText(inst).contains(QLatin1String("cmdRetirado")),
             qPrintable(errorLogText(inst)));
    QVERIFY(errorLogText(inst).contains(QLatin1String("lblRetirado")));

    // The same missing control is reported once.
    QFile::remove(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log")));
    // Same employee on the same Permisos object after Errores.log was deleted: nothing is written,
    // so the missing control is not reported again.
    p.AplicarRestricciones(c, *f, 1);
    QCOMPARE(errorLogText(inst), QString());

    // Another employee starts from the designed screen.
    p.AplicarRestricciones(c, *f, 2);
    // Employee 1's restrictions are gone, so each call first restores the designed state before
    // applying its own rows.
    QCOMPARE(estado(*f, "cmdStock"), libre);
    QCOMPARE(estado(*f, "lblStock"), libre);
    QCOMPARE(estado(*f, "cmdClientes"), libre);
    // Row 5 belongs to frmOtra and is ignored; row 6, CMDCONFIG, restricts cmdConfig and its
    // label.
    QCOMPARE(estado(*f, "cmdConfig"), (Estado{false, true}));
    QCOMPARE(estado(*f, "lblConfig"), (Estado{true, false}));
    // Restoring returns cmdOculto to its designed hidden and disabled state, not to enabled and
    // visible.
    QCOMPARE(estado(*f, "cmdOculto"), (Estado{false, false}));

    // Management mode has restrictions of its own.
    p.AplicarRestricciones(c, *f, 0);
    // Row 3 has an empty auxiliary, so lblConfig, which employee 2 hid, is free again while its
    // button is disabled.
    QCOMPARE(estado(*f, "lblConfig"), libre);
    QCOMPARE(estado(*f, "cmdConfig"), (Estado{false, true}));
}

// Employee 1's restrictions are applied first, then the table is dropped so the next call's query
// fails.
void tst_Permisos::failingQueryLeavesTheScreenAlone()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    catalogue(c);
    auto f = screen();
    Permisos().AplicarRestricciones(c, *f, 1);
    c.execute(QStringLiteral("drop table empleadosatributos"));
    // DbError reaches the caller.
    QVERIFY_THROWS_EXCEPTION(DbError, Permisos().AplicarRestricciones(c, *f, 2));
    // The throwing call left employee 1's restrictions in place, so the designed state is not
    // restored before the failing query.
    QCOMPARE(estado(*f, "cmdStock"), (Estado{false, true}));
    QCOMPARE(estado(*f, "lblStock"), (Estado{true, false}));
}

QTEST_MAIN(tst_Permisos)
#include "tst_permisos.moc"
