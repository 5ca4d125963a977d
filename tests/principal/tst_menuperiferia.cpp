/*
 * Exercises the menu's peripheral features through Qt Test: the scrolling notices banner, the
 * mobile-order connection button and its help panel, the update-consent dialog and the close-sale
 * request list. Each test builds an Instalacion on SQLite or PostgreSQL and seeds rows with plain
 * SQL. It opens the menu through abrirMenu so the menu is shown and active, clicks controls, and
 * then checks the programs recorded by registro, the dialogs captured by FakeDialogs and the rows
 * left in the database. Modal forms are driven from callbacks registered with alAbrirse before the
 * click that opens them. initTestCase points TEZ_DOUBLE_NOTES at a temporary directory, and
 * cleanup empties that directory after each test.
 */
#include "MenuPruebas.h"

#include "Avisos.h"
#include "GridView.h"
#include "MuteServer.h"
#include "frmAceptarActualizaciones.h"
#include "frmCierrePedidoMovil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>

using namespace MenuPruebas;

class tst_MenuPeriferia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void bannerShowsTheSeriesNotice();
    void unreachableNoticesServerNeverHoldsTheMenu();
    void mobileOrderConnection_data();
    void mobileOrderConnection();
    void mobileOrderControlsOnlyInTheRestaurant();
    void updateConsent_data();
    void updateConsent();
    void closeSaleRequests();

private:
    // Directory whose path initTestCase exports; it lives as long as the test object, so every
    // test shares the same folder.
    QTemporaryDir m_notas;
};

namespace {

// A menu on a computer whose database lies on another computer.
class MenuCliente : public Index21024
{
protected:
    // Returning true makes the menu behave as on a client computer; in the mobile-order rows this
    // turns the launch into the server-only message.
    bool BaseDatosEnOtroEquipo() const override { return true; }
};

// Shows the menu without blocking and waits until it is the active window before returning it, so
// a test can click controls at once.
std::unique_ptr<Index21024> abrir(std::unique_ptr<Index21024> menu)
{
    menu->showModeless();
    waitUntilActive(menu.get());
    return menu;
}

std::unique_ptr<Index21024> abrirMenu(bool cliente = false)
{
    return abrir(cliente ? std::make_unique<MenuCliente>() : std::make_unique<Index21024>());
}

// conFila adds one confticket row, and a non-null valor is stored under DisTicketUtilizado; a null
// QVariant leaves that row out entirely, which gives the "no design row" case.
void disenoTicket(Connection &c, bool conFila, const QVariant &valor)
{
    if (conFila)
        c.execute(QStringLiteral("insert into confticket (codigo, texto) values (1, 'Cabecera')"));
    if (!valor.isNull())
        c.execute(
            QStringLiteral(
                "insert into relaciones_fijas (indice, datoa) values ('DisTicketUtilizado', ?)"),
            {valor});
}

} // namespace

void tst_MenuPeriferia::initTestCase()
{
    // Set once for the whole run, so anything reading TEZ_DOUBLE_NOTES writes into m_notas.
    qputenv("TEZ_DOUBLE_NOTES", m_notas.path().toLocal8Bit());
}

void tst_MenuPeriferia::cleanup()
{
    // Removes only plain files and keeps the directory for the next test.
    for (const QString &f : QDir(m_notas.path()).entryList(QDir::Files))
        QFile::remove(QDir(m_notas.path()).filePath(f));
}

// ---------------------------------------------------------------------------------------------
// Notice banner

void tst_MenuPeriferia::bannerShowsTheSeriesNotice()
{
    Instalacion i(TestEngine::SQLite);
    // Ties series S7 to this terminal's id (kId1 + kId2), so the banner is expected to pick the S7
    // notice rather than the ALL one.
    i.c().execute(QStringLiteral(
                      "insert into relaciones_fijas (indice, datoa, otros) values ('C1', 'S7', ?)"),
                  {kId1 + kId2});
    i.inst.addSqliteSource(OrigenDatosMensajes());
    {
        Connection avisos;
        QVERIFY(avisos.open(OrigenDatosMensajes()));
        avisos.execute(
            QStringLiteral("create table Mensajes (serie varchar(20), mensaje varchar(250))"));
        avisos.execute(QStringLiteral("insert into Mensajes values ('ALL', 'Para todos')"));
        avisos.execute(
            QStringLiteral("insert into Mensajes values ('S7', 'Nueva carta de verano')"));
    }
    auto menu = abrirMenu();
    auto *banner = menu->ctl<QLabel>(QStringLiteral("lblBanner"));
    QTRY_VERIFY(banner->isVisible());
    QVERIFY(menu->timer(QStringLiteral("tmrBanner"))->isActive());
    QCOMPARE(menu->timer(QStringLiteral("tmrBanner"))->interval(), 120);
    const QString inicio = TextoInicialBanner(QStringLiteral("Nueva carta de verano"));
    // The text scrolls: after a few ticks the notice has moved towards the start.
    QTRY_VERIFY(menu->strText.indexOf(QLatin1String("Nueva")) < 55);
    QCOMPARE(banner->text(), menu->strText);
    // The notice begins at index 60 of the initial text; if it now sits at 52, corrido is 8, and
    // strText must equal the initial text rotated left by 8 characters: everything from index 8
    // on, then the first 8.
    const int corrido = 60 - int(menu->strText.indexOf(QLatin1String("Nueva")));
    QCOMPARE(menu->strText, inicio.mid(corrido) + inicio.left(corrido));
    // The ALL message is not shown alongside the series notice.
    QVERIFY(!menu->strText.contains(QLatin1String("Para todos")));
}

void tst_MenuPeriferia::unreachableNoticesServerNeverHoldsTheMenu()
{
    Instalacion i(TestEngine::SQLite);
    MuteServer mudo;
    QVERIFY(mudo.isListening());
    // Registering the notices source on the listening server makes the menu's notices read connect
    // to it, and that read then gets no answer until hangUp.
    mudo.registerSource(OrigenDatosMensajes());
    auto menu = std::make_unique<Index21024>();
    menu->showModeless();
    // The menu is up and answers while the notices read still waits on the server.
    QTRY_VERIFY_WITH_TIMEOUT(mudo.hasCaller(), 30000);
    clickControl(*menu, QStringLiteral("cmd_Stock"));
    QCOMPARE(i.registro->inicios(), QStringList{QStringLiteral("Stock.exe")});
    // The server hangs up: the read is over once its connection is gone, and its (empty)
    // answer is then on its way to the menu.
    const QStringList durante = QSqlDatabase::connectionNames();
    mudo.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(durante.cbegin(),
                    durante.cend(),
                    [](const QString &nombre) { return !QSqlDatabase::contains(nombre); }),
        30000);
    // Lets the queued empty answer reach the menu before checking that the banner stayed hidden
    // and its timer stopped.
    QCoreApplication::processEvents();
    QVERIFY(!menu->control(QStringLiteral("lblBanner"))->isVisible());
    QVERIFY(!menu->timer(QStringLiteral("tmrBanner"))->isActive());
    // Nothing was logged under the menu's class name for the failed read.
    QVERIFY(!i.log().contains(QStringLiteral("Index21024")));
}

// ---------------------------------------------------------------------------------------------
// Mobile-order connection

void tst_MenuPeriferia::mobileOrderConnection_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("cliente");
    QTest::addColumn<bool>("filaConfticket");
    QTest::addColumn<QVariant>("diseno");
    QTest::addColumn<QStringList>("alCargar");
    QTest::addColumn<QStringList>("alPulsarDosVeces");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("titulo");
    const QString importante
        = QStringLiteral("1.- Configure su impresora de tickets \n"
                         "2.- Para utilizar la conexion con android necesita usar el diseño "
                         "de ticket nuevo \n vaya a configuracion / otras opciones / diseño de "
                         "ticket");
    const QString servidor = QStringLiteral(
        "Esta opcion solo esta disponible desde el servidor (PC donde tiene la base de datos)");
    // Each of the five cases is added once per engine, giving ten rows prefixed with the engine
    // name.
    for (const TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const char *e = engine == TestEngine::SQLite ? "sqlite" : "postgresql";
        // Only a server with an upper-case NUEVO design and a confticket row launches programs:
        // Taldrevin.exe on load and Vesquinol.exe once per click. Every other row launches nothing
        // and shows its message on each click.
        QTest::addRow("%s: server, new design", e)
            << engine << false << true << QVariant(QStringLiteral("NUEVO"))
            << QStringList{"Taldrevin.exe"} << QStringList{"Vesquinol.exe", "Vesquinol.exe"}
            << QString() << QString();
        QTest::addRow("%s: client, new design", e)
            << engine << true << true << QVariant(QStringLiteral("NUEVO")) << QStringList()
            << QStringList() << servidor << QString();
        // Lower-case "nuevo" is rejected, so the design value is matched case-sensitively.
        QTest::addRow("%s: design in small letters", e)
            << engine << false << true << QVariant(QStringLiteral("nuevo")) << QStringList()
            << QStringList() << importante << QStringLiteral("Importante");
        QTest::addRow("%s: empty confticket", e)
            << engine << false << false << QVariant(QStringLiteral("NUEVO")) << QStringList()
            << QStringList() << importante << QStringLiteral("Importante");
        QTest::addRow("%s: no design row", e)
            << engine << false << true << QVariant() << QStringList() << QStringList() << importante
            << QStringLiteral("Importante");
    }
}

void tst_MenuPeriferia::mobileOrderConnection()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, cliente);
    QFETCH(bool, filaConfticket);
    QFETCH(QVariant, diseno);
    QFETCH(QStringList, alCargar);
    QFETCH(QStringList, alPulsarDosVeces);
    QFETCH(QString, mensaje);
    QFETCH(QString, titulo);
    // The RESTAURANTE edition is what makes Command10 visible; the other editions are checked in
    // mobileOrderControlsOnlyInTheRestaurant.
    Instalacion i(engine, QStringLiteral("RESTAURANTE"));
    disenoTicket(i.c(), filaConfticket, diseno);
    auto menu = abrirMenu(cliente);
    QCOMPARE(i.registro->inicios(), alCargar);
    QVERIFY(menu->control(QStringLiteral("Command10"))->isVisible());

    // Drops the events from loading, so alPulsarDosVeces is compared only with what the two clicks
    // start.
    i.registro->sucesos.clear();
    clickControl(*menu, QStringLiteral("Command10"));
    clickControl(*menu, QStringLiteral("Command10"));
    QCOMPARE(i.registro->inicios(), alPulsarDosVeces);
    FakeDialogs &d = i.inst.dialogs();
    // An empty mensaje means the launch succeeded and no dialog may appear. Otherwise there is one
    // dialog per click, and its icon is Information only when a title is expected; the server-only
    // message has no title and uses Icon::None.
    if (mensaje.isEmpty()) {
        QVERIFY(d.shown.isEmpty());
    } else {
        QCOMPARE(d.shown.size(), 2);
        QCOMPARE(d.shown.at(0).text, mensaje);
        QCOMPARE(d.shown.at(0).title, titulo);
        QCOMPARE(d.shown.at(0).icon,
                 titulo.isEmpty() ? Dialogs::Icon::None : Dialogs::Icon::Information);
    }

    // The help panel works on every computer.
    QWidget *panel = menu->control(QStringLiteral("Frame26"));
    QVERIFY(!panel->isVisible());
    clickControl(*menu, QStringLiteral("cmdMostrarAyudaConexion"));
    QVERIFY(panel->isVisible());
    // Command12 records one https document through the installation; Command13 hides the panel
    // again.
    clickControl(*menu, QStringLiteral("Command12"));
    QCOMPARE(i.inst.openedDocuments.size(), 1);
    QVERIFY(i.inst.openedDocuments.first().startsWith(QLatin1String("https://")));
    clickControl(*menu, QStringLiteral("Command13"));
    QVERIFY(!panel->isVisible());
}

void tst_MenuPeriferia::mobileOrderControlsOnlyInTheRestaurant()
{
    // Both editions get a design that enables the connection in RESTAURANTE, so only the edition
    // can account for the hidden controls and for nothing being launched on load.
    for (const QString &edicion : {QStringLiteral("COPAS"), QStringLiteral("FASTFOOD")}) {
        Instalacion i(TestEngine::SQLite, edicion);
        disenoTicket(i.c(), true, QStringLiteral("NUEVO"));
        auto menu = abrirMenu();
        QVERIFY(!menu->control(QStringLiteral("Command10"))->isVisible());
        QVERIFY(!menu->control(QStringLiteral("cmdMostrarAyudaConexion"))->isVisible());
        QVERIFY(i.registro->inicios().isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// Update consent

void tst_MenuPeriferia::updateConsent_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("consentimiento");
    QTest::addColumn<QString>("pasos"); // t = tick/untick, a = accept, c = close
    // Count, after each step, of consent rows holding this terminal's id.
    QTest::addColumn<QList<int>>("filasTrasCadaPaso");
    QTest::addColumn<QStringList>("inicios");
    QTest::addColumn<bool>("activado");
    for (const TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const char *e = engine == TestEngine::SQLite ? "sqlite" : "postgresql";
        // Consent on starts with 1 row: the first tick gives 2, the second tick 0, and accept
        // brings it back to 1 and launches Isquaren.exe. Accepting straight away keeps 1 and
        // launches nothing.
        QTest::addRow("%s: on, tick twice, accept", e)
            << engine << true << "tta" << QList<int>{2, 0, 1} << QStringList{"Isquaren.exe"}
            << true;
        QTest::addRow("%s: on, accept", e)
            << engine << true << "a" << QList<int>{1} << QStringList() << true;
        // Consent off starts with 0 rows. Tick then accept gives 1, 1 with no launch. Tick, tick,
        // close gives 1, 0, 0 and leaves the flag off. Accepting without ticking gives 1 and
        // launches Isquaren.exe.
        QTest::addRow("%s: off, tick, accept", e)
            << engine << false << "ta" << QList<int>{1, 1} << QStringList() << true;
        QTest::addRow("%s: off, tick twice, close", e)
            << engine << false << "ttc" << QList<int>{1, 0, 0} << QStringList() << false;
        QTest::addRow("%s: off, accept", e)
            << engine << false << "a" << QList<int>{1} << QStringList{"Isquaren.exe"} << true;
    }
}

void tst_MenuPeriferia::updateConsent()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, consentimiento);
    QFETCH(QString, pasos);
    QFETCH(QList<int>, filasTrasCadaPaso);
    QFETCH(QStringList, inicios);
    QFETCH(bool, activado);
    Instalacion i(engine);
    const QString filas = QStringLiteral("select count(*) from relaciones_fijas where indice = "
                                         "'ActivadoBuscarActualizaciones' and datoa = ?");
    if (consentimiento)
        i.c().execute(QStringLiteral("insert into relaciones_fijas (indice, datoa) values "
                                     "('ActivadoBuscarActualizaciones', ?)"),
                      {kId1 + kId2});
    // Another terminal's consent is never touched.
    i.c().execute(QStringLiteral("insert into relaciones_fijas (indice, datoa) values "
                                 "('ActivadoBuscarActualizaciones', '999ZZ')"));
    // Kept in step with the seeded row; the final check reads this flag back after the dialog.
    Globales().BuscarActualizaciones = consentimiento;
    auto menu = abrirMenu();
    QWidget *boton = menu->control(QStringLiteral("Command9"));
    QWidget *activa = menu->control(QStringLiteral("cmdActiva"));
    // The button colour shows the consent: 0xC0FFC0 when on, 0xC0C0FF when off.
    QCOMPARE(Form::backColour(boton), consentimiento ? qint64(0xC0FFC0) : qint64(0xC0C0FF));
    QVERIFY(!activa->isVisible());
    clickControl(*menu, QStringLiteral("Command9"));
    QVERIFY(activa->isVisible());

    QList<int> vistas;
    bool abierta = false;
    // Registered before cmdActiva is clicked because the dialog runs modally; the callback
    // performs every step inside it.
    const auto vigilante = alAbrirse<frmAceptarActualizaciones>([&](frmAceptarActualizaciones &f) {
        abierta = true;
        auto *casilla = f.ctl<QCheckBox>(QStringLiteral("chkActualizaciones"));
        // The box starts unticked even when consent is already on.
        QVERIFY(!casilla->isChecked());
        for (const QChar paso : pasos) {
            if (paso == QLatin1Char('t'))
                casilla->click();
            else if (paso == QLatin1Char('a'))
                f.ctl<QPushButton>(QStringLiteral("Command4"))->click();
            else
                f.ctl<QPushButton>(QStringLiteral("Command1"))->click();
            // Records the row count for this terminal's id after every step, including the last
            // one that closes the dialog.
            vistas << i.cuenta(filas, {kId1 + kId2});
        }
    });
    clickControl(*menu, QStringLiteral("cmdActiva"));

    QVERIFY(abierta);
    QCOMPARE(vistas, filasTrasCadaPaso);
    QCOMPARE(i.registro->inicios(), inicios);
    QCOMPARE(Globales().BuscarActualizaciones, activado);
    QCOMPARE(Form::backColour(boton), activado ? qint64(0xC0FFC0) : qint64(0xC0C0FF));
    // cmdActiva takes the same colour as Command9 and is hidden again afterwards.
    QCOMPARE(Form::backColour(activa), Form::backColour(boton));
    QVERIFY(!activa->isVisible());
    // The '999ZZ' row belonging to another terminal survives every path.
    QCOMPARE(i.cuenta(filas, {QStringLiteral("999ZZ")}), 1);
}

// ---------------------------------------------------------------------------------------------
// Close-sale requests

void tst_MenuPeriferia::closeSaleRequests()
{
    Instalacion i(TestEngine::SQLite, QStringLiteral("RESTAURANTE"));
    auto menu = abrirMenu();
    // Nothing in the program starts the look-up: the timer is off and the button hidden.
    QTimer *consulta = menu->timer(QStringLiteral("tmrConsultaPedidosAndroid"));
    QVERIFY(!consulta->isActive());
    // The interval is checked while the timer is still stopped.
    QCOMPARE(consulta->interval(), 30000);
    QVERIFY(!menu->control(QStringLiteral("cmdCierreMovil"))->isVisible());

    const QString insertar = QStringLiteral(
        "insert into cierre_pedidos_android (Num_Pedido, Salon, Mesa, Hora, Fecha) "
        "values (?, 'Terraza', ?, '21:30', ?)");
    i.c().execute(insertar, {QStringLiteral("P-1"), QStringLiteral("4"), QDate(2026, 4, 3)});
    i.c().execute(insertar, {QStringLiteral("P-2"), QStringLiteral("7"), QDate(2026, 4, 3)});
    // The two confirmations are answered in order: the first removal is refused and the second
    // accepted.
    i.inst.dialogs().answers = {false, true};

    QList<int> filas;
    QPoint esquina;
    const auto vigilante = alAbrirse<frmCierrePedidoMovil>([&](frmCierrePedidoMovil &f) {
        // Stops the look-up so the 10 ms timer cannot open the form again while it is being
        // driven.
        consulta->stop();
        auto *grid = f.ctl<GridView>(QStringLiteral("Grid"));
        filas << grid->rowCount();
        // Row 1 of the grid shows P-2 with table 7, and its date is shown as dd/MM/yyyy.
        QCOMPARE(grid->text(1, QStringLiteral("Num_Pedido")), QStringLiteral("P-2"));
        QCOMPARE(grid->text(1, QStringLiteral("Mesa")), QStringLiteral("7"));
        QCOMPARE(grid->text(1, QStringLiteral("Fecha")), QStringLiteral("03/04/2026"));
        // It slides up to the bottom right corner of the screen.
        QTRY_COMPARE(f.geometry().bottomRight(), QPoint(1023, 767));
        esquina = f.geometry().bottomRight();
        for (int vez = 0; vez < 2; ++vez) {
            // Each pass clicks the first row's second column; every click asks the question
            // checked below, and the row count is taken after the answer.
            const QRect primera = grid->visualRect(grid->model()->index(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, primera.center());
            filas << grid->rowCount();
        }
        f.ctl<QPushButton>(QStringLiteral("cmdCerrar"))->click();
    });
    // A 10 ms start triggers the look-up that the program itself never starts.
    consulta->start(10);
    // Waits until the callback has run and the modal form has closed.
    QTRY_VERIFY(!filas.isEmpty() && !QApplication::activeModalWidget());

    // 2 before any click, 2 after the refused removal and 1 after the accepted one.
    QCOMPARE(filas, (QList<int>{2, 2, 1}));
    QCOMPARE(i.inst.dialogs().shown.size(), 2);
    QCOMPARE(i.inst.dialogs().shown.first().text,
             QStringLiteral("¿Desea quitar de esta lista el pedido seleccionado?"));
    // The accepted removal deleted the clicked first row, P-1, from the table and left only P-2.
    QCOMPARE(i.cuenta(QStringLiteral("select count(*) from cierre_pedidos_android")), 1);
    QCOMPARE(
        i.c().scalar(QStringLiteral("select Num_Pedido from cierre_pedidos_android")).toString(),
        QStringLiteral("P-2"));
}

TEZ_TEST_MAIN_WITH_DOUBLES(tst_MenuPeriferia)
#include "tst_menuperiferia.moc"
