// bench_informes: the movement listing's report on the large benchmark database (SQLite,
// 1,000,000 sale lines and 200,000 stock-history rows over a year), every product and every
// kind, for the last month and for the whole year. From the print click, with the rows
// already on the screen, to (a) the preview showing its first page and (b) the PDF written,
// with the peak resident memory of each. The five seconds of the progress window, which do
// not depend on the listing, are left out.
//
// Floor: the same staging statements sent straight to the engine (the old lines deleted, the
// new ones inserted in one transaction), then the same pages painted by a plain QPainter loop
// into QPdfWriter from one ordered read of the staging table (only the first page for (a)).
//
//   bench_informes [--runs N] [--database FILE] [--scope month|year|both] [--no-pdf]
//
// --database keeps the large database in FILE (built there when missing; the run works on a
// copy). --runs applies to the month; the year runs once.

#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "DemoData.h"
#include "ImpresionListados.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"
#include "frmlistadoMovimientos.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_informes: %s\n", qPrintable(texto));
    std::exit(1);
}

class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override { salir(text); }
    bool question(const QString &text, const QString &, QWidget *) override { salir(text); }
};

// Resident memory of this process, in MB: now, and the most since peakReset().
double memoria(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qstrlen(campo)).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}
void peakReset()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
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
        createShippedIndexes(c);
    });
    std::printf("large database built in %.1f s\n", t.elapsed() / 1000.0);
}

void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        salir(sql + QStringLiteral(": ") + q.lastError().text());
}

// The staging statements of the print just made, straight on the engine: its lines are copied
// aside first (not timed), then deleted and inserted again in one transaction.
qint64 stagingDirecto(QSqlDatabase &db, const QString &copia)
{
    QFile::remove(copia);
    QSqlQuery q(db);
    exec(q, QStringLiteral("attach database '%1' as copia").arg(copia));
    exec(q, QStringLiteral("create table copia.lineas as select * from informes"));
    QStringList columnas;
    {
        QSqlQuery c(db);
        exec(c, QStringLiteral("select * from copia.lineas where 1 = 0"));
        for (int i = 0; i < c.record().count(); ++i)
            columnas << c.record().fieldName(i);
    }
    const QString lista = columnas.join(QStringLiteral(", "));
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    QElapsedTimer t;
    t.start();
    db.transaction();
    exec(q, QStringLiteral("delete from informes"));
    QSqlQuery leer(db);
    leer.setForwardOnly(true);
    exec(leer, QStringLiteral("select %1 from copia.lineas").arg(lista));
    QSqlQuery insertar(db);
    insertar.prepare(QStringLiteral("insert into informes (%1) values (%2)")
                         .arg(lista, marcas.join(QStringLiteral(", "))));
    while (leer.next()) {
        for (int i = 0; i < columnas.size(); ++i)
            insertar.bindValue(i, leer.value(i));
        if (!insertar.exec())
            salir(insertar.lastError().text());
    }
    leer.finish();
    db.commit();
    const qint64 ns = t.nsecsElapsed();
    exec(q, QStringLiteral("detach database copia"));
    QFile::remove(copia);
    return ns;
}

// The report's pages painted by a plain loop: each row's cells drawn where the report draws
// them, the page heading and foot, a new page after each page's rows. `paginas` pages only.
qint64 paginasDirectas(QSqlDatabase &db, const Report &r, int paginas, const QString &pdf)
{
    const ReportLayout &l = r.layout();
    QList<qint64> filas; // per page
    for (int p = 0; p < paginas; ++p)
        filas << l.page(p).rows;
    const QStringList grupos{"Entradas",
                             "Ventas",
                             "Traspasos",
                             "C. Cocina / Barra",
                             "Devoluciones",
                             "Regularizaciones",
                             "Inventarios",
                             "D. Proveedores",
                             "Mermas/Consumo"};
    QString rango = QStringLiteral("case texto3");
    for (int i = 0; i < grupos.size(); ++i)
        rango += QStringLiteral(" when ? then %1").arg(i);
    rango += QStringLiteral(" else %1 end").arg(grupos.size());
    qint64 total = 0;
    for (qint64 n : filas)
        total += n;

    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select fecha3, texto1, texto21, texto2, numerico1 from informes "
                             "order by %1, texto3, fecha3, texto1 limit ?")
                  .arg(rango));
    int i = 0;
    for (const QString &g : grupos)
        q.bindValue(i++, g);
    q.bindValue(i, total);
    if (!q.exec())
        salir(q.lastError().text());
    QPdfWriter writer(pdf);
    writer.setResolution(ReportLayout::Resolution);
    writer.setPageLayout(l.pageLayout());
    QPainter p(&writer);
    const QFont cuerpo = l.font(ReportLayout::Body);
    const QFont titulo = l.font(ReportLayout::Title);
    const Formats f = Platform::current().formats();
    for (int pagina = 0; pagina < paginas; ++pagina) {
        if (pagina > 0)
            writer.newPage();
        p.setFont(titulo);
        p.drawText(QPointF(0, l.lineHeight(ReportLayout::Title)), r.definition().title);
        p.setFont(cuerpo);
        for (int c = 0; c < r.definition().columns.size(); ++c)
            p.drawText(QPointF(l.columnLeft(c), l.headHeight() - l.rowHeight()),
                       r.definition().columns.at(c).caption);
        double y = l.headHeight();
        for (qint64 n = 0; n < filas.at(pagina) && q.next(); ++n) {
            y += l.rowHeight();
            p.drawText(QPointF(l.columnLeft(0), y), f.date(q.value(0).toDate(), "dd/mm/yyyy"));
            p.drawText(QPointF(l.columnLeft(1), y), q.value(1).toString());
            p.drawText(QPointF(l.columnLeft(2), y), q.value(2).toString());
            p.drawText(QPointF(l.columnLeft(3), y), q.value(3).toString());
            p.drawText(QPointF(l.columnLeft(4), y), f.number(q.value(4).toDouble(), "#,##0.00"));
            p.drawLine(QPointF(0, y + 20), QPointF(l.width(), y + 20));
        }
        p.drawText(QPointF(0, l.height()),
                   QStringLiteral("Página %1 de %2").arg(pagina + 1).arg(l.pageCount()));
    }
    p.end();
    return t.nsecsElapsed();
}

struct Medida
{
    QList<qint64> ns, suelo;
    QList<qint64> preparado; // staged and its groups read: the preview starts
    QList<qint64> staging;   // the floor's staging alone
    double pico = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    UsarOdbcPropio(dir.path());
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOption(
        {QStringLiteral("runs"), QStringLiteral("runs of the month"), QStringLiteral("N"), "3"});
    cli.addOption({QStringLiteral("database"),
                   QStringLiteral("SQLite file of the large database (kept)"),
                   QStringLiteral("file")});
    cli.addOption({QStringLiteral("scope"),
                   QStringLiteral("month, year or both"),
                   QStringLiteral("scope"),
                   QStringLiteral("both")});
    cli.addOption({QStringLiteral("no-pdf"), QStringLiteral("only the preview's first page")});
    cli.process(app);
    const int runs = qMax(1, cli.value(QStringLiteral("runs")).toInt());
    const QString guardada = cli.value(QStringLiteral("database"));
    const QString alcance = cli.value(QStringLiteral("scope"));
    const bool conPdf = !cli.isSet(QStringLiteral("no-pdf"));

    Platform::current().setProgramFolder(dir.path());
    Platform::current().setDialogs(std::make_shared<DialogosBanco>());
    const QDate hoy = QDate::currentDate();
    const QString fallo = PrepararBasesListado(
        dir.path(), guardada, [&](const QString &archivo) { llenar(archivo, hoy); });
    if (!fallo.isEmpty())
        salir(fallo);
    const QString informes = QDir(dir.path()).filePath(QStringLiteral("informes.db"));
    AbrirConexion();
    Impresion().progreso = [](QWidget *) {};
    Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_BENCH_REPORTS); };
    QSqlDatabase db
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_informes"));
    db.setDatabaseName(informes);
    if (!db.open())
        salir(QStringLiteral("informes"));
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("movimientos.pdf"));
    const QString pdfSuelo = QDir(dir.path()).filePath(QStringLiteral("suelo.pdf"));
    const QString copia = QDir(dir.path()).filePath(QStringLiteral("copia.db"));

    QList<std::pair<QString, int>> alcances;
    if (alcance != QLatin1String("year"))
        alcances << std::pair{QStringLiteral("month"), 30};
    if (alcance != QLatin1String("month"))
        alcances << std::pair{QStringLiteral("year"), 365};
    for (const auto &[nombre, dias] : alcances) {
        using F = frmlistadoMovimientos;
        F f;
        f.showModeless();
        f.calendario(1)->setSelectedDate(hoy.addDays(-dias));
        f.calendario(2)->setSelectedDate(hoy);
        f.ProductoABuscar.clear();
        QElapsedTimer carga;
        carga.start();
        for (int k = 0; k < F::NumClases; ++k)
            f.agregarClase(F::Clase(k));
        VaciarEventos();
        const double enPantalla = memoria("VmRSS:");
        std::printf("%s: %lld rows on the screen, loaded in %.1f s, %.0f MB resident\n",
                    qPrintable(nombre),
                    qint64(f.filas().size()),
                    carga.elapsed() / 1000.0,
                    enPantalla);
        std::fflush(stdout);

        Medida primera, documento;
        int paginas = 0;
        qint64 lineas = 0;
        const int vueltas = nombre == QLatin1String("year") ? 1 : runs;
        for (int r = 0; r < vueltas; ++r) {
            // (a) The first page in the preview.
            qint64 ns = 0, antes = 0;
            QElapsedTimer t;
            Impresion().visor = [&](const Report &informe, QWidget *) {
                antes = t.nsecsElapsed();
                ReportPreview preview(informe);
                preview.show();
                preview.grab(); // paints what the window shows
                ns = t.nsecsElapsed();
                paginas = informe.pageCount();
                lineas = informe.rowCount();
                QApplication::processEvents();
            };
            peakReset();
            t.start();
            if (!f.Imprimir())
                salir(QStringLiteral("print"));
            primera.ns << ns;
            primera.preparado << antes;
            primera.pico = std::max(primera.pico, memoria("VmHWM:"));
            const Report informe = ReportEngine::load(QStringLiteral(TEZ_BENCH_REPORTS),
                                                      QStringLiteral("movimientogeneralesalmacen"),
                                                      QStringLiteral("informes"));
            const qint64 staging = stagingDirecto(db, copia);
            primera.staging << staging;
            primera.suelo << staging + paginasDirectas(db, informe, 1, pdfSuelo);

            if (!conPdf)
                continue;
            // (b) The PDF written.
            Impresion().visor = [&](const Report &i, QWidget *) {
                ReportEngine::writePdf(i, pdf);
                ns = t.nsecsElapsed();
            };
            peakReset();
            t.start();
            if (!f.Imprimir())
                salir(QStringLiteral("print"));
            documento.ns << ns;
            documento.pico = std::max(documento.pico, memoria("VmHWM:"));
            documento.suelo << stagingDirecto(db, copia)
                                   + paginasDirectas(db, informe, informe.pageCount(), pdfSuelo);
        }
        auto linea = [&](const char *que, const Medida &m) {
            const double x = MedianaMs(m.ns), y = MedianaMs(m.suelo);
            std::printf("%-6s %-22s %10.1f ms   floor %10.1f ms   ratio %.2f   peak %.0f MB "
                        "(%.0f MB before the click)\n",
                        qPrintable(nombre),
                        que,
                        x,
                        y,
                        x / y,
                        m.pico,
                        enPantalla);
        };
        std::printf("%s: %lld lines, %d pages\n", qPrintable(nombre), lineas, paginas);
        linea("first page shown", primera);
        std::printf("%-6s   of which staged and its groups read %.1f ms; the floor's staging "
                    "%.1f ms\n",
                    qPrintable(nombre),
                    MedianaMs(primera.preparado),
                    MedianaMs(primera.staging));
        if (conPdf)
            linea("PDF written", documento);
        std::fflush(stdout);
        f.unload();
    }
    return 0;
}
