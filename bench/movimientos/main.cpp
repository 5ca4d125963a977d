// bench_movimientos: the movement listing of Stock on the large benchmark database (SQLite,
// 1,000,000 sale lines and 200,000 stock-history rows) for one busy product over a year: each
// kind added to the screen, from its button to its rows in the grid, and the print of every
// row to PDF; each beside the floor, the statements that read its rows sent straight to the
// engine. The print has a second floor: those reads plus its lines written to the reports
// database's staging table in one transaction and read back.
//
//   bench_movimientos [--runs N] [--database FILE]
//
// --database keeps the large database in FILE (built there when missing; the run works on a
// copy).

#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "ImpresionListados.h"
#include "PasosEsquema.h"
#include "Platform.h"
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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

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

void llenar(const QString &archivo, const QDate &hoy)
{
    Connection c;
    if (!c.openSqliteFile(archivo, true))
        salir(c.lastError());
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
    std::printf("large database built in %.1f s\n", t.elapsed() / 1000.0);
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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    UsarOdbcPropio(dir.path());
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOption({QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("N"), "5"});
    cli.addOption({QStringLiteral("database"),
                   QStringLiteral("SQLite file of the large database (kept)"),
                   QStringLiteral("file")});
    cli.process(app);
    const int n = qMax(1, cli.value(QStringLiteral("runs")).toInt());
    const QString guardada = cli.value(QStringLiteral("database"));

    Platform::current().setProgramFolder(dir.path());
    Platform::current().setDialogs(std::make_shared<DialogosBanco>());
    const QDate hoy = QDate::currentDate();
    const QString fallo = PrepararBasesListado(
        dir.path(), guardada, [&](const QString &archivo) { llenar(archivo, hoy); });
    if (!fallo.isEmpty())
        salir(fallo);
    const QString informes = QDir(dir.path()).filePath(QStringLiteral("informes.db"));
    AbrirConexion();
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("movimientos.pdf"));
    Impresion().progreso = [](QWidget *) {};
    Impresion().visor = [&](const Report &r, QWidget *) { ReportEngine::writePdf(r, pdf); };
    Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_BENCH_REPORTS); };

    QSqlDatabase db = AbrirDirecta(Conexion(), QStringLiteral("bench_directa"));
    if (!db.isOpen())
        salir(QStringLiteral("directa"));
    const qint64 ocupado
        = Conexion().scalar(QStringLiteral("select min(codigo) from detalle_factura")).toLongLong();
    const QDate desde = hoy.addDays(-365);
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
             "order by cabecera_factura.fecha desc")}, {}, {false}},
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
            QElapsedTimer t;
            t.start();
            f.agregarClase(clase.clase);
            const qint64 ns = t.nsecsElapsed();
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
    auto linea = [](const QString &que, QList<qint64> a, QList<qint64> b) {
        const double x = MedianaMs(a), y = MedianaMs(b);
        std::printf(
            "%-40s %9.1f ms   raw queries %8.1f ms   ratio %.2f\n", qPrintable(que), x, y, x / y);
    };
    for (int k = 0; k < clases.size(); ++k)
        linea(QStringLiteral("%1 (%2 rows)")
                  .arg(QLatin1String(clases.at(k).nombre))
                  .arg(filasClase.at(k)),
              carga[k],
              suelo[k]);
    linea(QStringLiteral("every kind (%1 rows)").arg(filas), todas, todasSuelo);
    linea(QStringLiteral("print to PDF (%1 rows)").arg(filas), impresion, todasSuelo);
    linea(QStringLiteral("print to PDF, floor with staging"), impresion, impresionSuelo);
    return 0;
}
