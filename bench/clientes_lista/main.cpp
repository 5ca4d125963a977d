// bench_clientes_lista: the customer list and the customer search of Clientes on the large
// database (100,000 customers), each beside the same SQL run straight on the engine.
//
//   bench_clientes_lista [--customers N] [--runs N]
//
// Times (median of the runs, ms): the list's load and first fill, the full fill, the three
// sorts, and search keystrokes (Enter on the search screen: the query and the result grid).

#include "BancoComun.h"
#include "Connection.h"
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
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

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

// The statement straight through QSqlQuery, forward only, every column of every row read.
void directo(QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        salir(q.lastError().text());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        salir(q.lastError().text());
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i)
            (void)q.value(i);
}

void linea(const char *que, double ms, double suelo)
{
    std::printf("%-36s %9.2f ms   SQL %9.2f ms   ratio %5.2f\n",
                que,
                ms,
                suelo,
                suelo > 0 ? ms / suelo : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption clientesOpt(QStringLiteral("customers"),
                                   QStringLiteral("Customers."),
                                   QStringLiteral("N"),
                                   QStringLiteral("100000"));
    QCommandLineOption runsOpt(QStringLiteral("runs"),
                               QStringLiteral("Runs of each step."),
                               QStringLiteral("N"),
                               QStringLiteral("7"));
    parser.addOptions({clientesOpt, runsOpt});
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOpt).toInt());

    QTemporaryDir carpeta;
    const QString fichero = QDir(carpeta.path()).filePath(QStringLiteral("hosteleria.db"));
    Connection c;
    if (!c.openSqliteFile(fichero, true))
        salir(c.lastError());
    {
        QElapsedTimer t;
        t.start();
        DemoData::LargeSizes tam;
        tam.customers = parser.value(clientesOpt).toInt();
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
        c.execute(QStringLiteral("alter table clientes add column Ingreso DATETIME"));
        c.execute(QStringLiteral("update clientes set ingreso = ? where codigo % 7 <> 0"),
                  {QDate(2016, 1, 1)});
        c.execute(QStringLiteral("update clientes set ingreso = datetime(ingreso, '+' || "
                                 "(codigo * 37 % 3650) || ' days') where ingreso is not null"));
        std::printf("database: %lld customers, built in %.1f s\n",
                    c.scalar(QStringLiteral("select count(*) from clientes")).toLongLong(),
                    t.elapsed() / 1000.0);
    }
    QSqlDatabase db = AbrirDirecta(c, QStringLiteral("bench_directa"));
    if (!db.isOpen())
        salir(db.lastError().text());

    // The list: load and first fill, shown in a view as the screen shows it.
    const QString sqlLista = QStringLiteral("Select codigo, nombre, apellidos, fax, telefono, "
                                            "ingreso, cif from clientes where codigo > ?");
    TablaClientes tabla;
    ListaClientes lista(tabla);
    QTableView vista;
    vista.resize(600, 400);
    vista.setModel(&lista);
    vista.show();
    const double carga = medir(runs, [&] {
        tabla.CargarTablaClientes(c);
        lista.CargaInicial();
        QCoreApplication::processEvents();
    });
    const double cargaSql = medir(runs, [&] { directo(db, sqlLista, {0}); });
    linea("list: load + first fill", carga, cargaSql);
    const double todos = medir(runs, [&] {
        lista.CargaInicial();
        lista.CargarTodos();
        QCoreApplication::processEvents();
    });
    linea("list: show all (in memory)", todos, cargaSql);
    lista.CargarTodos();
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
            lista.CargarTodos();
            lista.Ordenar(o.columna);
            QCoreApplication::processEvents();
        });
        const double sql = medir(runs, [&] {
            directo(db, sqlLista + QStringLiteral(" order by ") + QLatin1String(o.orden), {0});
        });
        linea(o.que, ms, sql);
    }

    // Search keystrokes: the query and the result grid.
    GridView grid({{.name = "codigo", .hidden = true},
                   {.name = "telefono"},
                   {.name = "fax"},
                   {.name = "nombre"},
                   {.name = "codigo_postal"},
                   {.name = "cif"}});
    grid.resize(600, 400);
    grid.show();
    struct Busca
    {
        const char *que;
        CriteriosBusqueda criterios;
        QString sql;
        QVariantList valores;
    };
    const QString base = QStringLiteral("select codigo, telefono, fax, nombre, apellidos, "
                                        "codigo_postal, cif from clientes where 1 = 1");
    const QString orden = QStringLiteral(" order by nombre");
    const Busca busquedas[] = {
        {"search: name \"Mar\"",
         {.nombre = QStringLiteral("Mar")},
         base + QStringLiteral(" and nombre like ?") + orden,
         {QStringLiteral("Mar%")}},
        {"search: phone \"600012\"",
         {.telefono = QStringLiteral("600012")},
         base + QStringLiteral(" and (telefono like ? or fax like ?)") + orden,
         {QStringLiteral("600012%"), QStringLiteral("600012%")}},
        {"search: phone \"912\" (none)",
         {.telefono = QStringLiteral("912")},
         base + QStringLiteral(" and (telefono like ? or fax like ?)") + orden,
         {QStringLiteral("912%"), QStringLiteral("912%")}},
        {"search: name + surnames",
         {.nombre = QStringLiteral("Ana"), .apellidos = QStringLiteral("G")},
         base + QStringLiteral(" and nombre like ? and apellidos like ?") + orden,
         {QStringLiteral("Ana%"), QStringLiteral("G%")}},
        {"search: all boxes empty", {}, base + orden, {}},
    };
    for (const Busca &b : busquedas) {
        int filas = 0;
        const double ms = medir(runs, [&] {
            grid.gridModel()->clear();
            auto r = BuscarClientes(c, b.criterios);
            filas = int(r.size());
            grid.gridModel()->setRows(std::move(r));
            QCoreApplication::processEvents();
        });
        const double sql = medir(runs, [&] { directo(db, b.sql, b.valores); });
        char que[80];
        std::snprintf(que, sizeof que, "%s [%d]", b.que, filas);
        linea(que, ms, sql);
    }
    db.close();
    return 0;
}
