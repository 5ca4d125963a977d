/*
 * Drives the customer list model ListaClientes over a TablaClientes loaded from a Base test
 * database, and checks the rows the list shows on its first fill, how sorting orders them, how
 * edits to the table reach the list, and how keys typed in the customer form's grid select a
 * customer. Each list test builds its own database, loads the table with CargarTablaClientes,
 * wraps it in a list and calls CargaInicial before any check, because the show-all row and the
 * 31-row first fill only appear after that call. The last test runs CargaGrid::InicializarGrid on
 * a standalone GridView and checks how it reads a width/alignment spec.
 */
#include "CargaGrid.h"
#include "GridModel.h"
#include "GridView.h"
#include "ListaClientes.h"
#include "PruebasClientes.h"
#include "TablaClientes.h"
#include "frmClientes.h"

#include <QTableView>
#include <QTest>

using namespace PruebasClientes;

// Each slot with a _data twin runs once per row that twin adds; registrationDates only adds the
// rows of addEngineRows, so that test runs on each engine it lists.
class tst_ListaClientes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstFill_data();
    void firstFill();
    void registrationDates_data() { addEngineRows(); }
    void registrationDates();
    void sortByNameAndPhone();
    void tableChangesReachTheList();
    void typingANameInTheList_data();
    void typingANameInTheList();
    void inicializarGrid_data();
    void inicializarGrid();
};

namespace {

// The codes the list shows, row by row (0 for the show-all and the blank row).
QList<qint64> codigos(const ListaClientes &l)
{
    QList<qint64> r;
    for (int i = 0; i < l.rowCount(); ++i)
        r << l.codigoDeFila(i);
    return r;
}

QString celda(const ListaClientes &l, int fila, int columna)
{
    // Reads the display role, so names come back joined with surnames and dates come back
    // formatted as the grid shows them.
    return l.index(fila, columna).data().toString();
}

// `n` customers with codes 101.. inserted in descending code order, so the load order is
// not the code order.
void clientes(Base &b, int n)
{
    // With n = 3 the inserts are 103, 102, 101, so a check against tabla.entrada(i) proves the
    // list follows the table rather than sorting by code.
    for (int i = n; i >= 1; --i)
        b.cliente(100 + i, QStringLiteral("Cliente %1").arg(i));
}

} // namespace

void tst_ListaClientes::firstFill_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("clientes");
    QTest::addColumn<int>("filas");
    QTest::addColumn<bool>("mostrarTodos");
    QTest::newRow("none: the blank row") << TestEngine::SQLite << 0 << 1 << false;
    QTest::newRow("one") << TestEngine::SQLite << 1 << 1 << false;
    // Up to 30 customers are all shown with no show-all row; from 31 up the first fill is one
    // show-all row plus 31 customers, so 31 and 45 customers both give 32 rows.
    QTest::newRow("30: all, no show-all row") << TestEngine::SQLite << 30 << 30 << false;
    QTest::newRow("31: show-all row and 31") << TestEngine::SQLite << 31 << 32 << true;
    QTest::newRow("45: show-all row and 31") << TestEngine::SQLite << 45 << 32 << true;
    QTest::newRow("postgresql 31") << TestEngine::PostgreSQL << 31 << 32 << true;
}

void tst_ListaClientes::firstFill()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, clientes);
    QFETCH(int, filas);
    QFETCH(bool, mostrarTodos);
    Base b(engine);
    ::clientes(b, clientes);
    TablaClientes tabla;
    tabla.CargarTablaClientes(b.c());
    ListaClientes lista(tabla);
    lista.CargaInicial();
    QCOMPARE(lista.rowCount(), filas);
    QCOMPARE(lista.esMostrarTodos(0), mostrarTodos);
    if (clientes == 0) {
        QCOMPARE(celda(lista, 0, TablaClientes::CodCliente), QStringLiteral("0"));
        QCOMPARE(lista.codigoDeFila(0), 0);
        return;
    }
    // Index of the first customer row: the table entry for list row i is i - primera, since the
    // show-all row has no table entry.
    const int primera = mostrarTodos ? 1 : 0;
    if (mostrarTodos)
        QCOMPARE(celda(lista, 0, TablaClientes::Nombre), QStringLiteral("Clik para mostrar todos"));
    // The customers in the load order.
    for (int i = primera; i < filas; ++i)
        QCOMPARE(lista.codigoDeFila(i), tabla.entrada(i - primera).codigo);
    // Showing everyone drops the show-all row, so the row count equals the customer count (45 rows
    // for 45 customers).
    lista.CargarTodos();
    QCOMPARE(lista.rowCount(), clientes);
    QVERIFY(!lista.esMostrarTodos(0));
    // The last row matches the table's last entry, so the full view also keeps the load order.
    QCOMPARE(lista.codigoDeFila(clientes - 1), tabla.entrada(clientes - 1).codigo);
}

void tst_ListaClientes::registrationDates()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    // As text, "01/02/2024" < "15/01/2024" < "31/12/2023": only the dates give this order.
    b.cliente(1, QStringLiteral("A"), {}, {}, QDate(2024, 2, 1));
    // A null value of date type, not an invalid QVariant, so customer 2 has a registration date
    // column holding null.
    b.cliente(2, QStringLiteral("B"), {}, {}, QVariant(QMetaType(QMetaType::QDate)));
    b.cliente(3, QStringLiteral("C"), {}, {}, QDate(2023, 12, 31));
    b.cliente(4, QStringLiteral("D"), {}, {}, QDate(2024, 1, 15));
    // Thirty filler customers take the total to 34, above 30, so the list has a show-all row that
    // the date sort must keep on top.
    for (int i = 0; i < 30; ++i)
        b.cliente(10 + i, QStringLiteral("Z%1").arg(i), {}, {}, QDate(2025, 3, 1));
    TablaClientes tabla;
    tabla.CargarTablaClientes(b.c());
    ListaClientes lista(tabla);
    lista.CargaInicial();
    // Row 0 is the show-all row, so a real customer's row is above 0.
    const int fila = lista.filaDeCodigo(2);
    QVERIFY(fila > 0);
    QCOMPARE(celda(lista, fila, TablaClientes::FechaAlta), QStringLiteral("01/01/2000"));

    lista.Ordenar(TablaClientes::FechaAlta);
    // The show-all row stays first, the customers follow by date.
    QVERIFY(lista.esMostrarTodos(0));
    // The null date of customer 2 is shown as the fallback date and sorts by it, before 3, 4 and
    // 1; the leading 0 is the show-all row.
    QCOMPARE(codigos(lista).mid(0, 5), (QList<qint64>{0, 2, 3, 4, 1}));
    // And still answers.
    lista.CargarTodos();
    // 4 dated customers plus 30 fillers.
    QCOMPARE(lista.rowCount(), 34);
}

void tst_ListaClientes::sortByNameAndPhone()
{
    Base b(TestEngine::SQLite);
    b.cliente(1, QStringLiteral("maria"), QStringLiteral("Gil"), QStringLiteral("912345678"));
    b.cliente(2, QStringLiteral("Ana"), QStringLiteral("Ruiz"), QStringLiteral("61234567"));
    b.cliente(3, QStringLiteral("Luis"), QStringLiteral("Mora"), QStringLiteral("hotel"));
    b.cliente(4, QStringLiteral("MARIA"), QStringLiteral("Abad"), QStringLiteral("700"));
    TablaClientes tabla;
    tabla.CargarTablaClientes(b.c());
    ListaClientes lista(tabla);
    lista.CargaInicial();
    // Ana, Luis, then the two Marias, tied on name whatever the case; the shown text includes
    // surnames, so Abad comes before Gil.
    lista.Ordenar(TablaClientes::Nombre);
    // Without regard to case; the shown text is name and surnames.
    QCOMPARE(codigos(lista), (QList<qint64>{2, 3, 4, 1}));
    // 700 < 61234567 < 912345678 as numbers, though not as text; the non-numeric phone comes last.
    lista.Ordenar(TablaClientes::Telefono);
    // Numbers as numbers, before texts.
    QCOMPARE(codigos(lista), (QList<qint64>{4, 2, 1, 3}));
    // The table keeps its order.
    QCOMPARE(tabla.entrada(0).codigo, 1);
}

void tst_ListaClientes::tableChangesReachTheList()
{
    Base b(TestEngine::SQLite);
    TablaClientes tabla;
    tabla.CargarTablaClientes(b.c());
    ListaClientes lista(tabla);
    lista.CargaInicial();
    // With no customers the list holds the single blank row, code 0.
    QCOMPARE(codigos(lista), QList<qint64>{0});

    // The blank row goes with the first real customer: exactly one row.
    tabla.AñadirClienteEnTablaClientes({.codigo = 7, .nombre = QStringLiteral("Eva")}, kHoy);
    // The first added customer replaces the blank row instead of joining it.
    QCOMPARE(codigos(lista), QList<qint64>{7});
    QCOMPARE(celda(lista, 0, TablaClientes::FechaAlta), QStringLiteral("14/05/2026"));

    // In the first-fill view an added customer adds one row at the end.
    for (int i = 0; i < 31; ++i)
        tabla.AñadirClienteEnTablaClientes({.codigo = 100 + i}, kHoy);
    // 32 customers in all, so a fresh first fill gives one show-all row plus 31 customers.
    lista.CargaInicial();
    QCOMPARE(lista.rowCount(), 32);
    lista.Ordenar(TablaClientes::CodCliente);
    // Even after a sort by code, code 50 is appended as row 32 instead of being placed in its
    // sorted position, and the show-all row stays.
    tabla.AñadirClienteEnTablaClientes({.codigo = 50, .nombre = QStringLiteral("Rosa")}, kHoy);
    QCOMPARE(lista.rowCount(), 33);
    QCOMPARE(lista.codigoDeFila(32), 50);
    QVERIFY(lista.esMostrarTodos(0));

    // A change and a removal bring every customer in the table's order.
    tabla.ModificarClienteEnTablaClientes({.codigo = 7, .nombre = QStringLiteral("Eva M.")});
    QCOMPARE(lista.rowCount(), 33);
    QVERIFY(!lista.esMostrarTodos(0));
    // The trailing space comes from joining the name with the empty surnames.
    QCOMPARE(celda(lista, 0, TablaClientes::Nombre), QStringLiteral("Eva M. "));
    QCOMPARE(celda(lista, 0, TablaClientes::FechaAlta), QStringLiteral("14/05/2026"));
    // Back to the first fill, so the removal below is shown to also switch to the full view: 32
    // customers, no show-all row, customer 100 first in table order.
    lista.CargaInicial();
    tabla.BorrarClienteEnTablaClientes(7);
    QCOMPARE(lista.rowCount(), 32);
    QVERIFY(!lista.esMostrarTodos(0));
    QCOMPARE(lista.codigoDeFila(0), 100);
}

void tst_ListaClientes::typingANameInTheList_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<qint64>("codigo"); // the customer the list then marks
    QTest::newRow("apostrophe, saved with a backquote") << QStringLiteral("marta o'b") << qint64(2);
    QTest::newRow("backquote, saved with a backquote") << QStringLiteral("marta o`b") << qint64(2);
    QTest::newRow("backquote, put in with an apostrophe") << QStringLiteral("liam d`") << qint64(3);
    QTest::newRow("apostrophe, put in with an apostrophe")
        << QStringLiteral("liam d'") << qint64(3);
    QTest::newRow("no quote") << QStringLiteral("marta ox") << qint64(4);
}

// Keys typed on the list, its name column touched first, mark the first customer whose name
// begins so: an apostrophe finds the backquote the record screen stored, and the other way.
void tst_ListaClientes::typingANameInTheList()
{
    QFETCH(QString, tecleado);
    QFETCH(qint64, codigo);
    Base b(TestEngine::SQLite);
    b.cliente(1, QStringLiteral("Marta"), QStringLiteral("Ortiz"));
    // Customer 4 is inserted before 2 and also starts with "Marta O", so typing a quote must skip
    // it and reach 2, while "marta ox" stops at 4; the list shows insertion order 1, 4, 2, 5, 3.
    b.cliente(4, QStringLiteral("Marta"), QStringLiteral("OxBrien"));
    b.cliente(2, QStringLiteral("Marta"), QStringLiteral("O`Brien"));
    b.cliente(5, QStringLiteral("Liam"), QStringLiteral("Dunne"));
    b.cliente(3, QStringLiteral("Liam"), QStringLiteral("D'Arcy"));
    frmClientes f;
    f.showModeless();
    QCoreApplication::processEvents();
    auto *grid = f.ctl<GridView>(QStringLiteral("List2"));
    auto *lista = qobject_cast<ListaClientes *>(grid->model());
    QVERIFY(lista);
    QCOMPARE(codigos(*lista), (QList<qint64>{1, 4, 2, 5, 3}));
    // The click makes the name column current, which makes the typed keys search names.
    QTest::mouseClick(grid->viewport(),
                      Qt::LeftButton,
                      {},
                      grid->visualRect(lista->index(0, TablaClientes::Nombre)).center());
    QCOMPARE(grid->currentIndex().column(), int(TablaClientes::Nombre));
    QTest::keyClicks(grid, tecleado);
    QCOMPARE(lista->codigoDeFila(grid->currentIndex().row()), codigo);
}

void tst_ListaClientes::inicializarGrid_data()
{
    QTest::addColumn<QString>("tamanos");
    // Widths are in twips; -1 means the 2000-twip width set below is expected to stay.
    QTest::addColumn<QList<int>>("anchos");       // twips; -1 = kept
    QTest::addColumn<QList<int>>("alineaciones"); // horizontal; -1 = kept
    const int izq = Qt::AlignLeft, cen = Qt::AlignHCenter, der = Qt::AlignRight;
    // A width of 0 hides the column, and the alignment words match in any case.
    QTest::newRow("every entry") << QStringLiteral("1300/centrado;900/Izquierda;0/DERECHA")
                                 << QList<int>{1300, 900, 0} << QList<int>{cen, izq, der};
    QTest::newRow("centrado in any case")
        << QStringLiteral("100/centrado;200/Centrado;300/CENTRADO") << QList<int>{100, 200, 300}
        << QList<int>{cen, cen, cen};
    QTest::newRow("fewer sizes than captions")
        << QStringLiteral("500/derecha") << QList<int>{500, -1, -1} << QList<int>{der, -1, -1};
    // "abc" is no width, so 2000 stays while its alignment still applies; "arriba" is no
    // alignment, so left stays while 700 applies; "800" without a slash sets only the width.
    QTest::newRow("unknown word, unreadable width")
        << QStringLiteral("abc/derecha;700/arriba;800") << QList<int>{-1, 700, 800}
        << QList<int>{der, -1, -1};
}

void tst_ListaClientes::inicializarGrid()
{
    QFETCH(QString, tamanos);
    QFETCH(QList<int>, anchos);
    QFETCH(QList<int>, alineaciones);
    // A grid whose columns have been set otherwise before: 2000 twips, left.
    GridView grid({{.name = "a", .caption = "x", .width = 2000},
                   {.name = "b", .caption = "y", .width = 2000},
                   {.name = "c", .caption = "z", .width = 2000}});
    // One row of data, so each column's alignment can be read from a cell and the hidden column's
    // value checked.
    grid.gridModel()->setRows({{1, 2, 3}});
    CargaGrid::InicializarGrid(grid, QStringLiteral("Uno;Dos;Tres"), tamanos);
    const QStringList titulos{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(grid.model()->headerData(i, Qt::Horizontal).toString(), titulos.at(i));
        QCOMPARE(grid.columnWidthTwips(i), anchos.at(i) < 0 ? 2000 : anchos.at(i));
        // A column is hidden exactly when its spec width is 0.
        QCOMPARE(grid.isColumnHidden(i), anchos.at(i) == 0);
        const int a = grid.model()->index(0, i).data(Qt::TextAlignmentRole).toInt()
                      & Qt::AlignHorizontal_Mask;
        QCOMPARE(a, alineaciones.at(i) < 0 ? int(Qt::AlignLeft) : alineaciones.at(i));
    }
    // A hidden column keeps its data.
    QCOMPARE(grid.value(0, QStringLiteral("c")).toInt(), 3);
    QCOMPARE(grid.model()->rowCount(), 1);
}

QTEST_MAIN(tst_ListaClientes)
#include "tst_listaclientes.moc"
