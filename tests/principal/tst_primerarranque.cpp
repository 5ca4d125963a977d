// What a new user meets at Principal's first start on an installation the run command has just
// made in a fresh home: the login, a demo employee's password already in its box, the main
// menu with the demo business's name, and nothing in the error log.
#include "Arranque.h"
#include "ButtonPanel.h"
#include "Conexion.h"
#include "Connection.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmClave1024.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// What the login's boxes held after each employee was chosen, and what became of Aceptar,
// seen while the login's own event loop runs.
struct VistaLogin
{
    bool mostrado = false;
    QList<QPair<QString, QString>> elecciones; // user box, password box
    bool cerradoConAceptar = false;
    QString fallo;
};

frmClave1024 *loginCargado(bool visible)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmClave1024 *>(w);
            f && f->isLoaded() && (f->isVisible() || !visible))
            return f;
    return nullptr;
}

// The employee's button on the login's panel, found by the name it shows.
QAbstractButton *botonEmpleado(const frmClave1024 &login, const QString &nombre)
{
    const auto *panel = login.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
    for (int i = 0; i < panel->buttonCount(); ++i)
        if (panel->button(i)->text().startsWith(nombre + QLatin1Char(' ')))
            return panel->button(i);
    return nullptr;
}

// Touches each employee's button in turn, then Aceptar, typing nothing. Whatever happens, the
// login is closed afterwards so that the start goes on.
void elegirYAceptar(frmClave1024 &login, const QStringList &nombres, VistaLogin &vista)
{
    vista.mostrado = true;
    auto *usuario = login.ctl<QLineEdit>(QStringLiteral("txtUsuario"));
    auto *clave = login.ctl<QLineEdit>(QStringLiteral("txtClave"));
    for (const QString &nombre : nombres) {
        QAbstractButton *boton = botonEmpleado(login, nombre);
        if (!boton) {
            vista.fallo = QStringLiteral("no button for ") + nombre;
            break;
        }
        const QString antes = usuario->text();
        boton->click();
        // A press may be animated before the panel reports it.
        if (!QTest::qWaitFor([&] { return usuario->text() != antes; }, 5000)) {
            vista.fallo = QStringLiteral("the button did not choose ") + nombre;
            break;
        }
        vista.elecciones.append({usuario->text(), clave->text()});
    }
    if (vista.fallo.isEmpty()) {
        clickControl(login, QStringLiteral("cmd_aceptar"));
        vista.cerradoConAceptar = !login.isLoaded();
    }
    if (login.isLoaded())
        login.unload();
}

} // namespace

class tst_PrimerArranque : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One start only: the driver manager keeps what it has read of odbc.ini for a while, and
    // the run command writes the data sources from outside this process.
    void demoEmployeesLogInWithAceptarAlone();
};

void tst_PrimerArranque::demoEmployeesLogInWithAceptarAlone()
{
    TestInstallation inst;
    Globales() = {};
    const auto limpiar = qScopeGuard([] {
        LiberarPantallasArranque();
        ConexionSlot().reset();
        CerrarVentanaError();
        Globales() = {};
    });

    // The run command, installing the built programs into this installation's program folder
    // and registering the data sources in its odbc.ini; nothing started.
    const QString fallo = instalarConRun(inst);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    {
        // Without the data source the start would stop on the connection notice and wait.
        Connection c;
        QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    }

    // The real start with the real login and menu; the login is driven once it is up.
    // Each demo employee is touched in turn, JUAN last, then Aceptar.
    const QStringList nombres{QStringLiteral("Ana"),
                              QStringLiteral("Luis"),
                              QStringLiteral("Marta"),
                              QStringLiteral("Juan")};
    VistaLogin vista;
    const PantallasArranque reales = PantallasArranque::Principal();
    PantallasArranque p = reales;
    p.login = [&] {
        QTimer buscar;
        buscar.setInterval(20);
        QElapsedTimer reloj;
        reloj.start();
        QObject::connect(&buscar, &QTimer::timeout, [&] {
            if (frmClave1024 *login = loginCargado(true)) {
                buscar.stop();
                elegirYAceptar(*login, nombres, vista);
            } else if (reloj.elapsed() > 10000) {
                // Never shown: close it all the same rather than wait for ever.
                buscar.stop();
                if (frmClave1024 *oculto = loginCargado(false))
                    oculto->unload();
            }
        });
        buscar.start();
        reales.login();
    };
    Form *menu = nullptr;
    p.menu = [&] { return menu = reales.menu(); };

    QCOMPARE(Main(p), FinArranque::Menu);

    // The login was asked for; each choice filled in the employee's user name and password.
    QVERIFY(Globales().PedirContraseña);
    QVERIFY2(vista.mostrado, "the login was not shown");
    QVERIFY2(vista.fallo.isEmpty(), qPrintable(vista.fallo));
    const QList<QPair<QString, QString>> esperadas{
        {QStringLiteral("ANA"), QStringLiteral("ANA")},
        {QStringLiteral("LUIS"), QStringLiteral("LUIS")},
        {QStringLiteral("MARTA"), QStringLiteral("MARTA")},
        {QStringLiteral("JUAN"), QStringLiteral("JUAN")}};
    QCOMPARE(vista.elecciones, esperadas);
    // Aceptar alone logged JUAN in on this terminal.
    QVERIFY2(vista.cerradoConAceptar, qPrintable(inst.dialogs().texts().join(QLatin1Char('|'))));
    QCOMPARE(Globales().EmpleadoActual, 1L);
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral(
                             "select empleado from opciones_terminal where identificador = ?"),
                         {Globales().IdentificadorTerminal})
                 .toInt(),
             1);
    // The one computer of the database: the demo-data wipe stays on offer.
    QCOMPARE(Conexion().scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(),
             0);

    // The menu is up with the demo business in its name band.
    QVERIFY(menu);
    QVERIFY(waitUntilActive(menu));
    auto *nombreEmpresa = menu->ctl<QLabel>(QStringLiteral("lb_titulo"));
    QCOMPARE(nombreEmpresa->text(), QStringLiteral("Empresa de Prueba"));
    QVERIFY(nombreEmpresa->isVisible());

    // Nothing went wrong on the way: no message, no error window, no logged line.
    QVERIFY2(inst.dialogs().shown.isEmpty(),
             qPrintable(inst.dialogs().texts().join(QLatin1Char('|'))));
    QCOMPARE(shownErrorText(), QString());
    QCOMPARE(errorLogLines(inst), QStringList());
}

QTEST_MAIN(tst_PrimerArranque)
#include "tst_primerarranque.moc"
