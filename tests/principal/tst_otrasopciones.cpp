/*
 * Runs Qt Test cases against the "other options" configuration screen, driving it the way a user
 * would and checking what it leaves behind. Each test first builds a Prueba, which is an
 * installation with fake program control, a fake program starter and a recording port writer
 * installed on its platform, plus an optional entradas row for the terminal. It then builds a
 * Pantalla, which opens the screen modelessly on top of its menu and options parents. Tests act
 * through clickControl, typed text, synthetic enter events and indexed buttons. They then check
 * database rows, dialogs recorded by the fake dialog service, started programs, and the bytes that
 * reach a pseudo-terminal or a test print server.
 */
#include "MenuPruebas.h"

#include "ComputerSettings.h"
#include "PortWriter.h"
#include "ProgramFakes.h"
#include "Pty.h"
#include "Regional.h"
#include "TestPrintServer.h"
#include "frmOtrasOpciones.h"
#include "frmopciones1024.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <optional>

using namespace MenuPruebas;

// QtTest runs each private slot as a test function, and every xxx_data slot fills the row table
// that xxx is run over, one row at a time.
class tst_OtrasOpciones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void tilesByEdition_data();
    void tilesByEdition();
    void helpTexts();
    void helpTextOnPressAndHold();
    void keysChangeNothing();

    void oneEmployeePerTill_data();
    void oneEmployeePerTill();
    void totalTurnover_data();
    void totalTurnover();
    void sharingSales_data();
    void sharingSales();
    void invoiceWidth_data();
    void invoiceWidth();

    void yearEnd_data();
    void yearEnd();
    void yearEndEndsTheProgramThroughTheMenu();
    void launchers();

    void drawerOnAPort_data();
    void drawerOnAPort();
    void drawerRefusesBadSequences_data();
    void drawerRefusesBadSequences();
    void drawerPortFailureIsShown();
    void drawerThroughThePrinterQueue_data();
    void drawerThroughThePrinterQueue();
    void drawerQueueFailures_data();
    void drawerQueueFailures();
    void drawerWithoutTicketPrinter();
    void drawerWithSeveralTicketPrinters();
    void drawerLoadFill_data();
    void drawerLoadFill();

    void hours_data();
    void hours();
    void hoursDefaults_data();
    void hoursDefaults();
    void hoursWithoutEntradasRow();
};

namespace {

// Terminal name written into Globales and into every printer row that impresoraTickets inserts, so
// the screen sees those printers as belonging to the current terminal.
const QString kTerminal = QStringLiteral("TPV1");

// Records which ports are written to; the bytes go on to the real writer (a pseudo-terminal
// in the tests).
class PuertosVistos : public PortWriter
{
public:
    // The port name is recorded before the bytes are forwarded, so a test can tell whether any
    // port write was attempted at all, as drawerThroughThePrinterQueue does with isEmpty.
    void write(const QString &port, const QByteArray &bytes) override
    {
        puertos << port;
        PortWriter::write(port, bytes);
    }
    // Every port name written, in call order, duplicates kept.
    QStringList puertos;
};

// Members are initialised in declaration order, so the installation exists before the fakes, and
// the constructor body then plugs the fakes into that installation's platform.
struct Prueba
{
    Instalacion i;
    // Fake program control shared with the platform; launchers seeds a running program through it
    // and reads back what the screen closed.
    std::shared_ptr<FakeProgramControl> control = std::make_shared<FakeProgramControl>();
    // Collects the full paths of every program the screen starts; inicios reduces them to bare
    // file names.
    std::shared_ptr<FakeProgramStarter> arranques = std::make_shared<FakeProgramStarter>();
    std::shared_ptr<PuertosVistos> puertos = std::make_shared<PuertosVistos>();

    // With no arguments this gives SQLite, the FASTFOOD edition and one entradas row; passing
    // filaEntradas as false leaves entradas empty for the tests that check how the screen handles
    // a missing row.
    explicit Prueba(TestEngine engine = TestEngine::SQLite,
                    const QString &edicion = QStringLiteral("FASTFOOD"),
                    bool filaEntradas = true)
        : i(engine, edicion)
    {
        // The fakes must be installed before any Pantalla exists, because the screen takes its
        // program control, starter and port writer from this platform.
        Platform &p = i.inst.platform();
        p.setProgramControl(control);
        p.setProgramStarter(arranques);
        p.setPortWriter(puertos);
        // Global state shared with the screen, which picks its own printers by this terminal name.
        Globales().NombreTerminal = kTerminal;
        // A single row keyed by kId1; hours reads the saved times back by that identifier.
        if (filaEntradas)
            i.c().execute(QStringLiteral("insert into entradas (identificador) values (?)"),
                          {kId1});
    }

    // Drops directories so the comparisons do not depend on where the program folder lies.
    QStringList inicios() const
    {
        QStringList out;
        for (const QString &s : std::as_const(arranques->started))
            out << QFileInfo(s).fileName();
        return out;
    }
    // Returns the first column of the first row; a NULL column comes back as a null QVariant,
    // which several tests check with isNull.
    QVariant valor(const QString &sql, const QVariantList &valores = {})
    {
        return i.c().scalar(sql, valores);
    }
    // Inserts one printer plus its link to this terminal. A null puerto or secuencia is stored as
    // SQL NULL, while a non-null string is stored as given. An empty dispositivo becomes a device
    // name built from the code, for example Termica1 for code 1. The printer type column is always
    // written as lower-case usb.
    void impresoraTickets(int codigo,
                          const QString &puerto = {},
                          const QString &secuencia = {},
                          const QString &fuente = {},
                          const QString &dispositivo = {})
    {
        i.c().execute(
            QStringLiteral("insert into impresoras (codigo, nombre, impresora, "
                           "tipoimpresora, terminal, puerto, secuencia, fuente) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {codigo,
             QStringLiteral("Tickets %1").arg(codigo),
             dispositivo.isEmpty() ? QStringLiteral("Termica%1").arg(codigo) : dispositivo,
             QStringLiteral("usb"),
             kTerminal,
             puerto.isNull() ? QVariant() : QVariant(puerto),
             secuencia.isNull() ? QVariant() : QVariant(secuencia),
             fuente});
        // Type T on the link is what makes the printer this terminal's ticket printer;
        // drawerWithoutTicketPrinter switches it to C to take that role away.
        i.c().execute(QStringLiteral("insert into terminalimpresora (impresora, terminal, "
                                     "tipoimpresora) values (?, ?, ?)"),
                      {codigo, kTerminal, QStringLiteral("T")});
    }
    // The column name is spliced into the SQL with arg, so only the fixed column names used by the
    // tests are passed; a NULL value reads back as an empty string.
    QString impresora(int codigo, const QString &columna)
    {
        return valor(QStringLiteral("select %1 from impresoras where codigo = ?").arg(columna),
                     {codigo})
            .toString();
    }
};

// The screen as the configuration opens it, up and active.
struct Pantalla
{
    // Each form takes the previous one by reference, so they are built menu, options, then screen.
    std::unique_ptr<Index21024> menu = std::make_unique<Index21024>();
    std::unique_ptr<frmopciones1024> opciones = std::make_unique<frmopciones1024>(*menu);
    // yearEnd reads CierraMe on the options form this screen was opened from.
    std::unique_ptr<frmOtrasOpciones> f = std::make_unique<frmOtrasOpciones>(*opciones);

    // The screen is shown without blocking so the test keeps control, and waiting until it is
    // active makes clicks and enter events land on it.
    Pantalla()
    {
        // The destructor releases the forms in the reverse of their construction order, screen
        // first, so no form outlives the parent it refers to.
        f->showModeless();
        waitUntilActive(f.get());
    }
    ~Pantalla()
    {
        f.reset();
        opciones.reset();
        menu.reset();
    }
    frmOtrasOpciones &operator*() { return *f; }
    frmOtrasOpciones *operator->() { return f.get(); }
    // True when the control and its ancestors up to the screen are not hidden, whatever the
    // screen's own state on the desktop.
    bool visible(const QString &nombre) const { return f->control(nombre)->isVisibleTo(f.get()); }
    // Only labels and buttons are asked for; a label gives its text and everything else is read as
    // a button caption.
    QString caption(const QString &nombre) const
    {
        QWidget *w = f->control(nombre);
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        return qobject_cast<QAbstractButton *>(w)->text();
    }
    // The background as an integer, compared with fixed values that mark the on and off states of
    // a switch caption.
    qint64 fondo(const QString &nombre) const { return Form::backColour(f->control(nombre)); }
    // Text of the help viewer; it stays empty until a control with a help text is hovered or held.
    QString ayuda() const
    {
        return f->ctl<QPlainTextEdit>(QStringLiteral("txt_VisorAyuda"))->toPlainText();
    }
    // Sends a synthetic enter event at point (1,1) straight to the control with sendEvent, so the
    // hover is handled at once without moving the real pointer.
    void pasar(const QString &nombre) const
    {
        QWidget *w = f->control(nombre);
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &e);
    }
    // cmdHorario is an indexed control array; index 0 saves the hours and index 1 cancels, as
    // hoursDefaults shows.
    void horario(int indice) const
    {
        qobject_cast<QAbstractButton *>(f->control(QStringLiteral("cmdHorario"), indice))->click();
    }
    QRadioButton *opcion(const QString &nombre) const { return f->ctl<QRadioButton>(nombre); }
    QString caja(const QString &nombre) const { return f->ctl<QLineEdit>(nombre)->text(); }
    // Clears the box, then types key by key through typeInto so the box's own input filter
    // applies; drawerRefusesBadSequences relies on that when "a1b" leaves only "1".
    void escribir(const QString &nombre, const QString &texto) const
    {
        f->ctl<QLineEdit>(nombre)->clear();
        typeInto(*f, nombre, texto);
    }
    QComboBox *hora(const char *nombre) const { return f->ctl<QComboBox>(QLatin1String(nombre)); }
    // The hour boxes are editable combo boxes, so keys go to their line edit to act like real
    // typing.
    void escribirHora(const char *nombre, const QString &texto) const
    {
        QLineEdit *e = hora(nombre)->lineEdit();
        e->clear();
        QTest::keyClicks(e, texto);
    }
};

// Help text of the year-end tile; helpTexts reuses it to prove that later hovers over controls
// without help of their own leave it in place.
const QString kAyudaCierre = QStringLiteral(
    "Con esta opcion realizamos el cierre del año anterior, mejorando el rendimiento y la "
    "optimizacion de la base de datos, para aquellas empresas que tienen muchos movimientos "
    "diarios.");

} // namespace

// Runs after every test row and fails any row that left a modal widget open, so a dialog from one
// row cannot leak into the next.
void tst_OtrasOpciones::cleanup()
{
    QVERIFY(!QApplication::activeModalWidget());
}

// ---------------------------------------------------------------------------------------------
// The screen

void tst_OtrasOpciones::tilesByEdition_data()
{
    // Each row gives an edition, whether the invoice module is switched on before opening, and
    // whether the Android export tile is expected.
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<bool>("moduloFactura");
    QTest::addColumn<bool>("android");

    QTest::newRow("copas") << "COPAS" << false << false;
    QTest::newRow("restaurant with invoices") << "RESTAURANTE" << true << true;
    QTest::newRow("fast food") << "FASTFOOD" << false << true;
}

// Checks the tile visibility that follows from the edition and the invoice module, and that the
// drawer and hours frames and the help text all start hidden or empty.
void tilesByEditionCheck(Pantalla &s, bool moduloFactura, bool android)
{
    QCOMPARE(s.visible(QStringLiteral("Boton_SM3")), android);
    QCOMPARE(s.visible(QStringLiteral("Label20")), android);
    // Always there.
    for (const char *n : {"Boton_SM5",
                          "Label9",
                          "Boton_SM4",
                          "Label10",
                          "Command5",
                          "Command4",
                          "Boton_SM6",
                          "Command7",
                          "cmd_AperturaCajon"})
        QVERIFY2(s.visible(QLatin1String(n)), n);
    // The invoice tile and its caption follow modulo_factura, which stores -1 for on and 0 for
    // off.
    QCOMPARE(s.visible(QStringLiteral("cmd_Facturas")), moduloFactura);
    QCOMPARE(s.visible(QStringLiteral("lbl_Facturas")), moduloFactura);
    QVERIFY(!s.visible(QStringLiteral("frAperturaCajon")));
    QVERIFY(!s.visible(QStringLiteral("frHorario")));
    QCOMPARE(s.ayuda(), QString());
}

// The option is written before Pantalla is built, since the screen reads it when it opens.
void tst_OtrasOpciones::tilesByEdition()
{
    QFETCH(QString, edicion);
    QFETCH(bool, moduloFactura);
    QFETCH(bool, android);
    Prueba p(TestEngine::SQLite, edicion);
    p.i.c().execute(
        QStringLiteral("update opciones set modulo_factura = ? where identificador = ?"),
        {moduloFactura ? -1 : 0, kId1});
    Pantalla s;
    tilesByEditionCheck(s, moduloFactura, android);
    // Nothing to report on a sound database.
    QCOMPARE(p.i.log(), QString());

    // Pressing the Android export does nothing.
    clickControl(*s, QStringLiteral("Boton_SM3"));
    // Both the tile and its caption are pressed, and neither may show a dialog or start a program.
    clickControl(*s, QStringLiteral("Label20"));
    QVERIFY(p.i.inst.dialogs().shown.isEmpty());
    QVERIFY(p.inicios().isEmpty());
}

// Help follows the hover: a control with a help text replaces the viewer's content, and one
// without leaves it as it was.
void tst_OtrasOpciones::helpTexts()
{
    Prueba p;
    Pantalla s;
    s.pasar(QStringLiteral("Label10"));
    QCOMPARE(s.ayuda(), kAyudaCierre);
    // Controls without a text of their own leave the last one.
    s.pasar(QStringLiteral("Command7"));
    s.pasar(QStringLiteral("Command6"));
    s.pasar(QStringLiteral("Label20"));
    QCOMPARE(s.ayuda(), kAyudaCierre);
    s.pasar(QStringLiteral("Boton_SM3"));
    QCOMPARE(s.ayuda(),
             QStringLiteral("En la version actual no esta activada esta opcion para mayor "
                            "informacion soporte@kelmora.example"));
    s.pasar(QStringLiteral("Command4"));
    // Command4's help has two paragraphs, separated by a blank line.
    QVERIFY(s.ayuda().startsWith(QLatin1String("Si activamos esta opcion podremos compartir")));
    QVERIFY(s.ayuda().contains(QLatin1String("otro terminal.\n\nSi desactivamos")));
}

// Holding the press on the switch or its caption shows the help text instead of toggling the
// setting.
void tst_OtrasOpciones::helpTextOnPressAndHold()
{
    Prueba p;
    Pantalla s;
    // The hold timer is found by its object name; waiting up to 5000 ms for its timeout proves the
    // hold path ran before the release.
    auto *mantener = s->findChild<QTimer *>(QStringLiteral("tmrAyuda"));
    QVERIFY(mantener);
    for (const char *nombre : {"cmd_EmpleadoFijo", "lblEmpleadoFijo"}) {
        QWidget *w = s->control(QLatin1String(nombre));
        QSignalSpy fin(mantener, &QTimer::timeout);
        QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
        QVERIFY(fin.wait(5000));
        QVERIFY(s.ayuda().startsWith(QLatin1String("Al activar esta opcion el empleado")));
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
        // The held press showed the help and switched nothing.
        QVERIFY(p.valor(QStringLiteral("select empleadocajafijo from entradas")).isNull());
        // The viewer is cleared so the second control has to produce the help again by itself.
        s.f->ctl<QPlainTextEdit>(QStringLiteral("txt_VisorAyuda"))->clear();
    }
    // A short press still switches.
    clickControl(*s, QStringLiteral("lblEmpleadoFijo"));
    QCOMPARE(p.valor(QStringLiteral("select empleadocajafijo from entradas")).toString(),
             QStringLiteral("S"));
}

// The on-screen keyboard buttons of bt_letra, indexed by character code, must not type into the
// focused own-sequence box or into any other box.
void tst_OtrasOpciones::keysChangeNothing()
{
    Prueba p;
    p.impresoraTickets(1, QStringLiteral("COM1:"));
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    QLineEdit *propia = s->ctl<QLineEdit>(QStringLiteral("Text11"));
    propia->setFocus();
    propia->setText(QStringLiteral("12"));
    // The codes cover a letter, a digit, code 209, space, comma, backspace (8) and return (13).
    for (int codigo : {int('A'), int('7'), 209, 32, 44, 8, 13})
        qobject_cast<QAbstractButton *>(s->control(QStringLiteral("bt_letra"), codigo))->click();
    QCOMPARE(propia->text(), QStringLiteral("12"));
    // Text1 still shows the 27 it had once the drawer frame opened.
    QCOMPARE(s.caja(QStringLiteral("Text1")), QStringLiteral("27"));
    QCOMPARE(s.ayuda(), QString());
}

// ---------------------------------------------------------------------------------------------
// Switches

void tst_OtrasOpciones::oneEmployeePerTill_data()
{
    QTest::addColumn<bool>("fila");
    QTest::addColumn<QVariant>("inicial");
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QVariant>("trasPulsar");
    QTest::addColumn<QString>("rotuloTras");

    // Only S and N produce a state suffix; NULL reads as off, and any other value, lower-case s
    // included, shows the bare caption and is left unchanged by a press.
    const QString base = QStringLiteral("Solo un empleado en caja");
    const QString on = base + QStringLiteral(" (Activado)");
    const QString off = base + QStringLiteral(" (Desactivado)");
    QTest::newRow("null") << true << QVariant() << off << QVariant("S") << on;
    QTest::newRow("off") << true << QVariant("N") << off << QVariant("S") << on;
    QTest::newRow("on") << true << QVariant("S") << on << QVariant("N") << off;
    QTest::newRow("unknown value") << true << QVariant("s") << base << QVariant("s") << base;
    // Without an entradas row the caption has no state, and a press shows one critical dialog and
    // inserts nothing.
    QTest::newRow("no row") << false << QVariant() << base << QVariant() << base;
}

void tst_OtrasOpciones::oneEmployeePerTill()
{
    QFETCH(bool, fila);
    QFETCH(QVariant, inicial);
    QFETCH(QString, rotulo);
    QFETCH(QVariant, trasPulsar);
    QFETCH(QString, rotuloTras);
    Prueba p(TestEngine::SQLite, QStringLiteral("FASTFOOD"), fila);
    if (fila)
        p.i.c().execute(QStringLiteral("update entradas set empleadocajafijo = ?"), {inicial});
    Pantalla s;
    QCOMPARE(s.caption(QStringLiteral("lblEmpleadoFijo")), rotulo);
    // The background is checked only when the caption shows a state.
    if (rotulo.endsWith(QLatin1String("(Activado)")))
        QCOMPARE(s.fondo(QStringLiteral("lblEmpleadoFijo")), qint64(0xC000));
    if (rotulo.endsWith(QLatin1String("(Desactivado)")))
        QCOMPARE(s.fondo(QStringLiteral("lblEmpleadoFijo")), qint64(0xFFFFFF));

    clickControl(*s, QStringLiteral("cmd_EmpleadoFijo"));
    QCOMPARE(s.caption(QStringLiteral("lblEmpleadoFijo")), rotuloTras);
    // With a row, the press writes the new value without any dialog; without one, the only trace
    // is the critical dialog.
    if (fila) {
        QCOMPARE(p.valor(QStringLiteral("select empleadocajafijo from entradas")), trasPulsar);
        QVERIFY(p.i.inst.dialogs().shown.isEmpty());
    } else {
        QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
        QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
        QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from entradas")), 0);
    }
    // Each row that ends at S is switched back through the caption, which must write N.
    if (trasPulsar == QVariant("S")) {
        // Through the caption, back to "N".
        clickControl(*s, QStringLiteral("lblEmpleadoFijo"));
        QCOMPARE(p.valor(QStringLiteral("select empleadocajafijo from entradas")).toString(),
                 QStringLiteral("N"));
    }
}

void tst_OtrasOpciones::totalTurnover_data()
{
    QTest::addColumn<bool>("fila");
    QTest::addColumn<QVariant>("inicial");
    QTest::addColumn<int>("trasPulsar");

    // The column stores -1 for on and 0 for off, and NULL counts as off, so the first press writes
    // -1.
    QTest::newRow("null") << true << QVariant() << -1;
    QTest::newRow("off") << true << QVariant(0) << -1;
    QTest::newRow("on") << true << QVariant(-1) << 0;
    // With valores_fijos empty, a press only shows a dialog and inserts no row.
    QTest::newRow("no row") << false << QVariant() << 0;
}

void tst_OtrasOpciones::totalTurnover()
{
    QFETCH(bool, fila);
    QFETCH(QVariant, inicial);
    QFETCH(int, trasPulsar);
    Prueba p;
    if (fila)
        p.i.c().execute(QStringLiteral("update valores_fijos set verfacturaciontotal = ?"),
                        {inicial});
    else
        p.i.c().execute(QStringLiteral("delete from valores_fijos"));
    const QString base
        = QStringLiteral("Permitir a los empleados ver la facturacion total en el Cierre de Caja");
    Pantalla s;
    // A null QVariant gives 0 from toInt, so the null row starts off, the same as the off row.
    const bool antes = inicial.toInt() != 0;
    QCOMPARE(
        s.caption(QStringLiteral("lblCierreDeCaja")),
        !fila ? QStringLiteral("Permitir a los empleados ver la facturacion total")
              : base + (antes ? QStringLiteral(" (Activado)") : QStringLiteral(" (Desactivado)")));
    clickControl(*s, QStringLiteral("lblCierreDeCaja"));
    if (!fila) {
        QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
        QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from valores_fijos")), 0);
        return;
    }
    QCOMPARE(p.valor(QStringLiteral("select verfacturaciontotal from valores_fijos")).toInt(),
             trasPulsar);
    QCOMPARE(s.caption(QStringLiteral("lblCierreDeCaja")),
             base
                 + (trasPulsar ? QStringLiteral(" (Activado)") : QStringLiteral(" (Desactivado)")));
    // On shows background 0xC000 and off shows 0xFFFFFF, the same values as the one-employee
    // switch.
    QCOMPARE(s.fondo(QStringLiteral("lblCierreDeCaja")), qint64(trasPulsar ? 0xC000 : 0xFFFFFF));
}

void tst_OtrasOpciones::sharingSales_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("caso");

    // Each case runs on both engines, and the row names carry the engine as a prefix.
    for (const char *caso : {"empty", "on", "open sale", "no row"}) {
        QTest::newRow(qPrintable(QStringLiteral("sqlite ") + QLatin1String(caso)))
            << TestEngine::SQLite << QString::fromLatin1(caso);
        QTest::newRow(qPrintable(QStringLiteral("postgresql ") + QLatin1String(caso)))
            << TestEngine::PostgreSQL << QString::fromLatin1(caso);
    }
}

void tst_OtrasOpciones::sharingSales()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, caso);
    Prueba p(engine);
    // The setting lives in the relaciones_fijas row with this indice, with SI for on and NO for
    // off in datoa.
    const QString indice = QStringLiteral("CompartirVentasRed");
    const auto dato = [&] {
        return p.valor(QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                       {indice});
    };
    if (caso == QLatin1String("on"))
        p.i.c().execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                        {QStringLiteral("SI"), indice});
    if (caso == QLatin1String("no row"))
        p.i.c().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"), {indice});
    // A row in cabecera_factura_temp counts as an unfinished sale and blocks the change.
    if (caso == QLatin1String("open sale"))
        p.i.c().execute(QStringLiteral("insert into cabecera_factura_temp (numero, zona_venta) "
                                       "values (?, ?)"),
                        {7, 3});
    const QVariant antes = dato();
    const QString base = QStringLiteral("Compartir ventas entre varios Terminales");
    Pantalla s;
    // A missing row shows "(No Activado)", while any stored off value shows "(NO Activado)", with
    // a different capitalisation.
    QCOMPARE(s.caption(QStringLiteral("Command4")),
             caso == QLatin1String("no row") ? base + QStringLiteral(" (No Activado)")
             : caso == QLatin1String("on")   ? base + QStringLiteral(" (Activado)")
                                             : base + QStringLiteral(" (NO Activado)"));
    // Command5 is a second control that changes the same setting as Command4.
    QVERIFY(s.visible(QStringLiteral("Command5")));

    clickControl(*s, QStringLiteral("Command4"));
    if (caso == QLatin1String("open sale")) {
        QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
        const FakeDialogs::Shown &m = p.i.inst.dialogs().shown.first();
        QCOMPARE(m.text,
                 QStringLiteral("El programa detecta que tiene ventas sin cerrar para realizar "
                                "esta accion antes tiene que terminar las ventas."));
        QCOMPARE(m.title, QStringLiteral("Modificacion de Salon"));
        QCOMPARE(m.icon, Dialogs::Icon::Information);
        // The refusal leaves datoa exactly as it was before the press.
        QCOMPARE(dato(), antes);
        // Once every sale is closed it goes through.
        p.i.c().execute(QStringLiteral("delete from cabecera_factura_temp"));
        // The retry goes through Command5, which proves that the second control switches too.
        clickControl(*s, QStringLiteral("Command5"));
    } else {
        QVERIFY(p.i.inst.dialogs().shown.isEmpty());
    }
    // Only a stored SI turns into NO; empty, open sale and no row all end at SI.
    const QString esperado
        = caso == QLatin1String("on") ? QStringLiteral("NO") : QStringLiteral("SI");
    QCOMPARE(dato().toString(), esperado);
    // Exactly one row afterwards, so the no-row case inserts a single row and the others update in
    // place.
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from relaciones_fijas where indice = ?"),
                        {indice}),
             1);
    // Once the row exists, the caption uses the capitalised "(NO Activado)" form for off.
    QCOMPARE(s.caption(QStringLiteral("Command4")),
             base
                 + (esperado == QLatin1String("SI") ? QStringLiteral(" (Activado)")
                                                    : QStringLiteral(" (NO Activado)")));
}

void tst_OtrasOpciones::invoiceWidth_data()
{
    // An empty guardado deletes the row, and an empty marcada means no width option is checked on
    // opening.
    QTest::addColumn<QString>("guardado"); // "" = no row
    QTest::addColumn<QString>("marcada");
    QTest::addColumn<QString>("elegir");
    QTest::addColumn<QString>("queda");

    QTest::newRow("14cm") << "14cm"
                          << "opt14cm"
                          << "optA4"
                          << "A4";
    // A lower-case a4 matches no option, yet picking A4 stores the upper-case spelling.
    QTest::newRow("lower-case a4") << "a4"
                                   << ""
                                   << "optA4"
                                   << "A4";
    QTest::newRow("A4") << "A4"
                        << "optA4"
                        << "opt10cm"
                        << "10cm";
    QTest::newRow("10cm") << "10cm"
                          << "opt10cm"
                          << "opt14cm"
                          << "14cm";
    QTest::newRow("no row") << ""
                            << ""
                            << "opt14cm"
                            << "14cm";
}

void tst_OtrasOpciones::invoiceWidth()
{
    QFETCH(QString, guardado);
    QFETCH(QString, marcada);
    QFETCH(QString, elegir);
    QFETCH(QString, queda);
    Prueba p;
    const QString indice = QStringLiteral("FormatoFactura");
    if (guardado.isEmpty())
        p.i.c().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"), {indice});
    else
        p.i.c().execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                        {guardado, indice});
    Pantalla s;
    for (const char *o : {"optA4", "opt10cm", "opt14cm"})
        QCOMPARE(s.opcion(QLatin1String(o))->isChecked(), marcada == QLatin1String(o));
    clickControl(*s, elegir);
    const Recordset rs = p.i.c().query(
        QStringLiteral("select datoa from relaciones_fijas where indice = ?"), {indice});
    // One row afterwards in every case, so picking an option with no row inserts one.
    QCOMPARE(rs.RecordCount(), 1);
    // Exactly the spelling the tills read.
    QVERIFY(rs.text(QStringLiteral("datoa")) == queda);
}

// ---------------------------------------------------------------------------------------------
// Launchers

void tst_OtrasOpciones::yearEnd_data()
{
    // Remote databases are refused, and the missing-program row swaps in the real starter so that
    // the start itself fails.
    QTest::addColumn<bool>("remota");
    QTest::addColumn<bool>("programa");
    QTest::newRow("local") << false << true;
    QTest::newRow("remote") << true << true;
    QTest::newRow("missing program") << false << false;
}

void tst_OtrasOpciones::yearEnd()
{
    QFETCH(bool, remota);
    QFETCH(bool, programa);
    Prueba p;
    if (!programa)
        // The real starter, on a program folder without the program.
        p.i.inst.platform().setProgramStarter(std::make_shared<ProgramStarter>());
    Pantalla s;
    // BaseEnOtroEquipo is replaced, so each row fixes whether the database counts as being on
    // another computer.
    s->BaseEnOtroEquipo = [remota] { return remota; };
    // Label10 is the caption of the year-end tile; clicking it runs the same action as the tile.
    clickControl(*s, QStringLiteral("Label10"));

    const QList<FakeDialogs::Shown> &shown = p.i.inst.dialogs().shown;
    if (remota) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text,
                 QStringLiteral("El programa detecta que esta accediendo a una base de datos de "
                                "otro equipo, esta opcion solo esta activa para el equipo "
                                "servidor."));
        QCOMPARE(shown.first().title, QStringLiteral("Cierre de Año"));
        QVERIFY(p.inicios().isEmpty());
    } else if (!programa) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("Cierre de Año"));
        QCOMPARE(shown.first().icon, Dialogs::Icon::Critical);
        // A failed start shows a critical dialog and writes an error entry to the log.
        QVERIFY(p.i.log().contains(QLatin1String("**Error Nro:  48")));
    } else {
        QVERIFY(shown.isEmpty());
        QCOMPARE(p.inicios(), QStringList{QStringLiteral("esmortib.exe")});
    }
    // Only a local database with the program present starts it; then the options form is flagged
    // to close and the screen hides.
    const bool termina = !remota && programa;
    QCOMPARE(s.opciones->CierraMe, termina);
    QCOMPARE(s->isVisible(), !termina);
}

// Drives the whole chain from the main menu, ending with the year-end tile of the screen.
void tst_OtrasOpciones::yearEndEndsTheProgramThroughTheMenu()
{
    Prueba p;
    auto menu = std::make_unique<Index21024>();
    menu->showModeless();
    waitUntilActive(menu.get());

    // The handlers are set up before the first click, so each form is driven as soon as it opens,
    // and they are kept in variables for the rest of the test.
    const auto configuracion = alAbrirse<frmopciones1024>(
        [](frmopciones1024 &f) { clickControl(f, QStringLiteral("cmd_OtrasOpciones")); });
    const auto otras = alAbrirse<frmOtrasOpciones>([](frmOtrasOpciones &f) {
        f.BaseEnOtroEquipo = [] { return false; };
        // Here the year end is started through the tile Boton_SM4 rather than through its caption.
        clickControl(f, QStringLiteral("Boton_SM4"));
    });
    clickControl(*menu, QStringLiteral("cmd_Configuracion"));

    QVERIFY(p.inicios().contains(QStringLiteral("esmortib.exe")));
    // Closing passes up to the menu, the database connection ends, and the program records a
    // single end with code 0.
    QVERIFY(menu->CierraMe);
    QVERIFY(!Conexion().isOpen());
    QCOMPARE(p.i.inst.ended, QList<int>{0});
    // The log must not contain the text 224.
    QVERIFY(!p.i.log().contains(QLatin1String("224")));
}

void tst_OtrasOpciones::launchers()
{
    Prueba p;
    // Marks a program as already running, so the screen has something to close before starting it
    // again.
    p.control->run(QStringLiteral("morvaldi"));
    p.i.c().execute(QStringLiteral("update opciones set modulo_factura = ?"), {-1});
    Pantalla s;
    // The five launchers each start one program, in click order; Command2 and Command3 start the
    // same one.
    clickControl(*s, QStringLiteral("Command2"));
    clickControl(*s, QStringLiteral("Command3"));
    clickControl(*s, QStringLiteral("cmd_EnviarInformes"));
    clickControl(*s, QStringLiteral("Command6"));
    clickControl(*s, QStringLiteral("cmd_Facturas"));
    QCOMPARE(p.inicios(),
             (QStringList{QStringLiteral("Fortulavi.exe"),
                          QStringLiteral("Fortulavi.exe"),
                          QStringLiteral("Jadmirest.exe"),
                          QStringLiteral("morvaldi.exe"),
                          QStringLiteral("Nolquera.exe")}));
    // The running ticket designer went before the new one.
    QCOMPARE(p.control->closed(), QStringList{QStringLiteral("morvaldi")});
    // Launching, unlike the year end, leaves the screen open and does not flag the options form to
    // close.
    QVERIFY(s->isVisible());
    QVERIFY(!s.opciones->CierraMe);
}

// ---------------------------------------------------------------------------------------------
// Cash drawer

void tst_OtrasOpciones::drawerOnAPort_data()
{
    // Each row gives the port option, the computer setting that maps that port to a device, the
    // test button of the row, the expected bytes, and the port, sequence and type stored
    // afterwards.
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QString>("ajuste");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("secuencia");
    QTest::addColumn<QString>("tipo");

    // Each of the five values goes out as one byte, followed by CR LF, 7 bytes in all.
    QTest::newRow("COM2 row 1") << "opt_Com2"
                                << "COM2"
                                << "cmdProbar" << QByteArray("\x1b\x70\x00\x09\x09\r\n", 7)
                                << "COM2:"
                                << "27|112|0|9|9"
                                << "serie";
    QTest::newRow("COM4 row 2") << "opt_Com4"
                                << "COM4"
                                << "cmdProbar2" << QByteArray("\x1b\x07\x32\x1e\x1c\r\n", 7)
                                << "COM4:"
                                << "27|7|50|30|28"
                                << "serie";
    // The parallel row stores only three values, yet two zero bytes stand in for its empty boxes,
    // so the send is still 5 plus CR LF.
    QTest::newRow("LPT1 row 4") << "opt_LPT1"
                                << "LPT1"
                                << "CmdProbar4" << QByteArray("\x1b\x70\x30\x00\x00\r\n", 7)
                                << "LPT1:"
                                << "27|112|48"
                                << "paralelo";
}

void tst_OtrasOpciones::drawerOnAPort()
{
    QFETCH(QString, opcion);
    QFETCH(QString, ajuste);
    QFETCH(QString, boton);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, puerto);
    QFETCH(QString, secuencia);
    QFETCH(QString, tipo);
    Prueba p;
    Pty pty;
    QVERIFY(pty.isOpen());
    // The port setting is pointed at the pseudo-terminal, so writes to the port with that name
    // land where pty.read can see them.
    p.i.inst.platform().computerSettings().GuardarDato(ajuste, pty.devicePath());
    // The printer starts on COM1: with a sequence, so any change the test button makes is visible
    // in the row.
    p.impresoraTickets(1, QStringLiteral("COM1:"), QStringLiteral("27|112|0|9|9"));
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    QVERIFY(s.visible(QStringLiteral("frAP")));
    QVERIFY(!s.visible(QStringLiteral("frMensaje")));
    clickControl(*s, opcion);
    // The selected port is reported in its stored form, with a trailing colon.
    QCOMPARE(s->puertoSeleccionado(), puerto);
    clickControl(*s, boton);

    QCOMPARE(pty.read(), bytes);
    QCOMPARE(p.impresora(1, QStringLiteral("puerto")), puerto);
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), secuencia);
    QCOMPARE(p.impresora(1, QStringLiteral("tipoimpresora")), tipo);
    // A successful send also saves the row and shows this one confirmation.
    QCOMPARE(p.i.inst.dialogs().texts(),
             QStringList{QStringLiteral("Su secuencia ha sido guardada")});
    QCOMPARE(p.i.inst.dialogs().shown.first().title, QStringLiteral("Conf. Cajetin"));

    // A row of the other kind of port only says so.
    clickControl(*s,
                 boton == QLatin1String("CmdProbar4") ? QStringLiteral("cmdProbar")
                                                      : QStringLiteral("CmdProbar4"));
    QCOMPARE(p.i.inst.dialogs().shown.size(), 2);
    QVERIFY(p.i.inst.dialogs().shown.last().text.startsWith(
        QLatin1String("Para guardar esta opcion debe seleccionar un tipo de puerto")));
    // Nothing is sent and the saved sequence is unchanged.
    QCOMPARE(pty.read(200), QByteArray());
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), secuencia);
}

void tst_OtrasOpciones::drawerRefusesBadSequences_data()
{
    QTest::addColumn<QStringList>("cajas");
    // Each row spoils one box of the own-sequence row in a different way: a value above 255, an
    // empty box, or a decimal.
    QTest::newRow("above 255") << QStringList{"27", "112", "0", "9", "300"};
    QTest::newRow("empty box") << QStringList{"27", "", "0", "9", "9"};
    // The decimal uses the local separator so it is typed the way a user of that locale would
    // enter it.
    QTest::newRow("decimal") << QStringList{"27", "1" + SeparadorDecimal() + "5", "0", "9", "9"};
}

void tst_OtrasOpciones::drawerRefusesBadSequences()
{
    QFETCH(QStringList, cajas);
    Prueba p;
    Pty pty;
    p.i.inst.platform().computerSettings().GuardarDato(QStringLiteral("COM1"), pty.devicePath());
    p.impresoraTickets(1, QStringLiteral("COM1:"), QStringLiteral("27|112|0|9|9"));
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    const QStringList nombres{"Text11", "Text12", "Text13", "Text14", "Text15"};
    for (int i = 0; i < 5; ++i)
        s.escribir(nombres.at(i), cajas.at(i));
    // The bad values really reach the boxes, so the refusal comes from the test button and not
    // from the typing.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(s.caja(nombres.at(i)), cajas.at(i));
    // The button refuses the sequence: nothing is written, the stored sequence stays, and exactly
    // one dialog appears that is not the confirmation.
    clickControl(*s, QStringLiteral("cmdProbar3"));
    QCOMPARE(pty.read(200), QByteArray());
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), QStringLiteral("27|112|0|9|9"));
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QVERIFY(!p.i.inst.dialogs().texts().contains(QStringLiteral("Su secuencia ha sido guardada")));

    // The own boxes take neither letters nor a second mark.
    s.escribir(QStringLiteral("Text11"), QStringLiteral("a1b"));
    // The letters are dropped as they are typed, leaving only the digit.
    QCOMPARE(s.caja(QStringLiteral("Text11")), QStringLiteral("1"));
}

void tst_OtrasOpciones::drawerPortFailureIsShown()
{
    Prueba p;
    // COM3 points at a device path that cannot be opened, so the write fails.
    p.i.inst.platform().computerSettings().GuardarDato(QStringLiteral("COM3"),
                                                       QStringLiteral("/dev/tez-no-existe"));
    p.impresoraTickets(1, QStringLiteral("COM1:"), QStringLiteral("27|112|0|9|9"));
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    clickControl(*s, QStringLiteral("opt_Com3"));
    clickControl(*s, QStringLiteral("cmdProbar2"));
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
    // The critical dialog names the port that failed.
    QVERIFY(p.i.inst.dialogs().shown.first().text.contains(QLatin1String("COM3:")));
    // The printer row keeps its old port and sequence, so a failed write saves nothing.
    QCOMPARE(p.impresora(1, QStringLiteral("puerto")), QStringLiteral("COM1:"));
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), QStringLiteral("27|112|0|9|9"));
}

void tst_OtrasOpciones::drawerThroughThePrinterQueue_data()
{
    // Each row gives the five boxes of the additional-commands row, the bytes sent, the font
    // stored on the printer, and the line the standard opening prints with that font.
    QTest::addColumn<QStringList>("cajas"); // the additional-commands row, left to right
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fuente");
    QTest::addColumn<QByteArray>("linea"); // what the standard opening prints

    QTest::newRow("design sequence, one-by-one font")
        << QStringList{"27", "112", "0", "50", "250"} << QByteArray("\x1b\x70\x00\x32\xfa\r\n", 7)
        << "FontA1x1" << QByteArray("\r\n");
    // The ends of the byte range, and the line ends, go through as they are.
    QTest::newRow("0, 255, CR, LF, 128; driver font")
        << QStringList{"0", "255", "13", "10", "128"} << QByteArray("\x00\xff\r\n\x80\r\n", 7)
        << "FontA11" << QByteArray("A\r\n");
}

void tst_OtrasOpciones::drawerThroughThePrinterQueue()
{
    QFETCH(QStringList, cajas);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fuente);
    QFETCH(QByteArray, linea);
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer servidor;
    // The queue name is stored as the printer's device, so the screen prints through this queue
    // instead of a port.
    const QString cola = servidor.addQueue(QStringLiteral("tickets"));
    Prueba p;
    // No sequence is stored, so the row starts with a NULL sequence.
    p.impresoraTickets(1, QStringLiteral("COM1:"), QString(), fuente, cola);
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    clickControl(*s, QStringLiteral("opt_USB"));
    // The row's boxes are named out of numeric order; the list keeps their left-to-right order.
    const QStringList fila{"Text33", "Text32", "Text31", "Text27", "Text26"};
    for (int k = 0; k < 5; ++k)
        s.escribir(fila.at(k), cajas.at(k));
    clickControl(*s, QStringLiteral("cmdUsbSecuencia"));
    QCOMPARE(servidor.jobs(cola), QList<QByteArray>{bytes});
    // Nothing goes to a port on the USB path.
    QVERIFY(p.puertos->puertos.isEmpty());
    // The own sequence is saved joined with '|', with port USB and type USB in upper case.
    QCOMPARE(p.impresora(1, QStringLiteral("puerto")), QStringLiteral("USB"));
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), cajas.join(QLatin1Char('|')));
    QCOMPARE(p.impresora(1, QStringLiteral("tipoimpresora")), QStringLiteral("USB"));

    // The standard opening prints its line on the same queue, then the kind in lower case.
    clickControl(*s, QStringLiteral("cmdUsb"));
    QCOMPARE(servidor.jobs(cola, 2), (QList<QByteArray>{bytes, linea}));
    QCOMPARE(p.impresora(1, QStringLiteral("puerto")), QStringLiteral("USB"));
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), QString());
    QCOMPARE(p.impresora(1, QStringLiteral("tipoimpresora")), QStringLiteral("usb"));
    QCOMPARE(p.i.inst.dialogs().texts(),
             (QStringList{QStringLiteral("Su secuencia ha sido guardada"),
                          QStringLiteral("Su secuencia ha sido guardada")}));
}

void tst_OtrasOpciones::drawerQueueFailures_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("motivo"); // part of the message shown

    // Each failure is tried on both USB buttons, and motivo is the part of the message each
    // failure must produce.
    for (const char *boton : {"cmdUsbSecuencia", "cmdUsb"}) {
        QTest::addRow("no print system, %s", boton)
            << "sin sistema" << boton << "No se puede conectar con el sistema de impresión";
        QTest::addRow("queue refuses jobs, %s", boton)
            << "rechaza" << boton << "no acepta trabajos";
        QTest::addRow("queue removed after opening, %s", boton)
            << "quitada" << boton << "no está instalada";
    }
}

// Whatever keeps the bytes from the printer is told, and the printer row keeps what it had.
void tst_OtrasOpciones::drawerQueueFailures()
{
    QFETCH(QString, caso);
    QFETCH(QString, boton);
    QFETCH(QString, motivo);
    // The no-print-system case needs no server; the others need one running.
    if (caso != QLatin1String("sin sistema")) {
        TEZ_REQUIRE_PRINT_SERVER();
    }
    std::optional<TestPrintServer> servidor;
    // Without a server, the printer points at a queue name that nothing provides.
    QString cola = QStringLiteral("Termica1");
    if (caso != QLatin1String("sin sistema")) {
        servidor.emplace();
        cola = servidor->addQueue(QStringLiteral("tickets"));
    }
    Prueba p;
    p.impresoraTickets(1, QStringLiteral("COM1:"), QStringLiteral("27|112|0|9|9"), {}, cola);
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    clickControl(*s, QStringLiteral("opt_USB"));
    // The failure is set up only after the drawer frame has opened normally, so it strikes at the
    // moment of the click.
    std::optional<NoPrintSystem> sinSistema;
    if (caso == QLatin1String("sin sistema"))
        sinSistema.emplace();
    else if (caso == QLatin1String("rechaza"))
        servidor->refuseJobs(cola);
    else
        servidor->removeQueue(cola);
    clickControl(*s, boton);

    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    const FakeDialogs::Shown &aviso = p.i.inst.dialogs().shown.first();
    QCOMPARE(aviso.icon, Dialogs::Icon::Critical);
    QVERIFY2(aviso.text.contains(motivo), qPrintable(aviso.text));
    // Every message ends by saying that the sequence was not saved, and the row keeps its port,
    // sequence and lower-case type.
    QVERIFY(aviso.text.endsWith(QLatin1String("No se ha guardado la secuencia.")));
    QCOMPARE(p.impresora(1, QStringLiteral("puerto")), QStringLiteral("COM1:"));
    QCOMPARE(p.impresora(1, QStringLiteral("secuencia")), QStringLiteral("27|112|0|9|9"));
    QCOMPARE(p.impresora(1, QStringLiteral("tipoimpresora")), QStringLiteral("usb"));
    // No job file is left in the queue.
    if (servidor)
        QCOMPARE(servidor->jobFiles(cola, 0), QStringList());
}

void tst_OtrasOpciones::drawerWithoutTicketPrinter()
{
    Prueba p;
    // A printer of this terminal with another use is no ticket printer.
    p.impresoraTickets(1, QStringLiteral("COM1:"));
    // The link type C stands for a use other than tickets.
    p.i.c().execute(QStringLiteral("update terminalimpresora set tipoimpresora = ?"),
                    {QStringLiteral("C")});
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    // The frame opens, but it shows the notice instead of the drawer panel.
    QVERIFY(s.visible(QStringLiteral("frAperturaCajon")));
    QVERIFY(s.visible(QStringLiteral("frMensaje")));
    QVERIFY(!s.visible(QStringLiteral("frAP")));
    // The notice's button is the frame's only way out while it shows.
    QVERIFY(!s.visible(QStringLiteral("cmd_SalirCajon")));
    // The notice's button closes the whole frame and shows no dialog.
    clickControl(*s, QStringLiteral("Boton_SM10"));
    QVERIFY(!s.visible(QStringLiteral("frAperturaCajon")));
    QVERIFY(p.i.inst.dialogs().shown.isEmpty());
    // Once the terminal has a ticket printer, the panel and its own exit show again.
    p.i.c().execute(QStringLiteral("update terminalimpresora set tipoimpresora = ?"),
                    {QStringLiteral("T")});
    // The printers are looked up again each time the frame opens, so the change to T takes effect
    // at once.
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    QVERIFY(s.visible(QStringLiteral("frAP")));
    QVERIFY(!s.visible(QStringLiteral("frMensaje")));
    QVERIFY(s.visible(QStringLiteral("cmd_SalirCajon")));
}

// With two ticket printers on this terminal, printer 4 is chosen over 9 even though it was
// inserted after it, and a warning names that choice.
void tst_OtrasOpciones::drawerWithSeveralTicketPrinters()
{
    Prueba p;
    Pty pty;
    p.i.inst.platform().computerSettings().GuardarDato(QStringLiteral("COM1"), pty.devicePath());
    p.impresoraTickets(9, QStringLiteral("LPT1:"));
    p.impresoraTickets(4, QStringLiteral("COM1:"));
    Pantalla s;
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Warning);
    QVERIFY(p.i.inst.dialogs().shown.first().text.contains(QLatin1String("codigo 4")));
    QVERIFY(s.opcion(QStringLiteral("opt_Com1"))->isChecked());
    // Only the chosen printer is written to and saved; printer 9 keeps a NULL sequence.
    clickControl(*s, QStringLiteral("cmdProbar"));
    QCOMPARE(pty.read().size(), 7);
    QCOMPARE(p.impresora(4, QStringLiteral("secuencia")), QStringLiteral("27|112|0|9|9"));
    QCOMPARE(p.impresora(9, QStringLiteral("secuencia")), QString());
}

void tst_OtrasOpciones::drawerLoadFill_data()
{
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("secuencia");
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QStringList>("cajas");
    QTest::addColumn<QStringList>("textos");
    // The screen checks the option and fills the boxes as soon as it opens, before the drawer
    // frame is shown.
    QTest::addColumn<QString>("alAbrir"); // puertoSeleccionado once the frame opened

    // A lower-case stored port still selects its option and is reported in upper case with a
    // colon.
    QTest::newRow("com3") << "com3"
                          << "27|7|50|30|28"
                          << "opt_Com3"
                          << QStringList{"Text11", "Text12", "Text13", "Text14", "Text15"}
                          << QStringList{"27", "7", "50", "30", "28"} << "COM3:";
    // Three stored values fill the first three boxes of the parallel row and leave two empty; that
    // row's boxes run from Text20 down to Text16.
    QTest::newRow("LPT1: with 3 fields")
        << "LPT1:"
        << "27|112|48"
        << "opt_LPT1" << QStringList{"Text20", "Text19", "Text18", "Text17", "Text16"}
        << QStringList{"27", "112", "48", "", ""} << "LPT1:";
    // Six stored values show only the first five, since the row has five boxes.
    QTest::newRow("USB") << "USB"
                         << "1|2|3|4|5|6"
                         << "opt_USB"
                         << QStringList{"Text33", "Text32", "Text31", "Text27", "Text26"}
                         << QStringList{"1", "2", "3", "4", "5"} << "USB";
    // An empty stored port falls back to the first serial option with an empty box.
    QTest::newRow("empty port") << ""
                                << ""
                                << "opt_Com1" << QStringList{"Text11"} << QStringList{""}
                                << "COM1:";
}

void tst_OtrasOpciones::drawerLoadFill()
{
    QFETCH(QString, puerto);
    QFETCH(QString, secuencia);
    QFETCH(QString, opcion);
    QFETCH(QStringList, cajas);
    QFETCH(QStringList, textos);
    QFETCH(QString, alAbrir);
    Prueba p;
    p.impresoraTickets(1, puerto, secuencia);
    Pantalla s;
    QVERIFY(s.opcion(opcion)->isChecked());
    for (int i = 0; i < cajas.size(); ++i)
        QCOMPARE(s.caja(cajas.at(i)), textos.at(i));
    // Opening the frame keeps the option chosen at load and shows no dialog.
    clickControl(*s, QStringLiteral("cmd_AperturaCajon"));
    QVERIFY(s.opcion(opcion)->isChecked());
    QCOMPARE(s->puertoSeleccionado(), alAbrir);
    QVERIFY(p.i.inst.dialogs().shown.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Hours

void tst_OtrasOpciones::hours_data()
{
    // tipo 0 is the opening hours and 1 the kitchen hours; the two stored columns are empty for
    // refused rows.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("mensaje"); // "" = stored
    QTest::addColumn<QString>("guardadoDesde");
    QTest::addColumn<QString>("guardadoHasta");

    // Refused by the form check: the box's own message, the dialog stays open.
    const QString malDesde = QStringLiteral("La hora desde no es valida, recuerde HH:MM");
    const QString malHasta = QStringLiteral("La hora hasta no es valida, recuerde HH:MM");
    // Refused by the hour's length: one message, and the dialog closes.
    const QString larga = QStringLiteral("Ingrese una hora valida");
    // Adds one row; refused rows leave the stored values at their empty defaults.
    const auto fila = [](const char *nombre,
                         int tipo,
                         const char *desde,
                         const char *hasta,
                         const QString &mensaje,
                         const char *guardadoDesde = "",
                         const char *guardadoHasta = "") {
        QTest::newRow(nombre) << tipo << desde << hasta << mensaje << guardadoDesde
                              << guardadoHasta;
    };
    // An hour of 24 is stored as 00 with the minutes kept, so 24:30 becomes 00:30, and 24:15:30
    // becomes 00:15:30 further down.
    fila("24:00 is midnight", 0, "11:00", "24:00", "", "11:00", "00:00");
    fila("24:30 is half past midnight", 0, "24:30", "02:00", "", "00:30", "02:00");
    fila("closing after midnight", 0, "11:00", "01:00", "", "11:00", "01:00");
    fila("kitchen", 1, "08:30", "23:59", "", "08:30", "23:59");
    // Seconds are kept and stored as typed.
    fila("seconds kept as typed", 0, "12:30:45", "23:00", "", "12:30:45", "23:00");
    fila("midnight with seconds", 1, "10:00", "24:15:30", "", "10:00", "00:15:30");
    // The form check wants two digits, a colon, two digits, and optional seconds, with hours up to
    // 24 and minutes below 60, so 24:60 is refused too.
    fila("one-digit hour", 0, "8:30", "12:00", malDesde);
    fila("minute 60", 1, "10:00", "23:60", malHasta);
    fila("one-digit minute", 1, "10:00", "23:5", malHasta);
    fila("no colon", 0, "1230", "12:00", malDesde);
    fila("hour 25", 0, "25:00", "12:00", malDesde);
    fila("24:60", 0, "12:00", "24:60", malHasta);
    fila("letters", 0, "1a:00", "12:00", malDesde);
    fila("sign", 0, "+1:00", "12:00", malDesde);
    fila("empty", 1, "10:00", "", malHasta);
    // When both boxes are bad, only the from box's message appears.
    fila("from checked before to", 1, "8:00", "99:99", malDesde);
    // 012:30 passes the form check but fails on its length, which gives the other message and
    // closes the frame.
    fila("three-digit hour", 0, "012:30", "12:00", larga);
    fila("three-digit hour in to", 1, "10:00", "024:00", larga);
    // The form check runs over both boxes before the length check, so the bad form of the to box
    // wins over the long from box.
    fila("form checked before length", 0, "012:30", "12:60", malHasta);
    // Seconds that are no time are refused by the form check: they would be stored as one.
    fila("seconds 60", 0, "12:30:60", "23:00", malDesde);
    fila("empty seconds", 0, "12:00", "12:30:", malHasta);
    fila("letters for seconds", 0, "12:30:ab", "23:00", malDesde);
    fila("a fourth part", 0, "12:00", "1:2:3:4", malHasta);
}

void tst_OtrasOpciones::hours()
{
    QFETCH(int, tipo);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, mensaje);
    QFETCH(QString, guardadoDesde);
    QFETCH(QString, guardadoHasta);
    Prueba p;
    Pantalla s;
    // Label44 opens the opening-hours frame and Boton_SM5 the kitchen-hours frame; both share the
    // frame and report their type through tipoHorario.
    clickControl(*s, tipo == 0 ? QStringLiteral("Label44") : QStringLiteral("Boton_SM5"));
    QVERIFY(s.visible(QStringLiteral("frHorario")));
    QCOMPARE(s->tipoHorario(), tipo);
    QCOMPARE(s.caption(QStringLiteral("Label38")),
             tipo == 0 ? QStringLiteral("Horario de atencion al publico")
                       : QStringLiteral("Horario de Cocina"));
    s.escribirHora("txtDesde", desde);
    s.escribirHora("txtHasta", hasta);
    // Button 0 saves.
    s.horario(0);

    // Each type writes its own pair of columns in the entradas row.
    const QString columnas = tipo == 0 ? QStringLiteral("horaapertura, horacierre")
                                       : QStringLiteral("horaaperturacocina, horacierrecocina");
    const Recordset rs = p.i.c().query(
        QStringLiteral("select %1 from entradas where identificador = ?").arg(columnas), {kId1});
    if (mensaje.isEmpty()) {
        QVERIFY(p.i.inst.dialogs().shown.isEmpty());
        QVERIFY(!s.visible(QStringLiteral("frHorario")));
        QCOMPARE(rs.value(0).toString(), guardadoDesde);
        QCOMPARE(rs.value(1).toString(), guardadoHasta);
        // After saving, the boxes show the stored form, for example 00:00 for a typed 24:00.
        QCOMPARE(s.hora("txtDesde")->currentText(), guardadoDesde);
        QCOMPARE(s.hora("txtHasta")->currentText(), guardadoHasta);
        return;
    }
    QCOMPARE(p.i.inst.dialogs().texts(), QStringList{mensaje});
    QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
    // A refusal stores nothing, so both columns stay NULL.
    QVERIFY(rs.value(0).isNull());
    QVERIFY(rs.value(1).isNull());
    // The boxes keep what was typed.
    QCOMPARE(s.hora("txtDesde")->currentText(), desde);
    QCOMPARE(s.hora("txtHasta")->currentText(), hasta);
    // Form refusals carry the title "Hora valida" and keep the frame open; the length refusal has
    // no title and closes the frame.
    const bool deFormato = mensaje != QLatin1String("Ingrese una hora valida");
    QCOMPARE(p.i.inst.dialogs().shown.first().title,
             deFormato ? QStringLiteral("Hora valida") : QString());
    QCOMPARE(s.visible(QStringLiteral("frHorario")), deFormato);
}

void tst_OtrasOpciones::hoursDefaults_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QVariant>("desdeGuardado");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");

    // With nothing stored, the opening hours default to 00:00 both ways and the kitchen hours to
    // 08:00 until 23:59.
    QTest::newRow("opening never stored") << "Boton_SM6" << QVariant() << "00:00"
                                          << "00:00";
    QTest::newRow("kitchen never stored") << "Label9" << QVariant() << "08:00"
                                          << "23:59";
    // A stored 9:15 is shown zero-padded as 09:15.
    QTest::newRow("kitchen from 9:15") << "Label9" << QVariant("9:15") << "09:15"
                                       << "23:59";
}

void tst_OtrasOpciones::hoursDefaults()
{
    QFETCH(QString, tile);
    QFETCH(QVariant, desdeGuardado);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    Prueba p;
    p.i.c().execute(QStringLiteral("update entradas set horaaperturacocina = ?"), {desdeGuardado});
    Pantalla s;
    clickControl(*s, tile);
    QCOMPARE(s.hora("txtDesde")->currentText(), desde);
    QCOMPARE(s.hora("txtHasta")->currentText(), hasta);
    // The from text is selected on opening, so typing replaces it at once.
    QCOMPARE(s.hora("txtDesde")->lineEdit()->selectedText(), desde);
    // Cancelar stores nothing.
    clickControl(*s, QStringLiteral("Label44"));
    s.horario(1);
    QVERIFY(!s.visible(QStringLiteral("frHorario")));
    QVERIFY(p.valor(QStringLiteral("select horaapertura from entradas")).isNull());
}

void tst_OtrasOpciones::hoursWithoutEntradasRow()
{
    // No entradas row, so the hours have nowhere to be saved.
    Prueba p(TestEngine::SQLite, QStringLiteral("FASTFOOD"), false);
    Pantalla s;
    clickControl(*s, QStringLiteral("Boton_SM6"));
    // Without a row the from box opens empty instead of showing a default.
    QCOMPARE(s.hora("txtDesde")->currentText(), QString());
    s.escribirHora("txtDesde", QStringLiteral("10:00"));
    s.escribirHora("txtHasta", QStringLiteral("22:00"));
    s.horario(0);
    // Saving shows one critical dialog, keeps the frame open and inserts no row.
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
    QVERIFY(s.visible(QStringLiteral("frHorario")));
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from entradas")), 0);
}

// Creates the application object the widgets need and runs every test slot; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_OtrasOpciones)
#include "tst_otrasopciones.moc"
