/*
 * Qt Test cases drive the options screen frmopciones1024 as the Index21024 menu opens it, on a
 * fresh installation backed by SQLite or PostgreSQL. Prueba builds the Instalacion, swaps the
 * platform's program control and program starter for fakes that log every question, close and
 * start in one shared list, and fixes the clock. Pantalla then opens the screen modeless and waits
 * until it is active, so each test builds its Prueba first. Tests set globals and table rows
 * before the Pantalla, because the screen reads them while loading. They then check visibility,
 * captions, enabled state, stored rows, dialogs shown, programs started and the log.
 */
#include "MenuPruebas.h"

#include "ProgramFakes.h"
#include "Programas.h"
#include "frmConexionODBC.h"
#include "frmopciones1024.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace MenuPruebas;

// Each slot with a matching _data slot is data-driven: QtTest runs it once per row added there,
// and QFETCH reads that row's columns.
class tst_Opciones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void editions_data();
    void editions();
    void roomDesignerAndWipeButtons_data();
    void roomDesignerAndWipeButtons();
    void translationCoversTheCaptionsOfItsStep_data();
    void translationCoversTheCaptionsOfItsStep();
    void restrictions_data();
    void restrictions();
    void updateSearchOncePerRun_data();
    void updateSearchOncePerRun();

    void keyboard_data();
    void keyboard();
    void keysGoNowhereOnceTheirPageIsHidden();

    void companyDataOpens_data();
    void companyDataOpens();
    // Its rows come from addEngineRows, and the test reads the engine column with
    // TEZ_FETCH_ENGINE.
    void saveMakesEveryRowEqual_data() { addEngineRows(); }
    void saveMakesEveryRowEqual();
    void emptyNameIsRefused();
    void editsStaySavableAfterAScreenOpenedFromHere();
    void fiscalIdCaption_data();
    void fiscalIdCaption();

    void backupThatCannotStartKeepsTheProgram();
    void backupEndsTheProgramThroughTheMenu();
};

namespace {

// Every question, close request and start in one list, in order: "activo X", "terminar X",
// "inicio X.exe".
class ProgramasVistos : public FakeProgramControl
{
};

// Fake starter that writes "inicio " plus the file name into the same calls list the
// ProgramasVistos keeps, so starts interleave in order with questions and closes.
class Arranques : public ProgramStarter
{
public:
    explicit Arranques(std::shared_ptr<ProgramasVistos> control)
        : m_control(std::move(control))
    {}
    bool start(const QString &, const QString &fileName, QString *error) override
    {
        // The start is recorded before falla is checked, so a failed start still shows up in
        // Prueba::inicios().
        m_control->calls << QStringLiteral("inicio ") + fileName;
        if (falla) {
            *error = QStringLiteral("No se encuentra el archivo");
            // On failure the error text is filled and false returned, which is what the screen
            // sees as a program that could not start.
            return false;
        }
        return true;
    }
    // Set by a test before it clicks, to make every later start fail.
    bool falla = false;

private:
    // Shared with Prueba::programas, so both hold the same calls list.
    std::shared_ptr<ProgramasVistos> m_control;
};

// An installation whose suite programs are answered by fakes.
struct Prueba
{
    Instalacion i;
    std::shared_ptr<ProgramasVistos> programas = std::make_shared<ProgramasVistos>();
    // Declared after programas because its default initializer passes programas on; members
    // initialise in declaration order, so swapping the two lines would hand the starter an empty
    // pointer.
    std::shared_ptr<Arranques> arranques = std::make_shared<Arranques>(programas);

    // Defaults to SQLite and the FASTFOOD edition; fiscalIdCaption and saveMakesEveryRowEqual pass
    // the engine from their data rows.
    explicit Prueba(TestEngine engine = TestEngine::SQLite,
                    const QString &edicion = QStringLiteral("FASTFOOD"))
        : i(engine, edicion)
    {
        // Both fakes must be installed before any Pantalla exists, since the screen may start or
        // close programs while it loads.
        i.inst.platform().setProgramControl(programas);
        i.inst.platform().setProgramStarter(arranques);
        // Fixed at noon; tests that depend on the day of the month set the clock again before
        // opening the screen.
        i.inst.clock().set(QDateTime(QDate(2026, 6, 9), QTime(12, 0)));
    }

    // Keeps only the starts, in order, dropping the 7-character "inicio " prefix: "inicio
    // Tamirelo.exe" becomes "Tamirelo.exe".
    QStringList inicios() const
    {
        QStringList out;
        for (const QString &c : std::as_const(programas->calls))
            if (c.startsWith(QLatin1String("inicio ")))
                out << c.mid(7);
        return out;
    }
};

// The screen as the menu opens it, up and active.
struct Pantalla
{
    // Declared before f because f's default initializer takes *menu.
    std::unique_ptr<Index21024> menu = std::make_unique<Index21024>();
    std::unique_ptr<frmopciones1024> f = std::make_unique<frmopciones1024>(*menu);

    // Waiting until active means the load steps (translation, restrictions, update search, focus
    // on the name box) have all run before a test checks anything.
    Pantalla()
    {
        f->showModeless();
        waitUntilActive(f.get());
    }
    // The screen is destroyed before the menu it was built on.
    ~Pantalla()
    {
        f.reset();
        menu.reset();
    }
    frmopciones1024 &operator*() { return *f; }
    frmopciones1024 *operator->() { return f.get(); }
    // isVisibleTo the screen, so the answer depends on the control's own and its parents'
    // visibility inside the screen.
    bool visible(const char *nombre) const
    {
        return f->control(QString::fromUtf8(nombre))->isVisibleTo(f.get());
    }
    QLineEdit *caja(const char *nombre) const
    {
        return f->ctl<QLineEdit>(QString::fromUtf8(nombre));
    }
    // Clicks element codigo of the on-screen key array bt_letra; the tests pass character codes,
    // with 8 erasing and 13 being ok.
    void tecla(int codigo) const
    {
        qobject_cast<QAbstractButton *>(f->control(QStringLiteral("bt_letra"), codigo))->click();
    }
};

// Reads one column of the opciones row with the given identificador as text; the column name is
// spliced into the SQL with arg, while the id is bound as a parameter.
QString empresa(Instalacion &i, const QString &columna, const QString &id)
{
    return i.c()
        .scalar(QStringLiteral("select %1 from opciones where identificador = ?").arg(columna),
                {id})
        .toString();
}

} // namespace

// Runs after every test function and fails it if a modal dialog is still up, which would block the
// tests that follow.
void tst_Opciones::cleanup()
{
    QVERIFY(!QApplication::activeModalWidget());
}

// ---------------------------------------------------------------------------------------------
// The main page by edition, till kind and demo data

void tst_Opciones::editions_data()
{
    // edicion goes to the TipoPrograma global; promociones to PromocionesActivas.
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<bool>("promociones");
    // Whether cmd_barras is shown.
    QTest::addColumn<bool>("barras");
    // Whether Command3, the promotions button, is shown.
    QTest::addColumn<bool>("botonPromociones");
    QTest::addColumn<QString>("rotulo");
    // Whether cmd_OtrasOpciones is widened so its right edge meets Command3's.
    QTest::addColumn<bool>("otrasEnsanchada");
    // Program expected to start when Command3 is clicked; empty means none.
    QTest::addColumn<QString>("arranca");

    const QString happy = QStringLiteral("Happy-Hour / Promociones");
    // Only fast food with promotions gets its own caption and starts Hurdamol.exe.
    QTest::newRow("fast food with promotions")
        << "FASTFOOD" << true << false << true << "Promociones Fast Food" << false
        << "Hurdamol.exe";
    QTest::newRow("fast food without")
        << "FASTFOOD" << false << false << false << happy << false << "";
    // The restaurant hides Command3 and widens cmd_OtrasOpciones into its place.
    QTest::newRow("restaurant") << "RESTAURANTE" << true << true << false << happy << true << "";
    QTest::newRow("copas with promotions")
        << "COPAS" << true << true << true << happy << false << "Gelvarin.exe";
    QTest::newRow("copas without") << "COPAS" << false << true << true << happy << false << "";
    QTest::newRow("other shop with promotions")
        << "TIENDA" << true << true << true << happy << false << "";
    QTest::newRow("other shop without")
        << "TIENDA" << false << true << true << happy << false << "";
}

void tst_Opciones::editions()
{
    QFETCH(QString, edicion);
    QFETCH(bool, promociones);
    QFETCH(bool, barras);
    QFETCH(bool, botonPromociones);
    QFETCH(QString, rotulo);
    QFETCH(bool, otrasEnsanchada);
    QFETCH(QString, arranca);

    // TIENDA is not given to the installation, which is built with FASTFOOD data; only the global
    // carries TIENDA, and that is what the screen reads.
    Prueba p(TestEngine::SQLite,
             edicion == QLatin1String("TIENDA") ? QStringLiteral("FASTFOOD") : edicion);
    Globales().TipoPrograma = edicion;
    Globales().PromocionesActivas = promociones;
    // A Hurdamol row is planted so the click's effect on it can be counted at the end: with
    // promotions on it must be gone, with them off it stays.
    p.i.c().execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                                   "values (?, 0, ?, '')"),
                    {QStringLiteral("Hurdamol"), QStringLiteral("x")});
    Pantalla s;

    QCOMPARE(s.visible("cmd_barras"), barras);
    QCOMPARE(s.visible("Command3"), botonPromociones);
    QCOMPARE(s->ctl<QPushButton>(QStringLiteral("Command3"))->text(), rotulo);
    const QRect otras = Form::twipsGeometry(s->control(QStringLiteral("cmd_OtrasOpciones")));
    const QRect promo = Form::twipsGeometry(s->control(QStringLiteral("Command3")));
    // Right edges: left plus width of each rectangle, in twips.
    QCOMPARE(otras.left() + otras.width() == promo.left() + promo.width(), otrasEnsanchada);
    // These four buttons stay enabled in every edition.
    for (const char *n : {"cmd_usuarios", "cmd_impresoras", "cmd_Salones", "cmd_OtrasOpciones"})
        QVERIFY2(s->control(QLatin1String(n))->isEnabled(), n);

    // Rows with Command3 hidden have nothing to click.
    if (!botonPromociones)
        return;
    clickControl(*s, QStringLiteral("Command3"));
    QCOMPARE(p.inicios(), arranca.isEmpty() ? QStringList() : QStringList{arranca});
    // Asked to close first, then started.
    if (!arranca.isEmpty())
        QCOMPARE(p.programas->asked().first(), arranca.chopped(4));
    const int hurdamol = p.i.cuenta(
        QStringLiteral("select count(*) from relaciones_fijas where indice = 'Hurdamol'"));
    QCOMPARE(hurdamol, promociones ? 0 : 1);
}

void tst_Opciones::roomDesignerAndWipeButtons_data()
{
    QTest::addColumn<int>("tipoCaja"); // -1: no row for this computer
    QTest::addColumn<QVariant>("eliminarDatos");
    QTest::addColumn<bool>("valoresFijos");
    QTest::addColumn<bool>("diseno");
    QTest::addColumn<bool>("eliminar");

    // Only kind 2 shows the room designer; the wipe button needs kind 2 or 3 and eliminardatos 0,
    // while -1 or Null hides it, and with no valores_fijos row both are hidden.
    QTest::newRow("kind 2, demo data") << 2 << QVariant(0) << true << true << true;
    QTest::newRow("kind 1, wiped") << 1 << QVariant(-1) << true << false << false;
    QTest::newRow("kind 0, Null") << 0 << QVariant() << true << false << false;
    QTest::newRow("no kind row, no values row") << -1 << QVariant(0) << false << false << false;
    QTest::newRow("kind 3") << 3 << QVariant(0) << true << false << true;
}

void tst_Opciones::roomDesignerAndWipeButtons()
{
    QFETCH(int, tipoCaja);
    QFETCH(QVariant, eliminarDatos);
    QFETCH(bool, valoresFijos);
    QFETCH(bool, diseno);
    QFETCH(bool, eliminar);

    Prueba p;
    Connection &c = p.i.c();
    // Existing TipoCaja rows are removed first so only this test's rows count; kId1 in datoa ties
    // the row to this computer.
    c.execute(QStringLiteral("delete from relaciones_fijas where indice = 'TipoCaja'"));
    if (tipoCaja >= 0)
        c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                                 "values ('TipoCaja', ?, ?, '')"),
                  {tipoCaja, kId1});
    // Another computer's kind does not count.
    c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                             "values ('TipoCaja', 2, '999', '')"));
    // Without valores_fijos rows the wipe button must stay hidden whatever the kind.
    if (valoresFijos)
        c.execute(QStringLiteral("update valores_fijos set eliminardatos = ?"), {eliminarDatos});
    else
        c.execute(QStringLiteral("delete from valores_fijos"));
    Pantalla s;

    QCOMPARE(s.visible("cmdDiseñoSalones"), diseno);
    QCOMPARE(s.visible("cmdEliminarDatos"), eliminar);
    // Clicking the designer starts Bovestrin.exe and nothing else.
    if (diseno) {
        clickControl(*s, QStringLiteral("cmdDiseñoSalones"));
        QCOMPARE(p.inicios(), QStringList{QStringLiteral("Bovestrin.exe")});
    }
}

void tst_Opciones::translationCoversTheCaptionsOfItsStep_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("salones");
    QTest::addColumn<QString>("empresa");
    // With CASTELLANO the screen keeps its own captions even though translation rows exist.
    QTest::newRow("Spanish") << "CASTELLANO"
                             << "Salones"
                             << "Datos de la Empresa";
    QTest::newRow("another language") << "CATALAN"
                                      << "Sales"
                                      << "Dades de l'empresa";
}

void tst_Opciones::translationCoversTheCaptionsOfItsStep()
{
    QFETCH(QString, idioma);
    QFETCH(QString, salones);
    QFETCH(QString, empresa);

    Prueba p;
    Globales().Idioma = idioma;
    Globales().PromocionesActivas = true;
    // A translation for "Promociones Fast Food" is stored too, so the check on Command3 shows that
    // its caption is set after the translations are applied.
    for (const auto &[de, a] : QList<QPair<QString, QString>>{
             {QStringLiteral("Salones"), QStringLiteral("Sales")},
             {QStringLiteral("Datos de la Empresa"), QStringLiteral("Dades de l'empresa")},
             {QStringLiteral("Promociones Fast Food"), QStringLiteral("Promocions")}})
        p.i.c().execute(
            QStringLiteral("insert into traducciones (caption, traduccion) values (?, ?)"),
            {de, a});
    Pantalla s;

    QCOMPARE(s->ctl<QPushButton>(QStringLiteral("cmd_Salones"))->text(), salones);
    QCOMPARE(s->ctl<QGroupBox>(QStringLiteral("Frame6"))->title(), empresa);
    // Set after the translation step.
    QCOMPARE(s->ctl<QPushButton>(QStringLiteral("Command3"))->text(),
             QStringLiteral("Promociones Fast Food"));
}

void tst_Opciones::restrictions_data()
{
    // Attribute codes denied to employee 5; deshabilitados lists the buttons expected to be
    // disabled, and 57 and 58 alone disable nothing on this screen.
    QTest::addColumn<QList<int>>("denegadas");
    QTest::addColumn<QStringList>("deshabilitados");
    QTest::newRow("other options") << QList<int>{59} << QStringList{"cmd_OtrasOpciones"};
    QTest::newRow("controls this screen lacks") << QList<int>{57, 58} << QStringList{};
    QTest::newRow("lacking ones among others")
        << QList<int>{51, 57, 58, 111} << QStringList{"cmd_usuarios", "Command4"};
    QTest::newRow("changing the options") << QList<int>{50} << QStringList{"cmd_aceptar"};
}

void tst_Opciones::restrictions()
{
    QFETCH(QList<int>, denegadas);
    QFETCH(QStringList, deshabilitados);

    Prueba p;
    // On the 7th, as in updateSearchOncePerRun, the update search starts Isquaren.exe, which the
    // end of this test checks.
    p.i.inst.clock().set(QDateTime(QDate(2026, 6, 7), QTime(12, 0)));
    Globales().EmpleadoActual = 5;
    Globales().BuscarActualizaciones = true;
    // Denials are keyed to employee 5, the same as EmpleadoActual.
    for (const int codigo : std::as_const(denegadas))
        p.i.c().execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo, "
                                       "tienda) values (5, ?, 'Tienda')"),
                        {codigo});
    // Another employee's denials do not count.
    p.i.c().execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo, "
                                   "tienda) values (0, 52, 'Tienda')"));
    Pantalla s;

    for (const char *n : {"cmd_aceptar",
                          "cmd_usuarios",
                          "cmd_impresoras",
                          "btcopia",
                          "cmdDiseñoSalones",
                          "cmd_Salones",
                          "cmd_barras",
                          "cmd_OtrasOpciones",
                          "Command4"}) {
        const QString nombre = QString::fromUtf8(n);
        // Every button in the list is checked in each row, so an extra button disabled by mistake
        // also fails.
        QCOMPARE(s->control(nombre)->isEnabled(), !deshabilitados.contains(nombre));
    }
    // The fiscal-id caption box becomes read-only exactly when cmd_aceptar is disabled, which in
    // these rows means code 50.
    QCOMPARE(s.caja("txtIdFiscal")->isReadOnly(), deshabilitados.contains("cmd_aceptar"));
    // The steps after the restrictions ran: colours, the focus colour and the update search.
    QVERIFY(Form::backColour(s->control(QStringLiteral("fr_datos"))) != -1);
    // Frame5 must take the same background colour as fr_datos.
    QCOMPARE(Form::backColour(s->control(QStringLiteral("Frame5"))),
             Form::backColour(s->control(QStringLiteral("fr_datos"))));
    QVERIFY(!s->colorNormal.isEmpty());
    QCOMPARE(p.inicios(), QStringList{QStringLiteral("Isquaren.exe")});
    // The log must not mention the load routine, so none of the load steps wrote to it.
    QVERIFY2(!p.i.log().contains(QLatin1String("frmopciones1024_Load")), qPrintable(p.i.log()));
}

void tst_Opciones::updateSearchOncePerRun_data()
{
    QTest::addColumn<int>("dia");
    QTest::addColumn<bool>("buscar");
    QTest::addColumn<int>("inicios");
    // The search starts on the 7th but not on the 8th, and never when the global is off.
    QTest::newRow("the 7th") << 7 << true << 1;
    QTest::newRow("the 8th") << 8 << true << 0;
    QTest::newRow("search off") << 7 << false << 0;
}

void tst_Opciones::updateSearchOncePerRun()
{
    QFETCH(int, dia);
    QFETCH(bool, buscar);
    QFETCH(int, inicios);

    Prueba p;
    p.i.inst.clock().set(QDateTime(QDate(2026, 6, dia), QTime(12, 0)));
    Globales().BuscarActualizaciones = buscar;
    // The screen is opened and closed through cmd_salir twice on the same Prueba; the count shows
    // the search starts at most once across both openings.
    for (int vez = 0; vez < 2; ++vez) {
        Pantalla s;
        clickControl(*s, QStringLiteral("cmd_salir"));
    }
    QCOMPARE(p.inicios().count(QStringLiteral("Isquaren.exe")), inicios);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void tst_Opciones::keyboard_data()
{
    QTest::addColumn<bool>("numerica"); // a digits-only box of three characters
    QTest::addColumn<QString>("antes");
    QTest::addColumn<bool>("todoSeleccionado");
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("despues");

    using L = QList<int>;
    // Letter keys type capitals, and 209 gives Ñ as in Latin-1.
    QTest::newRow("capitals") << false << "" << false << L{72, 79, 76, 65} << "HOLA";
    QTest::newRow("enye and blank") << false << "" << false << L{69, 209, 32, 69} << "EÑ E";
    QTest::newRow("signs") << false << "A" << false << L{64, 46, 45, 95, 44} << "A@.-_,";
    QTest::newRow("erase on empty") << false << "" << false << L{8} << "";
    QTest::newRow("erase on text") << false << "CASA" << false << L{8, 8} << "CA";
    QTest::newRow("ok changes nothing") << false << "CASA" << false << L{13} << "CASA";
    QTest::newRow("selected text replaced") << false << "CASA" << true << L{77} << "M";
    // In a digits-only box, letters, blank, Ñ and signs are dropped and only 1 and 2 are kept.
    QTest::newRow("letters refused in numbers")
        << true << "" << false << L{65, 49, 32, 209, 46, 44, 45, 95, 64, 50} << "12";
    // The maximum length of 3 refuses a fourth digit unless the text is selected, in which case
    // the digit replaces it.
    QTest::newRow("numbers capped") << true << "123" << false << L{52} << "123";
    QTest::newRow("numbers replaced when selected") << true << "123" << true << L{52} << "4";
    QTest::newRow("erase in numbers") << true << "123" << false << L{8} << "12";
}

void tst_Opciones::keyboard()
{
    QFETCH(bool, numerica);
    QFETCH(QString, antes);
    QFETCH(bool, todoSeleccionado);
    QFETCH(QList<int>, teclas);
    QFETCH(QString, despues);

    Prueba p;
    Pantalla s;
    QLineEdit *caja = s.caja("txt_provincia");
    if (numerica) {
        // As the room pages register their capacity boxes.
        caja = new QLineEdit(s->control(QStringLiteral("fr_datos")));
        caja->setMaxLength(3);
        caja->show();
        s->cajaDelTeclado(caja, true);
    }
    caja->setText(antes);
    caja->setFocus();
    // QTRY_ because focus changes arrive through the event loop, and the active box follows the
    // focused registered box.
    QTRY_COMPARE(s->cajaActiva(), caja);
    if (todoSeleccionado)
        caja->selectAll();
    else
        caja->deselect();
    // Keys are clicked one at a time, in row order.
    for (const int t : std::as_const(teclas))
        s.tecla(t);
    QCOMPARE(caja->text(), despues);
}

void tst_Opciones::keysGoNowhereOnceTheirPageIsHidden()
{
    Prueba p;
    Pantalla s;
    // The activation makes the name box the target.
    QCOMPARE(s->cajaActiva(), s.caja("txt_nombre"));
    s.caja("txt_nombre")->clear();
    s.tecla(65);
    QCOMPARE(s.caja("txt_nombre")->text(), QStringLiteral("A"));
    QVERIFY(s.visible("cmd_aceptar"));

    // Hiding the page that holds the boxes must clear the active box.
    s->control(QStringLiteral("fr_datos"))->hide();
    QVERIFY(!s->cajaActiva());
    // These keys go nowhere: the later check finds the name still "A".
    s.tecla(66);
    s.tecla(8);
    // Calling PantallaInicial after the lost keys must still leave the name as typed and nothing
    // in the log.
    s->PantallaInicial();
    QCOMPARE(s.caja("txt_nombre")->text(), QStringLiteral("A"));
    QCOMPARE(p.i.log(), QString());
}

// ---------------------------------------------------------------------------------------------
// Company data and tax mode

void tst_Opciones::companyDataOpens_data()
{
    QTest::addColumn<bool>("conFila");
    QTest::addColumn<QVariant>("iva");
    QTest::addColumn<bool>("incluido");
    // iva -1 means included, 0 or Null means not included, and with no opciones row at all the
    // screen shows included and empty boxes.
    QTest::newRow("included") << true << QVariant(-1) << true;
    QTest::newRow("not included") << true << QVariant(0) << false;
    QTest::newRow("Null") << true << QVariant() << false;
    QTest::newRow("no row") << false << QVariant() << true;
}

void tst_Opciones::companyDataOpens()
{
    QFETCH(bool, conFila);
    QFETCH(QVariant, iva);
    QFETCH(bool, incluido);

    Prueba p;
    if (conFila)
        p.i.c().execute(
            QStringLiteral("update opciones set direccion = ?, poblacion = null, iva = ?"),
            {QStringLiteral("Calle Mayor 1"), iva});
    else
        p.i.c().execute(QStringLiteral("delete from opciones"));
    Pantalla s;

    QCOMPARE(s->ctl<QRadioButton>(QStringLiteral("Opivainc"))->isChecked(), incluido);
    QCOMPARE(s->ctl<QRadioButton>(QStringLiteral("Opivanoinc"))->isChecked(), !incluido);
    // "Bar Pruebas" is the name the installation starts with.
    QCOMPARE(s.caja("txt_nombre")->text(), conFila ? QStringLiteral("Bar Pruebas") : QString());
    QCOMPARE(s.caja("txt_direccion")->text(),
             conFila ? QStringLiteral("Calle Mayor 1") : QString());
    QCOMPARE(s.caja("txt_poblacion")->text(), QString());
    // Filling the boxes is no edit.
    QVERIFY(!s.visible("cmd_aceptar"));
    QVERIFY(!s.visible("cmd_cancelar"));
}

void tst_Opciones::saveMakesEveryRowEqual()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    // The first row starts with included tax and cif B1; a second row 222 is added with its own
    // name, address and a Null iva.
    p.i.c().execute(QStringLiteral("update opciones set iva = -1, cif = 'B1'"));
    p.i.c().execute(QStringLiteral("insert into opciones (identificador, nombre, direccion, iva) "
                                   "values ('222', 'Otro Bar', 'Plaza 2', null)"));
    Pantalla s;

    // The name holds a quote and a semicolon and must come back unchanged in both rows.
    s.caja("txt_nombre")->setText(QStringLiteral("Bar O'Neill; drop table opciones"));
    s.caja("txt_cif")->setText(QStringLiteral("B-12345678"));
    QVERIFY(s.visible("cmd_aceptar"));
    // Choosing not included must store 0 in both rows, though the first started at -1.
    clickControl(*s, QStringLiteral("Opivanoinc"));
    clickControl(*s, QStringLiteral("cmd_aceptar"));

    QVERIFY(!s.visible("cmd_aceptar"));
    QVERIFY(!s.visible("cmd_cancelar"));
    // Saving keeps the two rows, neither adding nor deleting any.
    QCOMPARE(p.i.cuenta(QStringLiteral("select count(*) from opciones")), 2);
    for (const QString &id : {kId1, QStringLiteral("222")}) {
        QCOMPARE(empresa(p.i, QStringLiteral("nombre"), id),
                 QStringLiteral("Bar O'Neill; drop table opciones"));
        QCOMPARE(empresa(p.i, QStringLiteral("cif"), id), QStringLiteral("B-12345678"));
        // The address box was loaded from the first row, so after saving the second row's "Plaza
        // 2" is replaced by that text too.
        QCOMPARE(empresa(p.i, QStringLiteral("direccion"), id), s.caja("txt_direccion")->text());
        QCOMPARE(empresa(p.i, QStringLiteral("iva"), id).toInt(), 0);
    }
    QCOMPARE(p.i.log(), QString());
}

void tst_Opciones::emptyNameIsRefused()
{
    Prueba p;
    Pantalla s;
    s.caja("txt_nombre")->clear();
    s.caja("txt_web")->setText(QStringLiteral("www.ejemplo.es"));
    // The web text is typed as well, so the check below shows that nothing at all is saved when
    // the name is empty.
    clickControl(*s, QStringLiteral("cmd_aceptar"));

    const auto &mostrados = p.i.inst.dialogs().shown;
    // Exactly one Information dialog, with no title and the refusal text.
    QCOMPARE(mostrados.size(), 1);
    QCOMPARE(mostrados.first().text,
             QStringLiteral("Debe asiganar al menos el nombre de la empresa"));
    QCOMPARE(mostrados.first().title, QString());
    QCOMPARE(mostrados.first().icon, Dialogs::Icon::Information);
    QVERIFY(s.visible("cmd_aceptar"));
    QCOMPARE(empresa(p.i, QStringLiteral("nombre"), kId1), QStringLiteral("Bar Pruebas"));
    QCOMPARE(empresa(p.i, QStringLiteral("web"), kId1), QString());
    // Focus goes back to the name box, the field to fill.
    QTRY_VERIFY(s.caja("txt_nombre")->hasFocus());

    // Blanks are a name.
    s.caja("txt_nombre")->setText(QStringLiteral("  "));
    clickControl(*s, QStringLiteral("cmd_aceptar"));
    // No further dialog: a name of blanks is saved as it is.
    QCOMPARE(mostrados.size(), 1);
    QCOMPARE(empresa(p.i, QStringLiteral("nombre"), kId1), QStringLiteral("  "));
}

void tst_Opciones::editsStaySavableAfterAScreenOpenedFromHere()
{
    Prueba p;
    Pantalla s;
    s.caja("txt_poblacion")->setText(QStringLiteral("Soria"));
    QVERIFY(s.visible("cmd_aceptar"));

    const auto vigilante
        = alAbrirse<frmConexionODBC>([](frmConexionODBC &ayuda) { ayuda.unload(); });
    clickControl(*s, QStringLiteral("cmd_red"));

    // The pending edit survives the other screen: ok and cancel are still shown and ok saves
    // "Soria".
    QVERIFY(s.visible("cmd_aceptar"));
    QVERIFY(s.visible("cmd_cancelar"));
    clickControl(*s, QStringLiteral("cmd_aceptar"));
    QCOMPARE(empresa(p.i, QStringLiteral("poblacion"), kId1), QStringLiteral("Soria"));

    // Cancelar hides the pair and stores nothing; the text stays on screen.
    s.caja("txt_poblacion")->setText(QStringLiteral("Teruel"));
    clickControl(*s, QStringLiteral("cmd_cancelar"));
    QVERIFY(!s.visible("cmd_aceptar"));
    QCOMPARE(s.caja("txt_poblacion")->text(), QStringLiteral("Teruel"));
    QCOMPARE(empresa(p.i, QStringLiteral("poblacion"), kId1), QStringLiteral("Soria"));
}

void tst_Opciones::fiscalIdCaption_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<bool>("denegado");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<bool>("reescrito");

    // largo is 51 characters; with the 9 digits it makes the 60 typed, and only the first 50 are
    // stored.
    const QString largo = QStringLiteral("Numero de identificacion fiscal de la empresa o NIF");
    struct Motor
    {
        TestEngine engine;
        const char *nombre;
    };
    // Each case is added once per engine, with the engine name leading the row name.
    for (const Motor m :
         {Motor{TestEngine::SQLite, "SQLite"}, Motor{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        QTest::addRow("%s, with a quote", m.nombre)
            << m.engine << "N.I.F. d'empresa" << false << "N.I.F. d'empresa" << true;
        QTest::addRow("%s, 60 characters", m.nombre)
            << m.engine << largo + QStringLiteral("123456789") << false << largo.left(50) << true;
        // Typing the same text leaves the row unwritten, so its otros mark stays; emptying it
        // writes an empty string.
        QTest::addRow("%s, unchanged", m.nombre) << m.engine << "CIF" << false << "CIF" << false;
        QTest::addRow("%s, emptied", m.nombre) << m.engine << "" << false << "" << true;
        // When the options are denied the box is read-only, nothing is typed, and CIF stays with
        // its old row.
        QTest::addRow("%s, employee denied the options", m.nombre)
            << m.engine << "NIF" << true << "CIF" << false;
    }
}

void tst_Opciones::fiscalIdCaption()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, escrito);
    QFETCH(bool, denegado);
    QFETCH(QString, guardado);
    QFETCH(bool, reescrito);

    Prueba p(engine);
    Connection &c = p.i.c();
    // The old row is replaced with one whose otros is marked, so a rewrite shows as an empty
    // otros.
    c.execute(QStringLiteral("delete from relaciones_fijas where indice = 'IdentificadorFiscal'"));
    // A mark in Otros shows whether the row was written again.
    c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                             "values ('IdentificadorFiscal', 0, 'CIF', 'antigua')"));
    // Employee 5 matches the denial added below when denegado is set.
    Globales().EmpleadoActual = 5;
    if (denegado)
        c.execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo, "
                                 "tienda) values (5, 50, 'Tienda')"));
    Pantalla s;
    QLineEdit *rotulo = s.caja("txtIdFiscal");
    QCOMPARE(rotulo->text(), QStringLiteral("CIF"));

    rotulo->setFocus();
    QTRY_VERIFY(rotulo->hasFocus());
    // Focusing the caption box selects its whole text.
    QTRY_COMPARE(rotulo->selectedText(), QStringLiteral("CIF"));
    // Read-only in the denied row, so the typed text never reaches the box.
    if (!rotulo->isReadOnly())
        rotulo->setText(escrito);
    // The caption is no company edit.
    QVERIFY(!s.visible("cmd_aceptar"));
    // Keys never type into the caption: they go to the company box that had the focus.
    const QString antes = rotulo->text();
    // The key goes to txt_nombre, which took the focus when the screen activated, and the caption
    // is untouched.
    s.tecla(65);
    QCOMPARE(rotulo->text(), antes);
    QVERIFY(s.caja("txt_nombre")->text().endsWith(QLatin1Char('A')));
    // The row is read only after the caption loses focus, by which point the screen has written it
    // or not.
    s.caja("txt_direccion")->setFocus();
    QTRY_VERIFY(!rotulo->hasFocus());

    const Recordset rs = c.query(QStringLiteral("select indice, daton, datoa, otros from "
                                                "relaciones_fijas where indice = ?"),
                                 {QStringLiteral("IdentificadorFiscal")});
    // Exactly one row: writing replaces the IdentificadorFiscal row rather than adding one, and
    // daton stays 0.
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("datoa")), guardado);
    QCOMPARE(rs.integer(QStringLiteral("daton")), 0);
    QCOMPARE(rs.text(QStringLiteral("otros")), reescrito ? QString() : QStringLiteral("antigua"));
    // Empty texts are written as such, not as Null.
    QVERIFY(!rs.isNull(QStringLiteral("datoa")));
    QVERIFY(!rs.isNull(QStringLiteral("otros")));
    QCOMPARE(p.i.log(), QString());
}

// ---------------------------------------------------------------------------------------------
// Backup

void tst_Opciones::backupThatCannotStartKeepsTheProgram()
{
    Prueba p;
    // Every start now fails, so the backup program cannot be launched.
    p.arranques->falla = true;
    Pantalla s;
    clickControl(*s, QStringLiteral("btcopia"));

    // The start was tried once, and its failure is shown as one Critical dialog.
    QCOMPARE(p.inicios(), QStringList{QStringLiteral("Tamirelo.exe")});
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    QCOMPARE(p.i.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
    // The failed backup leaves the screen up, the menu not asked to close, the program not ended
    // and the connection open.
    QVERIFY(s->isVisible());
    QVERIFY(!s.menu->CierraMe);
    QVERIFY(p.i.inst.ended.isEmpty());
    QVERIFY(Conexion().isOpen());
    // The failure is also written to the log with that error line.
    QVERIFY(p.i.log().contains(QLatin1String("**Error Nro:  48")));
}

void tst_Opciones::backupEndsTheProgramThroughTheMenu()
{
    Prueba p;
    // The running copy goes first.
    p.programas->run(QStringLiteral("Tamirelo"));
    // The menu is opened first so that the screen is reached through cmd_Configuracion as the
    // program does it.
    auto menu = std::make_unique<Index21024>();
    menu->showModeless();
    waitUntilActive(menu.get());

    // When the options screen opens, the hook clicks the backup button straight away.
    const auto vigilante = alAbrirse<frmopciones1024>(
        [](frmopciones1024 &f) { clickControl(f, QStringLiteral("btcopia")); });
    clickControl(*menu, QStringLiteral("cmd_Configuracion"));

    // The backup makes the menu mark itself to close.
    QVERIFY(menu->CierraMe);
    // Tamirelo was running, so it is asked about, closed, asked about again and then started;
    // after that each program in ListaCerrarProgramas is closed, in that list's order.
    QStringList esperado{QStringLiteral("activo Tamirelo"),
                         QStringLiteral("terminar Tamirelo"),
                         QStringLiteral("activo Tamirelo"),
                         QStringLiteral("inicio Tamirelo.exe")};
    for (const QString &n : ListaCerrarProgramas())
        esperado << QStringLiteral("terminar ") + n;
    // The menu's own closing of everything before it opened the screen comes first.
    QCOMPARE(p.programas->calls.mid(p.programas->calls.indexOf(esperado.first())), esperado);
    // The backup leaves this database file in the installation's fotos folder, the connection is
    // closed, and the program ended once with code 0.
    QVERIFY(QFile::exists(p.i.carpeta(QStringLiteral("fotos/hosteleria9.db"))));
    QVERIFY(!Conexion().isOpen());
    QCOMPARE(p.i.inst.ended, QList<int>{0});
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because
// tst_Opciones is a Q_OBJECT declared in this .cpp file.
QTEST_MAIN(tst_Opciones)
#include "tst_opciones.moc"
