/*
 * A Qt Test suite that drives the printer setup of frmopciones1024 through its visible controls,
 * against a test installation on SQLite or PostgreSQL. Each test builds a Prueba, which sets the
 * terminal name and a fixed list of computer printers, and seeds rows in impresoras,
 * terminalimpresora, seccion or relaciones_fijas. It then opens a Pantalla and presses controls by
 * object name, as a user would. The add or change wizard runs in order: the Frame3 font and size
 * step (tickets only), left with Command1; the name step, accepted with cmd_AceptarNombre; the
 * connection step, closed with cmd_AceptarImp; then the uses panel, accepted with
 * cmd_AceptarImpresoras. Results are checked against stored rows read back as pipe-joined strings,
 * the dialog texts the installation recorded, and its error log.
 */
#include "MenuPruebas.h"

#include "AperturaCajon.h"
#include "CodigoBloqueado.h"
#include "DbError.h"
#include "Printers.h"
#include "TestPrintServer.h"
#include "VariablesGlobales.h"
#include "frmOtrasOpciones.h"
#include "frmopciones1024.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <atomic>
#include <thread>

using namespace MenuPruebas;

// Qt Test calls the private slots in declaration order. Each slot ending in _data fills the rows
// of the test with the same base name, and that test reads them back with QFETCH or
// TEZ_FETCH_ENGINE.
class tst_Impresoras : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every row of every test. A test that leaves a question or error box open fails
    // here, instead of blocking the tests that follow.
    void cleanup();

    void fontAndSizeLists();
    void wizard_data();
    void wizard();
    void reAddingFoldsIntoTheRegisteredRow_data();
    void reAddingFoldsIntoTheRegisteredRow();
    void nameStep_data();
    void nameStep();
    void quoteAndLongName_data() { addEngineRows(); }
    void quoteAndLongName();
    void failingLookUpShowsTheError();
    void changeLoadsTheRowAndKeepsItsFont_data();
    void changeLoadsTheRowAndKeepsItsFont();
    void clickDuringAnAddStaysAnAdd();
    void everyOpeningStartsWithoutAWizard();
    void cancelGoesBackToTheLists_data();
    void cancelGoesBackToTheLists();
    void twoTerminalsAddingAtOnceStoreBoth();
    void deleteTakesThePrinterItsUsesAndSections_data();
    void deleteTakesThePrinterItsUsesAndSections();
    void usesExcludeEachOther();
    void usesStoredAreKeptOnResave();
    void usesPanelStaysWithThePrinterSaved_data();
    void usesPanelStaysWithThePrinterSaved();
    void movingAUseAsks_data();
    void movingAUseAsks();
    void sizeMustBeAWholeNumber_data();
    void sizeMustBeAWholeNumber();
    void terminalWithoutANameFindsItsPrinters_data();
    void terminalWithoutANameFindsItsPrinters();

    // Unlike the tests above them, these two tests replace the fixed printer list with Printers,
    // so the device list comes from the platform's print system.
    void printSystemQueuesAreListedAndASavedOnePrints();
    void noPrintSystemIsTold();
};

namespace {

// The terminal name each Prueba sets globally, and the default terminal of seeded rows. Expected
// strings such as "CAJA1:8T" and the stored row fields depend on it.
const QString kTerminal = QStringLiteral("CAJA1");

// An installation with this terminal's name and the computer's printers.
struct Prueba
{
    // Owns the test installation. c(), cuenta() and the dialog recorder used by mensajes() all
    // reach the database and the dialogs through it.
    Instalacion i;
    // The computer's printers, which the form lists in lb_Impresoras. Index 0 is Termica_Barra and
    // index 1 is Laser_Oficina, and tests double-click by those indexes. The list is shared so a
    // test can replace its contents with set() after construction, as quoteAndLongName does.
    std::shared_ptr<FixedPrinters> impresoras = std::make_shared<FixedPrinters>(
        QStringList{QStringLiteral("Termica_Barra"), QStringLiteral("Laser_Oficina")});

    // Both the printer list and NombreTerminal are set here, before any Pantalla is built, so the
    // screen opened afterwards sees them. Tests that need another terminal name overwrite it
    // between building Prueba and building Pantalla.
    explicit Prueba(TestEngine engine = TestEngine::SQLite)
        : i(engine)
    {
        i.inst.platform().setPrinters(impresoras);
        Globales().NombreTerminal = kTerminal;
    }

    Connection &c() { return i.c(); }
    // Seeds a registered printer with location 'Barra', port 'COM2:' and sequence '27|1'. These
    // differ from what the wizard writes for a new printer (COM1: and a longer sequence), so the
    // assertions can tell a kept row from a rewritten one.
    void impresora(qint64 codigo,
                   const QString &nombre,
                   const QString &dispositivo,
                   const QString &terminal = kTerminal,
                   const QString &tipo = QStringLiteral("serie"),
                   const QString &fuente = QStringLiteral("Consolas"))
    {
        c().execute(QStringLiteral("insert into impresoras (codigo, nombre, impresora, "
                                   "tipoimpresora, ubicacion, fuente, terminal, puerto, "
                                   "secuencia) values (?, ?, ?, ?, 'Barra', ?, ?, 'COM2:', "
                                   "'27|1')"),
                    {codigo, nombre, dispositivo, tipo, fuente, terminal});
    }
    // Seeds one use row. The letter goes in tipoimpresora, and the tests pair the letters with the
    // panel boxes: T with chTickets, C with chCocina, B with chBarra, P with chPreTickets and F
    // with chListados.
    void uso(qint64 codigo, const QString &letra, const QString &terminal = kTerminal)
    {
        c().execute(QStringLiteral("insert into terminalimpresora (impresora, terminal, "
                                   "tipoimpresora) values (?, ?, ?)"),
                    {codigo, terminal, letra});
    }
    // "<terminal>:<code><letter>" for every use row, sorted.
    QStringList usos()
    {
        // Built from every terminal's rows, so the assertions also show that other terminals' uses
        // are untouched.
        QStringList out;
        const Recordset rs = c().query(
            QStringLiteral("select terminal, impresora, tipoimpresora from terminalimpresora"));
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << rs.row(r).at(0).toString() + QLatin1Char(':') + rs.row(r).at(1).toString()
                       + rs.row(r).at(2).toString();
        // Sorting makes the comparisons independent of database row order. For example, terminal
        // CAJA1, printer 8 and letter T give "CAJA1:8T".
        out.sort();
        return out;
    }
    // The stored row as "nombre|impresora|tipo|ubicacion|fuente|terminal|puerto|secuencia".
    QString fila(qint64 codigo)
    {
        const Recordset rs = c().query(
            QStringLiteral("select nombre, impresora, tipoimpresora, ubicacion, fuente, terminal, "
                           "puerto, secuencia from impresoras where codigo = ?"),
            {codigo});
        if (rs.isEmpty())
            return QStringLiteral("<none>");
        QStringList campos;
        for (int k = 0; k < rs.fieldCount(); ++k)
            campos << (rs.value(k).isNull() ? QStringLiteral("<null>") : rs.value(k).toString());
        return campos.join(QLatin1Char('|'));
    }
    int cuenta(const QString &sql) { return i.cuenta(sql); }
    // Returns every TamLetra value, not just the first, so a second row added beside the existing
    // one would show as a longer list.
    QStringList tamLetra()
    {
        QStringList out;
        const Recordset rs = c().query(
            QStringLiteral("select daton from relaciones_fijas where indice = 'TamLetra'"));
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << rs.row(r).at(0).toString();
        return out;
    }
    // The texts of every dialog the installation recorded, in the order shown, including questions
    // answered from dialogs().answers.
    QStringList mensajes() { return i.inst.dialogs().texts(); }
};

// The configuration as the menu opens it.
struct Pantalla
{
    // The menu is built first because the form takes it by reference. The destructor resets the
    // form before the menu, so the form is never left pointing at a destroyed menu.
    std::unique_ptr<Index21024> menu = std::make_unique<Index21024>();
    std::unique_ptr<frmopciones1024> f = std::make_unique<frmopciones1024>(*menu);

    Pantalla()
    {
        // The test waits until the window is active, so the clicks and typing sent by control name
        // reach a live window.
        f->showModeless();
        waitUntilActive(f.get());
    }
    ~Pantalla()
    {
        f.reset();
        menu.reset();
    }
    frmopciones1024 *operator->() { return f.get(); }
    bool visible(const char *nombre) const
    {
        // isVisibleTo(form) judges the control's own visibility and that of every parent up to the
        // form. A control inside a hidden frame therefore reads as not visible, even if its own
        // flag is set.
        return f->control(QString::fromUtf8(nombre))->isVisibleTo(f.get());
    }
    // Clicks a button the user can see.
    void pulsar(const char *nombre) const
    {
        // The check is inside a void helper, so a failure returns from pulsar only. The test is
        // already marked failed, and the click never happens, so tests can't press anything a user
        // couldn't reach.
        QVERIFY2(visible(nombre), nombre);
        clickControl(*f, QString::fromUtf8(nombre));
    }
    QListWidget *lista(const char *nombre) const
    {
        return f->ctl<QListWidget>(QString::fromUtf8(nombre));
    }
    QLineEdit *nombre() const { return f->ctl<QLineEdit>(QStringLiteral("txt_nombreImp")); }
    QComboBox *combo(const char *n) const { return f->ctl<QComboBox>(QString::fromUtf8(n)); }
    QCheckBox *casilla(const char *n) const { return f->ctl<QCheckBox>(QString::fromUtf8(n)); }
    bool marcada(const char *n) const
    {
        return f->ctl<QAbstractButton>(QString::fromUtf8(n))->isChecked();
    }

    // Opens the printers frame, then the ticket list for "TICKET". Any other value opens the
    // report printers.
    void abrir(const QString &tipo)
    {
        pulsar("cmd_impresoras");
        pulsar(tipo == QLatin1String("TICKET") ? "cmdImTicket" : "cmdImpListados");
    }
    // List items carry more text after the visible name, such as padding and the code, so matching
    // is by prefix. Returns -1 when no item starts with it.
    int fila(const char *l, const QString &empieza) const
    {
        QListWidget *w = lista(l);
        for (int r = 0; r < w->count(); ++r)
            if (w->item(r)->text().startsWith(empieza))
                return r;
        return -1;
    }
    // A new name typed over the box's text and accepted.
    void ponerNombre(const QString &texto)
    {
        // The box is cleared first so the typed text replaces whatever the step filled in, rather
        // than being added to it.
        nombre()->clear();
        typeInto(*f, QStringLiteral("txt_nombreImp"), texto);
        pulsar("cmd_AceptarNombre");
    }
};

} // namespace

void tst_Impresoras::cleanup()
{
    // Fails when a modal dialog is still active after the test, such as a confirmation that no
    // queued answer closed.
    QVERIFY(!QApplication::activeModalWidget());
}

// Checks the font and size lists as they load: the entry counts, the default selections and a few
// fixed entries. Both boxes must be editable, so a user can type a font or size that isn't listed.
void tst_Impresoras::fontAndSizeLists()
{
    Prueba p;
    Pantalla s;
    QComboBox *fuentes = s.combo("cb_TipoLetra");
    QCOMPARE(fuentes->count(), 9);
    QCOMPARE(fuentes->currentText(), QStringLiteral("Courier New / "));
    QCOMPARE(fuentes->itemText(7), QStringLiteral("FontA11[255]/ (EPSON)"));
    QCOMPARE(fuentes->itemText(8), QStringLiteral("FontA1x1 / (SAMSUNG)"));
    QComboBox *tam = s.combo("cb_tamLetra");
    QCOMPARE(tam->count(), 4);
    QCOMPARE(tam->currentText(), QStringLiteral("7"));
    QCOMPARE(tam->itemText(3), QStringLiteral("10"));
    QVERIFY(fuentes->isEditable() && tam->isEditable());
}

// ---------------------------------------------------------------------------------------------
// The wizard

void tst_Impresoras::wizard_data()
{
    // Each row gives the engine, which list to open, the connection option, the font input, the
    // expected stored row, the expected TamLetra values and the expected use letter.
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("conexion"); // option clicked at the connection step
    QTest::addColumn<QString>("fuente");   // typed or chosen; empty: the list as loaded
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QStringList>("tamLetra");
    QTest::addColumn<QString>("uso");

    // All four scenarios run on both engines. The row name carries the engine prefix so failures
    // say which one.
    for (const TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const char *m = e == TestEngine::SQLite ? "sqlite" : "pg";
        // The default entry "Courier New / " is stored as "Courier New". The expectations show the
        // stored font is the part before the '/', trimmed, and "FontA11[255]/ (EPSON)" likewise
        // becomes "FontA11[255]".
        QTest::addRow("%s: ticket on COM", m)
            << e << "TICKET"
            << "op_Serie"
            << ""
            << "Barra1|Termica_Barra|serie|Barra|Courier New|CAJA1|COM1:|27|112|0|40|40"
            << QStringList{"8"} << "T";
        QTest::addRow("%s: ticket on LPT", m)
            << e << "TICKET"
            << "op_paralelo"
            << "FontA11[255]/ (EPSON)"
            << "Barra1|Termica_Barra|paralelo|Barra|FontA11[255]|CAJA1|LPT1:|27|112|48"
            << QStringList{"8"} << "T";
        // A typed font keeps only its trimmed text. With USB the port is stored as USB and the
        // sequence as Null.
        QTest::addRow("%s: ticket on USB", m)
            << e << "TICKET"
            << "op_usb"
            << "  Mi Letra  "
            << "Barra1|Termica_Barra|usb|Barra|Mi Letra|CAJA1|USB|<null>" << QStringList{"8"}
            << "T";
        // Report printers skip the font step, so the seeded TamLetra value 9 stays. Ticket rows
        // expect 8, the size picked at index 1 in the test.
        QTest::addRow("%s: report printer", m)
            << e << "LISTADOS"
            << ""
            << ""
            << "Barra1|Termica_Barra|serie|Barra|Courier New|CAJA1|COM1:|27|112|0|40|40"
            << QStringList{"9"} << "F";
    }
}

void tst_Impresoras::wizard()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, tipo);
    QFETCH(QString, conexion);
    QFETCH(QString, fuente);
    QFETCH(QString, fila);
    QFETCH(QStringList, tamLetra);
    QFETCH(QString, uso);

    Prueba p(engine);
    // Codes run over every terminal.
    p.impresora(
        7, QStringLiteral("Otra"), QStringLiteral("Termica_Barra"), QStringLiteral("CAJA2"));
    // TamLetra is reset to a single row holding 9. The test can then see whether the wizard
    // replaces it (tickets) or leaves it (reports).
    p.c().execute(QStringLiteral("delete from relaciones_fijas where indice = 'TamLetra'"));
    p.c().execute(QStringLiteral("insert into relaciones_fijas (indice, daton) values "
                                 "('TamLetra', 9)"));
    Pantalla s;
    s.abrir(tipo);
    QVERIFY(s.visible("fr_Impresoras"));
    QVERIFY(!s.visible("fr_datos"));
    // Both fixed devices are listed. CAJA2's printer shares a device with them but is not this
    // terminal's.
    QCOMPARE(s.lista("lb_Impresoras")->count(), 2);
    // Only this terminal's printers are listed.
    QCOMPARE(s.lista("lb_ImpresorasUtilizadas")->count(), 0);

    // A double-click on a device starts an add.
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    // The first click filled in the other terminal's registration; the wizard starts afresh.
    QCOMPARE(s.nombre()->text(), QString());
    QVERIFY(s.marcada("op_Serie"));
    if (tipo == QLatin1String("TICKET")) {
        QVERIFY(s.visible("Frame3"));
        QVERIFY(!s.visible("txt_nombreImp"));
        // A font containing '/' is a list entry and is picked by its text. Other non-empty text is
        // typed into the editable box. An empty value leaves the default as loaded.
        if (fuente.contains(QLatin1Char('/')))
            s.combo("cb_TipoLetra")->setCurrentIndex(s.combo("cb_TipoLetra")->findText(fuente));
        else if (!fuente.isEmpty())
            s.combo("cb_TipoLetra")->setEditText(fuente);
        // Picks a size from the list; the expected TamLetra for ticket rows comes from this
        // choice.
        s.combo("cb_tamLetra")->setCurrentIndex(1);
        // Command1 leaves the font step. Without it the name box would stay hidden.
        s.pulsar("Command1");
    }
    QVERIFY(!s.visible("Frame3"));
    QVERIFY(s.visible("txt_nombreImp"));
    // The prompt ends with suggested names, which differ between the ticket and report lists.
    QVERIFY(
        s->ctl<QLabel>(QStringLiteral("lblNombreImp"))
            ->text()
            .endsWith(tipo == QLatin1String("TICKET") ? "Barra o Barra1" : "Listados o Listados1"));
    // The name is typed with blanks around it. The expected stored name "Barra1" shows they are
    // trimmed.
    s.ponerNombre(QStringLiteral("  Barra1 "));
    if (tipo == QLatin1String("TICKET")) {
        QVERIFY(s.visible("frTipoImpresora"));
        QVERIFY(s.visible("cmd_AceptarImp"));
        // A ticket printer is not written at the name step: only CAJA2's code 7 exists until the
        // connection step is closed.
        QCOMPARE(p.cuenta(QStringLiteral("select count(*) from impresoras")), 1);
        s.pulsar(qPrintable(conexion));
        QVERIFY(s.visible("lblFinAlta"));
        s.pulsar("cmd_AceptarImp");
    }
    // A report printer is saved as soon as its name is accepted.
    QCOMPARE(p.fila(8), fila);
    QCOMPARE(p.tamLetra(), tamLetra);
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblcod"))->text(), QStringLiteral("8"));
    // The lists are reloaded, the new printer with its code after its visible part.
    QCOMPARE(s.lista("lb_ImpresorasUtilizadas")->item(0)->text(),
             QStringLiteral("Barra1 = Termica_Barra") + QString(68, QLatin1Char(' '))
                 + QStringLiteral("8"));
    QVERIFY(!s.visible("frTipoImpresora"));
    QVERIFY(!s.visible("cmd_AceptarImp"));

    QVERIFY(s.visible("frUsosImpresora"));
    QCOMPARE(Form::backColour(s->control(QStringLiteral("frUsosImpresora"))), 8421631);
    const bool ticket = tipo == QLatin1String("TICKET");
    // Only the box for the list that was opened shows, and it comes ticked, which gives the
    // default use T or F.
    QCOMPARE(s.visible("chTickets"), ticket);
    QCOMPARE(s.visible("chListados"), !ticket);
    QCOMPARE(s.marcada(ticket ? "chTickets" : "chListados"), true);
    // Ticking chCocina as well makes two uses for the same printer on this terminal.
    if (ticket)
        s.pulsar("chCocina");
    s.pulsar("cmd_AceptarImpresoras");
    // The expected list is sorted the same way usos() sorts, so the order can't make the
    // comparison fail.
    QStringList usos{QStringLiteral("CAJA1:8") + uso};
    if (ticket)
        usos << QStringLiteral("CAJA1:8C");
    usos.sort();
    QCOMPARE(p.usos(), usos);
    QVERIFY(s.visible("fr_datos"));
    QVERIFY(!s.visible("fr_Impresoras"));
    // No dialogs and an empty log mean the whole add ran without any message or logged error.
    QCOMPARE(p.mensajes(), QStringList());
    QCOMPARE(p.i.log(), QString());
}

void tst_Impresoras::reAddingFoldsIntoTheRegisteredRow_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("nombre");
    // Its own name is no obstacle: the same row is written.
    QTest::newRow("sqlite, own name") << TestEngine::SQLite << "Barra";
    // A different name for an already registered device still updates code 3, not a new row.
    QTest::newRow("sqlite, new name") << TestEngine::SQLite << "Caja";
    QTest::newRow("pg, new name") << TestEngine::PostgreSQL << "Caja";
}

void tst_Impresoras::reAddingFoldsIntoTheRegisteredRow()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, nombre);
    Prueba p(engine);
    p.impresora(3, QStringLiteral("Barra"), QStringLiteral("Termica_Barra"));
    p.uso(3, QStringLiteral("C"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    // Index 0 is Termica_Barra, already registered on this terminal as code 3, so the add lands on
    // that row.
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    // A different font entry is chosen; the assertions below show the stored font is not
    // overwritten by it.
    s.combo("cb_TipoLetra")->setCurrentIndex(4);
    s.pulsar("Command1");
    s.ponerNombre(nombre);
    s.pulsar("op_usb");
    s.pulsar("cmd_AceptarImp");

    // A single row means the re-add was folded into code 3, with no second printer for the same
    // device and terminal.
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from impresoras")), 1);
    // Port, sequence and font stay; the size is not stored.
    QCOMPARE(p.fila(3),
             nombre + QStringLiteral("|Termica_Barra|usb|Barra|Consolas|CAJA1|COM2:|27|1"));
    QCOMPARE(p.mensajes(), QStringList());
    QCOMPARE(p.tamLetra(), QStringList());
    // The uses panel opens for code 3, the row that was written.
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblcod"))->text(), QStringLiteral("3"));
    // Its stored use comes ticked, and stays when accepted.
    QVERIFY(s.marcada("chCocina"));
    QVERIFY(!s.marcada("chTickets"));
    s.pulsar("cmd_AceptarImpresoras");
    QCOMPARE(p.usos(), QStringList{"CAJA1:3C"});
}

void tst_Impresoras::nameStep_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("rechazado");
    QTest::addColumn<bool>("avanza");

    // Name clashes are found across terminals, after trimming blanks and ignoring letter case, and
    // each clash shows one message.
    QTest::newRow("taken on another terminal") << "Barra" << true << false;
    QTest::newRow("taken, with blanks") << " Barra" << true << false;
    QTest::newRow("taken, other case") << "BARRA" << true << false;
    // A name of blanks only is refused without any message, and the name step stays open.
    QTest::newRow("blanks only") << "   " << false << false;
    QTest::newRow("free") << "Barra2" << false << true;
}

void tst_Impresoras::nameStep()
{
    QFETCH(QString, tecleado);
    QFETCH(bool, rechazado);
    QFETCH(bool, avanza);

    Prueba p;
    p.impresora(
        1, QStringLiteral("Barra"), QStringLiteral("Termica_Barra"), QStringLiteral("CAJA2"));
    Pantalla s;
    // The report list is used because there the accepted name saves at once, so the count below
    // shows whether the step advanced.
    s.abrir(QStringLiteral("LISTADOS"));
    // Index 1 is Laser_Oficina, the device of the expected new row.
    doubleClickItem(s.lista("lb_Impresoras"), 1);
    s.ponerNombre(tecleado);

    QCOMPARE(p.mensajes(),
             rechazado ? QStringList{"Ya existe una impresora con ese nombre"} : QStringList());
    QCOMPARE(s.visible("txt_nombreImp"), !avanza);
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from impresoras")), avanza ? 2 : 1);
    // The new printer gets code 2, one past CAJA2's code 1.
    if (avanza)
        QCOMPARE(p.fila(2),
                 QStringLiteral(
                     "Barra2|Laser_Oficina|serie|Barra|Courier New|CAJA1|COM1:|27|112|0|40|40"));
}

void tst_Impresoras::quoteAndLongName()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    // The device and terminal names contain single quotes and a semicolon. The expected row shows
    // they are stored exactly as given.
    const QString dispositivo = QStringLiteral("Impresora d'Ana; drop table impresoras");
    p.impresoras->set({dispositivo});
    Globales().NombreTerminal = QStringLiteral("Caja 'B'");
    Pantalla s;
    s.abrir(QStringLiteral("LISTADOS"));
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    const QString largo = QStringLiteral("L'impresora de la barra del fondo, junto a la cocina");
    // The base text is 52 characters, so with eight more digits the typed name is 60. The expected
    // stored name is its first 50 characters, cut inside the base text.
    QCOMPARE(largo.size() + 8, 60);
    s.ponerNombre(largo + QStringLiteral("12345678"));

    QCOMPARE(p.fila(1),
             largo.left(50) + QStringLiteral("|") + dispositivo
                 + QStringLiteral("|serie|Barra|Courier New|Caja 'B'|COM1:|27|112|0|40|40"));
    QCOMPARE(s.lista("lb_ImpresorasUtilizadas")->count(), 1);
    s.pulsar("cmd_AceptarImpresoras");
    // The report list's default use F is stored under the quoted terminal name.
    QCOMPARE(p.usos(), QStringList{"Caja 'B':1F"});
    QCOMPARE(p.i.log(), QString());
}

void tst_Impresoras::failingLookUpShowsTheError()
{
    Prueba p;
    Pantalla s;
    s.abrir(QStringLiteral("LISTADOS"));
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    // The table is renamed after the form opened and before the name is accepted, so the
    // name-clash query is the first query to fail.
    p.c().execute(QStringLiteral("alter table impresoras rename to impresoras_fuera"));
    s.ponerNombre(QStringLiteral("Listados"));

    // Exactly one message, the database error, naming the missing table and not read as a name
    // clash. The log entry starts with the form's name, and the name step stays open.
    QCOMPARE(p.mensajes().size(), 1);
    QVERIFY2(p.mensajes().first().contains(QLatin1String("impresoras")),
             qPrintable(p.mensajes().first()));
    QVERIFY(!p.mensajes().contains(QStringLiteral("Ya existe una impresora con ese nombre")));
    QVERIFY2(p.i.log().startsWith(QLatin1String("frmopciones1024  200")), qPrintable(p.i.log()));
    QVERIFY(s.visible("txt_nombreImp"));
}

void tst_Impresoras::changeLoadsTheRowAndKeepsItsFont_data()
{
    // Option3 is a model option. Its row shows that clicking it switches the font to FontA1x1.
    QTest::addColumn<QString>("modelo"); // option clicked at the model step
    QTest::addColumn<int>("entrada");    // font entry chosen, -1 none
    QTest::addColumn<QString>("fuente");

    // A stored font that matches a list entry is shown as that entry ("FontB21 / (EPSON)") but
    // stored back as "FontB21".
    QTest::newRow("font kept") << "" << -1 << "FontB21";
    QTest::newRow("model chosen") << "Option3" << -1 << "FontA1x1";
    QTest::newRow("font chosen") << "" << 2 << "Lucida Console";
}

void tst_Impresoras::changeLoadsTheRowAndKeepsItsFont()
{
    QFETCH(QString, modelo);
    QFETCH(int, entrada);
    QFETCH(QString, fuente);

    Prueba p;
    p.impresora(4, QStringLiteral("Barra"), QStringLiteral("Termica_Barra"));
    p.impresora(5,
                QStringLiteral("Cocina"),
                QStringLiteral("Laser_Oficina"),
                kTerminal,
                QStringLiteral("paralelo"),
                QStringLiteral("FontB21"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    // A single click on a registered line, found by its name, loads that row for a change: name,
    // connection option and font.
    clickItem(s.lista("lb_ImpresorasUtilizadas"), s.fila("lb_ImpresorasUtilizadas", "Cocina"));
    QVERIFY(s.visible("cmd_eliminarImpresora"));
    QVERIFY(s.visible("Frame3"));
    QCOMPARE(s.nombre()->text(), QStringLiteral("Cocina"));
    QVERIFY(s.marcada("op_paralelo"));
    QCOMPARE(s.combo("cb_TipoLetra")->currentText(), QStringLiteral("FontB21 / (EPSON)"));
    if (!modelo.isEmpty())
        s.pulsar(qPrintable(modelo));
    if (entrada >= 0) {
        s.combo("cb_TipoLetra")->setCurrentIndex(entrada);
        // setCurrentIndex doesn't emit QComboBox::activated, which Qt emits only for user choices,
        // so the test emits it to stand for a user's pick.
        Q_EMIT s.combo("cb_TipoLetra")->activated(entrada);
    }
    s.pulsar("Command1");
    // Its own name is not taken; the other printer's is.
    s.ponerNombre(QStringLiteral("Barra"));
    // "Barra" belongs to code 4 and is refused. The printer's own name would not be, as
    // reAddingFolds shows.
    QCOMPARE(p.mensajes(), QStringList{"Ya existe una impresora con ese nombre"});
    s.ponerNombre(QStringLiteral("Cocina 2"));
    s.pulsar("op_usb");
    s.pulsar("cmd_AceptarImp");

    // Code 5 keeps its port and sequence from seeding, and only the name, connection and font
    // change. Code 4 stays exactly as seeded.
    QCOMPARE(p.fila(5),
             QStringLiteral("Cocina 2|Laser_Oficina|usb|Barra|") + fuente
                 + QStringLiteral("|CAJA1|COM2:|27|1"));
    QCOMPARE(p.fila(4),
             QStringLiteral("Barra|Termica_Barra|serie|Barra|Consolas|CAJA1|COM2:|27|1"));
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from impresoras")), 2);
    QCOMPARE(p.tamLetra(), QStringList());
    QVERIFY(s.visible("frUsosImpresora"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblcod"))->text(), QStringLiteral("5"));
}

void tst_Impresoras::clickDuringAnAddStaysAnAdd()
{
    Prueba p;
    p.impresora(2, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    // The double-click starts an add. The next click, on a registered line, happens while that add
    // is open.
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    clickItem(s.lista("lb_ImpresorasUtilizadas"), 0);
    // Chosen for "Eliminar", nothing loaded.
    QVERIFY(s.visible("cmd_eliminarImpresora"));
    QCOMPARE(s.nombre()->text(), QString());
    QVERIFY(s.visible("Frame3"));
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Barra"));
    s.pulsar("op_Serie");
    s.pulsar("cmd_AceptarImp");

    // Cocina's row is untouched, and the add is stored as a new code 3 with the wizard's defaults.
    QCOMPARE(p.fila(2),
             QStringLiteral("Cocina|Laser_Oficina|serie|Barra|Consolas|CAJA1|COM2:|27|1"));
    QCOMPARE(
        p.fila(3),
        QStringLiteral("Barra|Termica_Barra|serie|Barra|Courier New|CAJA1|COM1:|27|112|0|40|40"));
}

void tst_Impresoras::everyOpeningStartsWithoutAWizard()
{
    Prueba p;
    p.impresora(2, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    // Leaving the frame in the middle of an add.
    s.pulsar("cmd_SalirImpresoras");
    QVERIFY(s.visible("fr_datos"));

    // Reopening must show no wizard step, even though the earlier add never finished.
    s.abrir(QStringLiteral("TICKET"));
    QVERIFY(!s.visible("Frame3"));
    QVERIFY(!s.visible("cmd_eliminarImpresora"));
    // The add left behind is over: a click on a configured line starts its change.
    clickItem(s.lista("lb_ImpresorasUtilizadas"), 0);
    QCOMPARE(s.nombre()->text(), QStringLiteral("Cocina"));
    QVERIFY(s.visible("Frame3"));
}

void tst_Impresoras::cancelGoesBackToTheLists_data()
{
    QTest::addColumn<bool>("cambio");    // a configured printer's change instead of an add
    QTest::addColumn<QString>("fuente"); // the font list keeps what the first wizard showed
    QTest::newRow("adding") << false << "Courier New";
    QTest::newRow("changing") << true << "Consolas";
}

// "Cancelar" at the connection step leaves no step open whose name box is gone: the next
// wizard runs from the start and stores its printer.
void tst_Impresoras::cancelGoesBackToTheLists()
{
    // cambio chooses a single click on the registered Cocina line (a change) over a double-click
    // on a device (an add) as the wizard's start.
    QFETCH(bool, cambio);
    QFETCH(QString, fuente);
    Prueba p;
    p.impresora(2, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    if (cambio)
        clickItem(s.lista("lb_ImpresorasUtilizadas"), 0);
    else
        doubleClickItem(s.lista("lb_Impresoras"), 0);
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Barra"));
    QVERIFY(s.visible("frTipoImpresora"));
    s.pulsar("cmd_CancelarImp");

    // After cancelling, every wizard step and the delete button are hidden. No half-finished step
    // is left behind.
    for (const char *paso : {"Frame3",
                             "Frame4",
                             "txt_nombreImp",
                             "frTipoImpresora",
                             "lblFinAlta",
                             "cmd_AceptarImp",
                             "cmd_CancelarImp",
                             "cmd_eliminarImpresora"})
        QVERIFY2(!s.visible(paso), paso);
    QVERIFY(s.visible("lb_Impresoras"));
    // Both selections are cleared, so the next click starts from nothing.
    QVERIFY(s.lista("lb_Impresoras")->selectedItems().isEmpty());
    QVERIFY(s.lista("lb_ImpresorasUtilizadas")->selectedItems().isEmpty());
    // Cancelling stored nothing: only the seeded code 2 is there.
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from impresoras")), 1);

    // A new add from the start goes through to the save.
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    QVERIFY(s.visible("Frame3"));
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Barra"));
    s.pulsar("op_paralelo");
    s.pulsar("cmd_AceptarImp");
    QCOMPARE(p.mensajes(), QStringList());
    // The new printer gets code 3. Its font is whatever the font list showed at the start of this
    // second wizard.
    QCOMPARE(p.fila(3),
             QStringLiteral("Barra|Termica_Barra|paralelo|Barra|") + fuente
                 + QStringLiteral("|CAJA1|LPT1:|27|112|48"));
    QCOMPARE(p.fila(2),
             QStringLiteral("Cocina|Laser_Oficina|serie|Barra|Consolas|CAJA1|COM2:|27|1"));
    QVERIFY(s.visible("frUsosImpresora"));
}

// Another terminal adds a printer while this one saves its own: this save waits for the
// other's code and takes the next, and both printers are stored.
void tst_Impresoras::twoTerminalsAddingAtOnceStoreBoth()
{
    // Skipped unless a PostgreSQL test server is set up; this race can only be checked on that
    // engine.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    Prueba p(TestEngine::PostgreSQL);
    p.impresora(
        4, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"), QStringLiteral("CAJA2"));
    Pantalla s;
    s.abrir(QStringLiteral("LISTADOS"));
    doubleClickItem(s.lista("lb_Impresoras"), 0);

    // The other terminal takes its code and holds its new row uncommitted until this one's
    // save is seen waiting.
    QString fallo;
    // fallo is written before tomado is set, and read only after join(). The join makes the write
    // visible to the test thread, and tomado is atomic because both threads touch it while the
    // thread runs.
    std::atomic<bool> tomado{false};
    std::thread otra([&] {
        // A second connection stands for the other terminal, independent of the form's connection.
        Connection b;
        if (!b.open(QStringLiteral("hosteleria"))) {
            fallo = b.lastError();
            // tomado is set on failure too, so QTRY_VERIFY below doesn't wait out its timeout.
            tomado = true;
            return;
        }
        try {
            // The transaction keeps the other terminal's insert uncommitted until commit() below.
            Transaction t(b);
            // The highest code plus one, with 0 when there is none. With code 4 seeded this gives
            // 5.
            const qlonglong codigo
                = CodigoMaximoBloqueado(b, QStringLiteral("impresoras")).value_or(0) + 1;
            b.execute(QStringLiteral("insert into impresoras (codigo, nombre, impresora, "
                                     "terminal) values (?, 'Caja2 Barra', 'Termica_Barra', "
                                     "'CAJA2')"),
                      {codigo});
            tomado = true;
            // A third connection watches pg_locks. An ungranted lock appears once the form's save
            // is blocked behind this transaction.
            Connection mirador;
            mirador.open(QStringLiteral("hosteleria"));
            // Polls up to 400 times at 10 ms, about four seconds, then commits whether or not a
            // wait was seen.
            for (int i = 0; i < 400; ++i) {
                if (mirador
                        .scalar(QStringLiteral("select count(*) from pg_locks where not "
                                               "granted"))
                        .toInt()
                    > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The commit releases the other terminal's row, letting the form's save go on past
            // code 5.
            t.commit();
        } catch (const DbError &e) {
            fallo = e.message();
            tomado = true;
        }
    });
    // Keeps processing events until the other terminal has inserted its row or failed, so the
    // form's save starts while that row is uncommitted.
    QTRY_VERIFY(tomado.load());
    // The save runs inside this call and finishes only after the other thread's commit.
    s.ponerNombre(QStringLiteral("Listados"));
    // The thread is joined before fallo is read.
    otra.join();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QCOMPARE(p.mensajes(), QStringList());
    QCOMPARE(p.i.log(), QString());
    // The other terminal's insert set only four columns, so the rest read back as Null.
    QCOMPARE(p.fila(5),
             QStringLiteral("Caja2 Barra|Termica_Barra|<null>|<null>|<null>|CAJA2|<null>|<null>"));
    // This terminal's printer took code 6, the next after the other terminal's 5.
    QCOMPARE(p.fila(6),
             QStringLiteral(
                 "Listados|Termica_Barra|serie|Barra|Courier New|CAJA1|COM1:|27|112|0|40|40"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblcod"))->text(), QStringLiteral("6"));
}

void tst_Impresoras::deleteTakesThePrinterItsUsesAndSections_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("si");
    QTest::newRow("sqlite, yes") << TestEngine::SQLite << true;
    QTest::newRow("sqlite, no") << TestEngine::SQLite << false;
    QTest::newRow("pg, yes") << TestEngine::PostgreSQL << true;
}

void tst_Impresoras::deleteTakesThePrinterItsUsesAndSections()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, si);

    Prueba p(engine);
    // Code 1 ends in the same four characters as 10001.
    p.impresora(1, QStringLiteral("Barra"), QStringLiteral("Termica_Barra"));
    p.impresora(10001, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"));
    p.impresora(
        10002, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"), QStringLiteral("CAJA2"));
    p.uso(1, QStringLiteral("T"));
    p.uso(10001, QStringLiteral("C"));
    p.uso(10001, QStringLiteral("C"), QStringLiteral("CAJA2"));
    p.uso(10002, QStringLiteral("B"), QStringLiteral("CAJA2"));
    p.c().execute(QStringLiteral("delete from seccion"));
    // Sections S1 and S3 point at 10001 and S2 at 1, so the delete must reset only the first two.
    for (const auto &[seccion, impresora] : {std::pair{"S1", 10001}, {"S2", 1}, {"S3", 10001}})
        p.c().execute(
            QStringLiteral("insert into seccion (codigo, nombre, impresora) values (?, ?, ?)"),
            {QLatin1String(seccion), QLatin1String(seccion), impresora});
    // The queued answer replies to the delete confirmation.
    p.i.inst.dialogs().answers << si;
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    // CAJA1's Cocina line is code 10001. CAJA2's 10002 isn't listed here.
    clickItem(s.lista("lb_ImpresorasUtilizadas"), s.fila("lb_ImpresorasUtilizadas", "Cocina"));
    s.pulsar("cmd_eliminarImpresora");

    QCOMPARE(p.mensajes(), QStringList{"¿Desea eliminar la impresora Cocina?"});
    const auto codigos = [&] {
        QStringList out;
        const Recordset rs
            = p.c().query(QStringLiteral("select codigo from impresoras order by codigo"));
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << rs.row(r).at(0).toString();
        return out;
    };
    const auto secciones = [&] {
        return p.c()
            .query(QStringLiteral("select impresora from seccion order by codigo"))
            .row(0)
            .at(0)
            .toString();
    };
    // When the user says no, every printer and all four uses stay, and the list frame stays open.
    if (!si) {
        QCOMPARE(codigos(), (QStringList{"1", "10001", "10002"}));
        QCOMPARE(p.usos().size(), 4);
        QVERIFY(s.visible("fr_Impresoras"));
        return;
    }
    QCOMPARE(codigos(), (QStringList{"1", "10002"}));
    // Code 10001's uses go on both terminals, while code 1's and CAJA2's other printer's remain.
    QCOMPARE(p.usos(), (QStringList{"CAJA1:1T", "CAJA2:10002B"}));
    // Sections that pointed at the deleted printer now hold 0. The first by code, S1, is one of
    // them, and S2 still holds 1.
    QCOMPARE(secciones(), QStringLiteral("0"));
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from seccion where impresora = 0")), 2);
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from seccion where impresora = 1")), 1);
    // After the delete the form returns to its data frame.
    QVERIFY(s.visible("fr_datos"));
    QVERIFY(!s.visible("fr_Impresoras"));
}

// ---------------------------------------------------------------------------------------------
// Uses

void tst_Impresoras::usesExcludeEachOther()
{
    Prueba p;
    p.impresora(6, QStringLiteral("Oficina"), QStringLiteral("Laser_Oficina"));
    p.uso(6, QStringLiteral("F"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    clickItem(s.lista("lb_ImpresorasUtilizadas"), 0);
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Oficina"));
    // cmd_AceptarImp is pressed without choosing a connection option, and the uses panel still
    // opens for the ticket list.
    s.pulsar("cmd_AceptarImp");
    // A ticket printer's panel, with the reports use the printer has.
    QVERIFY(s.visible("chTickets"));
    // The stored F use shows ticked in a ticket printer's panel.
    QVERIFY(s.visible("chListados") && s.marcada("chListados"));
    QVERIFY(!s.marcada("chTickets"));

    // Ticking a ticket use unticks the reports use.
    s.pulsar("chTickets");
    s.pulsar("chBarra");
    QVERIFY(!s.marcada("chListados"));
    // Ticking reports clears all four ticket-side uses.
    s.pulsar("chListados");
    for (const char *n : {"chPreTickets", "chTickets", "chCocina", "chBarra"})
        QVERIFY2(!s.marcada(n), n);
    // The reverse also holds for pre-tickets, which are then unticked again so only chCocina is
    // left.
    s.pulsar("chPreTickets");
    QVERIFY(!s.marcada("chListados"));
    s.pulsar("chPreTickets");

    s.pulsar("chCocina");
    s.pulsar("cmd_AceptarImpresoras");
    // Only C remains for this terminal, and the F use is gone.
    QCOMPARE(p.usos(), QStringList{"CAJA1:6C"});
}

void tst_Impresoras::usesStoredAreKeptOnResave()
{
    Prueba p;
    p.impresora(6, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"));
    p.uso(6, QStringLiteral("C"));
    p.uso(6, QStringLiteral("B"));
    p.uso(6, QStringLiteral("T"), QStringLiteral("CAJA2"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    clickItem(s.lista("lb_ImpresorasUtilizadas"), 0);
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Cocina"));
    s.pulsar("cmd_AceptarImp");
    // The panel loads every use this terminal stores for code 6, and none of CAJA2's.
    QVERIFY(s.marcada("chCocina") && s.marcada("chBarra"));
    QVERIFY(!s.marcada("chTickets") && !s.marcada("chPreTickets") && !s.marcada("chListados"));
    s.pulsar("cmd_AceptarImpresoras");
    // Accepting unchanged boxes rewrites the same uses, and CAJA2's T is untouched.
    QCOMPARE(p.usos(), (QStringList{"CAJA1:6B", "CAJA1:6C", "CAJA2:6T"}));

    // Unticking them all removes them from this terminal only.
    s.abrir(QStringLiteral("TICKET"));
    clickItem(s.lista("lb_ImpresorasUtilizadas"), 0);
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Cocina"));
    s.pulsar("cmd_AceptarImp");
    s.pulsar("chCocina");
    s.pulsar("chBarra");
    s.pulsar("cmd_AceptarImpresoras");
    // With every box unticked, this terminal's rows go and CAJA2's remains.
    QCOMPARE(p.usos(), QStringList{"CAJA2:6T"});
}

// The uses panel opens for the printer just saved. Starting another printer or leaving the
// printers frame closes it with nothing stored; a printer of the list merely touched leaves it
// for the printer saved.
void tst_Impresoras::usesPanelStaysWithThePrinterSaved_data()
{
    QTest::addColumn<QString>("paso");
    QTest::addColumn<bool>("panel"); // the panel still shows afterwards
    QTest::addColumn<QStringList>("usos");
    // The seeded use only, with nothing for the new code 3.
    const QStringList sinUsos{"CAJA1:2C"};
    QTest::newRow("new printer") << "nueva" << false << sinUsos;
    QTest::newRow("configured printer") << "configurada" << false << sinUsos;
    QTest::newRow("Salir, ticket printers") << "TICKET" << false << sinUsos;
    QTest::newRow("Salir, report printers") << "LISTADOS" << false << sinUsos;
    // A single click on a device leaves the panel open. Accepting it then stores code 3's default
    // ticket use T.
    QTest::newRow("printer of the computer touched")
        << "tocada" << true << QStringList{"CAJA1:2C", "CAJA1:3T"};
}

void tst_Impresoras::usesPanelStaysWithThePrinterSaved()
{
    QFETCH(QString, paso);
    QFETCH(bool, panel);
    QFETCH(QStringList, usos);
    Prueba p;
    p.impresora(2, QStringLiteral("Cocina"), QStringLiteral("Laser_Oficina"));
    p.uso(2, QStringLiteral("C"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    // The device is found by name rather than index, and saving it gives code 3.
    doubleClickItem(s.lista("lb_Impresoras"), s.fila("lb_Impresoras", "Termica_Barra"));
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Barra"));
    s.pulsar("op_Serie");
    s.pulsar("cmd_AceptarImp");
    QVERIFY(s.visible("frUsosImpresora"));
    QCOMPARE(s->ctl<QLabel>(QStringLiteral("lblcod"))->text(), QStringLiteral("3"));

    if (paso == QLatin1String("nueva")) {
        doubleClickItem(s.lista("lb_Impresoras"), s.fila("lb_Impresoras", "Laser_Oficina"));
    } else if (paso == QLatin1String("configurada")) {
        clickItem(s.lista("lb_ImpresorasUtilizadas"), s.fila("lb_ImpresorasUtilizadas", "Cocina"));
    } else if (paso == QLatin1String("tocada")) {
        clickItem(s.lista("lb_Impresoras"), s.fila("lb_Impresoras", "Laser_Oficina"));
    } else {
        // Leaving and reopening either list closes the panel with nothing stored.
        s.pulsar("cmd_SalirImpresoras");
        s.abrir(paso);
    }
    QCOMPARE(s.visible("frUsosImpresora"), panel);
    // What a user can touch: the panel's "Aceptar", when it shows.
    if (s.visible("frUsosImpresora"))
        s.pulsar("cmd_AceptarImpresoras");
    QCOMPARE(p.usos(), usos);
    // Code 3's row was stored at the connection step, whatever happens to the panel.
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from impresoras")), 2);
}

void tst_Impresoras::movingAUseAsks_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("si");
    QTest::newRow("sqlite, moved") << TestEngine::SQLite << true;
    QTest::newRow("sqlite, kept") << TestEngine::SQLite << false;
    QTest::newRow("pg, moved") << TestEngine::PostgreSQL << true;
}

void tst_Impresoras::movingAUseAsks()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, si);

    Prueba p(engine);
    p.impresora(1, QStringLiteral("Barra"), QStringLiteral("Termica_Barra"));
    p.uso(1, QStringLiteral("T"));
    p.uso(1, QStringLiteral("C"));
    p.uso(1, QStringLiteral("T"), QStringLiteral("CAJA2"));
    // The queued answer replies to the question about moving the use.
    p.i.inst.dialogs().answers << si;
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    // Index 1 is Laser_Oficina, a new printer that gets code 2 and the default use T.
    doubleClickItem(s.lista("lb_Impresoras"), 1);
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Nueva"));
    s.pulsar("op_usb");
    s.pulsar("cmd_AceptarImp");
    QVERIFY(s.marcada("chTickets"));
    s.pulsar("cmd_AceptarImpresoras");

    // The question names Barra, which already holds T on this terminal.
    QCOMPARE(p.mensajes(),
             QStringList{"La impresora Barra ya tiene en este terminal el uso \"Tickets de "
                         "Venta\".\n¿Desea pasar ese uso a esta impresora?"});
    if (si) {
        // Yes moves T from code 1 to code 2 on CAJA1 only. Code 1's C and CAJA2's T stay, and the
        // frame closes.
        QCOMPARE(p.usos(), (QStringList{"CAJA1:1C", "CAJA1:2T", "CAJA2:1T"}));
        QVERIFY(!s.visible("fr_Impresoras"));
    } else {
        // Nothing stored; the panel stays for another choice.
        QCOMPARE(p.usos(), (QStringList{"CAJA1:1C", "CAJA1:1T", "CAJA2:1T"}));
        QVERIFY(s.visible("frUsosImpresora"));
        // With T unticked there is no clash, so P is stored for code 2 and code 1's uses remain.
        s.pulsar("chTickets");
        s.pulsar("chPreTickets");
        s.pulsar("cmd_AceptarImpresoras");
        QCOMPARE(p.usos(), (QStringList{"CAJA1:1C", "CAJA1:1T", "CAJA1:2P", "CAJA2:1T"}));
    }
}

// ---------------------------------------------------------------------------------------------
// Size

void tst_Impresoras::sizeMustBeAWholeNumber_data()
{
    QTest::addColumn<QString>("tam");
    QTest::addColumn<bool>("valido");
    QTest::newRow("8") << "8" << true;
    QTest::newRow("12 typed") << "12" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "x" << false;
    // A statement after the number is refused like any other non-integer, and nothing reaches
    // TamLetra.
    QTest::newRow("statement") << "8; drop table impresoras" << false;
    QTest::newRow("decimal") << "8.5" << false;
}

void tst_Impresoras::sizeMustBeAWholeNumber()
{
    QFETCH(QString, tam);
    QFETCH(bool, valido);

    Prueba p;
    // The stored size is updated, never doubled.
    p.c().execute(QStringLiteral("delete from relaciones_fijas where indice = 'TamLetra'"));
    p.c().execute(QStringLiteral("insert into relaciones_fijas (indice, daton) values "
                                 "('TamLetra', 9)"));
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    doubleClickItem(s.lista("lb_Impresoras"), 0);
    // The size box is editable, so any text can be put in, as a user could type it.
    s.combo("cb_tamLetra")->setEditText(tam);
    s.pulsar("Command1");
    // A refused size keeps the font step open with one message and leaves the seeded 9 in place.
    if (!valido) {
        QCOMPARE(p.mensajes(), QStringList{"El tamaño de letra debe ser un número entero"});
        QVERIFY(s.visible("Frame3"));
        QVERIFY(!s.visible("txt_nombreImp"));
        QCOMPARE(p.tamLetra(), QStringList{"9"});
        return;
    }
    s.ponerNombre(QStringLiteral("Barra"));
    s.pulsar("op_Serie");
    s.pulsar("cmd_AceptarImp");
    // One element equal to the typed size shows the seeded 9 was replaced, not joined by a second
    // row.
    QCOMPARE(p.tamLetra(), QStringList{tam});
    QCOMPARE(p.mensajes(), QStringList());
}

// A computer whose terminal has no name (a new installation's, where the column is Null) is the
// empty name: the printer it adds is listed as its own and is its ticket printer, and so are
// the empty name's rows stored with Null; another terminal's are not.
void tst_Impresoras::terminalWithoutANameFindsItsPrinters_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("yaGuardada"); // stored earlier with a Null terminal
    for (const TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const char *m = e == TestEngine::SQLite ? "sqlite" : "pg";
        QTest::addRow("%s: added here", m) << e << false;
        QTest::addRow("%s: stored with Null", m) << e << true;
    }
}

void tst_Impresoras::terminalWithoutANameFindsItsPrinters()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, yaGuardada);
    Prueba p(engine);
    // The name as the start-up reads it from this computer's row.
    QVERIFY(
        p.c()
            .scalar(QStringLiteral("select terminal from opciones where identificador = ?"), {kId1})
            .isNull());
    // A placeholder name is set so the next check proves CargarVariablesGlobales wrote the name
    // rather than leaving it.
    Globales().NombreTerminal = QStringLiteral("sin leer");
    CargarVariablesGlobales(p.c(), Globales(), QString());
    QCOMPARE(Globales().NombreTerminal, QString());
    // CAJA2's printer and its T use must not be listed or counted for the empty name.
    p.impresora(
        4, QStringLiteral("Otra"), QStringLiteral("Laser_Oficina"), QStringLiteral("CAJA2"));
    p.uso(4, QStringLiteral("T"), QStringLiteral("CAJA2"));
    if (yaGuardada) {
        // For the stored-with-Null case, the printer and its use are seeded with QString() as the
        // terminal.
        p.impresora(6, QStringLiteral("Barra"), QStringLiteral("Termica_Barra"), QString());
        p.uso(6, QStringLiteral("T"), QString());
    }

    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    QListWidget *utilizadas = s.lista("lb_ImpresorasUtilizadas");
    // The code of the seeded row. An add here gets 5 instead, one past CAJA2's 4.
    qint64 codigo = 6;
    if (!yaGuardada) {
        QCOMPARE(utilizadas->count(), 0);
        doubleClickItem(s.lista("lb_Impresoras"), 0);
        s.pulsar("Command1");
        s.ponerNombre(QStringLiteral("Barra"));
        s.pulsar("op_Serie");
        s.pulsar("cmd_AceptarImp");
        codigo = 5;
        QCOMPARE(
            p.fila(codigo),
            QStringLiteral("Barra|Termica_Barra|serie|Barra|Courier New||COM1:|27|112|0|40|40"));
        QVERIFY(s.marcada("chTickets"));
        s.pulsar("cmd_AceptarImpresoras");
        // Reopening reloads the list, so both branches check the same listing below.
        s.abrir(QStringLiteral("TICKET"));
    }
    QCOMPARE(utilizadas->count(), 1);
    QVERIFY2(utilizadas->item(0)->text().startsWith(QStringLiteral("Barra = Termica_Barra")),
             qPrintable(utilizadas->item(0)->text()));
    // The ticket printer lookup for the empty name finds exactly one printer, this one, not
    // CAJA2's.
    const AperturaCajon::ImpresoraTickets t
        = AperturaCajon::LeerImpresoraTickets(p.c(), Globales().NombreTerminal);
    QVERIFY(t.existe);
    QCOMPARE(qint64(t.codigo), codigo);
    QCOMPARE(t.cuantas, 1);

    // Its uses are this terminal's: they come ticked, and "Aceptar" replaces them in place.
    clickItem(utilizadas, 0);
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Barra"));
    s.pulsar("cmd_AceptarImp");
    QVERIFY(s.marcada("chTickets"));
    s.pulsar("chCocina");
    s.pulsar("cmd_AceptarImpresoras");
    // Stored with the empty name, never Null.
    QCOMPARE(p.fila(codigo).split(QLatin1Char('|')).at(5), QString());
    // After the rewrite no use row with a Null terminal remains; the empty name replaced them.
    QCOMPARE(p.cuenta(QStringLiteral("select count(*) from terminalimpresora where terminal is "
                                     "null")),
             0);
    // With an empty terminal, usos() gives ":" followed by the code and the letter.
    QCOMPARE(p.usos(),
             (QStringList{QStringLiteral(":%1C").arg(codigo),
                          QStringLiteral(":%1T").arg(codigo),
                          QStringLiteral("CAJA2:4T")}));
    QCOMPARE(p.mensajes(), QStringList());
    QCOMPARE(p.i.log(), QString());
}

// ---------------------------------------------------------------------------------------------
// The print system's own queues

void tst_Impresoras::printSystemQueuesAreListedAndASavedOnePrints()
{
    // Runs only when a print server for tests is available.
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer servidor;
    // The queue name is taken from addQueue's result rather than assumed.
    const QString cola = servidor.addQueue(QStringLiteral("barra"));
    Prueba p;
    // Printers replaces the fixed list, so lb_Impresoras is filled from the print system.
    p.i.inst.platform().setPrinters(std::make_shared<Printers>());
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    QStringList listadas;
    for (int r = 0; r < s.lista("lb_Impresoras")->count(); ++r)
        listadas << s.lista("lb_Impresoras")->item(r)->text();
    for (const QString &nombre : {QStringLiteral("tez-pdf"), QStringLiteral("tez-tickets"), cola})
        QVERIFY2(listadas.contains(nombre), qPrintable(listadas.join(QLatin1Char(','))));

    // Registered as this terminal's USB ticket printer.
    doubleClickItem(s.lista("lb_Impresoras"), int(listadas.indexOf(cola)));
    s.pulsar("Command1");
    s.ponerNombre(QStringLiteral("Barra"));
    s.pulsar("op_usb");
    s.pulsar("cmd_AceptarImp");
    QVERIFY(s.marcada("chTickets"));
    s.pulsar("cmd_AceptarImpresoras");
    // A USB ticket printer is stored with port USB and a Null sequence, naming the queue as its
    // device.
    QCOMPARE(p.fila(1),
             QStringLiteral("Barra|%1|usb|Barra|Courier New|CAJA1|USB|<null>").arg(cola));

    // The drawer's screen finds it, and its sequence reaches the queue.
    frmOtrasOpciones otras(*s.f);
    otras.showModeless();
    waitUntilActive(&otras);
    clickControl(otras, QStringLiteral("cmd_AperturaCajon"));
    QVERIFY(otras.ctl<QRadioButton>(QStringLiteral("opt_USB"))->isChecked());
    clickControl(otras, QStringLiteral("cmdUsbSecuencia"));
    // Exactly one job reached the queue. The explicit length of 7 keeps the embedded zero byte,
    // which the one-argument QByteArray constructor would cut off.
    QCOMPARE(servidor.jobs(cola), QList<QByteArray>{QByteArray("\x1b\x70\x00\x32\xfa\r\n", 7)});
    QCOMPARE(p.mensajes(), QStringList{QStringLiteral("Su secuencia ha sido guardada")});
    otras.close();
}

void tst_Impresoras::noPrintSystemIsTold()
{
    Prueba p;
    p.i.inst.platform().setPrinters(std::make_shared<Printers>());
    // apagado stays alive for the whole test, covering the opening of the form and its list.
    NoPrintSystem apagado;
    Pantalla s;
    s.abrir(QStringLiteral("TICKET"));
    QCOMPARE(s.lista("lb_Impresoras")->count(), 0);
    // Exactly one dialog, shown with the critical icon, whose text starts with the connection
    // failure message.
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
    QVERIFY2(p.mensajes().first().startsWith(
                 QStringLiteral("No se puede conectar con el sistema de impresión")),
             qPrintable(p.mensajes().first()));
    // The log entry starts with the form's name.
    QVERIFY2(p.i.log().startsWith(QLatin1String("frmopciones1024  237")), qPrintable(p.i.log()));
    // The registered printers are still there to work on.
    QVERIFY(s.visible("lb_ImpresorasUtilizadas"));
}

// QTEST_MAIN supplies main() and runs every slot of tst_Impresoras. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Impresoras)
#include "tst_impresoras.moc"
