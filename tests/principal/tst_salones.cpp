/*
 * Tests the rooms-and-bars page of the options form, from the selection panel through the record
 * page's modes, the table preview and the look chooser, to saving codes and table counts, and also
 * checks the table pictures that DibujosMesas writes. Prueba builds an installation on SQLite or
 * PostgreSQL with its rooms and tables emptied, a fixed clock and a pictures folder in the
 * globals. Rows are then seeded with insertarSala and insertarMesas. Pantalla opens
 * frmopciones1024 over an Index21024 menu and drives the page by control name or through
 * PaginaSalones directly. Results are read back from the database with cuenta, salonesGuardados or
 * direct queries, and from the fake dialogs and the error log.
 */
#include "MenuPruebas.h"

#include "DbError.h"
#include "DibujosMesas.h"
#include "Formats.h"
#include "PaginaSalones.h"
#include "Regional.h"
#include "frmopciones1024.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <thread>

using namespace MenuPruebas;

// Each private slot is a Qt Test function. A slot ending in _data supplies the rows that the slot
// of the same name reads with QFETCH, and cleanup runs after every test function and every data
// row.
class tst_Salones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fails the row if a modal window is still up, so a question left unanswered is reported here
    // instead of blocking the next test.
    void cleanup();

    void panelListsActiveRecordsInPositionOrder_data();
    void panelListsActiveRecordsInPositionOrder();
    void emptyListShowsItsNotice_data();
    void emptyListShowsItsNotice();

    void transitions_data();
    void transitions();
    void openSalesGuard_data();
    void openSalesGuard();
    void positionArrows_data();
    void positionArrows();
    void keyFilters_data();
    void keyFilters();

    void previewGrowsOneTablePerTick_data();
    void previewGrowsOneTablePerTick();
    void previewShowsEachNumberWithItsPicture_data();
    void previewShowsEachNumberWithItsPicture();
    void storedPictureFallbacks_data();
    void storedPictureFallbacks();
    void lookChooser_data();
    void lookChooser();
    void chooserStaysWithTheRoomSaved_data();
    void chooserStaysWithTheRoomSaved();
    void choiceKeepsTheBoxesAsTyped();

    void newCodes_data();
    void newCodes();
    void tableCountChanges_data();
    void tableCountChanges();
    // The rows come from addEngineRows, and the test reads its engine with TEZ_FETCH_ENGINE, as
    // the engine-parameterised tests with their own data do.
    void changeKeepsTablesAndFillsEmptyBoxes_data() { addEngineRows(); }
    void changeKeepsTablesAndFillsEmptyBoxes();
    void nonPositiveTableCountIsRefused();
    void newBarHasNoTables_data() { addEngineRows(); }
    void newBarHasNoTables();
    // No data rows: it runs only on PostgreSQL and skips itself when no test server is configured.
    void twoComputersGetTwoCodes();

    void tablePicturesAreGifs();
};

namespace {

// One row of salones as a test wants it. The defaults describe an active room, not a bar, with no
// surcharge and empty picture and floor strings. The QVariant fields let a test store NULL, as a
// row older than the position column would have.
struct Sala
{
    // Written both as codigo and as NumSalon, so a room's number always equals its code in these
    // tests.
    qlonglong codigo;
    QString nombre;
    QVariant posicion;
    bool barra = false;
    bool activo = true;
    QVariant recargo = 0.0;
    // Read relative to the pictures folder by the page, so a value such as "../x.gif" points
    // outside it.
    QVariant imagen = QStringLiteral("");
    QVariant suelo = QStringLiteral("");
};

// Booleans are stored as -1 for true and 0 for false, the form the page's queries and these tests'
// expectations use, and the capacity is always 20.
void insertarSala(Connection &c, const Sala &s)
{
    c.execute(QStringLiteral("insert into salones (codigo, NumSalon, nombre, imagen, capacidad, "
                             "Recargo, activo, barra, posicion, Suelo) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {s.codigo,
               s.codigo,
               s.nombre,
               s.imagen,
               20,
               s.recargo,
               s.activo ? -1 : 0,
               s.barra ? -1 : 0,
               s.posicion,
               s.suelo});
}

// `n` tables of a room, numbered from 1, codes from `primerCodigo`; each with a name and a
// designer position so that a save that rewrites them shows.
void insertarMesas(Connection &c,
                   qlonglong salon,
                   int n,
                   qlonglong primerCodigo,
                   const QString &imagen = QStringLiteral("mesa1.gif"),
                   int tipo = 0)
{
    // Codes run consecutively from primerCodigo and NumMesa from 1. For example, n = 2 and
    // primerCodigo = 4 give codes 4 and 5, named M1 and M2, at designer positions (10, 5) and (20,
    // 10). The colour is empty and the capacity is 4.
    for (int i = 1; i <= n; ++i)
        c.execute(QStringLiteral("insert into mesas (codigo, salon, NumMesa, capacidad, imagen, "
                                 "Color, nombre, Pos_X, Pos_Y, TipoMesa) "
                                 "values (?, ?, ?, 4, ?, '', ?, ?, ?, ?)"),
                  {primerCodigo + i - 1,
                   salon,
                   i,
                   imagen,
                   QStringLiteral("M%1").arg(i),
                   10.0 * i,
                   5.0 * i,
                   tipo});
}

// The database side of a test. Build it before Pantalla so the globals it sets and the rows it
// removes are in place when the form first reads them.
struct Prueba
{
    Instalacion i;
    // The engine defaults to SQLite. The engine-parameterised tests pass PostgreSQL as well, so
    // both back ends run the same steps.
    explicit Prueba(TestEngine engine = TestEngine::SQLite)
        : i(engine, QStringLiteral("RESTAURANTE"))
    {
        // A fixed clock, so anything the page stamps with the time is the same on every run.
        i.inst.clock().set(QDateTime(QDate(2026, 6, 9), QTime(12, 0)));
        // The trailing slash lets the page append a file name directly, which is why the panel's
        // pictures read "F/sala.gif" once a test sets the folder to "F/".
        Globales().RutaFotos = i.carpeta(QStringLiteral("fotos")) + QLatin1Char('/');
        // The installation's demo rooms are not this test's.
        i.c().execute(QStringLiteral("delete from salones"));
        // Clearing both tables makes code numbering start from nothing: newCodes expects code 1 on
        // an empty table, and the count checks see only the rows each test inserts.
        i.c().execute(QStringLiteral("delete from mesas"));
    }
    Connection &c() { return i.c(); }
};

struct Pantalla
{
    // Declared before f because f is built from a reference to the menu, and members are
    // constructed in declaration order.
    std::unique_ptr<Index21024> menu = std::make_unique<Index21024>();
    std::unique_ptr<frmopciones1024> f = std::make_unique<frmopciones1024>(*menu);

    Pantalla()
    {
        // Shown without blocking, so the test keeps control of the event loop. It waits for
        // activation so clicks and keys reach a window that is ready.
        f->showModeless();
        waitUntilActive(f.get());
        // The preview's steps come as fast as the event loop turns.
        f->timer(QStringLiteral("timerMesa"))->setInterval(0);
    }
    // The form goes first, then the menu it was built on.
    ~Pantalla()
    {
        f.reset();
        menu.reset();
    }
    PaginaSalones &p() const { return f->paginaSalones(); }
    bool visible(const char *nombre, int indice = -1) const
    {
        // isVisibleTo the form, not isVisible: the answer depends on the control and its parent
        // frames inside the form, so a control in a hidden frame counts as hidden.
        return f->control(QString::fromUtf8(nombre), indice)->isVisibleTo(f.get());
    }
    QLineEdit *caja(const char *nombre) const
    {
        return f->ctl<QLineEdit>(QString::fromUtf8(nombre));
    }
    void clic(const char *nombre) const { clickControl(*f, QString::fromUtf8(nombre)); }
    // Clears the box first, so it ends with exactly what passes through the page's key handling;
    // keyFilters relies on the same path.
    void escribir(const char *nombre, const QString &texto) const
    {
        caja(nombre)->clear();
        typeInto(*f, QString::fromUtf8(nombre), texto);
    }
    int botonesMesa() const
    {
        // Counts visible buttons of the imgMesa array, not array elements, because element 0 stays
        // in the form when no table is shown: after leaving a record the array still has one
        // index.
        int n = 0;
        for (int i : f->elementIndices(QStringLiteral("imgMesa")))
            n += f->control(QStringLiteral("imgMesa"), i)->isVisibleTo(f.get()) ? 1 : 0;
        return n;
    }
    // Runs the preview to its end.
    void esperarVista() const
    {
        // The preview adds tables on each tick of timerMesa and stops the timer once done, so
        // waiting for the timer to go idle (up to ten seconds) waits for the whole preview.
        QTimer *t = f->timer(QStringLiteral("timerMesa"));
        QTRY_VERIFY_WITH_TIMEOUT(!t->isActive(), 10000);
    }
    QString posicion() const { return f->ctl<QLabel>(QStringLiteral("lblpospelab"))->text(); }
};

// Takes the first column of the first row as an int. A NULL result reads as 0 through
// QVariant::toInt.
int cuenta(Prueba &p, const QString &sql, const QVariantList &v = {})
{
    return p.c().scalar(sql, v).toInt();
}

// Presses the selection panel's button of that room or bar.
void pulsarEnPanel(const Pantalla &s, const QString &codigo)
{
    auto *panel = s.f->ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
    QVERIFY(s.visible("frSeleccioneSalon"));
    // Panel buttons are in the same order as the page's records, so the button index that matches
    // the record whose Codigo equals the text is the one to click.
    for (int k = 0; k < panel->buttonCount(); ++k)
        if (s.p().botonesSalones().at(k).Codigo == codigo) {
            panel->button(k)->click();
            return;
        }
    // QFAIL here ends only this helper, so callers check QTest::currentTestFailed before going on.
    QFAIL(qPrintable(QStringLiteral("no button for ") + codigo));
}

// "HUERTO", 8 seats, 2 tables, saved as a new room: the page shows it with the look chooser.
void guardarHuerto(const Pantalla &s)
{
    // Opens the room list (true means rooms, not bars), presses the new-room button, fills name,
    // capacity and table count, and accepts.
    s.p().AbrirSalonesBarras(true);
    s.clic("Command5");
    s.escribir("txtNombreSalon", QStringLiteral("HUERTO"));
    s.escribir("txtCapacidad", QStringLiteral("8"));
    s.escribir("txt_CapacidadMesas", QStringLiteral("2"));
    s.clic("cmd_aceptarSalones");
    // A new room with tables brings up the look chooser frame once it is saved. A QVERIFY failure
    // returns only from this helper, which is why callers check currentTestFailed.
    QVERIFY(s.visible("fr_ImgColor"));
}

// Every room and bar as "code name barra activo tables".
QStringList salonesGuardados(Prueba &p)
{
    QStringList out;
    // The subquery counts every mesas row of each room, pieces included, and rows come in code
    // order. Room 1 "COMEDOR", not a bar, active, with 3 tables reads "1 COMEDOR 0 -1 3".
    const Recordset rs = p.c().query(
        QStringLiteral("select s.codigo, s.nombre, s.barra, s.activo, (select count(*) from "
                       "mesas m where m.salon = s.codigo) from salones s order by s.codigo"));
    for (int i = 0; i < rs.RecordCount(); ++i) {
        QStringList campos;
        for (const QVariant &v : rs.row(i))
            campos << v.toString();
        out << campos.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

void tst_Salones::cleanup()
{
    QVERIFY(!QApplication::activeModalWidget());
}

// ---------------------------------------------------------------------------------------------
// The selection panel

void tst_Salones::panelListsActiveRecordsInPositionOrder_data()
{
    // True lists rooms (cmd_Salones), false lists bars (cmd_barras).
    QTest::addColumn<bool>("salon");
    QTest::addColumn<QStringList>("esperado"); // "code:kind:value:picture" in list order
    const QString fotos = QStringLiteral("F/");
    // Rooms come ordered by position: 7 with a NULL position first, then 2 at 1, then 3 and 100
    // both at 2 in code order, and 1 at 3. Room 8 is inactive and left out. Room 3 carries its
    // surcharge 5 as Valor and its picture under the folder. Room 100 is Tipo 2, and its
    // "../x.gif" is replaced by defecto.gif. An empty picture gives the bare folder, and a NULL
    // one gives nothing.
    QTest::newRow("rooms")
        << true
        << QStringList{
               "7:0:0:", "2:0:0:F/", "3:0:5:F/sala.gif", "100:2:0:F/defecto.gif", "1:0:0:F/"};
    // Bars are Tipo 1, ordered by their positions 20 to 22.
    QTest::newRow("bars") << false << QStringList{"20:1:0:F/", "21:1:0:F/", "22:1:0:F/"};
}

void tst_Salones::panelListsActiveRecordsInPositionOrder()
{
    QFETCH(bool, salon);
    QFETCH(QStringList, esperado);
    Prueba p;
    Connection &c = p.c();
    // Positions 3, 1 and 2, a row older than the position column, the reserved room with a
    // picture path that leaves the pictures folder, a deleted room and three bars.
    insertarSala(c, {1, "Terraza", 3});
    insertarSala(c, {2, "Comedor", 1});
    insertarSala(c, {3, "Salon VIP", 2, false, true, 5.0, "sala.gif"});
    insertarSala(c, {7, "Antigua", QVariant(), false, true, QVariant(), QVariant()});
    insertarSala(c, {100, "Reservado", 2, false, true, 0.0, "../x.gif"});
    insertarSala(c, {8, "Cerrado", 0, false, false});
    for (int b = 20; b <= 22; ++b)
        insertarSala(c, {b, QStringLiteral("Barra %1").arg(b), b, true});
    Globales().RutaFotos = QStringLiteral("F/");
    Pantalla s;
    s.clic(salon ? "cmd_Salones" : "cmd_barras");

    const QVector<DatosBotonPanel> &b = s.p().botonesSalones();
    // One record more than the rows listed: the page keeps an empty record at the end of the list.
    QCOMPARE(b.size(), esperado.size() + 1);
    QStringList visto;
    for (int k = 0; k < esperado.size(); ++k)
        visto << QStringLiteral("%1:%2:%3:%4")
                     .arg(b[k].Codigo)
                     .arg(b[k].Tipo)
                     .arg(b[k].Valor)
                     .arg(b[k].Imagen);
    QCOMPARE(visto, esperado);
    // The trailing record is empty and the panel shows one button per listed row.
    QVERIFY(b.last().Codigo.isEmpty() && b.last().Caption.isEmpty() && b.last().Tipo == 0);
    // The trailing record gets no button.
    QCOMPARE(s.f->ctl<ButtonPanel>(QStringLiteral("PanelSalones"))->buttonCount(), esperado.size());
    QVERIFY(!s.visible("frNoSalones"));
    // Label2 shows only for rooms, and Label3 and the new-bar button Command6 only for bars.
    QCOMPARE(s.visible("Label2"), salon);
    QCOMPARE(s.visible("Label3"), !salon);
    QCOMPARE(s.visible("Command6"), !salon);
}

void tst_Salones::emptyListShowsItsNotice_data()
{
    QTest::addColumn<bool>("salon");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("rooms") << true << "lblInfoSalon";
    QTest::newRow("bars") << false << "lblInfoBarra";
}

void tst_Salones::emptyListShowsItsNotice()
{
    QFETCH(bool, salon);
    QFETCH(QString, aviso);
    Prueba p;
    // Only the other kind, and a deleted one of this kind.
    insertarSala(p.c(), {1, "Otro", 1, salon});
    // Same kind as the list, but inactive, so it must not count either.
    insertarSala(p.c(), {2, "Borrado", 1, !salon, false});
    Pantalla s;
    s.clic(salon ? "cmd_Salones" : "cmd_barras");
    QVERIFY(s.visible("frNoSalones"));
    QVERIFY(s.f->control(aviso)->isVisibleTo(s.f.get()));
    // Only the trailing empty record is left, and the panel has no buttons.
    QCOMPARE(s.p().botonesSalones().size(), 1);
    QCOMPARE(s.f->ctl<ButtonPanel>(QStringLiteral("PanelSalones"))->buttonCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The record page's modes

void tst_Salones::transitions_data()
{
    // Steps: "salones", "panel:N" (a panel button), "nuevo", "modificar", "eliminar",
    // "cancelar", "aceptar", "salir" (record page), "salirSeleccion", "nombre:X", "mesas:N".
    QTest::addColumn<QStringList>("pasos");
    // True when the selection frame frSeleccioneSalon is showing at the end.
    QTest::addColumn<bool>("seleccion"); // selection page on top
    QTest::addColumn<bool>("cambios");   // edit mode
    // The page's operacionSalon as an int. These rows expect 1 after new, 2 after change or
    // delete, and 0 when no operation is pending.
    QTest::addColumn<int>("operacion");
    // marcaEliminar, which only the delete button sets.
    QTest::addColumn<bool>("marca");
    // "total rows/active rows" in salones at the end. Both rooms start active, so the starting
    // state is "2/2".
    QTest::addColumn<QString>("salones"); // "rows/active" afterwards (2/2 before)

    const auto fila = [](const char *nombre,
                         const QStringList &pasos,
                         bool seleccion,
                         bool cambios,
                         int operacion,
                         bool marca,
                         const char *salones) {
        QTest::newRow(nombre) << pasos << seleccion << cambios << operacion << marca
                              << QString::fromLatin1(salones);
    };
    // Each row is name, steps, then the expected selection frame, edit mode, operation, delete
    // mark and room counts.
    fila("opening", {"salones"}, true, false, 0, false, "2/2");
    fila("panel button", {"salones", "panel:1"}, false, false, 0, false, "2/2");
    fila("new", {"salones", "nuevo"}, false, true, 1, false, "2/2");
    fila("change", {"salones", "panel:1", "modificar"}, false, true, 2, false, "2/2");
    fila("delete", {"salones", "panel:1", "eliminar"}, false, true, 2, true, "2/2");
    fila("leave the record", {"salones", "panel:1", "salir"}, true, false, 0, false, "2/2");
    fila("leave the selection", {"salones", "salirSeleccion"}, true, false, 0, false, "2/2");
    // An accepted deletion keeps the row and marks it inactive ("2/1"), then returns to the
    // selection page.
    fila("delete accepted",
         {"salones", "panel:1", "eliminar", "aceptar"},
         true,
         false,
         0,
         false,
         "2/1");
    // An accepted change stays on the record page, unlike an accepted deletion.
    fila("change accepted",
         {"salones", "panel:1", "modificar", "nombre:Patio", "aceptar"},
         false,
         false,
         0,
         false,
         "2/2");
    // Cancel out of a change returns to the selection page with nothing pending.
    fila("cancel", {"salones", "panel:1", "modificar", "cancelar"}, true, false, 0, false, "2/2");
    // A deletion abandoned does not reach the next room chosen, nor does a new record.
    fila("delete, cancel, other room",
         {"salones", "panel:1", "eliminar", "cancelar", "panel:2"},
         false,
         false,
         0,
         false,
         "2/2");
    fila("delete, cancel, other room changed",
         {"salones", "panel:1", "eliminar", "cancelar", "panel:2", "modificar", "aceptar"},
         false,
         false,
         0,
         false,
         "2/2");
    fila("new, cancel, room changed",
         {"salones", "nuevo", "nombre:Nuevo", "cancelar", "panel:1", "modificar", "aceptar"},
         false,
         false,
         0,
         false,
         "2/2");
    // Reopening the list drops the pending deletion: no mark, no edit mode.
    fila("delete, reopen",
         {"salones", "panel:1", "eliminar", "salones"},
         true,
         false,
         0,
         false,
         "2/2");
    // A new room with two tables adds one active row ("3/3"). The table check below only counts
    // rooms 1 and 2, so its tables do not change that count.
    fila("new accepted",
         {"salones", "nuevo", "nombre:Nuevo", "mesas:2", "aceptar"},
         false,
         false,
         0,
         false,
         "3/3");
}

void tst_Salones::transitions()
{
    QFETCH(QStringList, pasos);
    QFETCH(bool, seleccion);
    QFETCH(bool, cambios);
    QFETCH(int, operacion);
    QFETCH(bool, marca);
    QFETCH(QString, salones);
    Prueba p;
    insertarSala(p.c(), {1, "Comedor", 1});
    insertarSala(p.c(), {2, "Terraza", 2});
    insertarMesas(p.c(), 1, 3, 1);
    insertarMesas(p.c(), 2, 2, 4);
    Pantalla s;
    // Steps run in order, and an unknown step name fails at the button mapping below.
    for (const QString &paso : pasos) {
        if (paso == QLatin1String("salones"))
            s.p().AbrirSalonesBarras(true);
        else if (paso.startsWith(QLatin1String("panel:"))) {
            auto *panel = s.f->ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
            QVERIFY(s.visible("frSeleccioneSalon"));
            int boton = -1;
            // mid(6) strips "panel:", so "panel:2" looks for the record whose code is "2".
            for (int k = 0; k < panel->buttonCount(); ++k)
                if (s.p().botonesSalones().at(k).Codigo == paso.mid(6))
                    boton = k;
            QVERIFY(boton >= 0);
            panel->button(boton)->click();
        } else if (paso.startsWith(QLatin1String("nombre:")))
            s.escribir("txtNombreSalon", paso.mid(7));
        else if (paso.startsWith(QLatin1String("mesas:")))
            s.escribir("txt_CapacidadMesas", paso.mid(6));
        else {
            // Maps the remaining step names to the page's button names. Anything else yields
            // nullptr and fails the row with the step's text.
            const char *boton = paso == QLatin1String("nuevo")            ? "Command5"
                                : paso == QLatin1String("modificar")      ? "cmd_modificar"
                                : paso == QLatin1String("eliminar")       ? "cmdEliminarSalon"
                                : paso == QLatin1String("cancelar")       ? "cmd_cancelarSalones"
                                : paso == QLatin1String("aceptar")        ? "cmd_aceptarSalones"
                                : paso == QLatin1String("salir")          ? "cmdSalir"
                                : paso == QLatin1String("salirSeleccion") ? "Command2"
                                                                          : nullptr;
            QVERIFY2(boton, qPrintable(paso));
            // A button must be in view to be pressed, as a user would need. Command2 is exempt
            // because salirSeleccion is pressed from the selection frame.
            QVERIFY2(s.visible(boton) || paso == QLatin1String("salirSeleccion"), boton);
            s.clic(boton);
        }
    }
    // Leaving the selection closes the page's data frame, so there the test checks that frame
    // instead of the selection frame.
    if (pasos.last() == QLatin1String("salirSeleccion"))
        QVERIFY(!s.visible("fr_DatosSalones"));
    else
        QCOMPARE(s.visible("frSeleccioneSalon"), seleccion);
    QCOMPARE(s.p().modoCambios(), cambios);
    QCOMPARE(int(s.p().operacionSalon()), operacion);
    QCOMPARE(s.p().marcaEliminar(), marca);
    const QString visto
        = QStringLiteral("%1/%2")
              .arg(cuenta(p, QStringLiteral("select count(*) from salones")))
              .arg(cuenta(p, QStringLiteral("select count(*) from salones where activo = -1")));
    QCOMPARE(visto, salones);
    // No step of these duplicates or loses a table.
    QCOMPARE(cuenta(p, QStringLiteral("select count(*) from mesas where salon in (1, 2)")), 5);
    // The error log stays empty through every sequence.
    QVERIFY(p.i.log().isEmpty());
}

void tst_Salones::openSalesGuard_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("enAceptar"); // the sales open between the start and Aceptar
    // For each engine and each of the change and delete buttons there are four rows: OK or Cancel,
    // with the sales open before the page opens or only before Aceptar.
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        for (const char *boton : {"cmd_modificar", "cmdEliminarSalon"}) {
            for (bool ok : {true, false})
                QTest::addRow("%s %s %s", nombre, boton, ok ? "ok" : "cancel")
                    << engine << QString::fromLatin1(boton) << ok << false;
            for (bool ok : {true, false})
                QTest::addRow("%s %s at Aceptar, %s", nombre, boton, ok ? "ok" : "cancel")
                    << engine << QString::fromLatin1(boton) << ok << true;
        }
    }
}

void tst_Salones::openSalesGuard()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, boton);
    QFETCH(bool, ok);
    QFETCH(bool, enAceptar);
    Prueba p(engine);
    Connection &c = p.c();
    insertarSala(c, {1, "Comedor", 1});
    insertarSala(c, {2, "Terraza", 2});
    insertarMesas(c, 1, 2, 1);
    // Each line of the array is {sale number, room, line count}: sales 11 and 12 in room 1 with 2
    // lines each (4 lines), and sale 13 in room 2 with 1 line.
    const auto abrirVentas = [&] {
        // Two open sales of room 1 with two lines each, one of room 2 with one line.
        const int ventas[][3] = {{11, 1, 2}, {12, 1, 2}, {13, 2, 1}};
        for (const auto &v : ventas) {
            c.execute(QStringLiteral(
                          "insert into cabecera_factura_temp (Numero, Zona_Venta) values (?, ?)"),
                      {v[0], v[1]});
            for (int l = 0; l < v[2]; ++l)
                c.execute(
                    QStringLiteral(
                        "insert into detalle_factura_temp (codigo, Num_Factura) values (?, ?)"),
                    {QStringLiteral("P%1").arg(l), v[0]});
        }
    };
    // With enAceptar the sales appear only after the page has entered edit mode, so the question
    // must come at Aceptar, not at the button.
    if (!enAceptar)
        abrirVentas();
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    s.p().MostrarRegistro(QStringLiteral("1"));
    // Queues the answer the fake dialogs give to the next question: true for OK, false for Cancel.
    p.i.inst.dialogs().answers = {ok};
    s.clic(qPrintable(boton));
    if (enAceptar) {
        // No sales yet, so the button asks nothing and enters edit mode at once.
        QVERIFY(p.i.inst.dialogs().shown.isEmpty());
        QVERIFY(s.p().modoCambios());
        abrirVentas();
        p.i.inst.dialogs().answers = {ok};
        s.clic("cmd_aceptarSalones");
    }
    // Exactly one question in every row, whether it came at the button or at Aceptar.
    QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
    const FakeDialogs::Shown &pregunta = p.i.inst.dialogs().shown.first();
    QVERIFY(pregunta.question);
    const bool eliminar = boton == QLatin1String("cmdEliminarSalon");
    // The title and wording name the operation, so the change and delete paths are told apart.
    QCOMPARE(pregunta.title,
             eliminar ? QStringLiteral("Eliminacion de Salon")
                      : QStringLiteral("Modificacion de Salon"));
    QVERIFY(pregunta.text.contains(eliminar ? QStringLiteral("para poder eliminarlo")
                                            : QStringLiteral("para poder modificarlo")));

    const int cabeceras = cuenta(
        p, QStringLiteral("select count(*) from cabecera_factura_temp where zona_venta = 1"));
    const int lineas = cuenta(
        p,
        QStringLiteral("select count(*) from detalle_factura_temp where num_factura in (11, 12)"));
    // OK removes room 1's two open sales and their four lines, and Cancel leaves all of them.
    QCOMPARE(cabeceras, ok ? 0 : 2);
    QCOMPARE(lineas, ok ? 0 : 4);
    // The other room's sale is never touched.
    QCOMPARE(
        cuenta(p,
               QStringLiteral("select count(*) from detalle_factura_temp where num_factura = 13")),
        1);
    // The guard at the start leaves the page in browse mode; at Aceptar, Cancel keeps the
    // edit and changes nothing, and OK makes the change or the deletion with the sales.
    const bool guardado = enAceptar && ok;
    // Only Cancel at Aceptar leaves the page in edit mode. Cancel at the button never enters it,
    // and OK at Aceptar saves and leaves it.
    QCOMPARE(s.p().modoCambios(), enAceptar && !ok);
    // A saved deletion marks room 1 inactive, so one active room remains; in every other row both
    // stay active.
    QCOMPARE(cuenta(p, QStringLiteral("select count(*) from salones where activo = -1")),
             guardado && eliminar ? 1 : 2);
    // With the sales gone after OK at the button, a second press proceeds without a question. The
    // delete mark is set only for the delete button.
    if (!enAceptar && ok) {
        // With the sales gone the button starts what it says.
        s.clic(qPrintable(boton));
        QVERIFY(s.p().modoCambios());
        QCOMPARE(s.p().marcaEliminar(), eliminar);
    }
}

void tst_Salones::positionArrows_data()
{
    // The position stored for room 1, NULL included.
    QTest::addColumn<QVariant>("guardada");
    QTest::addColumn<QString>("clics"); // "<" and ">" in order
    QTest::addColumn<QString>("posicion");
    // Whether the left arrow bt_antpelab shows at the end: hidden at 0, shown above it.
    QTest::addColumn<bool>("flechaIzquierda");

    QTest::newRow("shown at 0") << QVariant(0) << ""
                                << "0" << false;
    // A NULL position shows as 0.
    QTest::newRow("shown Null") << QVariant() << ""
                                << "0" << false;
    QTest::newRow("shown at 3") << QVariant(3) << ""
                                << "3" << true;
    QTest::newRow("1 down to 0") << QVariant(1) << "<"
                                 << "0" << false;
    // Left at 0 does nothing: two presses still give 0.
    QTest::newRow("0 stays 0") << QVariant(0) << "<<"
                               << "0" << false;
    QTest::newRow("up brings the arrow back") << QVariant(0) << ">"
                                              << "1" << true;
    // From 2, two presses right reach 4 and one left brings it back to 3.
    QTest::newRow("up and down") << QVariant(2) << ">><"
                                 << "3" << true;
}

void tst_Salones::positionArrows()
{
    QFETCH(QVariant, guardada);
    QFETCH(QString, clics);
    QFETCH(QString, posicion);
    QFETCH(bool, flechaIzquierda);
    Prueba p;
    // Room 1 is stored with the row's position and one table.
    insertarSala(p.c(), {1, "Comedor", guardada});
    insertarMesas(p.c(), 1, 1, 1);
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    // A room at 5 shown before leaves its arrow behind.
    insertarSala(p.c(), {2, "Antes", 5});
    s.p().MostrarRegistro(QStringLiteral("2"));
    s.p().MostrarRegistro(QStringLiteral("1"));
    s.clic("cmd_modificar");
    // Each character presses one arrow: '<' the left one, '>' the right one.
    for (const QChar ch : clics) {
        auto *b = s.f->ctl<QAbstractButton>(ch == QLatin1Char('<') ? QStringLiteral("bt_antpelab")
                                                                   : QStringLiteral("bt_sigpelab"));
        b->click();
    }
    QCOMPARE(s.posicion(), posicion);
    QCOMPARE(s.visible("bt_antpelab"), flechaIzquierda);
    s.clic("cmd_aceptarSalones");
    // Aceptar stores the shown position, so the database value equals the label's number.
    QCOMPARE(cuenta(p, QStringLiteral("select posicion from salones where codigo = 1")),
             posicion.toInt());
}

void tst_Salones::keyFilters_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("tecleado");
    // The box's text after typing. M stands for the computer's decimal mark and O for the other
    // one; conMarcas replaces both before typing and comparing.
    QTest::addColumn<QString>("queda");
    // M: the computer's decimal mark, O: the other one.
    QTest::newRow("capacity: digits only, three") << "txtCapacidad"
                                                  << "1a2M34"
                                                  << "123";
    // A leading mark is refused and a later one kept: "M1M5" leaves "1M5".
    QTest::newRow("tables: mark not first") << "txt_CapacidadMesas"
                                            << "M1M5"
                                            << "1M5";
    // The other mark is turned into the computer's own: "2O5" leaves "2M5".
    QTest::newRow("surcharge: either mark") << "txt_recargo"
                                            << "2O5"
                                            << "2M5";
    // A second mark, the space and the letter are all dropped: "1M2M x" leaves "1M2".
    QTest::newRow("surcharge: one mark") << "txt_recargo"
                                         << "1M2M x"
                                         << "1M2";
}

namespace {
// Turns M into SeparadorDecimal and O into the other of '.' and ','. With ',' as the mark, "2O5"
// becomes "2.5" and "2M5" becomes "2,5".
QString conMarcas(QString texto)
{
    const QString marca = SeparadorDecimal();
    const QString otra = marca == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    return texto.replace(QLatin1Char('M'), marca).replace(QLatin1Char('O'), otra);
}
} // namespace

void tst_Salones::keyFilters()
{
    QFETCH(QString, caja);
    QFETCH(QString, tecleado);
    QFETCH(QString, queda);
    Prueba p;
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    // A new room record, so every box is empty and editable before typing.
    s.clic("Command5");
    s.escribir(qPrintable(caja), conMarcas(tecleado));
    QCOMPARE(s.caja(qPrintable(caja))->text(), conMarcas(queda));
}

// ---------------------------------------------------------------------------------------------
// The preview of the tables

// A table's picture leaves room for its number on its button, on a small screen as on a large one,
// and every table of the room shows the same picture at the same size.
void tst_Salones::previewShowsEachNumberWithItsPicture_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<bool>("primeraConColor");
    // Four screen sizes, each with and without a colour on the first table.
    for (const QSize s : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        QTest::addRow("%dx%d, as the demo's", s.width(), s.height()) << s << false;
        QTest::addRow("%dx%d, first table coloured", s.width(), s.height()) << s << true;
    }
}

void tst_Salones::previewShowsEachNumberWithItsPicture()
{
    QFETCH(QSize, pantalla);
    QFETCH(bool, primeraConColor);
    Prueba p;
    // The screen size is set before the form opens, so its layout is built for that size.
    p.i.inst.platform().setScreenSize(pantalla);
    insertarSala(p.c(), {1, "Comedor", 1});
    insertarMesas(p.c(), 1, 12, 1);
    // With a colour the first table's button carries its number beside the picture too;
    // without, it shows the picture alone.
    if (primeraConColor)
        p.c().execute(QStringLiteral("update mesas set Color = '255' where codigo = 1"));
    DibujosMesas::instalar(p.i.carpeta(QStringLiteral("fotos")));
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    s.p().MostrarRegistro(QStringLiteral("1"));
    s.esperarVista();
    QCOMPARE(s.botonesMesa(), 12);
    const QSize imagen = s.f->ctl<QPushButton>(QStringLiteral("imgMesa"), 0)->iconSize();
    for (int i = 0; i < 12; ++i) {
        auto *b = s.f->ctl<QPushButton>(QStringLiteral("imgMesa"), i);
        // Only button 0 without a colour has no text. Every other button shows its table number, i
        // + 1.
        QCOMPARE(b->text(), i == 0 && !primeraConColor ? QString() : QString::number(i + 1));
        QCOMPARE(b->iconSize(), imagen);
        QVERIFY(!b->icon().isNull());
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // Room needed beside the picture: the text's advance, plus 4 pixels, plus the icon width.
        // It must fit inside the push button's contents rectangle, and the icon height must fit
        // too.
        const int ancho = b->fontMetrics().horizontalAdvance(b->text()) + 4 + b->iconSize().width();
        QVERIFY2(ancho <= area.width() && b->iconSize().height() <= area.height(),
                 qPrintable(QStringLiteral("table %1: needs %2 px of %3")
                                .arg(i + 1)
                                .arg(ancho)
                                .arg(area.width())));
        // And the picture is not squeezed to nothing beside it.
        QVERIFY(b->iconSize().width() >= area.width() / 3);
    }
}

void tst_Salones::previewGrowsOneTablePerTick_data()
{
    QTest::addColumn<int>("mesas");
    // Rows of another TipoMesa in the same room, which must not count as tables.
    QTest::addColumn<int>("otras"); // tables of another tipoMesa
    QTest::addColumn<int>("botones");
    QTest::addColumn<bool>("ymas");
    // Rows: tables of type 0, other rows, visible buttons at the end, and whether the "and more"
    // label lblYmas shows.
    QTest::newRow("1") << 1 << 0 << 1 << false;
    QTest::newRow("5") << 5 << 0 << 5 << false;
    QTest::newRow("23") << 23 << 0 << 23 << false;
    // The preview stops at 23 buttons, and lblYmas shows for anything beyond: 24 and 30 tables
    // both end with 23 buttons and the label.
    QTest::newRow("24") << 24 << 0 << 23 << true;
    QTest::newRow("30") << 30 << 0 << 23 << true;
    QTest::newRow("none of type 0") << 0 << 3 << 0 << false;
    // The box counts ten tables: nothing more to tell.
    QTest::newRow("10 of type 0 among 30") << 10 << 20 << 10 << false;
}

void tst_Salones::previewGrowsOneTablePerTick()
{
    QFETCH(int, mesas);
    QFETCH(int, otras);
    QFETCH(int, botones);
    QFETCH(bool, ymas);
    Prueba p;
    insertarSala(p.c(), {1, "Comedor", 1});
    insertarMesas(p.c(), 1, mesas, 1);
    // The other rows are given codes 501 onwards, NumMesa 101 onwards and TipoMesa 2, with an
    // empty picture.
    for (int i = 1; i <= otras; ++i)
        p.c().execute(QStringLiteral("insert into mesas (codigo, salon, NumMesa, TipoMesa, imagen) "
                                     "values (?, 1, ?, 2, '')"),
                      {500 + i, 100 + i});
    DibujosMesas::instalar(p.i.carpeta(QStringLiteral("fotos")));
    Pantalla s;
    // A 5 ms interval in place of Pantalla's 0, so the test can count the buttons between one tick
    // and the next.
    s.f->timer(QStringLiteral("timerMesa"))->setInterval(5);
    s.p().AbrirSalonesBarras(true);
    // The spy is attached before the record is shown, so no tick of this preview is missed.
    QSignalSpy pasos(s.f->timer(QStringLiteral("timerMesa")), &QTimer::timeout);
    s.p().MostrarRegistro(QStringLiteral("1"));
    // Pieces of another tipoMesa are no tables: the box counts the tables alone.
    QCOMPARE(s.caja("txt_CapacidadMesas")->text(), QString::number(mesas));
    // The first table shows at once, before any tick. A room with no tables shows none.
    QCOMPARE(s.botonesMesa(), mesas ? 1 : 0);
    if (mesas > 1) {
        // Each step adds one table.
        QVERIFY(pasos.wait(2000));
        QCOMPARE(s.botonesMesa(), 2);
        QVERIFY(pasos.wait(2000));
        // After the second tick a 2-table room still shows 2, hence qMin.
        QCOMPARE(s.botonesMesa(), qMin(3, mesas));
    }
    s.esperarVista();
    QCOMPARE(s.botonesMesa(), botones);
    QCOMPARE(s.visible("lblYmas"), ymas);
    if (botones > 1) {
        // The last button's label reads "Mesa N" for the N-th button, e.g. "Mesa 23" when 30
        // tables are capped at 23.
        QCOMPARE(s.f->ctl<QLabel>(QStringLiteral("lblMesaImagen"), botones - 1)->text(),
                 QStringLiteral("Mesa %1").arg(botones));
        // Further buttons carry the first one's picture.
        QVERIFY(
            !s.f->ctl<QAbstractButton>(QStringLiteral("imgMesa"), botones - 1)->icon().isNull());
        // Every button lies inside the preview.
        const QRect marco = s.f->control(QStringLiteral("frMesas"))->rect();
        for (int i = 0; i < botones; ++i)
            QVERIFY(marco.contains(s.f->control(QStringLiteral("imgMesa"), i)->geometry()));
    }
    // Leaving the record drops the preview.
    s.clic("cmdSalir");
    // Leaving the record removes the preview's buttons and leaves only element 0 of the array.
    QCOMPARE(s.f->elementIndices(QStringLiteral("imgMesa")).size(), 1);
    QVERIFY(p.i.log().isEmpty());
}

void tst_Salones::storedPictureFallbacks_data()
{
    QTest::addColumn<QString>("imagen");
    QTest::addColumn<QStringList>("enFotos");
    QTest::addColumn<QStringList>("enPrograma");
    // Rows: the picture stored on the tables, files present in the pictures folder and in the
    // installation folder, and the file whose picture button 0 should show.
    QTest::addColumn<QString>("dibujo"); // the picture button 0 shows; "" = none

    QTest::newRow("in the pictures folder")
        << "mesa2.gif" << QStringList{"mesa2.gif", "defecto.gif"} << QStringList{} << "mesa2.gif";
    // The file is found outside the pictures folder and copied in, so the button shows it.
    QTest::newRow("copied from the program folder")
        << "mesa3.gif" << QStringList{"defecto.gif"} << QStringList{"mesa3.gif"} << "mesa3.gif";
    QTest::newRow("missing: fallback")
        << "mesa5.gif" << QStringList{"defecto.gif"} << QStringList{} << "defecto.gif";
    QTest::newRow("missing, no fallback") << "mesa5.gif" << QStringList{} << QStringList{} << "";
    // The name escapes the pictures folder, so defecto.gif is shown even though a mesa2.gif exists
    // in the installation folder.
    QTest::newRow("leaves the folder") << "../mesa2.gif" << QStringList{"defecto.gif"}
                                       << QStringList{"mesa2.gif"} << "defecto.gif";
    // An absolute path is not followed either, and the fallback shows.
    QTest::newRow("absolute path")
        << "/tmp/mesa2.gif" << QStringList{"defecto.gif"} << QStringList{} << "defecto.gif";
}

void tst_Salones::storedPictureFallbacks()
{
    QFETCH(QString, imagen);
    QFETCH(QStringList, enFotos);
    QFETCH(QStringList, enPrograma);
    QFETCH(QString, dibujo);
    Prueba p;
    const QString fotos = p.i.carpeta(QStringLiteral("fotos"));
    QDir().mkpath(fotos);
    for (const QString &a : enFotos)
        QVERIFY(DibujosMesas::escribirGif(QDir(fotos).filePath(a), DibujosMesas::dibujo(a)));
    for (const QString &a : enPrograma)
        QVERIFY(DibujosMesas::escribirGif(p.i.carpeta(a), DibujosMesas::dibujo(a)));
    insertarSala(p.c(), {1, "Comedor", 1});
    // Both tables of room 1 store the row's picture name.
    insertarMesas(p.c(), 1, 2, 1, imagen);
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    s.p().MostrarRegistro(QStringLiteral("1"));
    auto *boton = s.f->ctl<QAbstractButton>(QStringLiteral("imgMesa"), 0);
    QVERIFY(boton->isVisibleTo(s.f.get()));
    if (dibujo.isEmpty()) {
        QVERIFY(boton->icon().isNull());
    } else {
        QVERIFY(!boton->icon().isNull());
        // Icon and file are both converted to RGB32, so the centre pixels compare as the same
        // format.
        const QImage visto = boton->icon()
                                 .pixmap(DibujosMesas::Tamano)
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage esperado
            = QImage(QDir(fotos).filePath(dibujo)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(visto.pixel(visto.width() / 2, visto.height() / 2),
                 esperado.pixel(esperado.width() / 2, esperado.height() / 2));
    }
    // Nothing is written outside the pictures folder.
    QVERIFY(!QFile::exists(QDir(fotos).filePath(QStringLiteral("../../mesa2.gif"))));
    QVERIFY(p.i.log().isEmpty());
}

void tst_Salones::lookChooser_data()
{
    QTest::addColumn<TestEngine>("engine");
    // Indexes into the imgMesaTipo array, clicked in order; the last click decides the look.
    QTest::addColumn<QList<int>>("elecciones"); // image indexes clicked, in order
    QTest::addColumn<QStringList>("imagenes");  // per table in code order, "" = empty
    QTest::addColumn<QStringList>("colores");

    // Twelve colours, cycling through the first ten of coloresMesa: tables 11 and 12 get colours 1
    // and 2 again.
    QStringList paleta;
    for (int k = 0; k < 12; ++k)
        paleta << PaginaSalones::coloresMesa().at(k % 10);
    const QStringList vacias(12, QString());
    // Left without a choice, the new tables keep botonmesaC8.gif with no colour.
    const QStringList nuevas(12, QStringLiteral("botonmesaC8.gif"));
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        QTest::addRow("%s no choice keeps the look", nombre)
            << engine << QList<int>{} << nuevas << vacias;
        // In this data, index 3 stores mesa12.gif on all twelve tables with no colour.
        QTest::addRow("%s picture", nombre)
            << engine << QList<int>{3} << QStringList(12, QStringLiteral("mesa12.gif")) << vacias;
        // A picture then index 11: the later palette choice clears the pictures and stores the
        // cycling colours.
        QTest::addRow("%s palette after a picture", nombre)
            << engine << QList<int>{0, 11} << vacias << paleta;
    }
}

void tst_Salones::lookChooser()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QList<int>, elecciones);
    QFETCH(QStringList, imagenes);
    QFETCH(QStringList, colores);
    Prueba p(engine);
    // The pictures are in the program folder only; a choice copies its own.
    DibujosMesas::instalar(p.i.inst.programFolder());
    // Another room's tables take codes among this room's.
    insertarSala(p.c(), {1, "Comedor", 1});
    insertarMesas(p.c(), 1, 3, 1);
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    // A new room "Patio" with twelve tables; saving it opens the chooser without a selection
    // label.
    s.clic("Command5");
    s.escribir("txtNombreSalon", QStringLiteral("Patio"));
    s.escribir("txt_CapacidadMesas", QStringLiteral("12"));
    s.clic("cmd_aceptarSalones");
    QVERIFY(s.visible("fr_ImgColor"));
    QVERIFY(!s.visible("lblSeleccion"));
    // The chooser frame sits at Frame2's top-left corner, compared in twips.
    QCOMPARE(Form::twipsGeometry(s.f->control(QStringLiteral("fr_ImgColor"))).topLeft(),
             Form::twipsGeometry(s.f->control(QStringLiteral("Frame2"))).topLeft());
    for (int e : elecciones) {
        s.f->ctl<QAbstractButton>(QStringLiteral("imgMesaTipo"), e)->click();
        // Each choice restarts the preview, so it is run out before the next click.
        s.esperarVista();
    }
    if (!elecciones.isEmpty()) {
        QVERIFY(s.visible("lblSeleccion"));
        QCOMPARE(s.botonesMesa(), 12);
        // Index 11 is the palette; any other index chosen here is a picture.
        if (elecciones.last() == 11) {
            // The preview cycles the palette as the tables will store it.
            for (int k = 0; k < 12; ++k)
                QCOMPARE(Form::backColour(s.f->control(QStringLiteral("imgMesa"), k)),
                         PaginaSalones::coloresMesa().at(k % 10).toLongLong());
        } else {
            // The chosen picture has been copied from the program folder into the pictures folder.
            QVERIFY(QFile::exists(p.i.carpeta(QStringLiteral("fotos/")) + imagenes.first()));
        }
    }
    // Closing the chooser with its Aceptar stores the look on the room's tables.
    s.clic("cmd_AceptarTipoMesa");
    QVERIFY(!s.visible("fr_ImgColor"));
    // The new room's code, taken from the record shown, selects its tables.
    const qlonglong codigo = s.caja("txtCodigo")->text().toLongLong();
    const Recordset rs = p.c().query(
        QStringLiteral("select imagen, color from mesas where salon = ? order by codigo"),
        {codigo});
    QStringList vistasImagen, vistosColor;
    for (int k = 0; k < rs.RecordCount(); ++k) {
        vistasImagen << rs.row(k).at(0).toString();
        vistosColor << rs.row(k).at(1).toString();
    }
    QCOMPARE(vistasImagen, imagenes);
    QCOMPARE(vistosColor, colores);
    // The other room's tables keep theirs.
    QCOMPARE(cuenta(p,
                    QStringLiteral(
                        "select count(*) from mesas where salon = 1 and imagen = 'mesa1.gif'")),
             3);
}

// The chooser opens over the room just saved. Left without a choice, that room keeps its
// tables' look, and nothing of it reaches the next record: a new room or bar is stored as
// typed (an empty room is refused), another room keeps its tables' look.
void tst_Salones::chooserStaysWithTheRoomSaved_data()
{
    // Buttons pressed on the room just saved, each of which must be in view.
    QTest::addColumn<QStringList>("salida");  // steps that leave the room saved
    // "nuevo" alone, "nuevo:name:tables", "barra:name" for a new bar, or "panel:code" to press
    // that record's button.
    QTest::addColumn<QString>("siguiente");   // "nuevo[:name:tables]", "barra:name", "panel:code"
    QTest::addColumn<QStringList>("salones"); // afterwards
    // True when the new room is refused as empty, shown as one message.
    QTest::addColumn<bool>("rehusado");       // the new room refused as empty

    // Saved rows read "code name barra activo tables", as salonesGuardados builds them.
    const QString comedor = QStringLiteral("1 COMEDOR 0 -1 3");
    const QString huerto = QStringLiteral("2 HUERTO 0 -1 2");
    const QStringList salir{QStringLiteral("cmdSalir")};
    QTest::newRow("Salir, new room") << salir << "nuevo" << QStringList{comedor, huerto} << true;
    QTest::newRow("Salir, new room typed")
        << salir << "nuevo:PATIO:3" << QStringList{comedor, huerto, "3 PATIO 0 -1 3"} << false;
    QTest::newRow("Salir, new bar typed")
        << salir << "barra:BARRA" << QStringList{comedor, huerto, "3 BARRA -1 -1 0"} << false;
    QTest::newRow("Salir, another room")
        << salir << "panel:1" << QStringList{comedor, huerto} << false;
    QTest::newRow("Modificar, Cancelar, new room")
        << QStringList{"cmd_modificar", "cmd_cancelarSalones"} << "nuevo"
        << QStringList{comedor, huerto} << true;
    // Deleting HUERTO keeps its row and its 2 tables but marks it inactive (0).
    QTest::newRow("deleted, new room") << QStringList{"cmdEliminarSalon", "cmd_aceptarSalones"}
                                       << "nuevo" << QStringList{comedor, "2 HUERTO 0 0 2"} << true;
}

void tst_Salones::chooserStaysWithTheRoomSaved()
{
    QFETCH(QStringList, salida);
    QFETCH(QString, siguiente);
    QFETCH(QStringList, salones);
    QFETCH(bool, rehusado);
    Prueba p;
    insertarSala(p.c(), {1, "COMEDOR", 1});
    insertarMesas(p.c(), 1, 3, 1);
    DibujosMesas::instalar(p.i.inst.programFolder());
    Pantalla s;
    guardarHuerto(s);
    // guardarHuerto's checks return only from the helper, so a failure there ends the test here.
    if (QTest::currentTestFailed())
        return;
    for (const QString &boton : salida) {
        QVERIFY2(s.visible(qPrintable(boton)), qPrintable(boton));
        s.clic(qPrintable(boton));
    }

    // "nuevo:PATIO:3" splits into the step, the name and the table count, and missing parts are
    // simply not typed.
    const QStringList partes = siguiente.split(QLatin1Char(':'));
    if (partes.at(0) == QLatin1String("panel")) {
        pulsarEnPanel(s, partes.at(1));
        if (QTest::currentTestFailed())
            return;
    } else {
        if (partes.at(0) == QLatin1String("barra")) {
            // Bars are listed from the selection page: leave it, open the bar list, then use the
            // new-bar button Command6.
            s.clic("Command2");
            s.clic("cmd_barras");
        }
        const char *nuevo = partes.at(0) == QLatin1String("barra") ? "Command6" : "Command5";
        QVERIFY(s.visible(nuevo));
        s.clic(nuevo);
        // The new record's boxes start empty, with nothing carried over from HUERTO.
        for (const char *caja : {"txtNombreSalon", "txtCapacidad", "txt_CapacidadMesas"})
            QCOMPARE(s.caja(caja)->text(), QString());
        if (partes.size() > 1)
            s.escribir("txtNombreSalon", partes.at(1));
        if (partes.size() > 2)
            s.escribir("txt_CapacidadMesas", partes.at(2));
    }
    // If the chooser still shows over the next record, a look is clicked so that any leak into
    // saved tables shows in the count below.
    const bool selector = s.visible("fr_ImgColor");
    // What a user can touch: a look, when the chooser shows, then the "Aceptar" in view.
    if (selector) {
        s.f->ctl<QAbstractButton>(QStringLiteral("imgMesaTipo"), 2)->click();
        s.esperarVista();
    }
    // Only dialogs from the final Aceptar are counted.
    p.i.inst.dialogs().shown.clear();
    // A new record is saved with its Aceptar. A record chosen from the panel is only shown, and
    // the chooser's Aceptar is pressed only if the chooser appeared.
    if (partes.at(0) != QLatin1String("panel"))
        s.clic("cmd_aceptarSalones");
    else if (selector)
        s.clic("cmd_AceptarTipoMesa");

    QCOMPARE(salonesGuardados(p), salones);
    QCOMPARE(p.i.inst.dialogs().shown.size(), rehusado ? 1 : 0);
    // No table took a look: none was chosen for the room saved.
    QCOMPARE(cuenta(p,
                    QStringLiteral("select count(*) from mesas where imagen = case salon when 1 "
                                   "then 'mesa1.gif' else 'botonmesaC8.gif' end and "
                                   "coalesce(Color, '') = ''")),
             cuenta(p, QStringLiteral("select count(*) from mesas")));
    QVERIFY2(!selector, "the chooser of the room saved covers the next record");
}

// A look chosen while the room saved is being changed only shows in the preview: the boxes keep
// what is typed, and "Aceptar" stores it.
void tst_Salones::choiceKeepsTheBoxesAsTyped()
{
    Prueba p;
    DibujosMesas::instalar(p.i.inst.programFolder());
    Pantalla s;
    guardarHuerto(s);
    if (QTest::currentTestFailed())
        return;
    s.clic("cmd_modificar");
    QVERIFY(s.p().modoCambios());
    s.escribir("txtNombreSalon", QStringLiteral("HUERTO GRANDE"));
    // Four tables typed while the chooser is open for the saved two-table room.
    s.escribir("txt_CapacidadMesas", QStringLiteral("4"));
    QVERIFY(s.visible("fr_ImgColor"));
    s.f->ctl<QAbstractButton>(QStringLiteral("imgMesaTipo"), 11)->click();
    s.esperarVista();
    QVERIFY(s.visible("lblSeleccion"));
    // The preview shows the saved room's two tables, not the typed count, and the second one takes
    // the palette's second colour.
    QCOMPARE(s.botonesMesa(), 2);
    QCOMPARE(Form::backColour(s.f->control(QStringLiteral("imgMesa"), 1)),
             PaginaSalones::coloresMesa().at(1).toLongLong());
    // Choosing a look does not reload the record: the typed name and count stay.
    QCOMPARE(s.caja("txtNombreSalon")->text(), QStringLiteral("HUERTO GRANDE"));
    QCOMPARE(s.caja("txt_CapacidadMesas")->text(), QStringLiteral("4"));
    QVERIFY(s.p().modoCambios());
    s.clic("cmd_aceptarSalones");
    // Aceptar stores the typed values: the new name and four tables.
    QCOMPARE(salonesGuardados(p), QStringList{QStringLiteral("1 HUERTO GRANDE 0 -1 4")});
}

// ---------------------------------------------------------------------------------------------
// Saving

void tst_Salones::newCodes_data()
{
    QTest::addColumn<TestEngine>("engine");
    // Codes inserted first. Even ones are bars and code 3 is inactive, so both kinds and deleted
    // rows take part in the numbering.
    QTest::addColumn<QList<int>>("codigos"); // rows already there (deleted ones count)
    QTest::addColumn<bool>("barra");
    QTest::addColumn<int>("nuevo");
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        QTest::addRow("%s empty", nombre) << engine << QList<int>{} << false << 1;
        // The next code is one above the highest, leaving 100 out of account: with 3, 7 and 100 it
        // is 8.
        QTest::addRow("%s after 7 and 100", nombre)
            << engine << QList<int>{3, 7, 100} << false << 8;
        // After 99 the next code would be 100, which is passed over, so 101.
        QTest::addRow("%s after 99 skips 100", nombre) << engine << QList<int>{99} << false << 101;
        QTest::addRow("%s after 101", nombre) << engine << QList<int>{99, 100, 101} << false << 102;
        // Rooms and bars share one sequence: after bar 4, a new bar gets 5.
        QTest::addRow("%s bar shares the numbering", nombre)
            << engine << QList<int>{4} << true << 5;
    }
}

void tst_Salones::newCodes()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QList<int>, codigos);
    QFETCH(bool, barra);
    QFETCH(int, nuevo);
    Prueba p(engine);
    for (int c : codigos)
        insertarSala(p.c(), {c, QStringLiteral("S%1").arg(c), 1, c % 2 == 0, c != 3});
    Pantalla s;
    // True opens the room list and false the bar list; the new button then matches: Command5 for a
    // room, Command6 for a bar.
    s.p().AbrirSalonesBarras(!barra);
    s.clic(barra ? "Command6" : "Command5");
    s.escribir("txtNombreSalon", QStringLiteral("Nuevo"));
    // Capacity and surcharge left empty are stored as 1 and 0.
    s.escribir("txtCapacidad", QString());
    s.escribir("txt_recargo", QString());
    // Only a room takes a table count; it gets three tables and a bar none.
    if (!barra)
        s.escribir("txt_CapacidadMesas", QStringLiteral("3"));
    s.clic("cmd_aceptarSalones");
    const Recordset rs
        = p.c().query(QStringLiteral("select codigo, NumSalon, capacidad, Recargo, activo, barra "
                                     "from salones where nombre = 'Nuevo'"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.integer(QStringLiteral("codigo")), nuevo);
    QCOMPARE(rs.integer(QStringLiteral("NumSalon")), nuevo);
    QCOMPARE(rs.integer(QStringLiteral("capacidad")), 1);
    QCOMPARE(rs.number(QStringLiteral("Recargo")), 0.0);
    QCOMPARE(rs.integer(QStringLiteral("activo")), -1);
    QCOMPARE(rs.integer(QStringLiteral("barra")), barra ? -1 : 0);
    // The record shown after saving carries the new code and leaves edit mode.
    QCOMPARE(s.caja("txtCodigo")->text(), QString::number(nuevo));
    QCOMPARE(cuenta(p, QStringLiteral("select count(*) from mesas where salon = ?"), {nuevo}),
             barra ? 0 : 3);
    QVERIFY(!s.p().modoCambios());
}

void tst_Salones::tableCountChanges_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("antes");
    // NumMesa of TipoMesa 3 rows placed in room 1, which the page must not treat as tables.
    QTest::addColumn<QString>("piezas");  // NumMesa of the designer's pieces in the room
    QTest::addColumn<QString>("despues"); // typed into the table-count box
    QTest::addColumn<QString>("numeros"); // NumMesa of the room's tables afterwards
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        QTest::addRow("%s 10 to 12", nombre) << engine << 10 << ""
                                             << "12"
                                             << "1 2 3 4 5 6 7 8 9 10 11 12";
        QTest::addRow("%s 12 to 10", nombre) << engine << 12 << ""
                                             << "10"
                                             << "1 2 3 4 5 6 7 8 9 10";
        // "1M5" typed with the computer's mark leaves one table.
        QTest::addRow("%s 3 to 1M5", nombre) << engine << 3 << ""
                                             << "1M5"
                                             << "1";
        // Pieces are no tables: counted, deleted and numbered apart from them.
        QTest::addRow("%s 3 and 2 pieces, kept", nombre) << engine << 3 << "50 51"
                                                         << "3"
                                                         << "1 2 3";
        QTest::addRow("%s 3 and 2 pieces to 1", nombre) << engine << 3 << "50 51"
                                                        << "1"
                                                        << "1";
        QTest::addRow("%s 3 and 2 pieces to 6", nombre) << engine << 3 << "50 51"
                                                        << "6"
                                                        << "1 2 3 4 5 6";
        QTest::addRow("%s pieces only to 2", nombre) << engine << 0 << "50 51"
                                                     << "2"
                                                     << "1 2";
        // A piece already holds NumMesa 4, so going from 3 to 5 tables numbers the new ones 5 and
        // 6.
        QTest::addRow("%s piece numbered 4", nombre) << engine << 3 << "4"
                                                     << "5"
                                                     << "1 2 3 5 6";
    }
}

void tst_Salones::tableCountChanges()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, antes);
    QFETCH(QString, piezas);
    QFETCH(QString, despues);
    QFETCH(QString, numeros);
    Prueba p(engine);
    despues = conMarcas(despues);
    insertarSala(p.c(), {1, "Comedor", 1});
    insertarSala(p.c(), {2, "Terraza", 2});
    // The other room holds the highest table codes.
    insertarMesas(p.c(), 1, antes, 1);
    // Room 2's tables take codes 200 to 203, the highest in the database.
    insertarMesas(p.c(), 2, 4, 200);
    // Piece codes start at 150, between room 1's codes and room 2's.
    int codigoPieza = 150;
    for (const QString &n : piezas.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        p.c().execute(QStringLiteral("insert into mesas (codigo, salon, NumMesa, capacidad, "
                                     "imagen, Color, nombre, Pos_X, Pos_Y, TipoMesa) values (?, "
                                     "1, ?, 0, 'planta.gif', '', 'Planta', 7, 8, 3)"),
                      {codigoPieza++, n.toInt()});
    // Every row with a non-zero TipoMesa, in code order, read before and after saving so each
    // piece is compared as a whole row.
    const auto lasPiezas = [&] {
        return p.c().query(QStringLiteral("select * from mesas where TipoMesa <> 0 order by "
                                          "codigo"));
    };
    const Recordset piezasAntes = lasPiezas();
    const QString fila = QStringLiteral("select codigo, imagen, nombre, Pos_X from mesas where "
                                        "salon = 1 and NumMesa = ? and TipoMesa = 0");
    QList<QVector<QVariant>> originales;
    // The tables expected to survive are the first min(antes, tables afterwards) by NumMesa: for
    // 12 to 10, tables 1 to 10.
    for (int n = 1; n <= qMin(antes, numeros.count(QLatin1Char(' ')) + 1); ++n)
        originales << p.c().query(fila, {n}).row(0);
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    s.p().MostrarRegistro(QStringLiteral("1"));
    // The box counts the tables, not the pieces.
    QCOMPARE(s.caja("txt_CapacidadMesas")->text(), QString::number(antes));
    s.clic("cmd_modificar");
    // Typed on the screen's keyboard.
    s.caja("txt_CapacidadMesas")->clear();
    s.caja("txt_CapacidadMesas")->setFocus();
    // Each character presses the on-screen key bt_letra whose array index is the character's code,
    // with the box holding focus.
    for (const QChar ch : despues)
        qobject_cast<QAbstractButton *>(s.f->control(QStringLiteral("bt_letra"), ch.unicode()))
            ->click();
    QCOMPARE(s.caja("txt_CapacidadMesas")->text(), despues);
    s.clic("cmd_aceptarSalones");

    const Recordset rs = p.c().query(
        QStringLiteral("select NumMesa, codigo, imagen, capacidad, TipoMesa from mesas where "
                       "salon = 1 and TipoMesa = 0 order by NumMesa"));
    QStringList vistos;
    for (int k = 0; k < rs.RecordCount(); ++k)
        vistos << rs.row(k).at(0).toString();
    QCOMPARE(vistos.join(QLatin1Char(' ')), numeros);
    // The tables that stay are untouched, the new ones take fresh codes after every room's.
    for (int n = 1; n <= originales.size(); ++n)
        QCOMPARE(p.c().query(fila, {n}).row(0), originales.at(n - 1));
    for (int k = antes; k < rs.RecordCount(); ++k) {
        // New tables take codes after the highest one, 203. With 10 to 12, k runs 10 and 11,
        // giving 204 and 205.
        QCOMPARE(rs.row(k).at(1).toInt(), 203 + k - antes + 1);
        QCOMPARE(rs.row(k).at(2).toString(), QStringLiteral("botonmesaC8.gif"));
        // New tables get capacity 4 and type 0, whatever the existing tables have.
        QCOMPARE(rs.row(k).at(3).toInt(), 4);
        QCOMPARE(rs.row(k).at(4).toInt(), 0);
    }
    // The pieces, with their numbers, are as they were.
    const Recordset piezasDespues = lasPiezas();
    QCOMPARE(piezasDespues.RecordCount(), piezasAntes.RecordCount());
    for (int k = 0; k < piezasAntes.RecordCount(); ++k)
        QCOMPARE(piezasDespues.row(k), piezasAntes.row(k));
    QCOMPARE(cuenta(p, QStringLiteral("select count(*) from mesas where salon = 2")), 4);
    // The record shown again counts what was typed.
    QCOMPARE(s.caja("txt_CapacidadMesas")->text(),
             QString::number(numeros.count(QLatin1Char(' ')) + 1));
}

void tst_Salones::changeKeepsTablesAndFillsEmptyBoxes()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    insertarSala(p.c(), {1, "Comedor", 1, false, true, 7.5});
    // Ten tables with a picture of their own (mesa7.gif), so a rewrite of the tables would show.
    insertarMesas(p.c(), 1, 10, 1, QStringLiteral("mesa7.gif"));
    // A designer's piece of another type.
    p.c().execute(QStringLiteral(
        "insert into mesas (codigo, salon, NumMesa, TipoMesa, imagen) values (50, 1, 50, 3, '')"));
    const auto mesas
        = [&] { return p.c().query(QStringLiteral("select * from mesas order by codigo")); };
    const Recordset antes = mesas();
    Pantalla s;
    s.p().AbrirSalonesBarras(true);
    s.p().MostrarRegistro(QStringLiteral("1"));
    // The piece is no table.
    QCOMPARE(s.caja("txt_CapacidadMesas")->text(), QStringLiteral("10"));
    // The surcharge is shown in the platform's number format, so 7.5 follows the computer's
    // decimal mark.
    QCOMPARE(s.caja("txt_recargo")->text(), Platform::current().formats().text(7.5));
    s.clic("cmd_modificar");
    s.escribir("txtNombreSalon", QStringLiteral("Comedor grande"));
    s.caja("txtCapacidad")->clear();
    // Emptied capacity and surcharge are stored as 1 and 0.
    s.caja("txt_recargo")->clear();
    s.clic("cmd_aceptarSalones");
    const Recordset sala = p.c().query(
        QStringLiteral("select nombre, capacidad, Recargo from salones where codigo = 1"));
    QCOMPARE(sala.text(QStringLiteral("nombre")), QStringLiteral("Comedor grande"));
    QCOMPARE(sala.integer(QStringLiteral("capacidad")), 1);
    QCOMPARE(sala.number(QStringLiteral("Recargo")), 0.0);
    const Recordset despues = mesas();
    QCOMPARE(despues.RecordCount(), antes.RecordCount());
    // Every mesas row, the piece included, is unchanged after a change that keeps the table count.
    for (int k = 0; k < antes.RecordCount(); ++k)
        QCOMPARE(despues.row(k), antes.row(k));
}

void tst_Salones::nonPositiveTableCountIsRefused()
{
    Prueba p;
    Pantalla s;
    // Both an empty box and "0" are refused.
    for (const QString &n : {QString(), QStringLiteral("0")}) {
        p.i.inst.dialogs().shown.clear();
        s.p().AbrirSalonesBarras(true);
        s.clic("Command5");
        s.escribir("txtNombreSalon", QStringLiteral("Vacio"));
        s.escribir("txt_CapacidadMesas", n);
        s.clic("cmd_aceptarSalones");
        // One message, the record stays in edit mode, and no row is stored.
        QCOMPARE(p.i.inst.dialogs().shown.size(), 1);
        QVERIFY(s.p().modoCambios());
        QCOMPARE(cuenta(p, QStringLiteral("select count(*) from salones")), 0);
        // Cancelling leaves edit mode, so the next round starts a new record from the list.
        s.clic("cmd_cancelarSalones");
    }
}

void tst_Salones::newBarHasNoTables()
{
    TEZ_FETCH_ENGINE(engine);
    Prueba p(engine);
    insertarSala(p.c(), {5, "Barra vieja", 1, true});
    Pantalla s;
    s.clic("cmd_barras");
    // In the bar list the rooms label Label2 is hidden.
    QVERIFY(!s.visible("Label2"));
    s.clic("Command6");
    // A new bar has no table-count box or its label Label24.
    QVERIFY(!s.visible("txt_CapacidadMesas"));
    QVERIFY(!s.visible("Label24"));
    s.escribir("txtNombreSalon", QStringLiteral("Barra nueva"));
    s.escribir("txt_recargo", QStringLiteral("3"));
    s.clic("cmd_aceptarSalones");
    // The existing bar has code 5, so the new one gets 6, stored as a bar (-1) with no tables.
    QCOMPARE(cuenta(p, QStringLiteral("select barra from salones where codigo = 6")), -1);
    QCOMPARE(cuenta(p, QStringLiteral("select count(*) from mesas")), 0);
    // Shown again from the database, in browse mode, without the chooser.
    QCOMPARE(s.caja("txtCodigo")->text(), QStringLiteral("6"));
    QCOMPARE(s.caja("txtNombreSalon")->text(), QStringLiteral("Barra nueva"));
    QVERIFY(!s.p().modoCambios());
    QVERIFY(!s.visible("fr_ImgColor"));
}

void tst_Salones::twoComputersGetTwoCodes()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    Prueba p(TestEngine::PostgreSQL);
    // The highest code is 7, so the first computer's new room takes 8.
    insertarSala(p.c(), {7, "Comedor", 1});
    insertarMesas(p.c(), 7, 2, 1);
    Connection &a = p.c();
    // The first computer holds its new room and tables uncommitted.
    auto t = std::make_unique<Transaction>(a);
    const qlonglong primero = PaginaSalones::SiguienteCodigoSalon(a);
    a.execute(QStringLiteral("insert into salones (codigo, NumSalon, nombre, activo, barra) values "
                             "(?, ?, 'A', -1, 0)"),
              {primero, primero});
    // Gives the new room two tables inside the same transaction.
    PaginaSalones::AjustarMesas(a, primero, 2);

    qlonglong segundo = 0;
    QString fallo;
    // The second computer uses its own connection on its own thread, because its code lookup is
    // expected to wait for the first one's lock.
    std::thread otro([&] {
        Connection b;
        if (!b.open(QStringLiteral("hosteleria"))) {
            fallo = b.lastError();
            return;
        }
        try {
            Transaction tb(b);
            // This call must not return 8: it waits until the first transaction ends and then sees
            // room 8.
            segundo = PaginaSalones::SiguienteCodigoSalon(b);
            b.execute(QStringLiteral("insert into salones (codigo, NumSalon, nombre, activo, "
                                     "barra) values (?, ?, 'B', -1, 0)"),
                      {segundo, segundo});
            PaginaSalones::AjustarMesas(b, segundo, 2);
            tb.commit();
        } catch (const DbError &e) {
            fallo = e.message();
        }
    });
    // The second one waits for the first one's lock before it commits.
    Connection mirador;
    QVERIFY(mirador.open(QStringLiteral("hosteleria")));
    // Waits until PostgreSQL reports an ungranted lock, showing the second thread is blocked,
    // before the first one commits.
    QTRY_VERIFY(
        mirador.scalar(QStringLiteral("select count(*) from pg_locks where not granted")).toInt()
        > 0);
    // Committing and destroying the transaction releases the lock, so the second thread can
    // finish; only then is it joined.
    t->commit();
    t.reset();
    otro.join();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    // The second computer sees the first one's committed room and takes the next code.
    QCOMPARE(primero, 8);
    QCOMPARE(segundo, 9);
    // Room 7's 2 tables plus 2 for each new room: 6 distinct table codes, so no code is shared.
    QCOMPARE(cuenta(p, QStringLiteral("select count(distinct codigo) from mesas")), 6);
    QCOMPARE(cuenta(p, QStringLiteral("select count(*) from mesas where salon = 9")), 2);
}

// ---------------------------------------------------------------------------------------------
// Our pictures

void tst_Salones::tablePicturesAreGifs()
{
    QTemporaryDir dir;
    // Writing into an empty folder returns 0.
    QCOMPARE(DibujosMesas::instalar(dir.path()), 0);
    for (const QString &a : DibujosMesas::archivos()) {
        QImageReader r(QDir(dir.path()).filePath(a));
        // The format is detected from the file's contents, so each file must really be a GIF.
        QCOMPARE(r.format(), QByteArray("gif"));
        const QImage img = r.read();
        QVERIFY2(!img.isNull(), qPrintable(a + QStringLiteral(": ") + r.errorString()));
        // Every picture is drawn at DibujosMesas::Tamano.
        QCOMPARE(img.size(), DibujosMesas::Tamano);
        // What was drawn is what is read back (the palette keeps these colours close).
        const QImage dibujo = DibujosMesas::dibujo(a);
        const QPoint centro(img.width() / 2, img.height() / 2);
        const QColor leido = img.pixelColor(centro), dibujado = dibujo.pixelColor(centro);
        // A tolerance of 60 per channel on the centre pixel, since the GIF palette may shift a
        // drawn colour.
        QVERIFY(qAbs(leido.red() - dibujado.red()) < 60
                && qAbs(leido.green() - dibujado.green()) < 60
                && qAbs(leido.blue() - dibujado.blue()) < 60);
    }
    // Files already there are kept.
    QFile f(QDir(dir.path()).filePath(QStringLiteral("mesa1.gif")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A file named like a bundled picture but with other contents; installing again must leave it
    // as it is.
    f.write("propio");
    f.close();
    QCOMPARE(DibujosMesas::instalar(dir.path()), 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("propio"));
}

QTEST_MAIN(tst_Salones)
#include "tst_salones.moc"
