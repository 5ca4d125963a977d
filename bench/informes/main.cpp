// bench_informes: the movement listing's report on the large benchmark database (SQLite,
// 1,000,000 sale lines and 200,000 stock-history rows over a year), every product and every
// kind, for the last month and for the whole year. From the print click, with the rows
// already on the screen, to (a) the preview showing its first page and (b) the PDF written,
// with the peak resident memory of each. The five seconds of the progress window, which do
// not depend on the listing, are left out.
//
// Floor, through the sqlite3 library: for (b) the same staging statements (the old lines
// deleted, the new ones inserted in one transaction), then the same pages painted by a plain
// QPainter loop into QPdfWriter from one ordered read of the staging table; for (a) the old
// lines deleted and only the first page's lines written in one transaction, then that page
// read and painted so into a picture as wide as a screen shows it (the print shows its first
// page before it has written the rest; the order of its lines, which the print makes in
// memory, is not the engine's work and is left out).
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
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtMath>

#include <sqlite3.h>

#include <cstdio>
#include <optional>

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

// The width in pixels of a first page as a screen shows it.
constexpr int AnchoVistaPrevia = 1000;

// The sqlite3 library's own session on the reports database `db` works on, with the session
// set-up the data layer runs.
sqlite3 *abrirSqlite(QSqlDatabase &db)
{
    sqlite3 *s = nullptr;
    // Creating is allowed: a database attached to this session is opened as the session was.
    if (sqlite3_open_v2(QFile::encodeName(db.databaseName()).constData(),
                        &s,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK)
        salir(QString::fromUtf8(sqlite3_errmsg(s)));
    sqlite3_busy_timeout(s, 10000);
    for (const QString &p : Dialect(Dialect::Engine::SQLite).sessionSetup())
        sqlite3_exec(s, p.toUtf8().constData(), nullptr, nullptr, nullptr);
    return s;
}

void ejecutar(sqlite3 *s, const QByteArray &sql)
{
    if (sqlite3_exec(s, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        salir(QString::fromUtf8(sql) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(s)));
}

sqlite3_stmt *preparar(sqlite3 *s, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(s, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        salir(QString::fromUtf8(sql) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(s)));
    return st;
}

// The report's groups in their order.
const QStringList &gruposInforme()
{
    static const QStringList grupos{"Entradas",
                                    "Ventas",
                                    "Traspasos",
                                    "C. Cocina / Barra",
                                    "Devoluciones",
                                    "Regularizaciones",
                                    "Inventarios",
                                    "D. Proveedores",
                                    "Mermas/Consumo"};
    return grupos;
}

// The report's order of the staged lines: its groups in their order (each group's text bound
// by enlazarGrupos), then kind, date and product.
QString ordenInforme()
{
    QString orden = QStringLiteral("case texto3");
    for (int i = 0; i < gruposInforme().size(); ++i)
        orden += QStringLiteral(" when ? then %1").arg(i);
    return orden
           + QStringLiteral(" else %1 end, texto3, fecha3, texto1").arg(gruposInforme().size());
}

// Binds the groups' texts from the first value on; the number of the next value.
int enlazarGrupos(sqlite3_stmt *st)
{
    int i = 0;
    for (const QString &g : gruposInforme()) {
        const QByteArray texto = g.toUtf8();
        sqlite3_bind_text(st, ++i, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
    }
    return i + 1;
}

// Copies the staged lines aside into `copia`, attached to the session as "copia" (its table
// "lineas"); the columns the print filled.
QStringList copiarAparte(sqlite3 *s, const QString &copia)
{
    QFile::remove(copia);
    {
        sqlite3_stmt *adjuntar = preparar(s, "attach database ? as copia");
        const QByteArray archivo = copia.toUtf8();
        sqlite3_bind_text(adjuntar, 1, archivo.constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(adjuntar);
        sqlite3_finalize(adjuntar);
        if (rc != SQLITE_DONE)
            salir(QString::fromUtf8(sqlite3_errmsg(s)));
    }
    ejecutar(s, "create table copia.lineas as select * from informes");
    QStringList columnas;
    sqlite3_stmt *c = preparar(s, "select * from copia.lineas where 1 = 0");
    QStringList todas, cuentas;
    for (int i = 0; i < sqlite3_column_count(c); ++i) {
        todas << QString::fromUtf8(sqlite3_column_name(c, i));
        cuentas << QStringLiteral("count(%1)").arg(todas.last());
    }
    sqlite3_finalize(c);
    c = preparar(s,
                 QStringLiteral("select %1 from copia.lineas")
                     .arg(cuentas.join(QStringLiteral(", ")))
                     .toUtf8());
    sqlite3_step(c);
    for (int i = 0; i < todas.size(); ++i)
        if (sqlite3_column_int64(c, i) > 0)
            columnas << todas.at(i);
    sqlite3_finalize(c);
    return columnas;
}

void soltarCopia(sqlite3 *s, const QString &copia)
{
    ejecutar(s, "detach database copia");
    sqlite3_close(s);
    QFile::remove(copia);
}

// The staging statements of the print just made, through the sqlite3 library: its lines are
// copied aside first (not timed), then deleted and inserted again in one transaction, through
// the same insert of the same columns that the print sends, each value handed from the read to
// the insert as the library holds it. `commit` gets the commit's own share.
qint64 stagingDirecto(QSqlDatabase &db, const QString &copia, qint64 *commit = nullptr)
{
    sqlite3 *s = abrirSqlite(db);
    const QStringList columnas = copiarAparte(s, copia);
    const int n = int(columnas.size());
    const QByteArray lectura = QStringLiteral("select %1 from copia.lineas")
                                   .arg(columnas.join(QStringLiteral(", ")))
                                   .toUtf8();
    const QByteArray insercion = TablaInformes::insert(columnas).toUtf8();
    QElapsedTimer t;
    t.start();
    ejecutar(s, Dialect(Dialect::Engine::SQLite).beginStatement().toUtf8());
    ejecutar(s, "delete from informes");
    sqlite3_stmt *leer = preparar(s, lectura);
    sqlite3_stmt *insertar = preparar(s, insercion);
    int rc;
    while ((rc = sqlite3_step(leer)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i)
            sqlite3_bind_value(insertar, i + 1, sqlite3_column_value(leer, i));
        if (sqlite3_step(insertar) != SQLITE_DONE)
            salir(QString::fromUtf8(sqlite3_errmsg(s)));
        sqlite3_reset(insertar);
    }
    sqlite3_finalize(insertar);
    sqlite3_finalize(leer);
    if (rc != SQLITE_DONE)
        salir(QString::fromUtf8(sqlite3_errmsg(s)));
    const qint64 antes = t.nsecsElapsed();
    ejecutar(s, "COMMIT");
    const qint64 ns = t.nsecsElapsed();
    if (commit)
        *commit = ns - antes;
    soltarCopia(s, copia);
    return ns;
}

// The report's pages painted by a plain loop: each row's cells drawn where the report draws
// them, the page heading and foot, a new page after each page's rows. `paginas` pages only,
// into the PDF `pdf`; without one, the first page into a picture as wide as the one the
// preview's first page is drawn on apart (medirAparte), as a screen shows it. Read on a session
// of its own, or on `sesion`.
qint64 paginasDirectas(QSqlDatabase &db,
                       const Report &r,
                       int paginas,
                       const QString &pdf = {},
                       sqlite3 *sesion = nullptr)
{
    const ReportLayout &l = r.layout();
    QList<qint64> filas; // per page
    for (int p = 0; p < paginas; ++p)
        filas << l.page(p).rows;
    qint64 total = 0;
    for (qint64 n : filas)
        total += n;

    sqlite3 *s = sesion ? sesion : abrirSqlite(db);
    const QByteArray sql = QStringLiteral("select fecha3, texto1, texto21, texto2, numerico1 from "
                                          "informes order by %1 limit ?")
                               .arg(ordenInforme())
                               .toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *q = preparar(s, sql);
    sqlite3_bind_int64(q, enlazarGrupos(q), total);
    // A value as text, as it is drawn.
    const auto texto = [&q](int c) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, c)),
                                 sqlite3_column_bytes(q, c));
    };
    std::optional<QPdfWriter> writer;
    QImage imagen;
    QPainter p;
    if (!pdf.isEmpty()) {
        writer.emplace(pdf);
        writer->setResolution(ReportLayout::Resolution);
        writer->setPageLayout(l.pageLayout());
        p.begin(&*writer);
    } else {
        paginas = 1;
        const double escala = AnchoVistaPrevia / l.paperSize().width();
        imagen = QImage(AnchoVistaPrevia,
                        qCeil(l.paperSize().height() * escala),
                        QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::white);
        p.begin(&imagen);
        p.scale(escala, escala);
    }
    const QFont cuerpo = l.font(ReportLayout::Body);
    const QFont titulo = l.font(ReportLayout::Title);
    const Formats f = Platform::current().formats();
    for (int pagina = 0; pagina < paginas; ++pagina) {
        if (pagina > 0)
            writer->newPage();
        p.setFont(titulo);
        p.drawText(QPointF(0, l.lineHeight(ReportLayout::Title)), r.definition().title);
        p.setFont(cuerpo);
        for (int c = 0; c < r.definition().columns.size(); ++c)
            p.drawText(QPointF(l.columnLeft(c), l.headHeight() - l.rowHeight()),
                       r.definition().columns.at(c).caption);
        double y = l.headHeight();
        for (qint64 n = 0; n < filas.at(pagina) && sqlite3_step(q) == SQLITE_ROW; ++n) {
            y += l.rowHeight();
            p.drawText(QPointF(l.columnLeft(0), y),
                       f.date(QDate::fromString(texto(0).left(10), Qt::ISODate), "dd/mm/yyyy"));
            p.drawText(QPointF(l.columnLeft(1), y), texto(1));
            p.drawText(QPointF(l.columnLeft(2), y), texto(2));
            p.drawText(QPointF(l.columnLeft(3), y), texto(3));
            p.drawText(QPointF(l.columnLeft(4), y),
                       f.number(sqlite3_column_double(q, 4), "#,##0.00"));
            p.drawLine(QPointF(0, y + 20), QPointF(l.width(), y + 20));
        }
        p.drawText(QPointF(0, l.height()),
                   QStringLiteral("Página %1 de %2").arg(pagina + 1).arg(l.pageCount()));
    }
    p.end();
    sqlite3_finalize(q);
    const qint64 ns = t.nsecsElapsed();
    if (!sesion)
        sqlite3_close(s);
    return ns;
}

// The first page shown, as plainly: in one transaction, as the print writes, the old lines
// deleted and the lines the first page shows written, then read back in the report's order and
// painted as a screen shows it. The print shows its first page so, before it has written the
// rest or committed. Those lines are picked beforehand in the report's order from the print's
// lines (not timed: the print orders its rows in memory, which no engine does for it); the
// transaction is undone after. Nanoseconds.
qint64 primeraPaginaDirecta(QSqlDatabase &db, const Report &r, const QString &copia)
{
    sqlite3 *s = abrirSqlite(db);
    const QString columnas = copiarAparte(s, copia).join(QStringLiteral(", "));
    {
        sqlite3_stmt *elegir = preparar(s,
                                        QStringLiteral("create table copia.primeras as select %1 "
                                                       "from copia.lineas order by %2 limit ?")
                                            .arg(columnas, ordenInforme())
                                            .toUtf8());
        sqlite3_bind_int64(elegir, enlazarGrupos(elegir), r.layout().page(0).rows);
        const int rc = sqlite3_step(elegir);
        sqlite3_finalize(elegir);
        if (rc != SQLITE_DONE)
            salir(QString::fromUtf8(sqlite3_errmsg(s)));
    }
    const QByteArray insercion
        = QStringLiteral("insert into informes (%1) select %1 from copia.primeras")
              .arg(columnas)
              .toUtf8();
    QElapsedTimer t;
    t.start();
    ejecutar(s, Dialect(Dialect::Engine::SQLite).beginStatement().toUtf8());
    ejecutar(s, "delete from informes");
    ejecutar(s, insercion);
    const qint64 staging = t.nsecsElapsed();
    const qint64 ns = staging + paginasDirectas(db, r, 1, {}, s);
    ejecutar(s, "ROLLBACK");
    soltarCopia(s, copia);
    return ns;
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
    QImage imagen(AnchoVistaPrevia, 707, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::white);
    t.restart();
    QPainter p(&imagen);
    p.scale(AnchoVistaPrevia / informe.layout().paperSize().width(),
            AnchoVistaPrevia / informe.layout().paperSize().width());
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
            // The first page's floor stages only what it shows: the print shows it once the
            // first of its sorted lines are written, and writes the rest after.
            primera.suelo << primeraPaginaDirecta(db, informe, copia);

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
