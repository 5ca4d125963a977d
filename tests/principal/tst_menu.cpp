/*
 * Tests the main menu window (Index21024) end to end: which programs each entry closes and starts,
 * how it leaves and makes the daily database copy, and its colours, animations and periodic window
 * check. Each test builds an Instalacion for a database engine, opens the menu with abrirMenu,
 * clicks its controls, and then reads the installation's registro of closes and starts, its log,
 * database rows and whether started doubles are still alive. State shared between tests is the
 * m_notas folder, the TEZ_DOUBLE_* environment variables and Globales(). Callbacks set with
 * alAbrirse or QTimer run while a click is still being handled, so they can act on screens and
 * clicks that happen mid-launch.
 */
#include "MenuPruebas.h"

#include "FRMABOUT.h"
#include "Login.h"
#include "ModificarTamanos.h"
#include "Programas.h"
#include "Version.h"
#include "frmClave1024.h"
#include "frmConexionODBC.h"
#include "frmMenuEntradas.h"
#include "frmopciones1024.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace MenuPruebas;

// QtTest runs these slots in declaration order; every slot whose name ends in _data fills the rows
// for the slot of the same name, and a row-driven test runs once per row.
class tst_Menu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void tillKinds_data();
    void tillKinds();
    void closeAllListGoesOutBeforeEachStart();
    void programEntries_data();
    void programEntries();
    void listingsDeleteTheTillMarker();
    void doubleClickAndClicksDuringALaunchRunOnce();
    void editions_data();
    void editions();
    // The inline _data slots take their rows from addEngineRows; their tests read the engine with
    // TEZ_FETCH_ENGINE.
    void restrictionOfTheEntries_data() { addEngineRows(); }
    void restrictionOfTheEntries();
    void accessLevelLogsAnotherEmployeeIn();
    void helpAndNetworkHelp();
    void aboutBoxEntryIsEnabledAgainAfterIt();

    void exitCopiesClosesAndStartsTheUpdateChecker_data();
    void exitCopiesClosesAndStartsTheUpdateChecker();
    void dailyCopyIsReplacedOnTheSameDayOfALaterMonth_data() { addEngineRows(); }
    void dailyCopyIsReplacedOnTheSameDayOfALaterMonth();
    void exitWithoutAFotosFolder_data();
    void exitWithoutAFotosFolder();
    void secondWayOutAfterTheConfigurationScreen();
    void configurationExitButtonKeepsTheMenu();

    void swatches_data() { addEngineRows(); }
    void swatches();
    void animationSwitchChangesOnlyThisComputer_data() { addEngineRows(); }
    void animationSwitchChangesOnlyThisComputer();
    void buttonsFlyOffAndComeBack_data();
    void buttonsFlyOffAndComeBack();
    void shakeOneAtATime();
    void windowTitledQuendralIsClosed();

private:
    // Made once for the whole test object. Its path goes into the environment in initTestCase, its
    // files are removed after every test, and the same path is passed to arrancar and waitForNote.
    QTemporaryDir m_notas;
};

namespace {

// Callers own the returned menu. It is shown modeless and then waited on until it is active, so
// the first click reaches a window in the same state a user would see.
std::unique_ptr<Index21024> abrirMenu()
{
    auto menu = std::make_unique<Index21024>();
    menu->showModeless();
    // As the user finds it: up and active.
    waitUntilActive(menu.get());
    return menu;
}

// Turns C strings into a QStringList so the result can be compared with inicios(). For example,
// nombres({"A.exe", "B.exe"}) gives ["A.exe", "B.exe"].
QStringList nombres(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QLatin1String(s);
    return out;
}

// Deletes every TipoCaja row before inserting anything, so this helper leaves at most one such
// row. A negative tipo leaves none at all, which is the -1 "no row" case in tillKinds_data. The
// row's datoa is kId1, and tillKinds reads it back using that same key.
void ponerTipoCaja(Instalacion &i, int tipo)
{
    i.c().execute(QStringLiteral("delete from relaciones_fijas where indice = 'TipoCaja'"));
    if (tipo >= 0)
        i.c().execute(
            QStringLiteral(
                "insert into relaciones_fijas (indice, daton, datoa) values ('TipoCaja', ?, ?)"),
            {tipo, kId1});
}

QByteArray contenido(const QString &archivo)
{
    QFile f(archivo);
    // A file that cannot be opened reads as an empty array, so a missing copy never compares equal
    // to one that has content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void tst_Menu::initTestCase()
{
    // Set once, before any test starts doubles. Every later arrancar and waitForNote call uses
    // this same path.
    qputenv("TEZ_DOUBLE_NOTES", m_notas.path().toLocal8Bit());
}

void tst_Menu::cleanup()
{
    // Removes only the files, because QDir::Files is used; the folder itself stays for the next
    // test.
    for (const QString &f : QDir(m_notas.path()).entryList(QDir::Files))
        QFile::remove(QDir(m_notas.path()).filePath(f));
    // A title set by one test must not reach the doubles started by the next one.
    qunsetenv("TEZ_DOUBLE_TITLE");
}

// ---------------------------------------------------------------------------------------------
// Launching

void tst_Menu::tillKinds_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("tipo"); // -1: the computer has no TipoCaja row
    QTest::addColumn<QStringList>("inicios");
    QTest::addColumn<int>("tipoDespues");
    // Every row is added once per engine, and the row name carries the engine as a prefix.
    for (const TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const char *e = engine == TestEngine::SQLite ? "sqlite" : "postgresql";
        // Kind 0 waits for Ximortel, then starts Brodmix and stores kind 1. The "no row" case only
        // runs Ximortel and writes no row, so the stored kind stays -1.
        QTest::addRow("%s: first opening", e)
            << engine << 0 << nombres({"Ximortel.exe", "Brodmix.exe"}) << 1;
        QTest::addRow("%s: no row", e) << engine << -1 << nombres({"Ximortel.exe"}) << -1;
        QTest::addRow("%s: kind 1", e) << engine << 1 << nombres({"Brodmix.exe"}) << 1;
        QTest::addRow("%s: kind 2", e) << engine << 2 << nombres({"Felunda.exe"}) << 2;
        QTest::addRow("%s: kind 3", e) << engine << 3 << nombres({"Ximortel.exe"}) << 3;
    }
}

void tst_Menu::tillKinds()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, tipo);
    QFETCH(QStringList, inicios);
    QFETCH(int, tipoDespues);
    Instalacion i(engine);
    ponerTipoCaja(i, tipo);
    // Ximortel has to be in the program folder for it to really start, be noticed and be killed.
    i.instalar(QStringLiteral("Ximortel"));
    // A till of kind 2 left running is closed by the till entry itself, not by the list.
    const qint64 felundaAntes
        = tipo == 2 ? i.arrancar(QStringLiteral("Felunda"), m_notas.path()) : 0;
    auto menu = abrirMenu();

    // While the menu waits for the till test program, it stays alive: entries chosen then
    // start nothing. The test program ends a moment later.
    bool pulsadoDuranteEspera = false;
    QTimer vigia;
    // True for tipo -1 and 0, the two rows in which the menu is expected to run Ximortel and wait
    // for it.
    const bool espera = tipo <= 0;
    if (espera) {
        // Polls every 20 ms until Ximortel leaves its note. The timer stops on the first hit, so
        // the clicks made during the wait happen exactly once. Killing the double 300 ms later is
        // what ends the menu's wait.
        connect(&vigia, &QTimer::timeout, &vigia, [&] {
            const auto n
                = ProgramDouble::waitForNote(m_notas.path(), QStringLiteral("Ximortel"), 0);
            if (!n)
                return;
            vigia.stop();
            QVERIFY(menu->lanzando());
            clickControl(*menu, QStringLiteral("cmd_Caja"));
            clickControl(*menu, QStringLiteral("lbl_Stock"));
            pulsadoDuranteEspera = true;
            QTimer::singleShot(300, [pid = n->pid] { ProgramDouble::kill(pid); });
        });
        vigia.start(20);
    }
    // clickControl returns only after the launch has finished, which is why lanzando() is already
    // false on the next line.
    clickControl(*menu, QStringLiteral("cmd_Caja"));
    QVERIFY(!menu->lanzando());

    QCOMPARE(i.registro->inicios(), inicios);
    // Only the first 19 recorded closes are compared with the close list. Closes that come after
    // them, such as Felunda's for kind 2, are checked separately.
    QCOMPARE(i.registro->cierres().mid(0, 19), ListaCerrarProgramas());
    // Rows that do not wait never start the timer, so for them the flag stays false.
    QCOMPARE(pulsadoDuranteEspera, espera);
    const Recordset rs
        = i.c().query(QStringLiteral("select daton from relaciones_fijas where indice = 'TipoCaja' "
                                     "and datoa = ?"),
                      {kId1});
    // A missing row maps to -1, so it can be compared against the -1 of the "no row" case.
    QCOMPARE(rs.isEmpty() ? -1 : rs.integer(QStringLiteral("daton")), tipoDespues);
    if (tipo == 3) {
        // Started, and not waited for: it still runs.
        const auto n = ProgramDouble::waitForNote(m_notas.path(), QStringLiteral("Ximortel"));
        QVERIFY(n);
        // Recorded in i.dobles, as the other tests do with the doubles they find through a note.
        i.dobles << n->pid;
        QVERIFY(ProgramDouble::isAlive(n->pid));
    }
    if (tipo == 2) {
        // The Felunda that was already running is closed, but outside the first 19 closes, which
        // means the till entry itself closed it.
        QVERIFY(!ProgramDouble::isAlive(felundaAntes));
        QVERIFY(!i.registro->cierres().mid(0, 19).contains(QStringLiteral("Felunda")));
        QVERIFY(i.registro->cierres().mid(19).contains(QStringLiteral("Felunda")));
    }
}

void tst_Menu::closeAllListGoesOutBeforeEachStart()
{
    Instalacion i(TestEngine::SQLite);
    const qint64 proveedores = i.arrancar(QStringLiteral("Sadwinel"), m_notas.path());
    const qint64 ropero = i.arrancar(QStringLiteral("Dunkarel"), m_notas.path());
    auto menu = abrirMenu();
    clickControl(*menu, QStringLiteral("cmd_Stock"));

    // The expected event sequence is every close from the list in order, each prefixed "cerrar:",
    // and then one start. So all closes must come before the start.
    QStringList esperado;
    for (const QString &p : ListaCerrarProgramas())
        esperado << QStringLiteral("cerrar:") + p;
    esperado << QStringLiteral("inicio:Stock.exe");
    QCOMPARE(i.registro->sucesos, esperado);
    QVERIFY(ProgramDouble::waitUntilGone(proveedores));
    // Not in the list: the cloakroom till keeps running.
    QVERIFY(ProgramDouble::isAlive(ropero));
}

void tst_Menu::programEntries_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("archivo");
    // Each row pairs a clickable control, either a button or a caption label, with the executable
    // that clicking it must start.
    QTest::newRow("suppliers") << "cmd_Proveedores"
                               << "Sadwinel.exe";
    QTest::newRow("products by label") << "lbl_Productos"
                                       << "Vintaruc.exe";
    QTest::newRow("families") << "cmd_Familias"
                              << "Dorquesa.exe";
    QTest::newRow("employees by label") << "lbl_Empleados"
                                        << "Zoracund.exe";
    QTest::newRow("customers") << "cmd_Clientes"
                               << "Clientes.exe";
    QTest::newRow("stock by label") << "lbl_Stock"
                                    << "Stock.exe";
    QTest::newRow("listings") << "cmd_listados"
                              << "wembrisa.exe";
}

void tst_Menu::programEntries()
{
    QFETCH(QString, control);
    QFETCH(QString, archivo);
    Instalacion i(TestEngine::SQLite);
    // Our own programs start from the program folder; the suite's others are not there.
    i.instalar(QStringLiteral("Stock"));
    i.instalar(QStringLiteral("Clientes"));
    auto menu = abrirMenu();
    clickControl(*menu, control);

    QCOMPARE(i.registro->inicios(), QStringList{archivo});
    const QString programa = ProgramControl::programName(archivo);
    // programName is compared without the extension, so "Stock.exe" matches "Stock".
    if (programa == QLatin1String("Stock") || programa == QLatin1String("Clientes")) {
        const auto n = ProgramDouble::waitForNote(m_notas.path(), programa);
        QVERIFY(n);
        i.dobles << n->pid;
        QVERIFY(!i.log().contains(QStringLiteral("**Error Nro:  48")));
    } else {
        // An entry whose program is missing must log the error line with number 48 and still leave
        // the menu visible and not launching.
        QVERIFY2(i.log().startsWith(QStringLiteral("**Error Nro:  48, Descripcion: ")),
                 qPrintable(i.log()));
    }
    QVERIFY(menu->isVisible());
    QVERIFY(!menu->lanzando());
}

void tst_Menu::listingsDeleteTheTillMarker()
{
    Instalacion i(TestEngine::SQLite);
    const QString marca = i.carpeta(QStringLiteral("AbreDesdeCaja.txt"));
    const QString otro = i.carpeta(QStringLiteral("AbreDesdeCaja.txt.bak"));
    // Each QFile closes when it goes out of scope at the end of each pass, leaving two empty files
    // behind.
    for (const QString &f : {marca, otro}) {
        QFile archivo(f);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
    }
    auto menu = abrirMenu();
    clickControl(*menu, QStringLiteral("lbl_Listados"));
    // Only the file with the exact marker name is deleted; the .bak file next to it stays.
    QVERIFY(!QFile::exists(marca));
    QVERIFY(QFile::exists(otro));
    // Without a marker the listings start all the same.
    clickControl(*menu, QStringLiteral("cmd_listados"));
    QCOMPARE(i.registro->inicios(), nombres({"wembrisa.exe", "wembrisa.exe"}));
}

void tst_Menu::doubleClickAndClicksDuringALaunchRunOnce()
{
    Instalacion i(TestEngine::SQLite);
    auto menu = abrirMenu();

    // Each double-click adds exactly one start, not two.
    doubleClickAtCentre(menu->control(QStringLiteral("lbl_Clientes")));
    QCOMPARE(i.registro->inicios(), nombres({"Clientes.exe"}));
    doubleClickAtCentre(menu->control(QStringLiteral("cmd_Clientes")));
    QCOMPARE(i.registro->inicios(), nombres({"Clientes.exe", "Clientes.exe"}));

    // With animations on the menu runs events while the button flies; clicks on entries then
    // start nothing.
    Globales().AnimacionesActivas = true;
    int pulsados = 0;
    // Fires 40 ms into the animated launch started below, while lanzando() is true. The four
    // clicks made at that moment must start nothing, and pulsados shows that the callback ran
    // once.
    QTimer::singleShot(40, [&] {
        QVERIFY(menu->lanzando());
        clickControl(*menu, QStringLiteral("lbl_Productos"));
        clickControl(*menu, QStringLiteral("cmd_Stock"));
        clickControl(*menu, QStringLiteral("cmd_Clientes"));
        clickControl(*menu, QStringLiteral("lbl_caja"));
        ++pulsados;
    });
    clickControl(*menu, QStringLiteral("cmd_Clientes"));
    QCOMPARE(pulsados, 1);
    // Three starts of Clientes: one from each double-click and one from the animated click.
    QCOMPARE(i.registro->inicios(), nombres({"Clientes.exe", "Clientes.exe", "Clientes.exe"}));
    // Once the launch is over, the next click runs.
    clickControl(*menu, QStringLiteral("lbl_Productos"));
    QCOMPARE(i.registro->inicios().last(), QStringLiteral("Vintaruc.exe"));
}

void tst_Menu::editions_data()
{
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<bool>("entradasVisibles");
    QTest::addColumn<QString>("etiquetaEntradas");
    QTest::addColumn<QString>("etiquetaEdicion");
    QTest::addColumn<QStringList>("inicios");
    QTest::addColumn<bool>("submenu");
    QTest::newRow("COPAS") << "COPAS" << true << "Entradas / Ropero"
                           << "Copas" << QStringList() << true;
    // The trailing line break has to be trimmed from TipoPrograma when the menu opens.
    QTest::newRow("COPAS with a line break") << "COPAS\r\n"
                                             << true << "Entradas / Ropero"
                                             << "Copas" << QStringList() << true;
    // The RESTAURANTE edition starts Dunkarel directly from the entries button and opens no
    // sub-menu; FASTFOOD hides both the entries button and its label.
    QTest::newRow("RESTAURANTE") << "RESTAURANTE" << true << "Ropero"
                                 << "Restaurante" << nombres({"Dunkarel.exe"}) << false;
    QTest::newRow("FASTFOOD") << "FASTFOOD" << false << "Entradas / Ropero"
                              << "Comida Rapida" << QStringList() << false;
}

void tst_Menu::editions()
{
    QFETCH(QString, edicion);
    QFETCH(bool, entradasVisibles);
    QFETCH(QString, etiquetaEntradas);
    QFETCH(QString, etiquetaEdicion);
    QFETCH(QStringList, inicios);
    QFETCH(bool, submenu);
    // The fixture gets the trimmed edition, while Globales() gets the raw value, so the menu
    // itself is what has to trim it.
    Instalacion i(TestEngine::SQLite, edicion.trimmed());
    Globales().TipoPrograma = edicion;
    auto menu = abrirMenu();

    QCOMPARE(Globales().TipoPrograma, edicion.trimmed());
    const VersionPrograma v = VersionPrograma::actual();
    // The version label is built from the lower-case edition and the current version's major,
    // minor and revision numbers.
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Merlux %1 Version: %2.%3.%4")
                 .arg(edicion.toLower())
                 .arg(v.major)
                 .arg(v.minor)
                 .arg(v.revision));
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("lb_titulo"))->text(), QStringLiteral("Bar Pruebas"));
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("Label3"))->text(),
             QStringLiteral("Ultima Actualización: 03/04/2026"));
    QCOMPARE(menu->control(QStringLiteral("cmdMenuEntradas"))->isVisible(), entradasVisibles);
    QCOMPARE(menu->control(QStringLiteral("lblMenuEntradas"))->isVisible(), entradasVisibles);
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("lblMenuEntradas"))->text(), etiquetaEntradas);
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("lbl_TipoPrograma"))->text(), etiquetaEdicion);

    bool abierto = false;
    // Runs when the sub-menu opens and unloads it straight away, so the modal screen returns and
    // the click below can finish. The returned object is kept in a local for the rest of the test.
    const auto vigilante = alAbrirse<frmMenuEntradas>([&](frmMenuEntradas &f) {
        abierto = true;
        f.unload();
    });
    clickControl(*menu, QStringLiteral("cmdMenuEntradas"));
    QCOMPARE(abierto, submenu);
    QCOMPARE(i.registro->inicios(), inicios);
    // Neither the fly-off nor the close-all list: only the cloakroom till is closed.
    for (const QString &c : i.registro->cierres())
        QCOMPARE(c, QStringLiteral("Dunkarel"));
}

void tst_Menu::restrictionOfTheEntries()
{
    TEZ_FETCH_ENGINE(engine);
    Instalacion i(engine, QStringLiteral("RESTAURANTE"));
    // Attribute 108 for employee 7 in 'Tienda' restricts that employee's entries, while employee 8
    // has no such row.
    i.c().execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo, "
                                 "tienda) values (7, 108, 'Tienda')"));

    for (const long empleado : {7L, 8L}) {
        Globales().EmpleadoActual = empleado;
        // The events are cleared on each pass, so every employee's start count is counted from
        // zero.
        i.registro->sucesos.clear();
        auto menu = abrirMenu();
        const bool restringido = empleado == 7;
        QCOMPARE(menu->control(QStringLiteral("lblMenuEntradas"))->isEnabled(), !restringido);
        // The upgraded catalogue no longer hides the button: it stays, and does nothing.
        QVERIFY(menu->control(QStringLiteral("cmdMenuEntradas"))->isVisible());
        // Both the button and its label are clicked. In this edition each unrestricted click
        // starts one program, hence the 2 starts; a restricted employee gets 0.
        menu->ctl<QPushButton>(QStringLiteral("cmdMenuEntradas"))->click();
        clickAtCentre(menu->control(QStringLiteral("lblMenuEntradas")));
        QCOMPARE(i.registro->inicios().size(), restringido ? 0 : 2);
    }
}

void tst_Menu::accessLevelLogsAnotherEmployeeIn()
{
    Instalacion i(TestEngine::SQLite, QStringLiteral("COPAS"));
    // Employee 7, with key '77', is inserted and given the restricting attribute; CargarEmpleados
    // then reloads the employee list so the login screen can offer the new employee.
    i.c().execute(
        QStringLiteral("insert into empleados (codigo, nombre, apellidos, usuario, clave, baja) "
                       "values (7, 'Eva', 'Sanz', 'EVA', '77', 0)"));
    i.c().execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo, "
                                 "tienda) values (7, 108, 'Tienda')"));
    CargarEmpleados(i.c(), Globales());
    auto menu = abrirMenu();
    QVERIFY(menu->control(QStringLiteral("lblMenuEntradas"))->isEnabled());

    QSize tamañoLogin;
    // Plays the login screen: it notes the screen's size, picks the first employee button, types
    // 77 and accepts.
    const auto vigilante = alAbrirse<frmClave1024>([&](frmClave1024 &login) {
        tamañoLogin = login.size();
        auto *panel = login.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
        QVERIFY(panel && panel->buttonCount() >= 1);
        panel->button(0)->click();
        login.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(QStringLiteral("77"));
        login.ctl<QPushButton>(QStringLiteral("cmd_aceptar"))->click();
    });
    // Label2 opens the login screen, and the callback above signs in employee 7 before the click
    // returns.
    clickControl(*menu, QStringLiteral("Label2"));

    // The login screen is given the menu's own size.
    QCOMPARE(tamañoLogin, menu->size());
    QCOMPARE(Globales().EmpleadoActual, 7L);
    QVERIFY(!menu->control(QStringLiteral("lblMenuEntradas"))->isEnabled());
    bool submenu = false;
    const auto vigilanteSubmenu = alAbrirse<frmMenuEntradas>([&](frmMenuEntradas &f) {
        submenu = true;
        f.unload();
    });
    // The sub-menu is modal: had it opened, it would be closed again by now.
    menu->ctl<QPushButton>(QStringLiteral("cmdMenuEntradas"))->click();
    QVERIFY(!submenu);
    // The change of employee is no launch: nothing was closed or started.
    QVERIFY(i.registro->sucesos.isEmpty());
}

void tst_Menu::helpAndNetworkHelp()
{
    Instalacion i(TestEngine::SQLite);
    auto menu = abrirMenu();
    clickControl(*menu, QStringLiteral("cmdAyuda"));
    // Help opens a single document, the platform's help base followed by A_Principal.html, and the
    // fixture records it in openedDocuments.
    QCOMPARE(i.inst.openedDocuments,
             QStringList{i.inst.platform().helpBaseUrl() + QStringLiteral("A_Principal.html")});

    bool abierta = false;
    // Unloading the screen in this callback lets the modal screen return, so the click can finish.
    const auto vigilante = alAbrirse<frmConexionODBC>([&](frmConexionODBC &f) {
        abierta = true;
        f.unload();
    });
    clickControl(*menu, QStringLiteral("cmdConexionREd"));
    QVERIFY(abierta);
    QVERIFY(i.registro->sucesos.isEmpty());
}

void tst_Menu::aboutBoxEntryIsEnabledAgainAfterIt()
{
    Instalacion i(TestEngine::SQLite);
    auto menu = abrirMenu();
    clickControl(*menu, QStringLiteral("lbl_AcercaDe"));
    // The about box is created as a child of the menu and is found there.
    auto *acerca = menu->findChild<FRMABOUT *>();
    QVERIFY(acerca && acerca->isVisible());
    QVERIFY(!menu->control(QStringLiteral("lbl_AcercaDe"))->isEnabled());
    QVERIFY(i.registro->inicios().isEmpty());

    clickControl(*acerca, QStringLiteral("bt_salir"));
    QVERIFY(!acerca->isVisible());
    menu->activateWindow();
    // The entry is enabled again only after the menu becomes active once more, and the test waits
    // for that with QTRY_VERIFY rather than checking it once.
    QTRY_VERIFY(menu->control(QStringLiteral("lbl_AcercaDe"))->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Leaving

void tst_Menu::exitCopiesClosesAndStartsTheUpdateChecker_data()
{
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<bool>("paraPedidosMoviles");
    // Only RESTAURANTE adds Taldrevin and Vesquinol to the closes and stops the Taldrevin double.
    QTest::newRow("RESTAURANTE") << "RESTAURANTE" << true;
    QTest::newRow("COPAS") << "COPAS" << false;
    QTest::newRow("FASTFOOD") << "FASTFOOD" << false;
}

void tst_Menu::exitCopiesClosesAndStartsTheUpdateChecker()
{
    QFETCH(QString, edicion);
    QFETCH(bool, paraPedidosMoviles);
    Instalacion i(TestEngine::SQLite, edicion);
    // The clock's day of the month, 5, is what names the copy hosteleria5.db.
    i.inst.clock().set(QDateTime(QDate(2026, 5, 5), QTime(23, 10)));
    // Without the terminal's consent the update checker starts all the same.
    Globales().BuscarActualizaciones = false;
    i.instalar(QStringLiteral("Isquaren"));
    const qint64 cocina = i.arrancar(QStringLiteral("Taldrevin"), m_notas.path());
    auto menu = abrirMenu();

    clickControl(*menu, QStringLiteral("lbl_Salir"));

    // The program ends exactly once, with code 0.
    QCOMPARE(i.inst.ended, QList<int>{0});
    QVERIFY(!menu->control(QStringLiteral("lbl_Salir"))->isEnabled());
    QVERIFY(QFile::exists(i.carpeta(QStringLiteral("fotos/hosteleria5.db"))));
    // The database connection has to be closed by the time the exit finishes.
    QVERIFY(!Conexion().isOpen());
    QStringList cierres = ListaCerrarProgramas();
    if (paraPedidosMoviles)
        cierres << QStringLiteral("Taldrevin") << QStringLiteral("Vesquinol");
    // The close list first, then the edition's extra closes, and nothing else.
    QCOMPARE(i.registro->cierres(), cierres);
    QCOMPARE(i.registro->inicios(), nombres({"Isquaren.exe"}));
    const auto n = ProgramDouble::waitForNote(m_notas.path(), QStringLiteral("Isquaren"));
    QVERIFY(n);
    i.dobles << n->pid;
    // Without the extra closes, the Taldrevin double must still be running.
    if (paraPedidosMoviles)
        QVERIFY(ProgramDouble::waitUntilGone(cocina));
    else
        QVERIFY(ProgramDouble::isAlive(cocina));
    QVERIFY2(i.log().isEmpty(), qPrintable(i.log()));
}

void tst_Menu::dailyCopyIsReplacedOnTheSameDayOfALaterMonth()
{
    TEZ_FETCH_ENGINE(engine);
    Instalacion i(engine);
    const QString extension
        = engine == TestEngine::SQLite ? QStringLiteral(".db") : QStringLiteral(".dump");
    const QString copia = i.carpeta(QStringLiteral("fotos/hosteleria31") + extension);

    // The first exit falls on day 31 and makes hosteleria31 with that extension; its bytes are
    // kept so they can be compared later.
    i.inst.clock().set(QDateTime(QDate(2026, 1, 31), QTime(22, 0)));
    clickControl(*abrirMenu(), QStringLiteral("lbl_Salir"));
    QVERIFY(QFile::exists(copia));
    const QByteArray enero = contenido(copia);

    // The exit closed the connection, so it is reopened before a row that only the second copy can
    // contain is inserted.
    AbrirConexion();
    i.c().execute(
        QStringLiteral("insert into opciones (identificador, nombre) values ('999', 'Marzo')"));
    // A later month on the same day 31: the second exit has to overwrite that copy rather than
    // skip it or add another file.
    i.inst.clock().set(QDateTime(QDate(2026, 3, 31), QTime(22, 0)));
    clickControl(*abrirMenu(), QStringLiteral("lbl_Salir"));
    QCOMPARE(i.inst.ended, (QList<int>{0, 0}));
    QVERIFY(contenido(copia) != enero);
    // Exactly one hosteleria file is left in fotos after the two exits.
    QCOMPARE(QDir(i.carpeta(QStringLiteral("fotos")))
                 .entryList({QStringLiteral("hosteleria*")}, QDir::Files),
             QStringList{QStringLiteral("hosteleria31") + extension});
    // The SQLite copy is opened and must contain the 'Marzo' row, which shows it was taken after
    // the insert.
    if (engine == TestEngine::SQLite) {
        Connection c;
        QVERIFY(c.openSqliteFile(copia));
        QCOMPARE(c.scalar(QStringLiteral("select nombre from opciones where identificador = '999'"))
                     .toString(),
                 QStringLiteral("Marzo"));
    }
    QVERIFY2(!i.log().contains(QStringLiteral("CopiaDiaria")), qPrintable(i.log()));
}

void tst_Menu::exitWithoutAFotosFolder_data()
{
    QTest::addColumn<bool>("archivoEnSuLugar");
    QTest::newRow("no folder") << false;
    QTest::newRow("a file in its place") << true;
}

void tst_Menu::exitWithoutAFotosFolder()
{
    QFETCH(bool, archivoEnSuLugar);
    Instalacion i(TestEngine::SQLite);
    i.inst.clock().set(QDateTime(QDate(2026, 2, 14), QTime(12, 0)));
    i.instalar(QStringLiteral("Isquaren"));
    const QString fotos = i.carpeta(QStringLiteral("fotos"));
    QVERIFY(!QFileInfo::exists(fotos));
    // Closing the QFile at the end of this block leaves an empty file where the folder should be.
    if (archivoEnSuLugar) {
        QFile f(fotos);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto menu = abrirMenu();
    clickControl(*menu, QStringLiteral("lbl_Salir"));

    QCOMPARE(i.inst.ended, QList<int>{0});
    // Whether or not the copy can be made, the closes and the update checker start still happen.
    QCOMPARE(i.registro->cierres(), ListaCerrarProgramas());
    QCOMPARE(i.registro->inicios(), nombres({"Isquaren.exe"}));
    // With a file in the folder's place, the copy fails: the file is left as it was, the error is
    // logged under Index21024_CopiaDiaria, and the error window is shown.
    if (archivoEnSuLugar) {
        QVERIFY(QFileInfo(fotos).isFile());
        QVERIFY2(i.log().startsWith(QStringLiteral("Index21024_CopiaDiaria, Descripcion: ")),
                 qPrintable(i.log()));
        QVERIFY(VentanaError() && VentanaError()->isVisible());
    } else {
        // With no folder at all, fotos is created and the copy for day 14 is written into it.
        QVERIFY(QFile::exists(QDir(fotos).filePath(QStringLiteral("hosteleria14.db"))));
        QVERIFY2(i.log().isEmpty(), qPrintable(i.log()));
    }
    const auto n = ProgramDouble::waitForNote(m_notas.path(), QStringLiteral("Isquaren"));
    QVERIFY(n);
    i.dobles << n->pid;
}

void tst_Menu::secondWayOutAfterTheConfigurationScreen()
{
    Instalacion i(TestEngine::SQLite, QStringLiteral("RESTAURANTE"));
    i.inst.clock().set(QDateTime(QDate(2026, 6, 9), QTime(18, 0)));
    i.instalar(QStringLiteral("Isquaren"));
    // What the configuration screen started just before (the backup program) keeps running.
    const qint64 copia = i.arrancar(QStringLiteral("Tamirelo"), m_notas.path());
    auto menu = abrirMenu();

    // The configuration screen must not be marked to close on its own. Calling cerrar on it marks
    // the menu's CierraMe, so the menu then leaves the way its exit does.
    const auto vigilante = alAbrirse<frmopciones1024>([](frmopciones1024 &f) {
        QVERIFY(!f.CierraMe);
        f.cerrar();
    });
    clickControl(*menu, QStringLiteral("cmd_Configuracion"));

    // This way out still copies the database (day 9 gives hosteleria9.db) and closes the
    // connection, but, unlike the exit tested above, it adds no mobile-order closes and starts no
    // update checker, even in RESTAURANTE.
    QVERIFY(menu->CierraMe);
    QCOMPARE(i.inst.ended, QList<int>{0});
    QVERIFY(QFile::exists(i.carpeta(QStringLiteral("fotos/hosteleria9.db"))));
    QVERIFY(!Conexion().isOpen());
    // No mobile-order stop and no update checker.
    QCOMPARE(i.registro->cierres(), ListaCerrarProgramas());
    QVERIFY(i.registro->inicios().isEmpty());
    QVERIFY(!i.inst.platform().programControl().ProgramaActivo(QStringLiteral("Isquaren")));
    QVERIFY(ProgramDouble::isAlive(copia));
}

void tst_Menu::configurationExitButtonKeepsTheMenu()
{
    Instalacion i(TestEngine::SQLite);
    auto menu = abrirMenu();
    bool deshabilitada = false;
    const auto vigilante = alAbrirse<frmopciones1024>([&](frmopciones1024 &f) {
        // Captured while the configuration screen is open: its entry label has to be disabled at
        // that moment.
        deshabilitada = !menu->control(QStringLiteral("lbl_Configuracion"))->isEnabled();
        clickControl(f, QStringLiteral("cmd_salir"));
    });
    clickControl(*menu, QStringLiteral("lbl_Configuracion"));

    // Leaving through cmd_salir keeps the menu: nothing ends, the connection stays open, the label
    // is enabled again and no event is recorded.
    QVERIFY(deshabilitada);
    QVERIFY(!menu->CierraMe);
    QVERIFY(i.inst.ended.isEmpty());
    QVERIFY(Conexion().isOpen());
    QVERIFY(menu->control(QStringLiteral("lbl_Configuracion"))->isEnabled());
    QVERIFY(i.registro->sucesos.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Colours, animations, window check

void tst_Menu::swatches()
{
    TEZ_FETCH_ENGINE(engine);
    Instalacion i(engine);
    // This computer's terminal row starts with colour 2 and colorpredefinido 0, and Globales()
    // agrees with it.
    i.c().execute(QStringLiteral("update opciones_terminal set id_color = 2, colorpredefinido = 0 "
                                 "where identificador = ?"),
                  {kId1 + kId2});
    Globales().IdColor = 2;
    auto menu = abrirMenu();
    // Reads this computer's (id_color, colorpredefinido) pair back from the database on every
    // call, so each check sees what is stored rather than a cached value.
    const auto fila = [&] {
        const Recordset rs = i.c().query(
            QStringLiteral(
                "select id_color, colorpredefinido from opciones_terminal where identificador = ?"),
            {kId1 + kId2});
        return QPair<int, int>(rs.integer(QStringLiteral("id_color")),
                               rs.integer(QStringLiteral("colorpredefinido")));
    };
    const auto fondo
        = [&](const char *n) { return Form::backColour(menu->control(QLatin1String(n))); };

    // Clicking the swatch for the colour already in use leaves the row as (2, 0).
    clickAtCentre(menu->control(QStringLiteral("Frame22")));
    QCOMPARE(fila(), (QPair<int, int>(2, 0)));
    QCOMPARE(Globales().IdColor, 2);

    const qint64 antes = fondo("Frame9");
    // Choosing colour 4 stores (4, -1), updates IdColor and repaints: Frame9's background changes,
    // some frames share a colour with Frame9 or Frame8, and Frame21, Frame24 and Frame25 are
    // compared with fixed values.
    clickAtCentre(menu->control(QStringLiteral("Frame24")));
    QCOMPARE(fila(), (QPair<int, int>(4, -1)));
    QCOMPARE(Globales().IdColor, 4);
    QVERIFY(fondo("Frame9") != antes);
    QCOMPARE(fondo("Frame2"), fondo("Frame9"));
    QCOMPARE(fondo("Frame3"), fondo("Frame9"));
    QCOMPARE(fondo("frinfoTipoProg"), fondo("Frame8"));
    QCOMPARE(fondo("Frame21"), qint64(0xCDE7D2));
    QCOMPARE(fondo("Frame24"), qint64(0x808080));
    QCOMPARE(fondo("Frame25"), qint64(0xFFFFFF));
    QCOMPARE(Form::foreColour(menu->control(QStringLiteral("lblAnimaciones"))), qint64(0));
}

void tst_Menu::animationSwitchChangesOnlyThisComputer()
{
    TEZ_FETCH_ENGINE(engine);
    Instalacion i(engine);
    // Every options row, including the extra one with identifier '222', starts with animations on
    // (-1).
    i.c().execute(QStringLiteral("update opciones set animacioncaja = -1"));
    i.c().execute(
        QStringLiteral("insert into opciones (identificador, animacioncaja) values ('222', -1)"));
    Globales().AnimacionesActivas = true;
    auto menu = abrirMenu();
    auto *interruptor = menu->ctl<QLabel>(QStringLiteral("lblAnimaciones"));
    const auto valor = [&](const char *id) {
        return i.c()
            .scalar(QStringLiteral("select animacioncaja from opciones where identificador = ?"),
                    {QLatin1String(id)})
            .toInt();
    };
    // The label shows "~" when animations are on and "-" when they are off.
    QCOMPARE(interruptor->text(), QStringLiteral("~"));

    clickAtCentre(interruptor);
    QCOMPARE(interruptor->text(), QStringLiteral("-"));
    // Only row '111' changes with the switch; row '222' keeps -1.
    QCOMPARE(valor("111"), 0);
    QCOMPARE(valor("222"), -1);
    QVERIFY(!Globales().AnimacionesActivas);
    // The button panels opened from now on take the switch.
    QVERIFY(!Entorno().AnimacionesActivas);

    // A second click switches animations back on and stores -1 again.
    clickAtCentre(interruptor);
    QCOMPARE(interruptor->text(), QStringLiteral("~"));
    QCOMPARE(valor("111"), -1);
    QVERIFY(Globales().AnimacionesActivas);
}

void tst_Menu::buttonsFlyOffAndComeBack_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("animaciones");
    // Left-column buttons fly to the right and right-column ones to the left, at both screen
    // sizes. With animations off, the button stays where it is.
    QTest::addColumn<int>("sentido"); // +1 to the right, -1 to the left, 0 no move
    QTest::newRow("left column") << QSize(1024, 768) << "cmd_Proveedores" << true << 1;
    QTest::newRow("right column") << QSize(1024, 768) << "cmd_Stock" << true << -1;
    QTest::newRow("left column, wide screen") << QSize(1920, 1080) << "cmd_Clientes" << true << 1;
    QTest::newRow("right column, wide screen") << QSize(1920, 1080) << "cmd_listados" << true << -1;
    QTest::newRow("animations off") << QSize(1024, 768) << "cmd_Proveedores" << false << 0;
}

void tst_Menu::buttonsFlyOffAndComeBack()
{
    QFETCH(QSize, pantalla);
    QFETCH(QString, boton);
    QFETCH(bool, animaciones);
    QFETCH(int, sentido);
    Instalacion i(TestEngine::SQLite);
    i.inst.platform().setScreenSize(pantalla);
    Globales().AnimacionesActivas = animaciones;
    auto menu = abrirMenu();
    QWidget *b = menu->control(boton);
    const QRect antes = b->geometry();
    QRect enVuelo;
    // Samples the button's geometry 60 ms after the click starts, while it is in flight.
    // QTRY_VERIFY waits for the sample in case the click has already returned by then.
    QTimer::singleShot(60, [&] { enVuelo = b->geometry(); });
    b->setFocus();
    qobject_cast<QAbstractButton *>(b)->click();
    QTRY_VERIFY(enVuelo.isValid());

    // Once the launch ends, the button is back exactly where it started.
    QCOMPARE(b->geometry(), antes);
    if (sentido == 0) {
        QCOMPARE(enVuelo, antes);
    } else {
        // In flight the button is above its starting place and moved sideways in the row's
        // direction.
        QVERIFY(enVuelo.top() < antes.top());
        QCOMPARE(enVuelo.left() > antes.left(), sentido > 0);
        QCOMPARE(enVuelo.left() < antes.left(), sentido < 0);
    }
    QCOMPARE(i.registro->inicios().size(), 1);
}

void tst_Menu::shakeOneAtATime()
{
    Instalacion i(TestEngine::SQLite);
    Globales().AnimacionesActivas = true;
    auto menu = abrirMenu();
    QWidget *stock = menu->control(QStringLiteral("cmd_Stock"));
    QWidget *caja = menu->control(QStringLiteral("cmd_Caja"));
    const QRect stockAntes = stock->geometry();
    const QRect cajaAntes = caja->geometry();

    QMouseEvent mover(QEvent::MouseMove,
                      QPointF(5, 5),
                      QPointF(5, 5),
                      Qt::NoButton,
                      Qt::NoButton,
                      Qt::NoModifier);
    // A mouse move over lbl_Stock starts Timer1, and the stock button leaves its place.
    QApplication::sendEvent(menu->control(QStringLiteral("lbl_Stock")), &mover);
    QVERIFY(menu->timer(QStringLiteral("Timer1"))->isActive());
    QTRY_VERIFY(stock->geometry() != stockAntes);
    // Another label while the first shakes: nothing.
    QMouseEvent otro(QEvent::MouseMove,
                     QPointF(5, 5),
                     QPointF(5, 5),
                     Qt::NoButton,
                     Qt::NoButton,
                     Qt::NoModifier);
    // A move over another label during the shake starts nothing. Once Timer1 stops, which is
    // allowed up to 3000 ms, both buttons are back in place.
    QApplication::sendEvent(menu->control(QStringLiteral("lbl_caja")), &otro);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->timer(QStringLiteral("Timer1"))->isActive(), 3000);
    QCOMPARE(stock->geometry(), stockAntes);
    QCOMPARE(caja->geometry(), cajaAntes);

    // Switched off: no shake.
    Globales().AnimacionesActivas = false;
    // The same event sent again with animations off must not start the timer.
    QApplication::sendEvent(menu->control(QStringLiteral("lbl_caja")), &otro);
    QVERIFY(!menu->timer(QStringLiteral("Timer1"))->isActive());
}

void tst_Menu::windowTitledQuendralIsClosed()
{
    Instalacion i(TestEngine::SQLite);
    // Each double takes its window title from the environment at start: one titled exactly
    // "quendral", the other with the same words plus a suffix. The variable is unset before the
    // menu opens.
    qputenv("TEZ_DOUBLE_TITLE", "quendral");
    const qint64 exacta = i.arrancar(QStringLiteral("Ventana1"), m_notas.path());
    qputenv("TEZ_DOUBLE_TITLE", "quendral - copia");
    const qint64 parecida = i.arrancar(QStringLiteral("Ventana2"), m_notas.path());
    qunsetenv("TEZ_DOUBLE_TITLE");
    auto menu = abrirMenu();
    QTimer *comprobacion = menu->timer(QStringLiteral("tmrComprobacion"));
    // The check runs on a 10000 ms timer that is already active once the menu opens.
    QVERIFY(comprobacion->isActive());
    QCOMPARE(comprobacion->interval(), 10000);

    QSignalSpy vuelta(comprobacion, &QTimer::timeout);
    // Waits up to 15000 ms for one run of the check. Only the exact title is closed; the similar
    // one keeps running.
    QVERIFY(vuelta.wait(15000));
    QVERIFY(ProgramDouble::waitUntilGone(exacta));
    QVERIFY(ProgramDouble::isAlive(parecida));
}

TEZ_TEST_MAIN_WITH_DOUBLES(tst_Menu)
#include "tst_menu.moc"
