// bench_clientes_lista: the customer list and the customer search of Clientes on the large
// database (100,000 customers), each beside the same SQL run straight on the engine.
//
//   bench_clientes_lista [--engine sqlite|postgresql] [--customers N] [--runs N]
//
// Times (median of the runs, ms): the list's load and first fill as the record screen does
// them, the full fill and the three sorts (in memory: no floor, the rows read again beside them
// for scale), and search keystrokes (the query and the result grid).
// The floor is the fastest plain read of the same rows the engine's own library offers, one
// statement (LibreriaMotor: libpq's whole result and its single-row mode, or sqlite3), every
// value of every row fetched. A search takes one run of the screen then one of the floor, so
// that a pause of the machine falls on both alike; a keystroke (under 50 ms) is run at least
// 101 times.
// PostgreSQL runs on the server of TEZ_TEST_PG, in a database of its own dropped at the end.

#include "BancoComun.h"
#include "CargaGrid.h"
#include "Catalogue.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "GridModel.h"
#include "GridView.h"
#include "ListaClientes.h"
#include "ShippedDatabase.h"
#include "TablaClientes.h"
#include "WithTransaction.h"
#include "frmBuscar.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_clientes_lista: %s\n", qPrintable(texto));
    std::exit(1);
}

double medir(int runs, const std::function<void()> &fn)
{
    QList<qint64> ns;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ns << t.nsecsElapsed();
    }
    return MedianaMs(ns);
}

// The median of `fn` and the floor of `sql`, their runs taken in turn.
std::pair<double, SuelosLectura> medirConSuelo(int runs,
                                               const std::function<void()> &fn,
                                               LibreriaMotor &motor,
                                               const QString &sql,
                                               const QVariantList &valores)
{
    QList<qint64> ns;
    SuelosLectura suelo;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ns << t.nsecsElapsed();
        suelo.medir(motor, {{sql, valores}});
    }
    return {MedianaMs(ns), suelo};
}

SuelosLectura suelo(int runs, LibreriaMotor &motor, const QString &sql, const QVariantList &v)
{
    return medirConSuelo(
               runs, [] {}, motor, sql, v)
        .second;
}

// How the engine runs a statement, on one line. EXPLAIN cannot be prepared on PostgreSQL:
// there the driver quotes the values into it, as its own EXECUTE does.
QString plan(QSqlDatabase &db, bool sqlite, QString sql, const QVariantList &valores)
{
    QSqlQuery q(db);
    if (sqlite) {
        q.prepare(QStringLiteral("explain query plan ") + sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        q.exec();
    } else {
        for (const QVariant &v : valores) {
            QSqlField campo(QStringLiteral("v"), QMetaType(QMetaType::QString));
            campo.setValue(v);
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, db.driver()->formatValue(campo));
        }
        q.exec(QStringLiteral("explain ") + sql);
    }
    if (q.lastError().isValid())
        return q.lastError().text();
    QStringList out;
    while (q.next())
        out << q.value(sqlite ? 3 : 0).toString().trimmed();
    return out.join(QStringLiteral(" | "));
}

void linea(const char *que, double ms, const SuelosLectura &suelo)
{
    std::printf("%-40s %9.2f ms   %s\n", que, ms, qPrintable(suelo.texto(ms)));
}

// A step that works on the rows the list holds and reads nothing: it has no floor. Beside it,
// for scale, what reading the same rows again (in that order) would take.
void lineaEnMemoria(const char *que, double ms, const SuelosLectura &lectura)
{
    std::printf("%-40s %9.2f ms   in memory, no floor; the rows read again: %s %.1f ms",
                que,
                ms,
                lectura.filaAFila.isEmpty() ? "sqlite3" : "libpq whole result",
                MedianaMs(lectura.entero));
    if (!lectura.filaAFila.isEmpty())
        std::printf(", single-row %.1f ms", MedianaMs(lectura.filaAFila));
    std::printf("\n");
}

void llenar(Connection &c, int clientes, bool sqlite)
{
    QElapsedTimer t;
    t.start();
    DemoData::LargeSizes tam;
    tam.customers = clientes;
    // Only the customers matter here.
    tam.saleLines = 1000;
    tam.stockHistory = 1000;
    tam.internalMoves = 100;
    withTransaction(c, [&] {
        createShippedTables(c);
        DemoData::fillDemoData(c, QStringLiteral("RESTAURANTE"), QDate::currentDate());
        DemoData::fillLargeData(c, QStringLiteral("RESTAURANTE"), tam, QDate::currentDate());
        createShippedIndexes(c);
    });
    // The column the schema upgrade adds; registration dates over ten years, some unknown.
    const Catalogue::Table *tabla
        = Catalogue::table(Catalogue::Database::Hosteleria, QStringLiteral("clientes"));
    c.execute(Catalogue::addColumnStatement(
        *tabla, *tabla->column(QStringLiteral("Ingreso")), c.dialect()));
    c.execute(QStringLiteral("update clientes set ingreso = ? where codigo % 7 <> 0"),
              {QDate(2016, 1, 1)});
    c.execute(sqlite ? QStringLiteral("update clientes set ingreso = datetime(ingreso, '+' || "
                                      "(codigo * 37 % 3650) || ' days') where ingreso is not null")
                     : QStringLiteral("update clientes set ingreso = ingreso + (codigo * 37 % "
                                      "3650) * interval '1 day' where ingreso is not null"));
    // Surnames with a quote: one customer in ten as the record screen stores it (a backquote),
    // one in ten as another program may (the apostrophe).
    c.execute(
        QStringLiteral("update clientes set apellidos = ? || apellidos where codigo % 10 = 0"),
        {QStringLiteral("O`")});
    c.execute(
        QStringLiteral("update clientes set apellidos = ? || apellidos where codigo % 10 = 5"),
        {QStringLiteral("D'")});
    // A server keeps its statistics up to date on its own; an SQLite file gets none.
    if (!sqlite)
        c.execute(QStringLiteral("analyze clientes"));
    std::printf("database: %lld customers, built in %.1f s\n",
                c.scalar(QStringLiteral("select count(*) from clientes")).toLongLong(),
                t.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption motorOpt(QStringLiteral("engine"),
                                QStringLiteral("sqlite or postgresql."),
                                QStringLiteral("engine"),
                                QStringLiteral("sqlite"));
    QCommandLineOption clientesOpt(QStringLiteral("customers"),
                                   QStringLiteral("Customers."),
                                   QStringLiteral("N"),
                                   QStringLiteral("100000"));
    QCommandLineOption runsOpt(QStringLiteral("runs"),
                               QStringLiteral("Runs of each step."),
                               QStringLiteral("N"),
                               QStringLiteral("7"));
    parser.addOptions({motorOpt, clientesOpt, runsOpt});
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOpt).toInt());
    const bool sqlite = parser.value(motorOpt) != QLatin1String("postgresql");
    BasesBanco bases(!sqlite, carpeta.path());
    bases.nueva(QStringLiteral("hosteleria"));
    Connection c;
    if (!c.open(QStringLiteral("hosteleria")))
        salir(c.lastError());
    llenar(c, parser.value(clientesOpt).toInt(), sqlite);
    // The plans are asked through Qt's driver; the floors read through the engine's library.
    QSqlDatabase db = AbrirDirecta(c, QStringLiteral("bench_directa"));
    if (!db.isOpen())
        salir(db.lastError().text());
    LibreriaMotor motor(c);
    if (!motor.abierta())
        salir(motor.error());

    // The list as the record screen makes it: the table loaded, a list over it in the grid,
    // the grid set up, the first fill, the window redrawn.
    const QString sqlLista = QStringLiteral("Select codigo, nombre, apellidos, fax, telefono, "
                                            "ingreso, cif from clientes where codigo > ?");
    TablaClientes tabla;
    GridView vista({{.name = "telefono"},
                    {.name = "movil"},
                    {.name = "nombre"},
                    {.name = "ingreso"},
                    {.name = "codigo"},
                    {.name = "cif"}});
    vista.resize(600, 400);
    vista.show();
    std::unique_ptr<ListaClientes> lista;
    const auto cargar = [&] {
        // The screen loads its table before any list shows it.
        lista.reset();
        tabla.CargarTablaClientes(c);
        auto nueva = std::make_unique<ListaClientes>(tabla);
        vista.setModel(nueva.get());
        lista = std::move(nueva);
        CargaGrid::InicializarGrid(
            vista,
            QStringLiteral("Telefono;Movil;Nombre del Cliente;Fecha Alta;CodCliente;Dni"),
            QStringLiteral("1300/centrado;1300/centrado;4000/Izquierda;1000/Centrado;0/Derecha;"
                           "1300/Centrado"));
        lista->CargaInicial();
        QCoreApplication::processEvents();
    };
    // One untimed pass of each first: the file fresh from its build is not what a screen
    // meets.
    cargar();
    suelo(1, motor, sqlLista, {0});
    const double carga = medir(runs, cargar);
    const SuelosLectura cargaSql = suelo(runs, motor, sqlLista, {0});
    linea("list: load + first fill", carga, cargaSql);
    linea("  of which the table's load",
          medir(runs,
                [&] {
                    lista.reset();
                    tabla.CargarTablaClientes(c);
                }),
          cargaSql);
    // The screen's own case: a table of its own, loaded once.
    linea("  a table's first load",
          medir(runs,
                [&] {
                    TablaClientes nueva;
                    nueva.CargarTablaClientes(c);
                }),
          cargaSql);
    cargar();
    const double todos = medir(runs, [&] {
        lista->CargaInicial();
        lista->CargarTodos();
        QCoreApplication::processEvents();
    });
    lineaEnMemoria("list: show all", todos, cargaSql);
    struct Orden
    {
        const char *que;
        int columna;
        const char *orden;
    };
    for (const Orden &o : {Orden{"sort: name", TablaClientes::Nombre, "nombre, apellidos"},
                           Orden{"sort: registration date", TablaClientes::FechaAlta, "ingreso"},
                           Orden{"sort: phone", TablaClientes::Telefono, "telefono"}}) {
        const double ms = medir(runs, [&] {
            lista->CargarTodos();
            lista->Ordenar(o.columna);
            QCoreApplication::processEvents();
        });
        lineaEnMemoria(o.que,
                       ms,
                       suelo(runs,
                             motor,
                             sqlLista + QStringLiteral(" order by ") + QLatin1String(o.orden),
                             {0}));
    }

    // Search keystrokes: the query and the result grid, its columns as the screen sets them up.
    // The floor reads the statement the search builds.
    GridView grid({{.name = "codigo", .hidden = true},
                   {.name = "telefono"},
                   {.name = "fax"},
                   {.name = "nombre"},
                   {.name = "codigo_postal"},
                   {.name = "cif"}});
    InicializarGridBusqueda(grid);
    grid.resize(600, 400);
    grid.show();
    struct Busca
    {
        const char *que;
        CriteriosBusquedaClientes criterios;
    };
    const Busca busquedas[] = {
        // Every keystroke finds rows: the large set gives each name and first surname to one
        // customer in 18, the phones and e-mails run with the code.
        {"search: name \"Mar\"", {.nombre = QStringLiteral("Mar")}},
        {"search: name \"maría\"", {.nombre = QStringLiteral("maría")}},
        {"search: phone \"600012\"", {.telefono = QStringLiteral("600012")}},
        {"search: phone \"9000123\"", {.telefono = QStringLiteral("9000123")}},
        {"search: name + surnames",
         {.nombre = QStringLiteral("Ros"), .apellidos = QStringLiteral("Torres B")}},
        {"search: e-mail \"c12\"", {.email = QStringLiteral("c12")}},
        // A quote typed finds either kind (one in ten surnames begins "O`", one in ten "D'"):
        // a quote in the text, first (nothing begins so), and twice (the second checked row by
        // row among those the index finds; nothing has it).
        {"search: surnames \"o'\"", {.apellidos = QStringLiteral("o'")}},
        {"search: surnames \"o'ram\"", {.apellidos = QStringLiteral("o'ram")}},
        {"search: surnames \"'\"", {.apellidos = QStringLiteral("'")}},
        {"search: surnames \"D`Muñoz G\"", {.apellidos = QStringLiteral("D`Muñoz G")}},
        {"search: surnames \"o'ramos o'\"", {.apellidos = QStringLiteral("o'ramos o'")}},
        {"search: all boxes empty", {}},
    };
    for (const Busca &b : busquedas) {
        int filas = 0;
        QVariantList valores;
        const QString consulta = ConsultaBuscarClientes(c.dialect(), b.criterios, valores);
        // As the screen does it: the rows found replace the old ones in one reset.
        const auto pantalla = [&] {
            auto r = BuscarClientes(c, b.criterios);
            filas = int(r.size()) / ColumnasBusquedaClientes;
            if (r.isEmpty())
                grid.gridModel()->clear();
            else
                grid.gridModel()->setCells(std::move(r));
            QCoreApplication::processEvents();
        };
        // Keystrokes, far under 50 ms, get their 101 runs; the listing of every customer not.
        const bool tecla = medir(1, pantalla) < 50;
        const auto [ms, sql]
            = medirConSuelo(tecla ? std::max(runs, 101) : runs, pantalla, motor, consulta, valores);

        char que[80];
        std::snprintf(que, sizeof que, "%s [%d]", b.que, filas);
        linea(que, ms, sql);
    }
    std::printf("\nplans:\n");
    for (const Busca &b : busquedas) {
        QVariantList valores;
        const QString consulta = ConsultaBuscarClientes(c.dialect(), b.criterios, valores);
        std::printf("  %-34s %s\n", b.que, qPrintable(plan(db, sqlite, consulta, valores)));
    }
    lista.reset();
    db.close();
    return 0;
}
