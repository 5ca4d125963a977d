// bench_movimientos: the movement listing of Stock on the large benchmark database (1,000,000
// sale lines and 200,000 stock-history rows) for one busy product over a year: each kind added
// to the screen, from its button to its rows in the grid, and the print of every row to PDF;
// each beside its floor, the fastest plain read of the same rows the engine's own library
// offers (LibreriaMotor: on PostgreSQL libpq's whole result and its single-row mode, each with
// the round trips it took through the proxy below; on SQLite the sqlite3 library). The print
// has a second floor: those reads plus its lines written to the reports database's staging
// table in one transaction and read back. Then each kind but the sales with no product chosen
// (a year of the venue's stock movements), with the round trips it took, beside its own rows
// read alone.
//
// --all-sales times instead the listing of every sale line of the year (the "Ventas" kind with
// no product chosen), from its button to its rows in the grid, beside the same rows read plainly
// in one statement, with the CPU time of each and the process's peak resident memory during
// each, and the time to paint the grid whole at full HD once the rows are in (the dates and
// numbers of the cells shown are formatted as they are drawn).
//
//   bench_movimientos [--engine sqlite|postgresql] [--runs N] [--database FILE] [--all-sales]
//                     [--delay-ms MS]
//
// --database keeps the large SQLite database in FILE (built there when missing; the run works
// on a copy). PostgreSQL takes its server from TEZ_TEST_PG ("host=...;port=...;user=...;
// password=..."), as the tests do; its database is dropped at the end. --delay-ms puts the loopback
// proxy of bench_menu_startup between the programs (and the floors) and the server, adding MS
// each way, as a venue's network does, and counting the round trips (0 counts them on the
// loopback as it is).

#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "ImpresionListados.h"
#include "LocalZone.h"
#include "MovimientosStock.h"
#include "PasosEsquema.h"
#include "Platform.h"
#include "ProxyRetardo.h"
#include "ReportEngine.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"
#include "frmlistadoMovimientos.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_movimientos: %s\n", qPrintable(texto));
    std::exit(1);
}

class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override { salir(text); }
    bool question(const QString &text, const QString &, QWidget *) override { salir(text); }
};

void llenar(Connection &c, const QDate &hoy)
{
    QElapsedTimer t;
    t.start();
    withTransaction(c, [&] {
        createShippedTables(c);
        DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), hoy);
        DemoData::fillLargeData(c, QStringLiteral("FASTFOOD"), DemoData::LargeSizes(), hoy);
        // One product sells in one sale of fifty and moves a few percent of the stock rows:
        // the busy product the listing is timed on.
        const qint64 ocupado
            = c.scalar(QStringLiteral("select min(codigo) from detalle_factura")).toLongLong();
        c.execute(QStringLiteral("update detalle_factura set codigo = ? where num_factura % ? = ?"),
                  {ocupado, 50, 0});
        c.execute(QStringLiteral("update historicostock set codigo = ? where indice % ? = ?"),
                  {QString::number(ocupado), 25, 0});
        c.execute(
            QStringLiteral(
                "update stockconsumointerno set codigoproducto = ? where cantidadentrada = ?"),
            {ocupado, 5.0});
        c.execute(QStringLiteral("update detalle_entrada set producto = ? where cod % ? = ?"),
                  {QString::number(ocupado), 10, 0});
        createShippedIndexes(c);
    });
    // A server keeps its statistics up to date on its own; a fresh bulk load has none yet.
    if (c.dialect().engine() == Dialect::Engine::PostgreSQL)
        c.execute(QStringLiteral("analyze"));
    std::printf("large database built in %.1f s\n", t.elapsed() / 1000.0);
}

// The process's resident memory now and at its peak, in MB.
std::pair<double, double> memoria()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double ahora = 0, pico = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &linea : f.readAll().split('\n')) {
            const auto kb
                = [&] { return linea.simplified().split(' ').value(1).toDouble() / 1024; };
            if (linea.startsWith("VmRSS:"))
                ahora = kb();
            else if (linea.startsWith("VmHWM:"))
                pico = kb();
        }
    return {ahora, pico};
}

// Starts the peak over from what is resident now, so that a peak belongs to what follows.
void nuevoPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The display the grid is painted on, and the rows it showed.
const QSize Pantalla(1920, 1080);
int filasPintadas = 0;

// The grid of a loaded screen painted whole, scrolled to the middle of its rows, as the user
// scrolls a page; nanoseconds, the median of a few paints.
qint64 pintarGrid(frmlistadoMovimientos &f)
{
    QTableView *grid = f.Grid();
    grid->scrollTo(grid->model()->index(int(f.filas().size()) / 2, 1),
                   QAbstractItemView::PositionAtTop);
    QImage imagen(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QList<qint64> veces;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        grid->viewport()->render(&imagen);
        veces << t.nsecsElapsed();
    }
    filasPintadas = grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1;
    std::sort(veces.begin(), veces.end());
    return veces.at(veces.size() / 2);
}

// Every sale line of the year on the screen, beside its floor: the same rows read plainly in one
// statement through the engine's own library (libpq's whole result and its single-row mode on a
// server, sqlite3 on a file).
void todasLasVentas(const QDate &desde, const QDate &hoy, int n, ProxyRetardo *proxy)
{
    using F = frmlistadoMovimientos;
    // The screen laid out for a full-HD display, the grid painted as the user sees it.
    Platform::current().setScreenSize(Pantalla);
    const QString sql = QStringLiteral(
        "select detalle_factura.num_factura, detalle_factura.codigo, detalle_factura.unidades, "
        "cabecera_factura.fecha, salones.nombre from cabecera_factura "
        "inner join detalle_factura on cabecera_factura.numero = detalle_factura.num_factura "
        "left join salones on salones.codigo = cabecera_factura.zona_venta "
        "where cabecera_factura.fecha >= ? and cabecera_factura.fecha < ? "
        "and detalle_factura.menu = ? order by cabecera_factura.fecha desc");
    const QList<LecturaSuelo> lectura{{sql, {desde, hoy.addDays(1), false}}};
    const auto [antes, picoAntes] = memoria();
    double residenteAntes = 0;
    QList<qint64> carga, cpuCarga, pintura;
    SuelosLectura suelos;
    double picoPantalla = 0, picoSuelo = 0, picoDespues = 0, picoAntesVentas = 0;
    double residenteOtra = 0;
    int filas = 0, filasOtra = 0;
    long idas = -1;
    for (int r = 0; r < n; ++r) {
        // The floor first, in turn with the screen, so a pause of the machine falls on both.
        {
            // The floor's session lives for its read only: its page cache is not the screen's
            // memory.
            LibreriaMotor motor(Conexion());
            if (!motor.abierta())
                salir(motor.error());
            nuevoPico();
            suelos.medir(motor, lectura, proxy);
            picoSuelo = std::max(picoSuelo, memoria().second);
        }
        // What the floor freed goes back to the system, so the screen's peak is its own.
        malloc_trim(0);
        {
            F f;
            f.showModeless();
            f.calendario(1)->setSelectedDate(desde);
            f.calendario(2)->setSelectedDate(hoy);
            nuevoPico();
            residenteAntes = memoria().first;
            QElapsedTimer t;
            t.start();
            if (proxy)
                proxy->reiniciar();
            const qint64 cpu = TiempoCpuNs();
            f.agregarClase(F::Ventas);
            carga << t.nsecsElapsed();
            cpuCarga << TiempoCpuNs() - cpu;
            if (proxy)
                idas = proxy->idasYVueltas();
            picoPantalla = std::max(picoPantalla, memoria().second);
            filas = int(f.filas().size());
            pintura << pintarGrid(f);
            // Another kind added after the sales: its rows join the list already loaded.
            nuevoPico();
            f.agregarClase(F::Regularizaciones);
            filasOtra = int(f.filas().size()) - filas;
            picoDespues = std::max(picoDespues, memoria().second);
            f.unload();
        }
        malloc_trim(0);
        {
            // And the other way round: the sales added after another kind.
            F f;
            f.showModeless();
            f.calendario(1)->setSelectedDate(desde);
            f.calendario(2)->setSelectedDate(hoy);
            f.agregarClase(F::Regularizaciones);
            residenteOtra = memoria().first;
            nuevoPico();
            f.agregarClase(F::Ventas);
            picoAntesVentas = std::max(picoAntesVentas, memoria().second);
            f.unload();
        }
        malloc_trim(0);
    }
    const auto [despues, pico] = memoria();
    const bool pg = !suelos.filaAFila.isEmpty();
    const double ms = MedianaMs(carga), cpuMs = MedianaMs(cpuCarga);
    std::printf("%s, median of %d runs\n", pg ? "PostgreSQL" : "SQLite", n);
    std::printf("every sale line (%d rows) %9.1f ms", filas, ms);
    if (idas >= 0)
        std::printf(" (%ld round trips)", idas);
    std::printf("\n  floor, the same %lld rows in one statement: %s\n",
                suelos.filas,
                qPrintable(suelos.texto(ms)));
    std::printf("  CPU time of this thread %9.1f ms   floor's: ", cpuMs);
    if (pg)
        std::printf("whole result %.1f ms (ratio %.2f), single-row %.1f ms (ratio %.2f)\n",
                    MedianaMs(suelos.cpuEntero),
                    cpuMs / MedianaMs(suelos.cpuEntero),
                    MedianaMs(suelos.cpuFilaAFila),
                    cpuMs / MedianaMs(suelos.cpuFilaAFila));
    else
        std::printf("%.1f ms (ratio %.2f)\n",
                    MedianaMs(suelos.cpuEntero),
                    cpuMs / MedianaMs(suelos.cpuEntero));
    std::printf("  floor: every value of every row fetched as the library hands it over, nothing "
                "made of it or kept (aim under %s)\n",
                pg ? "1.3 against the whole result" : "1.5");
    std::printf("the grid painted whole at %dx%d (%d rows shown): %.2f ms\n",
                Pantalla.width(),
                Pantalla.height(),
                filasPintadas,
                MedianaMs(pintura));
    std::printf(
        "peak resident memory: %.0f MB during the load (aim no more than 172 MB at 0 ms; %.0f MB "
        "resident as it started), %.0f MB during the floor",
        picoPantalla,
        residenteAntes,
        picoSuelo);
    std::printf(
        "; %.0f MB before the first run (peak %.0f MB), %.0f MB now\n", antes, picoAntes, despues);
    const double otra = filasOtra * double(sizeof(Movimientos::Fila)) / (1024 * 1024);
    std::printf("regularisations (%d rows, %.1f MB of rows) added after the sales: peak %.0f MB "
                "(aim: no more than the sales' %.0f MB + %.1f MB)\n",
                filasOtra,
                otra,
                picoDespues,
                picoPantalla,
                otra);
    std::printf("the sales added after the regularisations (%.0f MB resident): peak %.0f MB\n",
                residenteOtra,
                picoAntesVentas);
    (void)pico;
}

// A kind's button and the statements its loader reads its rows with, for one product.
struct Clase
{
    const char *nombre;
    frmlistadoMovimientos::Clase clase;
    QList<QString> sql;
    QVariantList delante; // values bound before the range
    QVariantList detras;  // values bound after the range, before the product
};

// One kind's line: its median time, with the round trips of its last run when they went
// through the proxy (-1: not counted), beside its floor; `meta` after it, if any.
void lineaClase(const QString &que,
                const QList<qint64> &carga,
                long idas,
                const SuelosLectura &suelo,
                const char *meta = "")
{
    const double x = MedianaMs(carga);
    std::printf("%-40s %9.1f ms%s   %s%s\n",
                qPrintable(que),
                x,
                qPrintable(idas < 0 ? QString() : QStringLiteral(" (%1 round trips)").arg(idas)),
                qPrintable(suelo.texto(x)),
                meta);
}

// The floors of several kinds added up run by run, with `extra` (one time per run) on top.
SuelosLectura sumar(const QList<SuelosLectura> &clases, const QList<qint64> &extra = {})
{
    SuelosLectura total;
    const auto sumarVeces = [&](QList<qint64> SuelosLectura::*veces) {
        for (const SuelosLectura &c : clases)
            for (int r = 0; r < (c.*veces).size(); ++r) {
                if ((total.*veces).size() <= r)
                    (total.*veces) << extra.value(r);
                (total.*veces)[r] += (c.*veces).at(r);
            }
    };
    sumarVeces(&SuelosLectura::entero);
    sumarVeces(&SuelosLectura::filaAFila);
    for (const SuelosLectura &c : clases) {
        total.filas += c.filas;
        if (c.idasEntero >= 0)
            total.idasEntero = std::max(0L, total.idasEntero) + c.idasEntero;
        if (c.idasFilaAFila >= 0)
            total.idasFilaAFila = std::max(0L, total.idasFilaAFila) + c.idasFilaAFila;
    }
    return total;
}

// Each kind but the sales with no product chosen, from its button to its rows in the grid, and
// the round trips it took; beside its floor: its own rows read plainly, the statements the
// listing sends before it reads the products (no product). The sales with no product are
// --all-sales.
void sinProducto(
    const QDate &desde, const QDate &hoy, int n, LibreriaMotor &motor, ProxyRetardo *proxy)
{
    using F = frmlistadoMovimientos;
    const QString historico = QStringLiteral(
        "select codigo, cantidad, cantidadbarra, fecha from historicostock where "
        "descripciontipo = ? and fecha >= ? and fecha < ? order by historicostock.fecha desc");
    const QString interno = QStringLiteral(
        "select fecha, codigoproducto, cantidadentrada, tipomovimiento, cod_productoelaborado, "
        "ticket from stockconsumointerno where fecha >= ? and fecha < ? and tipomovimiento = ?");
    const QVariantList rango{desde, hoy.addDays(1)};
    struct Listado
    {
        const char *nombre;
        F::Clase clase;
        QList<LecturaSuelo> lecturas;
    };
    // clang-format off
    const QList<Listado> clases{
        {"goods received", F::Entradas,
         {{QStringLiteral(
              "select detalle_entrada.producto, detalle_entrada.unidades, cabecera_entrada.fecha, "
              "cabecera_entrada.cod from detalle_entrada inner join cabecera_entrada "
              "on detalle_entrada.pedido = cabecera_entrada.cod where cabecera_entrada.fecha >= ? "
              "and cabecera_entrada.fecha < ? order by cabecera_entrada.fecha desc"), rango},
          {QStringLiteral(
              "select codigo, cantidad, fecha from historicostock where tipo = ? and descripciontipo "
              "= ? and fecha >= ? and fecha < ? order by historicostock.fecha desc"),
           QVariantList{1, 1} + rango}}},
        {"regularisations", F::Regularizaciones, {{historico, QVariantList{3} + rango}}},
        {"inventories", F::Inventarios, {{historico, QVariantList{4} + rango}}},
        {"wastage", F::Mermas, {{historico, QVariantList{10} + rango}}},
        {"supplier returns", F::DevProveedor, {{historico, QVariantList{9} + rango}}},
        {"transfers", F::Traspasos, {{interno, rango + QVariantList{1}}}},
        {"returns to store", F::DevolucionesAlmacen, {{interno, rango + QVariantList{3}}}},
        {"kitchen write-offs", F::Bajas, {{interno, rango + QVariantList{2}}}},
    };
    // clang-format on
    QList<QList<qint64>> carga(clases.size());
    QList<SuelosLectura> suelo(clases.size());
    QList<long> idas(clases.size(), -1);
    QList<int> filasClase(clases.size());
    for (int r = 0; r < n; ++r) {
        for (int k = 0; k < clases.size(); ++k) {
            const Listado &clase = clases.at(k);
            // Each kind on a screen of its own: its time is its own rows', not those of the
            // kinds added before it.
            F f;
            f.showModeless();
            f.calendario(1)->setSelectedDate(desde);
            f.calendario(2)->setSelectedDate(hoy);
            // The floor first, in turn with the screen, so a pause of the machine falls on both.
            suelo[k].medir(motor, clase.lecturas, proxy);
            const int antes = int(f.filas().size());
            if (proxy)
                proxy->reiniciar();
            QElapsedTimer t;
            t.start();
            f.agregarClase(clase.clase);
            carga[k] << t.nsecsElapsed();
            if (proxy)
                idas[k] = proxy->idasYVueltas();
            filasClase[k] = int(f.filas().size()) - antes;
            f.unload();
        }
    }
    std::printf("no product chosen, median of %d runs (round trips of the last run; the floor: "
                "the kind's own rows read plainly)\n",
                n);
    for (int k = 0; k < clases.size(); ++k)
        lineaClase(QStringLiteral("%1 (%2 rows)")
                       .arg(QLatin1String(clases.at(k).nombre))
                       .arg(filasClase.at(k)),
                   carga[k],
                   idas.at(k),
                   suelo.at(k),
                   " (aim under 1.5)");
}

} // namespace

int main(int argc, char **argv)
{
    // As the programs do: the zone read once.
    settleLocalZone();
    QTemporaryDir dir;
    UsarOdbcPropio(dir.path());
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOption({QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("N"), "5"});
    cli.addOption({QStringLiteral("engine"),
                   QStringLiteral("sqlite or postgresql"),
                   QStringLiteral("engine"),
                   QStringLiteral("sqlite")});
    cli.addOption({QStringLiteral("database"),
                   QStringLiteral("SQLite file of the large database (kept)"),
                   QStringLiteral("file")});
    cli.addOption({QStringLiteral("all-sales"),
                   QStringLiteral("time the listing of every sale line of the year")});
    cli.addOption({QStringLiteral("delay-ms"),
                   QStringLiteral("PostgreSQL through a loopback proxy adding MS each way"),
                   QStringLiteral("ms")});
    cli.process(app);
    const int n = qMax(1, cli.value(QStringLiteral("runs")).toInt());
    const bool pg = cli.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    const QString guardada = pg ? QString() : cli.value(QStringLiteral("database"));

    Platform::current().setProgramFolder(dir.path());
    Platform::current().setDialogs(std::make_shared<DialogosBanco>());
    BasesBanco bases(pg, dir.path());
    const QString base = QDir(dir.path()).filePath(QStringLiteral("hosteleria.db"));
    const QString informes = QDir(dir.path()).filePath(QStringLiteral("informes.db"));
    const QDate hoy = QDate::currentDate();
    const bool reutilizada = !guardada.isEmpty() && QFile::exists(guardada);
    if (reutilizada && !QFile::copy(guardada, base))
        salir(QStringLiteral("cannot copy %1").arg(guardada));
    bases.nueva(QStringLiteral("hosteleria"), pg ? QString() : base);
    bases.local(QStringLiteral("informes"), informes);
    {
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            salir(c.lastError());
        if (!reutilizada) {
            llenar(c, hoy);
            if (!guardada.isEmpty()) {
                c.close();
                if (!QFile::copy(base, guardada))
                    salir(QStringLiteral("cannot keep the database in %1").arg(guardada));
                if (!c.open(QStringLiteral("hosteleria")))
                    salir(c.lastError());
            }
        }
        // The columns and the index the upgrade adds and the listing reads.
        PasosEsquema pasos(c, Catalogue::Database::Hosteleria, nullptr);
        pasos.indices(QStringLiteral("historico"), QStringLiteral("HistoricoStock"));
        pasos.columna(
            QStringLiteral("hechoen"), QStringLiteral("Productos"), QStringLiteral("HechoEn"));
        pasos.columna(QStringLiteral("elaborado"),
                      QStringLiteral("stockconsumointerno"),
                      QStringLiteral("cod_ProductoElaborado"));
    }
    // The database filled straight, then reached as a venue's computer reaches its server.
    const double retardo = cli.value(QStringLiteral("delay-ms")).toDouble();
    std::unique_ptr<ProxyRetardo> proxy;
    // Through the proxy also at 0 ms, when asked: it counts the round trips.
    if (pg && cli.isSet(QStringLiteral("delay-ms"))) {
        const auto s = ServidorPg();
        proxy = std::make_unique<ProxyRetardo>(s.value(QStringLiteral("host")),
                                               s.value(QStringLiteral("port")).toInt(),
                                               std::chrono::microseconds(qRound64(retardo * 1000)));
        const QString llena = DataSource::find(QStringLiteral("hosteleria"))->database();
        bases.porProxy(proxy->puerto());
        bases.copia(QStringLiteral("hosteleria"), llena);
        std::printf("through a loopback proxy adding %.1f ms each way\n", retardo);
    }
    AbrirConexion();
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("movimientos.pdf"));
    Impresion().progreso = [](QWidget *) {};
    Impresion().visor = [&](const Report &r, QWidget *) { ReportEngine::writePdf(r, pdf); };
    Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_BENCH_REPORTS); };

    const QDate desde = hoy.addDays(-365);
    if (cli.isSet(QStringLiteral("all-sales"))) {
        todasLasVentas(desde, hoy, n, proxy.get());
        return 0;
    }
    LibreriaMotor motor(Conexion());
    if (!motor.abierta())
        salir(motor.error());
    const qint64 ocupado
        = Conexion().scalar(QStringLiteral("select min(codigo) from detalle_factura")).toLongLong();
    const QVariantList rango{desde, hoy.addDays(1)};

    using F = frmlistadoMovimientos;
    const QString historico = QStringLiteral(
        "select codigo, cantidad, cantidadbarra, fecha from historicostock where "
        "descripciontipo = ? and fecha >= ? and fecha < ? and codigo = ? order by fecha desc");
    const QString interno = QStringLiteral(
        "select fecha, codigoproducto, cantidadentrada, tipomovimiento, cod_productoelaborado, "
        "ticket from stockconsumointerno where fecha >= ? and fecha < ? and tipomovimiento = ? "
        "and codigoproducto = ?");
    const QString producto
        = QStringLiteral("select nombre, coste, hechoen from productos where codigo = ?");
    // clang-format off
    const QList<Clase> clases{
        {"sales", F::Ventas,
         {QStringLiteral(
             "select detalle_factura.num_factura, detalle_factura.codigo, detalle_factura.unidades, "
             "cabecera_factura.fecha, salones.nombre from cabecera_factura "
             "inner join detalle_factura on cabecera_factura.numero = detalle_factura.num_factura "
             "left join salones on salones.codigo = cabecera_factura.zona_venta "
             "where cabecera_factura.fecha >= ? and cabecera_factura.fecha < ? "
             "and detalle_factura.menu = ? and detalle_factura.codigo = ? "
             "order by cabecera_factura.fecha desc")}, {}, {Dialect::False}},
        {"goods received", F::Entradas,
         {QStringLiteral(
             "select detalle_entrada.producto, detalle_entrada.unidades, cabecera_entrada.fecha, "
             "cabecera_entrada.cod from detalle_entrada inner join cabecera_entrada "
             "on detalle_entrada.pedido = cabecera_entrada.cod "
             "where cabecera_entrada.fecha >= ? and cabecera_entrada.fecha < ? "
             "and detalle_entrada.producto = ? order by cabecera_entrada.fecha desc"),
          QStringLiteral(
             "select codigo, cantidad, fecha from historicostock where tipo = ? and "
             "descripciontipo = ? and fecha >= ? and fecha < ? and codigo = ? order by fecha desc")},
         {}, {}},
        {"regularisations", F::Regularizaciones, {historico}, {3}, {}},
        {"inventories", F::Inventarios, {historico}, {4}, {}},
        {"wastage", F::Mermas, {historico}, {10}, {}},
        {"supplier returns", F::DevProveedor, {historico}, {9}, {}},
        {"transfers", F::Traspasos, {interno}, {}, {1}},
        {"returns to store", F::DevolucionesAlmacen, {interno}, {}, {3}},
        {"kitchen write-offs", F::Bajas, {interno}, {}, {2}},
    };
    // clang-format on

    QList<QList<qint64>> carga(clases.size());
    QList<SuelosLectura> suelo(clases.size());
    QList<int> filasClase(clases.size());
    // The round trips of each kind's last run (through the proxy only).
    QList<long> idas(clases.size(), -1);
    QSqlDatabase dbInformes
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_informes"));
    dbInformes.setDatabaseName(informes);
    if (!dbInformes.open())
        salir(QStringLiteral("informes"));

    QList<qint64> todas, impresion, staging;
    int filas = 0;
    for (int r = 0; r < n; ++r) {
        F f;
        f.showModeless();
        f.calendario(1)->setSelectedDate(desde);
        f.calendario(2)->setSelectedDate(hoy);
        f.ProductoABuscar = QString::number(ocupado);
        qint64 total = 0;
        for (int k = 0; k < clases.size(); ++k) {
            const Clase &clase = clases.at(k);
            const int antes = int(f.filas().size());
            if (proxy)
                proxy->reiniciar();
            QElapsedTimer t;
            t.start();
            f.agregarClase(clase.clase);
            const qint64 ns = t.nsecsElapsed();
            if (proxy)
                idas[k] = proxy->idasYVueltas();
            filasClase[k] = int(f.filas().size()) - antes;
            carga[k] << ns;
            total += ns;

            QList<LecturaSuelo> lecturas;
            for (int q = 0; q < clase.sql.size(); ++q) {
                const bool directa = q == 1; // direct entries: kind 1 of both columns
                QVariantList valores = directa ? QVariantList{1, 1} : clase.delante;
                valores += rango;
                valores += clase.detras;
                const bool texto
                    = directa || !clase.delante.isEmpty() || clase.clase == F::Entradas;
                valores << (texto ? QVariant(QString::number(ocupado)) : QVariant(ocupado));
                lecturas.append({clase.sql.at(q), valores});
            }
            lecturas.append({producto, {QString::number(ocupado)}});
            suelo[k].medir(motor, lecturas, proxy.get());
        }
        todas << total;
        filas = int(f.filas().size());

        QElapsedTimer t;
        t.start();
        if (!f.Imprimir())
            salir(QStringLiteral("print"));
        impresion << t.nsecsElapsed();
        staging << EscrituraInformesDirecta(dbInformes);
        if (staging.constLast() < 0)
            salir(QStringLiteral("staging"));
        f.unload();
    }
    for (int k = 0; k < clases.size(); ++k)
        lineaClase(QStringLiteral("%1 (%2 rows)")
                       .arg(QLatin1String(clases.at(k).nombre))
                       .arg(filasClase.at(k)),
                   carga[k],
                   idas.at(k),
                   suelo.at(k));
    const SuelosLectura suelos = sumar(suelo);
    lineaClase(QStringLiteral("every kind (%1 rows)").arg(filas), todas, -1, suelos);
    lineaClase(QStringLiteral("print to PDF (%1 rows)").arg(filas), impresion, -1, suelos);
    lineaClase(
        QStringLiteral("print to PDF, floor with staging"), impresion, -1, sumar(suelo, staging));
    sinProducto(desde, hoy, n, motor, proxy.get());
    return 0;
}
