/*
 * Qt tests of the MtoVersiones editor, which stores a window's place per program type in
 * cabecera_version and its controls' places in detalle_version. Each test calls abrir, which
 * builds a fresh database for one engine, installs a statement-counting connection in ConexionSlot
 * and loads the editor. The helpers in the anonymous namespace drive it as a user would: choosing
 * combo entries, picking list lines, typing into boxes. Results are checked by reading both tables
 * back with filas, by the counter and by the dialogs recorded by the installation. cleanup
 * destroys everything in reverse order and fails the test if any error text was shown.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "GlobalesStock.h"
#include "MtoVersiones.h"
#include "ScreenFixtures.h"
#include "frmAviso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Conexion, counting the statements sent through it.
class ConexionContada : public Connection
{
public:
    // Reset to zero in abrir and again just before the clicks under test, so a comparison with 0
    // proves the editor sent no statement.
    int sentencias = 0;
    // Counts, then delegates unchanged, so the editor sees the same results as with a plain
    // Connection.
    Recordset query(const QString &sql, const QVariantList &params) override
    {
        ++sentencias;
        return Connection::query(sql, params);
    }
    int execute(const QString &sql, const QVariantList &params) override
    {
        ++sentencias;
        return Connection::execute(sql, params);
    }
};

// Fails through QVERIFY2 when the entry is not in the list; that returns only from this helper,
// while the failure is still recorded for the test.
void elegir(MtoVersiones &f, const QString &combo, const QString &entrada)
{
    auto *cb = f.ctl<QComboBox>(combo);
    const int i = cb->findText(entrada);
    QVERIFY2(i >= 0, qPrintable(entrada));
    cb->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, the signal a user's choice raises, so it is
    // emitted here to act as the user would.
    Q_EMIT cb->activated(i);
}

// Chooses the line of the control list that names `control`.
void elegirControl(MtoVersiones &f, const QString &control)
{
    // Each line reads "prefix|name". section(sep, 1) keeps everything after the first '|', so
    // "3|Label3" is matched as "Label3".
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_Objetos"));
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->text().section(QLatin1Char('|'), 1) == control) {
            lista->setCurrentRow(i);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no line for %1").arg(control)));
}

// Gives the names after the first '|' in list order, as compared by the tests.
QStringList controlesListados(const MtoVersiones &f)
{
    QStringList out;
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_Objetos"));
    for (int i = 0; i < lista->count(); ++i)
        out << lista->item(i)->text().section(QLatin1Char('|'), 1);
    return out;
}

void escribir(MtoVersiones &f, const QString &caja, const QString &texto)
{
    f.ctl<QLineEdit>(caja)->setText(texto);
}

QString caja(const MtoVersiones &f, const QString &nombre)
{
    return f.ctl<QLineEdit>(nombre)->text();
}

// The rows of a table as "col=value" texts joined by ";", in key order.
QStringList filas(const QString &sql)
{
    // Despite the note above, only the values are joined: a header comes out as
    // "5;2;frmFecha;100;200;-1". Empty values show as nothing between the separators.
    QStringList out;
    // Row order is whatever the SQL's order by gives, so callers compare lists position by
    // position.
    const Recordset rs = Conexion().query(sql);
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList campos;
        for (int c = 0; c < rs.fieldCount(); ++c)
            campos << rs.row(r).at(c).toString();
        out << campos.join(QLatin1Char(';'));
    }
    return out;
}

QStringList cabeceras()
{
    // Ordered by code and then type, so one header per type appears in a fixed order, e.g. "5;2;…"
    // before "5;4;…".
    return filas(QStringLiteral("select codigo, tipo_programa, nombre, x, Y, activo from "
                                "cabecera_version order by codigo, tipo_programa"));
}

QStringList detalles()
{
    // Sorting on container, button and label puts rows stored for different controls of one header
    // in a stable order. A button row with an empty container sorts before a frame row.
    return filas(QStringLiteral(
        "select codigocabecera, contenedor, Xcontenedor, Ycontenedor, boton, XBoton, YBoton, "
        "label, XLabel, YLabel, activo, tipoprograma from detalle_version order by "
        "codigocabecera, tipoprograma, contenedor, boton, label"));
}

} // namespace

class tst_MtoVersiones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listasAlCargar();
    void leerPosicionesSinEfectos();
    void cadaPantallaSusDatos_data();
    void cadaPantallaSusDatos();
    void cabeceraPorTipoElegido_data();
    void cabeceraPorTipoElegido();
    void cabeceraExistenteSoloXY_data();
    void cabeceraExistenteSoloXY();
    void cajasNoEnterasRechazadas_data();
    void cajasNoEnterasRechazadas();
    void detalleNuevoYExistente_data();
    void detalleNuevoYExistente();
    void detalleDeMarcoYBoton();
    void detalleExistenteConCajaNoEntera();

private:
    // Must run at the start of every test slot, before m_f or m_c is used.
    void abrir(TestEngine engine);

    // Owned per test; created in init and released last in cleanup.
    std::unique_ptr<TestInstallation> m_inst;
    std::unique_ptr<MtoVersiones> m_f;
    // Not owning: the object belongs to ConexionSlot, so it is cleared together with the slot.
    ConexionContada *m_c = nullptr;
};

void tst_MtoVersiones::initTestCase()
{
    // Runs once for the whole run, before any init.
    RegistrarEntornoStock();
}

void tst_MtoVersiones::init()
{
    // Globals are reset to defaults so the menu place or type set by one test never reaches the
    // next.
    GlobalesDeStock() = {};
    // The running edition. cabeceraPorTipoElegido shows that stored headers follow the type combo
    // instead.
    GlobalesDeStock().TipoPrograma = QStringLiteral("RESTAURANTE");
    m_inst = std::make_unique<TestInstallation>();
}

void tst_MtoVersiones::cleanup()
{
    // The editor goes first, so any error raised while it closes is already in the text read next.
    m_f.reset();
    const QString logged = shownErrorText();
    CerrarVentanaError();
    ConexionSlot().reset();
    m_c = nullptr;
    m_inst.reset();
    // Compared last: a failing QCOMPARE returns at once, and by then every teardown step has
    // already run.
    QCOMPARE(logged, QString());
}

// The tables on a fresh database of the engine, the counting Conexion on it and the editor
// loaded.
void tst_MtoVersiones::abrir(TestEngine engine)
{
    // A fresh database of the given engine inside the installation, with both catalogue tables
    // created on it.
    Connection &c = openConexion(*m_inst, engine);
    createCatalogueTable(c, QStringLiteral("cabecera_version"));
    createCatalogueTable(c, QStringLiteral("detalle_version"));
    auto contada = std::make_unique<ConexionContada>();
    // Opened on "hosteleria" before counting starts. The statements of that set-up are excluded by
    // the reset that follows.
    QVERIFY(contada->open(QStringLiteral("hosteleria")));
    // The session's own set-up is not the editor's.
    contada->sentencias = 0;
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
    m_c = contada.get();
    ConexionSlot() = std::move(contada);
    // Built only after the counting connection is in the slot, so whatever the editor sends passes
    // through it.
    m_f = std::make_unique<MtoVersiones>();
    m_f->load();
}

void tst_MtoVersiones::listasAlCargar()
{
    abrir(TestEngine::SQLite);
    auto *versiones = m_f->ctl<QComboBox>(QStringLiteral("cb_Version"));
    auto *formularios = m_f->ctl<QComboBox>(QStringLiteral("cb_Formularios"));
    QStringList tipos;
    for (int i = 0; i < versiones->count(); ++i)
        tipos << versiones->itemText(i);
    // Entries read "code|name"; the tests below pick them by this full text.
    QCOMPARE(tipos, (QStringList{"1|Estandar", "2|Profesional", "3|Elite", "4|Copas"}));
    // Eighteen screens; their index in this list is the posicion column of cadaPantallaSusDatos.
    QCOMPARE(formularios->count(), 18);
    QCOMPARE(formularios->itemText(0), QStringLiteral("1|FRMALMACENINTERNO"));
    QCOMPARE(formularios->itemText(2), QStringLiteral("3|frmAviso"));
    QCOMPARE(formularios->itemText(17), QStringLiteral("5|frmTraspasos"));
    // Design texts stay until the user chooses.
    QCOMPARE(versiones->currentText(), QStringLiteral("Combo3"));
    QCOMPARE(formularios->currentText(), QStringLiteral("Combo1"));
    QCOMPARE(m_f->windowTitle(), QStringLiteral("Form1"));
    // Loading sends no statement at all.
    QCOMPARE(m_c->sentencias, 0);
}

void tst_MtoVersiones::leerPosicionesSinEfectos()
{
    abrir(TestEngine::SQLite);
    const QWidgetList antes = QApplication::topLevelWidgets();
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    // The window's design place on the reference screen: centred.
    QCOMPARE(caja(*m_f, QStringLiteral("Text4")), QString::number((15360 - 10440) / 2));
    QCOMPARE(caja(*m_f, QStringLiteral("Text3")), QString::number((11280 - 3540) / 2));
    // Its labels, frames and buttons, never its shapes.
    QCOMPARE(
        controlesListados(*m_f),
        (QStringList{"fr_SeparacionH1", "Label1", "Label2", "Label3", "command2", "command1"}));
    elegirControl(*m_f, QStringLiteral("Label3"));
    // Label3's design place is X 75 in Text1 and Y 1425 in Text2.
    QCOMPARE(caja(*m_f, QStringLiteral("Text1")), QStringLiteral("75"));
    QCOMPARE(caja(*m_f, QStringLiteral("Text2")), QStringLiteral("1425"));
    // Nothing was asked of the database and no window was made.
    QCOMPARE(m_c->sentencias, 0);
    // The same top-level widgets before and after, and no frmAviso widget anywhere: places are
    // read without building the screen.
    QCOMPARE(QApplication::topLevelWidgets(), antes);
    for (QWidget *w : QApplication::allWidgets())
        QVERIFY(!qobject_cast<frmAviso *>(w));

    // An entry with no screen here shows nothing of the screen chosen before.
    escribir(*m_f, QStringLiteral("Text4"), QStringLiteral("1"));
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("5|frmFecha"));
    QCOMPARE(caja(*m_f, QStringLiteral("Text4")), QString());
    QCOMPARE(caja(*m_f, QStringLiteral("Text3")), QString());
    QCOMPARE(caja(*m_f, QStringLiteral("Text1")), QString());
    QCOMPARE(controlesListados(*m_f), QStringList());
}

void tst_MtoVersiones::cadaPantallaSusDatos_data()
{
    QTest::addColumn<int>("posicion");
    // Rows with an empty lugar expect both place boxes empty and an empty control list.
    QTest::addColumn<QString>("lugar");   // "x,y" in the screen's boxes; "" for none
    QTest::addColumn<QString>("control"); // a control of that screen and its "x,y"
    QTest::addColumn<QString>("sitio");
    // The Stock menu stands at 300, 1200.
    QTest::newRow("0 internal store") << 0 << "300,1185"
                                      << "lb_entrada"
                                      << "2025,1260";
    QTest::newRow("2 confirmation") << 2 << "2460,3870"
                                    << "Label3"
                                    << "75,1425";
    QTest::newRow("3 supplier return") << 3 << "0,0"
                                       << "lbl_titulo"
                                       << "4695,105";
    QTest::newRow("4 internal-store listing") << 4 << "300,2035"
                                              << "command3"
                                              << "6090,2535";
    // Every index not listed above is a screen without a design here.
    for (int i : {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        QTest::addRow("%d without a screen", i) << i << ""
                                                << ""
                                                << "";
}

// Whichever screen was chosen before, the boxes and the list show the chosen screen's own
// design, and only it.
void tst_MtoVersiones::cadaPantallaSusDatos()
{
    QFETCH(int, posicion);
    QFETCH(QString, lugar);
    QFETCH(QString, control);
    QFETCH(QString, sitio);
    // Set before abrir, so the editor is built with the menu already at this place.
    GlobalesDeStock().XMenu = 300;
    GlobalesDeStock().YMenu = 1200;
    abrir(TestEngine::SQLite);
    auto *formularios = m_f->ctl<QComboBox>(QStringLiteral("cb_Formularios"));
    const QString entrada = formularios->itemText(posicion);
    // Each screen with a design of its own comes first, with one of its controls chosen.
    for (int antes : {0, 2, 3, 4}) {
        if (antes == posicion)
            continue;
        elegir(*m_f, QStringLiteral("cb_Formularios"), formularios->itemText(antes));
        QVERIFY(!controlesListados(*m_f).isEmpty());
        elegirControl(*m_f, controlesListados(*m_f).constFirst());
        elegir(*m_f, QStringLiteral("cb_Formularios"), entrada);
        const QString visto = caja(*m_f, QStringLiteral("Text4")) + QLatin1Char(',')
                              + caja(*m_f, QStringLiteral("Text3"));
        // With no place, the two empty boxes joined give just ",".
        QCOMPARE(visto, lugar.isEmpty() ? QStringLiteral(",") : lugar);
        QCOMPARE(caja(*m_f, QStringLiteral("Text1")), QString());
        QCOMPARE(caja(*m_f, QStringLiteral("Text2")), QString());
        // For screens without a design the list is empty, so it contains no control and "" is
        // never found.
        QCOMPARE(controlesListados(*m_f).contains(control), !control.isEmpty());
    }
    // Screens with a design end here, checking that their own control shows its own place.
    if (!control.isEmpty()) {
        elegirControl(*m_f, control);
        QCOMPARE(caja(*m_f, QStringLiteral("Text1")) + QLatin1Char(',')
                     + caja(*m_f, QStringLiteral("Text2")),
                 sitio);
        return;
    }
    // Nothing of the screens before is stored under this one.
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("1|Estandar"));
    // Reset after the choice, so only the two clicks are counted.
    m_c->sentencias = 0;
    clickControl(*m_f, QStringLiteral("aceptar"));
    clickControl(*m_f, QStringLiteral("Command2"));
    QCOMPARE(m_c->sentencias, 0);
    QCOMPARE(
        m_inst->dialogs().texts(),
        (QStringList{QStringLiteral(
                         "La posición X y la posición Y del formulario deben ser números enteros."),
                     QStringLiteral("Elija un control de la lista.")}));
    // Both tables stay empty: no place from an earlier screen leaked into a save.
    QCOMPARE(cabeceras(), QStringList());
    QCOMPARE(detalles(), QStringList());
}

void tst_MtoVersiones::cabeceraPorTipoElegido_data()
{
    // One row per engine from addEngineRows, read back by TEZ_FETCH_ENGINE.
    addEngineRows();
}

// Entries sharing code 5 address one header per program type; a second save updates it.
void tst_MtoVersiones::cabeceraPorTipoElegido()
{
    TEZ_FETCH_ENGINE(engine);
    abrir(engine);
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("2|Profesional"));
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("5|frmFecha"));
    escribir(*m_f, QStringLiteral("Text4"), QStringLiteral("100"));
    // Surrounding spaces are accepted; the stored Y is 200.
    escribir(*m_f, QStringLiteral("Text3"), QStringLiteral(" 200 "));
    clickControl(*m_f, QStringLiteral("aceptar"));
    // The columns are code 5, type 2 from "2|Profesional", name frmFecha, X 100, Y 200 and activo
    // -1.
    QCOMPARE(cabeceras(), (QStringList{"5;2;frmFecha;100;200;-1"}));

    // frmMenu shares code 5 with frmFecha, so under type 2 it reaches the same header.
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("5|frmMenu"));
    escribir(*m_f, QStringLiteral("Text4"), QStringLiteral("300"));
    escribir(*m_f, QStringLiteral("Text3"), QStringLiteral("-15"));
    clickControl(*m_f, QStringLiteral("aceptar"));
    // A second save updates X and Y, including a negative value; it adds no row, and the stored
    // name stays frmFecha.
    clickControl(*m_f, QStringLiteral("aceptar"));
    QCOMPARE(cabeceras(), (QStringList{"5;2;frmFecha;300;-15;-1"}));

    // Another type is another header, whatever the running edition.
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("4|Copas"));
    clickControl(*m_f, QStringLiteral("aceptar"));
    QCOMPARE(cabeceras(), (QStringList{"5;2;frmFecha;300;-15;-1", "5;4;frmMenu;300;-15;-1"}));
    QVERIFY(m_inst->dialogs().shown.isEmpty());
}

void tst_MtoVersiones::cabeceraExistenteSoloXY_data()
{
    addEngineRows();
}

void tst_MtoVersiones::cabeceraExistenteSoloXY()
{
    TEZ_FETCH_ENGINE(engine);
    abrir(engine);
    // A pre-existing header with its own name and activo 7 checks which columns a save overwrites.
    Conexion().execute(QStringLiteral("insert into cabecera_version (codigo, tipo_programa, "
                                      "nombre, x, Y, activo) values (?, ?, ?, ?, ?, ?)"),
                       {3, QStringLiteral("1"), QStringLiteral("viejo"), 1, 2, 7});
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("1|Estandar"));
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    escribir(*m_f, QStringLiteral("Text3"), QStringLiteral("45"));
    // Only X and Y change: X is frmAviso's design value 2460 left in Text4, Y is the typed 45;
    // name and activo are kept.
    clickControl(*m_f, QStringLiteral("aceptar"));
    QCOMPARE(cabeceras(), (QStringList{"3;1;viejo;2460;45;7"}));
}

void tst_MtoVersiones::cajasNoEnterasRechazadas_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("formulario");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("aviso");
    const QString posiciones
        = QStringLiteral("La posición X y la posición Y del formulario deben ser números enteros.");
    // Each row must be refused before any statement and leave the table as it was.
    QTest::newRow("statement in X") << "1|Estandar"
                                    << "5|frmFecha"
                                    << "1; drop table cabecera_version"
                                    << "2" << posiciones;
    QTest::newRow("quote in Y") << "1|Estandar"
                                << "5|frmFecha"
                                << "1"
                                << "2') or ('1'='1" << posiciones;
    QTest::newRow("decimal X") << "1|Estandar"
                               << "5|frmFecha"
                               << "12.5"
                               << "2" << posiciones;
    QTest::newRow("empty Y") << "1|Estandar"
                             << "5|frmFecha"
                             << "1"
                             << "" << posiciones;
    QTest::newRow("design text") << "1|Estandar"
                                 << "5|frmFecha"
                                 << "Text1"
                                 << "2" << posiciones;
    // The type combo is left on its load-time design text, which is not a list entry.
    QTest::newRow("no type chosen") << ""
                                    << "5|frmFecha"
                                    << "1"
                                    << "2"
                                    << "Elija un tipo de programa de la lista.";
    // Typed text that matches no list entry is refused as a form, even though it starts with "5".
    QTest::newRow("typed code") << "1|Estandar"
                                << "5 or 1=1|frmFecha"
                                << "1"
                                << "2"
                                << "Elija un formulario de la lista.";
    QTest::newRow("typed type") << "1; delete from cabecera_version|x"
                                << "5|frmFecha"
                                << "1"
                                << "2"
                                << "Elija un tipo de programa de la lista.";
}

void tst_MtoVersiones::cajasNoEnterasRechazadas()
{
    QFETCH(QString, tipo);
    QFETCH(QString, formulario);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, aviso);
    abrir(TestEngine::SQLite);
    // A header that already exists makes any unwanted update visible in the comparison.
    Conexion().execute(
        QStringLiteral("insert into cabecera_version (codigo, tipo_programa, "
                       "nombre, x, Y, activo) values (5, '1', 'frmFecha', 1, 2, 0)"));
    // Read before the counter reset, so this read does not count against the editor.
    const QStringList antes = cabeceras();
    // Typed into the combo boxes as the user can.
    if (!tipo.isEmpty())
        m_f->ctl<QComboBox>(QStringLiteral("cb_Version"))->setEditText(tipo);
    // setEditText emits no activated, unlike elegir, so the editor sees only the typed text.
    m_f->ctl<QComboBox>(QStringLiteral("cb_Formularios"))->setEditText(formulario);
    escribir(*m_f, QStringLiteral("Text4"), x);
    escribir(*m_f, QStringLiteral("Text3"), y);
    m_c->sentencias = 0;
    clickControl(*m_f, QStringLiteral("aceptar"));
    QCOMPARE(m_c->sentencias, 0);
    // Exactly one warning, with the text this row expects.
    QCOMPARE(m_inst->dialogs().texts(), QStringList{aviso});
    QCOMPARE(cabeceras(), antes);
}

void tst_MtoVersiones::detalleNuevoYExistente_data()
{
    addEngineRows();
}

void tst_MtoVersiones::detalleNuevoYExistente()
{
    TEZ_FETCH_ENGINE(engine);
    abrir(engine);
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("3|Elite"));
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    elegirControl(*m_f, QStringLiteral("Label2"));
    // Label2's design place is X 180 and Y 945.
    QCOMPARE(caja(*m_f, QStringLiteral("Text1")), QStringLiteral("180"));
    QCOMPARE(caja(*m_f, QStringLiteral("Text2")), QStringLiteral("945"));

    // A new row takes the design places, whatever was typed.
    escribir(*m_f, QStringLiteral("Text1"), QStringLiteral("999"));
    clickControl(*m_f, QStringLiteral("Command2"));
    // Header 3, no container or button, label Label2 at 180,945, activo 0 and type 3 from
    // "3|Elite".
    QCOMPARE(detalles(), (QStringList{"3;;0;0;;0;0;Label2;180;945;0;3"}));
    // The line goes and the control's boxes empty.
    QVERIFY(!controlesListados(*m_f).contains(QStringLiteral("Label2")));
    QCOMPARE(caja(*m_f, QStringLiteral("Text1")), QString());
    QCOMPARE(caja(*m_f, QStringLiteral("Text2")), QString());

    // Choosing the screen again brings it back; a stored row takes what is typed.
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    QVERIFY(controlesListados(*m_f).contains(QStringLiteral("Label2")));
    elegirControl(*m_f, QStringLiteral("Label2"));
    escribir(*m_f, QStringLiteral("Text1"), QStringLiteral("50"));
    escribir(*m_f, QStringLiteral("Text2"), QStringLiteral("60"));
    // Check1 sets activo; it becomes 1 in the stored row.
    m_f->ctl<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
    clickControl(*m_f, QStringLiteral("Command2"));
    // An existing row takes the typed 50 and 60, and it is updated in place, not duplicated.
    QCOMPARE(detalles(), (QStringList{"3;;0;0;;0;0;Label2;50;60;1;3"}));
    // The box is cleared after the save.
    QVERIFY(!m_f->ctl<QCheckBox>(QStringLiteral("Check1"))->isChecked());
    QVERIFY(m_inst->dialogs().shown.isEmpty());
}

void tst_MtoVersiones::detalleDeMarcoYBoton()
{
    abrir(TestEngine::SQLite);
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("1|Estandar"));
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    // Without a control chosen nothing is stored.
    clickControl(*m_f, QStringLiteral("Command2"));
    QCOMPARE(m_inst->dialogs().texts(), QStringList{"Elija un control de la lista."});
    elegirControl(*m_f, QStringLiteral("fr_SeparacionH1"));
    clickControl(*m_f, QStringLiteral("Command2"));
    elegirControl(*m_f, QStringLiteral("command1"));
    clickControl(*m_f, QStringLiteral("Command2"));
    // The button row stores its design place, 5130,1965, under boton. The frame row fills only
    // contenedor and keeps zeros for its places. Both rows have type 1.
    QCOMPARE(
        detalles(),
        (QStringList{"3;;0;0;command1;5130;1965;;0;0;0;1", "3;fr_SeparacionH1;0;0;;0;0;;0;0;0;1"}));
}

void tst_MtoVersiones::detalleExistenteConCajaNoEntera()
{
    abrir(TestEngine::SQLite);
    elegir(*m_f, QStringLiteral("cb_Version"), QStringLiteral("1|Estandar"));
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    elegirControl(*m_f, QStringLiteral("Label1"));
    // The first save creates Label1's row, which becomes the baseline.
    clickControl(*m_f, QStringLiteral("Command2"));
    const QStringList antes = detalles();
    // Choosing the screen again brings Label1's line back after the save removed it.
    elegir(*m_f, QStringLiteral("cb_Formularios"), QStringLiteral("3|frmAviso"));
    elegirControl(*m_f, QStringLiteral("Label1"));
    escribir(*m_f, QStringLiteral("Text1"), QStringLiteral("1; drop table detalle_version"));
    clickControl(*m_f, QStringLiteral("Command2"));
    // The control's own warning, distinct from the one for the form's place.
    QCOMPARE(m_inst->dialogs().texts(),
             QStringList{"La posición X y la posición Y del control deben ser números enteros."});
    QCOMPARE(detalles(), antes);
    // The line stays for another try.
    QVERIFY(controlesListados(*m_f).contains(QStringLiteral("Label1")));
}

// QTEST_MAIN supplies main with a QApplication, which the widget tests need.
QTEST_MAIN(tst_MtoVersiones)
#include "tst_mtoversiones.moc"
