/*
 * Tests the Clientes start-up. They cover how the call rows of relaciones_fijas choose the
 * customer screen's mode and what the screen writes back into them. They also check the start-up
 * readings of the terminal's employee, call rows and options. Last, they check that MainClientes
 * ends at once without Principal or with another copy holding the lock, and opens the screen
 * otherwise. Each test builds its own Base on one engine or on both, and cleanup releases the
 * screen afterwards.
 */
#include "ArranqueClientes.h"
#include "PruebasClientes.h"
#include "ShippedDatabase.h"
#include "SingleInstanceLock.h"
#include "WindowRegistry.h"
#include "frmClientes.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace PruebasClientes;

class tst_ArranqueClientes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void callModes_data();
    void callModes();
    void refusedNewCustomerHandsNothingBack();
    void modifyCallAppliesOnce();
    void startUpReadings_data() { addEngineRows(); }
    void startUpReadings();
    void startNeedsPrincipalAndOneCopy();
    void startShowsTheScreen();
};

namespace {

// The indice values of the two call rows in relaciones_fijas.
const QString kNuevo = QStringLiteral("NuevoClientePTelefonico");
const QString kModificar = QStringLiteral("ModificarClientePTelefonico");

// The screen as the start leaves it, with the call mode read from the rows.
std::unique_ptr<frmClientes> abrirPantalla(Base &b)
{
    // The call flags and the call's customer code go into the globals first; the screen is then
    // opened, waited on until active, and pending events are processed, so its start-up has run
    // before the test looks.
    GlobalesClientes &g = VariablesClientes();
    g.LlamadaNuevoCliente = EsNuevoClienteTelefonico(b.c());
    g.LlamadaModificarCliente = EsModificarClienteTelefonico(b.c(), g.CodigoClienteLlamada);
    auto f = std::make_unique<frmClientes>();
    f->showModeless();
    waitUntilActive(f.get());
    QCoreApplication::processEvents();
    return f;
}

} // namespace

void tst_ArranqueClientes::cleanup()
{
    // Releases the screen after each test, so the next one starts without it.
    LiberarPantallaClientes();
}

void tst_ArranqueClientes::callModes_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("filaNuevo");
    QTest::addColumn<bool>("filaModificar");
    QTest::addColumn<QString>("respondida");
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("telefono");
    QTest::addColumn<QString>("otros");
    // Every case runs once on SQLite and once on PostgreSQL.
    for (auto [nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"pg", TestEngine::PostgreSQL}}) {
        const QByteArray n(nombre);
        // A new customer is entered, saved and handed back.
        QTest::newRow(n + " both rows") << engine << true << true << kNuevo << qint64(10) << "555"
                                        << "Rosa Gil";
        QTest::newRow(n + " new only") << engine << true << false << kNuevo << qint64(10) << "555"
                                       << "Rosa Gil";
        // The screen opens on the customer of the row and hands it back.
        QTest::newRow(n + " modify only")
            << engine << false << true << kModificar << qint64(4) << "911"
            << "Luis O`Hara";
        QTest::newRow(n + " none") << engine << false << false << QString() << qint64(0) << ""
                                   << "";
    }
}

// Customers 4 and 9 exist. With the new-customer row the screen opens in edit mode, the new
// customer takes code 10 (one past the highest), and that row gets {10, "555", "Rosa Gil"}, even
// when the modify row is there too. With only the modify row the screen shows customer 4; with
// none it shows 9, not in edit mode.
void tst_ArranqueClientes::callModes()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, filaNuevo);
    QFETCH(bool, filaModificar);
    QFETCH(QString, respondida);
    QFETCH(qint64, codigo);
    QFETCH(QString, telefono);
    QFETCH(QString, otros);
    Base b(engine);
    b.cliente(4, QStringLiteral("Luis"), QStringLiteral("O`Hara"), QStringLiteral("911"));
    b.cliente(9, QStringLiteral("Eva"), QStringLiteral("Sanz"), QStringLiteral("933"));
    if (filaNuevo)
        b.filaLlamada(kNuevo);
    if (filaModificar)
        b.filaLlamada(kModificar, 4);
    int finales = 0;
    // Counts the program ends, so leaving is checked to end it exactly once.
    b.inst.platform().setEndProgram([&](int) { ++finales; });
    auto f = abrirPantalla(b);
    if (filaNuevo) {
        QVERIFY(f->modoEdicion());
        typeInto(*f, QStringLiteral("txtTlfFijo"), telefono);
        typeInto(*f, QStringLiteral("txtNombre"), QStringLiteral("Rosa"));
        typeInto(*f, QStringLiteral("txtApellidos"), QStringLiteral("Gil"));
        clickControl(*f, QStringLiteral("cmdAceptar"));
    } else if (filaModificar) {
        QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("4"));
    } else {
        QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("9"));
        QVERIFY(!f->modoEdicion());
    }
    clickControl(*f, QStringLiteral("Command16"));
    QCOMPARE(finales, 1);
    for (const QString &indice : {kNuevo, kModificar}) {
        const QVariantList fila = b.filaRelacion(indice);
        const bool existe = indice == kNuevo ? filaNuevo : filaModificar;
        if (!existe) {
            QVERIFY(fila.isEmpty());
            continue;
        }
        // The answered row carries the customer's code, phone and full name; the other row keeps
        // datoa and otros as "sin tocar".
        if (indice == respondida)
            QCOMPARE(fila, (QVariantList{codigo, telefono, otros}));
        else
            QCOMPARE(fila.mid(1),
                     (QVariantList{QStringLiteral("sin tocar"), QStringLiteral("sin tocar")}));
    }
}

void tst_ArranqueClientes::refusedNewCustomerHandsNothingBack()
{
    Base b(TestEngine::SQLite);
    b.cliente(4, QStringLiteral("Luis"), QStringLiteral("Mora"), QStringLiteral("911"));
    b.filaLlamada(kNuevo, 77);
    b.inst.platform().setEndProgram([](int) {});
    auto f = abrirPantalla(b);
    typeInto(*f, QStringLiteral("txtTlfFijo"), QStringLiteral("600"));
    // With only customer 4 present, the new customer would be code 5; the single dialog is the
    // refusal, and the row's 77 stays as it was.
    clickControl(*f, QStringLiteral("cmdAceptar")); // no name: refused
    QCOMPARE(b.inst.dialogs().texts().size(), 1);
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("5"));
    clickControl(*f, QStringLiteral("Command16"));
    QCOMPARE(b.filaRelacion(kNuevo),
             (QVariantList{qint64(77), QStringLiteral("sin tocar"), QStringLiteral("sin tocar")}));

    // Cancelled and moved to an existing customer: that one goes back.
    b.inst.dialogs().shown.clear();
    // After Command3 and a cancel, moving to the first customer and leaving sends that customer
    // back in the row.
    clickControl(*f, QStringLiteral("Command3"));
    clickControl(*f, QStringLiteral("cmdCancelar"));
    clickControl(*f, QStringLiteral("cmdPrimero"));
    clickControl(*f, QStringLiteral("Command16"));
    QCOMPARE(b.filaRelacion(kNuevo),
             (QVariantList{qint64(4), QStringLiteral("911"), QStringLiteral("Luis Mora")}));
}

// The modify row positions the screen only once: after moving to customer 9 and reactivating the
// screen, it stays on 9, not on 4.
void tst_ArranqueClientes::modifyCallAppliesOnce()
{
    Base b(TestEngine::SQLite);
    b.cliente(4, QStringLiteral("Luis"));
    b.cliente(6, QStringLiteral("Ana"));
    b.cliente(9, QStringLiteral("Eva"));
    b.filaLlamada(kModificar, 4);
    auto f = abrirPantalla(b);
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("4"));
    clickControl(*f, QStringLiteral("cmdUltimo"));
    // Another screen over it and back: the user stays where they went.
    {
        Form otra;
        otra.build(testFormSpec(QStringLiteral("frmOtra"), 3000, 2000), {});
        // Queued before showModal so the other screen closes from inside its own event loop and
        // showModal returns.
        QTimer::singleShot(0, &otra, [&] { otra.unload(); });
        otra.showModal();
    }
    QCoreApplication::processEvents();
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("9"));
}

void tst_ArranqueClientes::startUpReadings()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    const QString terminal = b.part1 + b.part2;
    // -1 with no terminal row and with a null employee; 0 once the employee is 0.
    QCOMPARE(ObtenerEmpleadoTerminal(b.c(), terminal), -1L);
    b.c().execute(
        QStringLiteral("insert into opciones_terminal (identificador, empleado, id_color) "
                       "values (?, ?, ?)"),
        {terminal, QVariant(), 3});
    QCOMPARE(ObtenerEmpleadoTerminal(b.c(), terminal), -1L);
    b.c().execute(QStringLiteral("update opciones_terminal set empleado = 0"));
    QCOMPARE(ObtenerEmpleadoTerminal(b.c(), terminal), 0L);

    QString codigo;
    QVERIFY(!EsNuevoClienteTelefonico(b.c()));
    QVERIFY(!EsModificarClienteTelefonico(b.c(), codigo));
    b.filaLlamada(kModificar, 12);
    QVERIFY(EsModificarClienteTelefonico(b.c(), codigo));
    QCOMPARE(codigo, QStringLiteral("12"));

    // Two rows of this terminal: one goes at each start; another terminal's stays.
    const auto alta = [&](const QString &datoa, const QString &otros) {
        b.c().execute(
            QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) values "
                           "(?, ?, ?, ?)"),
            {QStringLiteral("AltaClienteClinicas"), 1, datoa, otros});
    };
    alta(terminal, QStringLiteral("a"));
    alta(terminal, QStringLiteral("b"));
    alta(QStringLiteral("otro"), QStringLiteral("c"));
    const QString cuenta = QStringLiteral("select count(*) from relaciones_fijas where indice = "
                                          "'AltaClienteClinicas' and datoa = ?");
    BorrarAltaClienteClinicas(b.c(), terminal);
    QCOMPARE(b.cuenta(cuenta, {terminal}), 1);
    QCOMPARE(b.cuenta(cuenta, {QStringLiteral("otro")}), 1);
    BorrarAltaClienteClinicas(b.c(), terminal);
    QCOMPARE(b.cuenta(cuenta, {terminal}), 0);

    // Options: the terminal's scheme and the language.
    CargarOpciones(b.c());
    QCOMPARE(VariablesClientes().IdColor, 3);
    QCOMPARE(VariablesClientes().Idioma, QString());
    b.c().execute(QStringLiteral("insert into opciones (identificador, idioma) values (?, ?)"),
                  {b.part1, QVariant()});
    CargarOpciones(b.c());
    QCOMPARE(VariablesClientes().Idioma, QStringLiteral("CASTELLANO"));
}

void tst_ArranqueClientes::startNeedsPrincipalAndOneCopy()
{
    Base b(TestEngine::SQLite);
    QList<int> fin;
    b.inst.platform().setEndProgram([&](int code) { fin << code; });
    // Principal is not running.
    QCOMPARE(MainClientes(), FinArranqueClientes::Terminado);
    QVERIFY(!PantallaClientes());
    LiberarPantallaClientes();
    // Another copy holds the lock.
    SingleInstanceLock otra(b.inst.platform().runtimeFolder(), QStringLiteral("Clientes"));
    QVERIFY(otra.tryLock());
    b.inst.platform().windowRegistry().announce(QStringLiteral("Principal"));
    // Even with Principal announced, the lock held by another copy ends the start, with no screen
    // and no dialog.
    QCOMPARE(MainClientes(), FinArranqueClientes::Terminado);
    QVERIFY(!PantallaClientes());
    QVERIFY(b.inst.dialogs().shown.isEmpty());
}

void tst_ArranqueClientes::startShowsTheScreen()
{
    Base b(TestEngine::SQLite);
    b.cliente(1, QStringLiteral("Luis"));
    b.cliente(2, QStringLiteral("Ana"));
    b.filaLlamada(kModificar, 1);
    const QString terminal = b.part1 + b.part2;
    b.c().execute(
        QStringLiteral("insert into opciones_terminal (identificador, empleado, id_color) "
                       "values (?, ?, ?)"),
        {terminal, 7, 2});
    // The start also reads the reports database; its ListadosTemporal row holds part2 and part1.
    b.inst.addSqliteSource(QStringLiteral("Informes"),
                           QDir(b.inst.path()).filePath(QStringLiteral("informes.db")));
    {
        Connection informes;
        QVERIFY(informes.open(QStringLiteral("informes")));
        createReportsDatabase(informes);
        informes.execute(
            QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
            {b.part2, b.part1});
    }
    b.inst.platform().windowRegistry().announce(QStringLiteral("Principal"));
    // The globals are emptied so every value checked below must come from MainClientes's own
    // readings.
    VariablesClientes() = {};
    QCOMPARE(MainClientes(), FinArranqueClientes::Pantalla);
    const GlobalesClientes &g = VariablesClientes();
    QCOMPARE(g.IdentificadorTerminal(), terminal);
    QCOMPARE(g.EmpleadoActual, 7L);
    QCOMPARE(g.IdColor, 2);
    QVERIFY(g.LlamadaModificarCliente);
    QVERIFY(!g.LlamadaNuevoCliente);
    QCOMPARE(&Entorno(), static_cast<EntornoPantallas *>(&VariablesClientes()));
    QVERIFY(PantallaClientes());
    waitUntilActive(PantallaClientes());
    QCOMPARE(PantallaClientes()->ctl<QLabel>(QStringLiteral("lblCod"))->text(),
             QStringLiteral("1"));
}

QTEST_MAIN(tst_ArranqueClientes)
#include "tst_arranqueclientes.moc"
