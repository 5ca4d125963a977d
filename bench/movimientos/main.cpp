// bench_movimientos: the movement listing of Stock on the large benchmark database (1,000,000
// sale lines and 200,000 stock-history rows) for one busy product over a year: each kind added
// to the screen, from its button to its rows in the grid, and the print of every row to PDF;
// each beside the floor, the statements that read its rows sent straight to the engine (through
// the proxy below, with the round trips each took). The
// print has a second floor: those reads plus its lines written to the reports database's
// staging table in one transaction and read back. Then each kind but the sales with no product
// chosen (a year of the venue's stock movements), with the round trips it took, beside its
// own rows read alone.
//
// --all-sales times instead the listing of every sale line of the year (the "Ventas" kind with
// no product chosen), from its button to its rows in the grid, beside the same statement read
// straight through QSqlQuery with every value kept in a plain vector (and, on PostgreSQL,
// beside the same statement read through libpq itself, the floor the driver's own cost is
// measured against), and gives the process's peak resident memory during each, and the time to
// paint the grid whole at full HD once the rows are in (the dates and numbers of the cells
// shown are formatted as they are drawn).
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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Reads every row of `sql` straight through QSqlQuery; nanoseconds.
qint64 directo(QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    const qint64 ns = LeerDirecto(db, sql, valores);
    if (ns < 0)
        salir(sql);
    return ns;
}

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

// A sale line as the floor keeps it: each value as plain as the driver gives it, the date as
// stored (SQLite's text, PostgreSQL's date-time).
struct LineaCruda
{
    qint64 factura = 0;
    qint64 codigo = 0;
    double unidades = 0;
    QVariant fecha;
    QString zona;
};

// The floor of the listing: `sql` straight through Qt's driver, forward only, every row kept in
// a plain vector that grows as it is read (the count is not known beforehand); nanoseconds.
qint64 leerGuardando(QSqlDatabase &db,
                     const QString &sql,
                     const QVariantList &valores,
                     std::vector<LineaCruda> &lineas)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        salir(sql);
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (!q.exec())
        salir(sql);
    while (q.next())
        lineas.push_back({q.value(0).toLongLong(),
                          q.value(1).toLongLong(),
                          q.value(2).toDouble(),
                          q.value(3),
                          q.value(4).toString()});
    return t.nsecsElapsed();
}

// A sale line as libpq's floor keeps it: numbers read from the server's text, the date-time as
// its seconds made by hand from the text (no time-zone work), the zone's name as its bytes.
struct LineaLibpq
{
    qint64 factura = 0;
    qint64 codigo = 0;
    double unidades = 0;
    qint64 fecha = 0;
    std::string zona;
};

// "yyyy-MM-dd HH:mm:ss" as a count of seconds, read by hand.
qint64 segundos(const char *t)
{
    const auto n = [t](int desde, int largo) {
        qint64 v = 0;
        for (int i = desde; i < desde + largo; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    if (std::strlen(t) < 19)
        return 0;
    const qint64 dia = QDate(int(n(0, 4)), int(n(5, 2)), int(n(8, 2))).toJulianDay();
    return dia * 86400 + n(11, 2) * 3600 + n(14, 2) * 60 + n(17, 2);
}

// The floor of the listing on PostgreSQL: `sql` sent through libpq itself on a connection of
// its own (opened before the timing), its values as text, the whole result taken at once and
// every row kept in a plain vector that grows as it is read; nanoseconds.
// The port of the proxy the programs' connections go through (0: none).
int g_puertoProxy = 0;

qint64 leerLibpq(const Connection &c,
                 const QString &sql,
                 const QList<QByteArray> &valores,
                 std::vector<LineaLibpq> &lineas)
{
    const auto s = ServidorPg();
    // Through the same network as the screen's.
    const QByteArray conexion
        = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
              .arg(g_puertoProxy ? QStringLiteral("127.0.0.1") : s.value(QStringLiteral("host")),
                   g_puertoProxy ? QString::number(g_puertoProxy) : s.value(QStringLiteral("port")),
                   s.value(QStringLiteral("user")),
                   s.value(QStringLiteral("password")),
                   c.databaseName())
              .toUtf8();
    PGconn *pg = PQconnectdb(conexion.constData());
    if (PQstatus(pg) != CONNECTION_OK)
        salir(QString::fromUtf8(PQerrorMessage(pg)));
    // "?" becomes "$n", as the server numbers its parameters.
    QByteArray texto;
    int n = 0;
    for (const QChar ch : sql)
        texto += ch == QLatin1Char('?') ? QByteArray("$") + QByteArray::number(++n)
                                        : QByteArray(1, char(ch.toLatin1()));
    std::vector<const char *> punteros;
    for (const QByteArray &v : valores)
        punteros.push_back(v.constData());
    QElapsedTimer t;
    t.start();
    PGresult *r = PQexecParams(
        pg, texto.constData(), int(punteros.size()), nullptr, punteros.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        salir(QString::fromUtf8(PQresultErrorMessage(r)));
    const int filas = PQntuples(r);
    for (int i = 0; i < filas; ++i)
        lineas.push_back({std::strtoll(PQgetvalue(r, i, 0), nullptr, 10),
                          std::strtoll(PQgetvalue(r, i, 1), nullptr, 10),
                          std::strtod(PQgetvalue(r, i, 2), nullptr),
                          segundos(PQgetvalue(r, i, 3)),
                          std::string(PQgetvalue(r, i, 4))});
    PQclear(r);
    const qint64 ns = t.nsecsElapsed();
    PQfinish(pg);
    return ns;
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

// Every sale line of the year on the screen, beside the same statement read straight through
// Qt's driver with every value kept in a plain vector.
void todasLasVentas(const QDate &desde, const QDate &hoy, int n, bool pg, ProxyRetardo *proxy)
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
    const QVariantList valores{
        !pg ? QVariant(desde.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
            : QVariant(desde.startOfDay()),
        !pg ? QVariant(hoy.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
            : QVariant(hoy.addDays(1).startOfDay()),
        Dialect::False};
    const QList<QByteArray> valoresTexto{
        desde.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1(),
        hoy.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1(),
        QByteArray::number(Dialect::False)};
    const auto [antes, picoAntes] = memoria();
    double residenteAntes = 0;
    QList<qint64> carga, suelo, cpuCarga, cpuSuelo, pintura, libpq, cpuLibpq;
    double picoPantalla = 0, picoSuelo = 0, picoLibpq = 0, picoDespues = 0, picoAntesVentas = 0;
    double residenteOtra = 0;
    int filas = 0, filasOtra = 0;
    long idas = -1, idasLibpq = -1;
    for (int r = 0; r < n; ++r) {
        // The floor first, in turn with the screen, so a pause of the machine falls on both.
        {
            // The floor's connection lives for its read only: its page cache is not the
            // screen's memory.
            const QString nombre = QStringLiteral("bench_suelo_%1").arg(r);
            QSqlDatabase db = AbrirDirecta(Conexion(), nombre);
            if (!db.isOpen())
                salir(QStringLiteral("directa"));
            std::vector<LineaCruda> lineas;
            nuevoPico();
            const qint64 cpu = TiempoCpuNs();
            suelo << leerGuardando(db, sql, valores, lineas);
            cpuSuelo << TiempoCpuNs() - cpu;
            picoSuelo = std::max(picoSuelo, memoria().second);
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nombre);
        }
        if (pg) {
            malloc_trim(0);
            std::vector<LineaLibpq> lineas;
            nuevoPico();
            if (proxy)
                proxy->reiniciar();
            const qint64 cpu = TiempoCpuNs();
            libpq << leerLibpq(Conexion(), sql, valoresTexto, lineas);
            cpuLibpq << TiempoCpuNs() - cpu;
            if (proxy)
                idasLibpq = proxy->idasYVueltas();
            picoLibpq = std::max(picoLibpq, memoria().second);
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
    const double ms = MedianaMs(carga), msSuelo = MedianaMs(suelo);
    std::printf("%s, median of %d runs\n", pg ? "PostgreSQL" : "SQLite", n);
    std::printf("every sale line (%d rows) %9.1f ms   floor %8.1f ms   ratio %.2f (aim under "
                "1.5)\n",
                filas,
                ms,
                msSuelo,
                ms / msSuelo);
    const double cpuMs = MedianaMs(cpuCarga), cpuMsSuelo = MedianaMs(cpuSuelo);
    std::printf("  CPU time of this thread %9.1f ms   floor %8.1f ms   ratio %.2f\n",
                cpuMs,
                cpuMsSuelo,
                cpuMs / cpuMsSuelo);
    std::printf("  floor: the statement through Qt's driver, each row's values kept in a plain "
                "vector\n");
    if (pg) {
        const double msLibpq = MedianaMs(libpq);
        std::printf("  libpq floor %8.1f ms (CPU %.1f ms)   ratio of the load %.2f (aim under "
                    "1.3)\n",
                    msLibpq,
                    MedianaMs(cpuLibpq),
                    ms / msLibpq);
        std::printf("  libpq floor: the statement through libpq itself, the whole result at once, "
                    "each row's numbers read from their text into a plain vector\n");
        if (proxy)
            std::printf(
                "  round trips of the last run: %ld for the load, %ld for the libpq floor\n",
                idas,
                idasLibpq);
    }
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
    if (pg)
        std::printf(", %.0f MB during the libpq floor", picoLibpq);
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

// One kind's line: its median time beside its floor's, each with the round trips of its last run
// when they went through the proxy (-1: not counted), and the ratio; `meta` after it, if any.
void lineaClase(const QString &que,
                const QList<qint64> &carga,
                long idas,
                const char *suelo,
                const QList<qint64> &deSuelo,
                long idasSuelo,
                const char *meta = "")
{
    const auto vueltas
        = [](long v) { return v < 0 ? QString() : QStringLiteral(" %1 round trips").arg(v, 5); };
    const double x = MedianaMs(carga), y = MedianaMs(deSuelo);
    std::printf("%-40s %9.1f ms%s   %s %8.1f ms%s   ratio %.2f%s\n",
                qPrintable(que),
                x,
                qPrintable(vueltas(idas)),
                suelo,
                y,
                qPrintable(vueltas(idasSuelo)),
                x / y,
                meta);
}

// Each kind but the sales with no product chosen, from its button to its rows in the grid, and
// the round trips it took; beside its floor: its own rows read alone, the statements as the
// listing sent them before it read the products (no product, dates as the listing reads them),
// straight through Qt's driver. The sales with no product are --all-sales.
void sinProducto(const QDate &desde, const QDate &hoy, int n, QSqlDatabase &db, ProxyRetardo *proxy)
{
    using F = frmlistadoMovimientos;
    const Dialect &d = Conexion().dialect();
    const QString historico
        = QStringLiteral("select codigo, cantidad, cantidadbarra, %1 from historicostock where "
                         "descripciontipo = ? and fecha >= ? and fecha < ? order by "
                         "historicostock.fecha desc")
              .arg(d.dateTimeText(QStringLiteral("fecha")));
    const QString interno
        = QStringLiteral("select %1, codigoproducto, cantidadentrada, tipomovimiento, "
                         "cod_productoelaborado, ticket from stockconsumointerno where fecha >= ? "
                         "and fecha < ? and tipomovimiento = ?")
              .arg(d.dateTimeText(QStringLiteral("fecha")));
    const QVariantList rango{desde, hoy.addDays(1)};
    struct Lectura
    {
        QString sql;
        QVariantList valores;
    };
    struct Listado
    {
        const char *nombre;
        F::Clase clase;
        QList<Lectura> lecturas;
    };
    // clang-format off
    const QList<Listado> clases{
        {"goods received", F::Entradas,
         {{QStringLiteral(
              "select detalle_entrada.producto, detalle_entrada.unidades, %1, cabecera_entrada.cod "
              "from detalle_entrada inner join cabecera_entrada "
              "on detalle_entrada.pedido = cabecera_entrada.cod where cabecera_entrada.fecha >= ? "
              "and cabecera_entrada.fecha < ? order by cabecera_entrada.fecha desc")
              .arg(d.dateTimeText(QStringLiteral("cabecera_entrada.fecha"))), rango},
          {QStringLiteral(
              "select codigo, cantidad, %1 from historicostock where tipo = ? and descripciontipo "
              "= ? and fecha >= ? and fecha < ? order by historicostock.fecha desc")
              .arg(d.dateTimeText(QStringLiteral("fecha"))), QVariantList{1, 1} + rango}}},
        {"regularisations", F::Regularizaciones, {{historico, QVariantList{3} + rango}}},
        {"inventories", F::Inventarios, {{historico, QVariantList{4} + rango}}},
        {"wastage", F::Mermas, {{historico, QVariantList{10} + rango}}},
        {"supplier returns", F::DevProveedor, {{historico, QVariantList{9} + rango}}},
        {"transfers", F::Traspasos, {{interno, rango + QVariantList{1}}}},
        {"returns to store", F::DevolucionesAlmacen, {{interno, rango + QVariantList{3}}}},
        {"kitchen write-offs", F::Bajas, {{interno, rango + QVariantList{2}}}},
    };
    // clang-format on
    QList<QList<qint64>> carga(clases.size()), suelo(clases.size());
    QList<long> idas(clases.size(), -1), idasSuelo(clases.size(), -1);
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
            if (proxy)
                proxy->reiniciar();
            qint64 s = 0;
            for (const Lectura &l : clase.lecturas)
                s += directo(db, l.sql, l.valores);
            suelo[k] << s;
            if (proxy)
                idasSuelo[k] = proxy->idasYVueltas();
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
                "the kind's own rows read alone)\n",
                n);
    for (int k = 0; k < clases.size(); ++k)
        lineaClase(QStringLiteral("%1 (%2 rows)")
                       .arg(QLatin1String(clases.at(k).nombre))
                       .arg(filasClase.at(k)),
                   carga[k],
                   idas.at(k),
                   "floor",
                   suelo[k],
                   idasSuelo.at(k),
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
        g_puertoProxy = proxy->puerto();
        std::printf("through a loopback proxy adding %.1f ms each way\n", retardo);
    }
    AbrirConexion();
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("movimientos.pdf"));
    Impresion().progreso = [](QWidget *) {};
    Impresion().visor = [&](const Report &r, QWidget *) { ReportEngine::writePdf(r, pdf); };
    Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_BENCH_REPORTS); };

    const QDate desde = hoy.addDays(-365);
    if (cli.isSet(QStringLiteral("all-sales"))) {
        todasLasVentas(desde, hoy, n, pg, proxy.get());
        return 0;
    }
    QSqlDatabase db = AbrirDirecta(Conexion(), QStringLiteral("bench_directa"));
    if (!db.isOpen())
        salir(QStringLiteral("directa"));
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

    QList<QList<qint64>> carga(clases.size()), suelo(clases.size());
    QList<int> filasClase(clases.size());
    // The round trips of each kind's last run, and of its floor (through the proxy only).
    QList<long> idas(clases.size(), -1), idasSuelo(clases.size(), -1);
    QSqlDatabase dbInformes
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_informes"));
    dbInformes.setDatabaseName(informes);
    if (!dbInformes.open())
        salir(QStringLiteral("informes"));

    QList<qint64> todas, todasSuelo, impresion, impresionSuelo;
    int filas = 0;
    for (int r = 0; r < n; ++r) {
        F f;
        f.showModeless();
        f.calendario(1)->setSelectedDate(desde);
        f.calendario(2)->setSelectedDate(hoy);
        f.ProductoABuscar = QString::number(ocupado);
        qint64 total = 0, totalSuelo = 0;
        for (int k = 0; k < clases.size(); ++k) {
            const Clase &clase = clases.at(k);
            const int antes = int(f.filas().size());
            if (proxy)
                proxy->reiniciar();
            QElapsedTimer t;
            t.start();
            f.agregarClase(clase.clase);
            const qint64 ns = t.nsecsElapsed();
            if (proxy) {
                idas[k] = proxy->idasYVueltas();
                proxy->reiniciar();
            }
            filasClase[k] = int(f.filas().size()) - antes;
            carga[k] << ns;
            total += ns;

            qint64 s = 0;
            for (int q = 0; q < clase.sql.size(); ++q) {
                const bool directa = q == 1; // direct entries: kind 1 of both columns
                QVariantList valores = directa ? QVariantList{1, 1} : clase.delante;
                valores += rango;
                valores += clase.detras;
                const bool texto
                    = directa || !clase.delante.isEmpty() || clase.clase == F::Entradas;
                valores << (texto ? QVariant(QString::number(ocupado)) : QVariant(ocupado));
                s += directo(db, clase.sql.at(q), valores);
            }
            s += directo(db, producto, {QString::number(ocupado)});
            suelo[k] << s;
            if (proxy)
                idasSuelo[k] = proxy->idasYVueltas();
            totalSuelo += s;
        }
        todas << total;
        todasSuelo << totalSuelo;
        filas = int(f.filas().size());

        QElapsedTimer t;
        t.start();
        if (!f.Imprimir())
            salir(QStringLiteral("print"));
        impresion << t.nsecsElapsed();
        const qint64 staging = EscrituraInformesDirecta(dbInformes);
        if (staging < 0)
            salir(QStringLiteral("staging"));
        impresionSuelo << totalSuelo + staging;
        f.unload();
    }
    auto linea = [](const QString &que, const QList<qint64> &a, const QList<qint64> &b) {
        lineaClase(que, a, -1, "raw queries", b, -1);
    };
    for (int k = 0; k < clases.size(); ++k)
        lineaClase(QStringLiteral("%1 (%2 rows)")
                       .arg(QLatin1String(clases.at(k).nombre))
                       .arg(filasClase.at(k)),
                   carga[k],
                   idas.at(k),
                   "raw queries",
                   suelo[k],
                   idasSuelo.at(k));
    linea(QStringLiteral("every kind (%1 rows)").arg(filas), todas, todasSuelo);
    linea(QStringLiteral("print to PDF (%1 rows)").arg(filas), impresion, todasSuelo);
    linea(QStringLiteral("print to PDF, floor with staging"), impresion, impresionSuelo);
    sinProducto(desde, hoy, n, db, proxy.get());
    return 0;
}
