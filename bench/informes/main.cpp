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
// Each scope ends with a table of figure, floor and ratio, the peak memory split between the
// screen's rows and the print, and the first page's steps: within the print, and apart on the
// staged table.
//
//   bench_informes [--runs N] [--database FILE] [--scope month|year|both] [--no-pdf]
//                  [--keep FOLDER]
//
// --database keeps the large database in FILE (built there when missing; the run works on a
// copy). --runs applies to the month; the year runs once. --keep writes each scope's first
// preview picture and PDF into FOLDER, to compare them between builds.

#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "DemoData.h"
#include "ImpresionListados.h"
#include "Platform.h"
#include "ReportData.h"
#include "ReportDefinition.h"
#include "ReportEngine.h"
#include "ReportLayout.h"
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
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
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
// aside first (not timed), then deleted and inserted again in one transaction, through the
// same insert of the same columns that the print sends. `commit` gets the commit's own share.
qint64 stagingDirecto(QSqlDatabase &db, const QString &copia, qint64 *commit = nullptr)
{
    QFile::remove(copia);
    QSqlQuery q(db);
    exec(q, QStringLiteral("attach database '%1' as copia").arg(copia));
    exec(q, QStringLiteral("create table copia.lineas as select * from informes"));
    // The columns the print filled.
    QStringList columnas;
    {
        QSqlQuery c(db);
        exec(c, QStringLiteral("select * from copia.lineas where 1 = 0"));
        QStringList todas, cuentas;
        for (int i = 0; i < c.record().count(); ++i) {
            todas << c.record().fieldName(i);
            cuentas << QStringLiteral("count(%1)").arg(todas.last());
        }
        exec(c,
             QStringLiteral("select %1 from copia.lineas").arg(cuentas.join(QStringLiteral(", "))));
        c.next();
        for (int i = 0; i < todas.size(); ++i)
            if (c.value(i).toLongLong() > 0)
                columnas << todas.at(i);
    }
    const int n = int(columnas.size());
    QElapsedTimer t;
    t.start();
    db.transaction();
    exec(q, QStringLiteral("delete from informes"));
    QSqlQuery leer(db);
    leer.setForwardOnly(true);
    exec(leer,
         QStringLiteral("select %1 from copia.lineas").arg(columnas.join(QStringLiteral(", "))));
    QSqlQuery insertar(db);
    insertar.prepare(TablaInformes::insert(columnas));
    while (leer.next()) {
        for (int i = 0; i < n; ++i)
            insertar.bindValue(i, leer.value(i));
        if (!insertar.exec())
            salir(insertar.lastError().text());
    }
    leer.finish();
    const qint64 antes = t.nsecsElapsed();
    db.commit();
    const qint64 ns = t.nsecsElapsed();
    if (commit)
        *commit = ns - antes;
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
    double pico = 0;
};

// The first page's steps within the print, from the click: the lines sorted and the first of
// them written, the report opened (its heading, groups and pages), the first page shown; and
// when every line was written and committed (the preview closed at once).
struct Pasos
{
    QList<qint64> staged, abierto, mostrado, todo;
};

// The same steps again apart, on the staged table: the floor's staging and its commit, the
// heading and the groups' aggregate, the layout, the preview's first read of rows, one page
// painted at the preview's size.
struct Aparte
{
    QList<qint64> staging, commit, grupos, maquetacion, lectura, pintura;
};

void medirAparte(Aparte &a, const QString &fuente)
{
    auto definicion = std::make_shared<const ReportDefinition>(
        ReportDefinition::fromFile(ReportEngine::definitionFile(
            QStringLiteral(TEZ_BENCH_REPORTS), QStringLiteral("movimientogeneralesalmacen"))));
    auto conexion = std::make_shared<Connection>();
    if (!conexion->open(fuente))
        salir(conexion->lastError());
    QElapsedTimer t;
    t.start();
    const ReportData datos(definicion, conexion);
    a.grupos << t.nsecsElapsed();
    t.restart();
    const ReportLayout maquetacion(*definicion, datos.groups(), true);
    a.maquetacion << t.nsecsElapsed();

    const Report informe = ReportEngine::load(
        QStringLiteral(TEZ_BENCH_REPORTS), QStringLiteral("movimientogeneralesalmacen"), fuente);
    t.restart();
    const QVector<ReportData::Row> filas = informe.rows(0, 7); // the preview reads 8 pages
    a.lectura << t.nsecsElapsed();
    QVector<ReportData::Row> primera = filas.mid(0, informe.layout().page(0).rows);
    QImage imagen(1000, 707, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::white);
    t.restart();
    QPainter p(&imagen);
    p.scale(1000 / informe.layout().paperSize().width(),
            1000 / informe.layout().paperSize().width());
    informe.drawPage(p, 0, primera);
    p.end();
    a.pintura << t.nsecsElapsed();
}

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
    cli.addOption({QStringLiteral("keep"),
                   QStringLiteral("keeps the month's PDF and the preview's picture in the folder"),
                   QStringLiteral("folder")});
    cli.process(app);
    const int runs = qMax(1, cli.value(QStringLiteral("runs")).toInt());
    const QString guardada = cli.value(QStringLiteral("database"));
    const QString alcance = cli.value(QStringLiteral("scope"));
    const bool conPdf = !cli.isSet(QStringLiteral("no-pdf"));
    const QString guardar = cli.value(QStringLiteral("keep"));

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
        Pasos pasos;
        Aparte aparte;
        int paginas = 0;
        qint64 lineas = 0;
        const int vueltas = nombre == QLatin1String("year") ? 1 : runs;
        for (int r = 0; r < vueltas; ++r) {
            // (a) The first page in the preview.
            qint64 ns = 0, staged = 0, abierto = 0;
            QElapsedTimer t;
            Impresion().progreso = [&](QWidget *) { staged = t.nsecsElapsed(); };
            Impresion().visor = [&](const Report &informe, QWidget *) {
                abierto = t.nsecsElapsed();
                ReportPreview preview(informe);
                preview.show();
                const QPixmap imagen = preview.grab(); // paints what the window shows
                ns = t.nsecsElapsed();
                if (!guardar.isEmpty() && r == 0)
                    imagen.save(QDir(guardar).filePath(nombre + QStringLiteral("-preview.png")));
                paginas = informe.pageCount();
                lineas = informe.rowCount();
                QApplication::processEvents();
            };
            peakReset();
            t.start();
            if (!f.Imprimir())
                salir(QStringLiteral("print"));
            pasos.todo << t.nsecsElapsed();
            primera.ns << ns;
            pasos.staged << staged;
            pasos.abierto << abierto - staged;
            pasos.mostrado << ns - abierto;
            primera.pico = std::max(primera.pico, memoria("VmHWM:"));
            Impresion().progreso = [](QWidget *) {};
            const Report informe = ReportEngine::load(QStringLiteral(TEZ_BENCH_REPORTS),
                                                      QStringLiteral("movimientogeneralesalmacen"),
                                                      QStringLiteral("informes"));
            medirAparte(aparte, QStringLiteral("informes"));
            qint64 commit = 0;
            const qint64 staging = stagingDirecto(db, copia, &commit);
            aparte.staging << staging;
            aparte.commit << commit;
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
            if (!guardar.isEmpty() && r == 0) {
                QFile::remove(QDir(guardar).filePath(nombre + QStringLiteral(".pdf")));
                QFile::copy(pdf, QDir(guardar).filePath(nombre + QStringLiteral(".pdf")));
            }
            documento.pico = std::max(documento.pico, memoria("VmHWM:"));
            documento.suelo << stagingDirecto(db, copia)
                                   + paginasDirectas(db, informe, informe.pageCount(), pdfSuelo);
        }
        std::printf("\n%s: %lld lines, %d pages (median of %d run%s)\n",
                    qPrintable(nombre),
                    lineas,
                    paginas,
                    vueltas,
                    vueltas > 1 ? "s" : "");
        std::printf("  %-28s %12s %12s %7s\n", "figure", "time", "floor", "ratio");
        auto linea = [&](const char *que, const Medida &m) {
            const double x = MedianaMs(m.ns), y = MedianaMs(m.suelo);
            std::printf("  %-28s %9.1f ms %9.1f ms %7.2f\n", que, x, y, x / y);
        };
        linea("first page shown", primera);
        if (conPdf)
            linea("PDF written", documento);
        const double pico = std::max(primera.pico, documento.pico);
        std::printf("  %-28s %9.0f MB   (%.0f MB resident before the click; the print's own "
                    "%.0f MB)\n",
                    "peak memory",
                    pico,
                    enPantalla,
                    pico - enPantalla);
        std::printf("  first page, by step: lines sorted and the first written %.1f ms, report "
                    "opened %.1f ms, first page read and drawn %.1f ms; every line written and "
                    "committed %.1f ms after the click\n",
                    MedianaMs(pasos.staged),
                    MedianaMs(pasos.abierto),
                    MedianaMs(pasos.mostrado),
                    MedianaMs(pasos.todo));
        std::printf("  apart, on the staged table: floor's staging %.1f ms (its commit %.1f ms), "
                    "heading and groups %.1f ms, layout %.1f ms, first 8 pages' rows read %.1f ms, "
                    "first page painted %.1f ms\n",
                    MedianaMs(aparte.staging),
                    MedianaMs(aparte.commit),
                    MedianaMs(aparte.grupos),
                    MedianaMs(aparte.maquetacion),
                    MedianaMs(aparte.lectura),
                    MedianaMs(aparte.pintura));
        std::fflush(stdout);
        f.unload();
    }
    return 0;
}
