// bench_daily_copy: the launcher's daily copy at a start (the look-up of the active company,
// the copy into the installation folder and the same copy in "fotos", yesterday's removed),
// as it was, making the copy twice (on a server, two dumps), and as it is, making it once and
// copying that file on, beside the floor: the engine making one copy straight into a file (one
// pg_dump run with the same options, or SQLite's online backup).
//
//   bench_daily_copy [--engine sqlite|postgresql] [--runs N] [--edition EDITION] [--large]
//                    [--delay-ms MS]
//
// The database is the edition's demo database; --large adds the benchmarks' data set.
// PostgreSQL takes its server from TEZ_TEST_PG ("host=...;port=...;user=...;password=..."), as
// the tests do; its database is dropped at the end. --delay-ms puts the loopback proxy between
// the copies (the floor too) and the server, adding MS milliseconds each way (a venue's
// network; the database is filled before, straight); the statements and round trips it saw
// are printed beside the times.

#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "DemoData.h"
#include "ErrorLog.h"
#include "Lanzador.h"
#include "Platform.h"
#include "ProxyRetardo.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_daily_copy: %s\n", qPrintable(texto));
    std::exit(1);
}

// A message box means a step went wrong: say it and stop.
class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override { salir(text); }
    bool question(const QString &text, const QString &, QWidget *) override { salir(text); }
};

// The daily copy as the launcher made it before: the same look-up, then the database copied
// twice, once into each place.
void copiaDosVeces()
{
    Platform &platform = Platform::current();
    AbrirConexion(false);
    Connection &c = Conexion();
    QString base = QStringLiteral("Hosteleria");
    const Recordset empresas
        = c.query(QStringLiteral("select BaseDatos from empresas where estado = ?"),
                  {QStringLiteral("Activo")});
    if (!empresas.isEmpty()
        && Lanzador::EsNombreArchivo(empresas.text(QStringLiteral("BaseDatos"))))
        base = empresas.text(QStringLiteral("BaseDatos")).trimmed();
    const int dia = platform.clock().today().day();
    const QString extension = ExtensionCopia(c);
    const QDir programa(platform.programFolder());
    const QString nombre = base + QString::number(dia) + extension;
    QString motivo;
    if (!CopiarBaseDatos(c, programa.filePath(nombre), &motivo)
        || !CopiarBaseDatos(c, programa.filePath(QStringLiteral("fotos/") + nombre), &motivo))
        salir(motivo);
    ConexionSlot().reset();
    const QString ayer = programa.filePath(base + QString::number(dia - 1) + extension);
    if (QFileInfo(ayer).isFile())
        QFile::remove(ayer);
}

// The floor: the engine's one copy of the database straight into `archivo`. Nanoseconds.
qint64 suelo(const QString &archivo)
{
    Connection c;
    if (!c.open(QStringLiteral("hosteleria")))
        salir(c.lastError());
    QFile::remove(archivo);
    QElapsedTimer t;
    if (c.dialect().engine() == Dialect::Engine::SQLite) {
        t.start();
        QString error;
        if (!c.backupTo(archivo, &error))
            salir(error);
        // On the disk, as every copy is before it counts (pg_dump flushes its file itself).
        const int fd = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            salir(QStringLiteral("cannot flush %1").arg(archivo));
        ::close(fd);
        return t.nsecsElapsed();
    }
    const DataSourceInfo &info = c.dataSource();
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        salir(QStringLiteral("pg_dump is not on PATH"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), info.password());
    p.setProcessEnvironment(env);
    t.start();
    p.start(pgDump,
            {QStringLiteral("--format=custom"),
             QStringLiteral("--compress=1"),
             QStringLiteral("--no-password"),
             QStringLiteral("--lock-wait-timeout=%1").arg(Dialect::LockWaitMs),
             QStringLiteral("--file"),
             archivo,
             QStringLiteral("--dbname"),
             info.database(),
             QStringLiteral("--host"),
             info.entry(QStringLiteral("Servername")),
             QStringLiteral("--port"),
             info.entry(QStringLiteral("Port")),
             QStringLiteral("--username"),
             info.entry(QStringLiteral("Username"))});
    if (!p.waitForFinished(10 * 60 * 1000) || p.exitCode() != 0)
        salir(QString::fromLocal8Bit(p.readAllStandardError()));
    return t.nsecsElapsed();
}

struct Medida
{
    QList<qint64> ns;
    long sentencias = -1;
    long idas = -1;
};

// One timed run of `copia`, with what the proxy saw of it.
void medir(Medida &m, ProxyRetardo *proxy, const std::function<void()> &copia)
{
    if (proxy)
        proxy->reiniciar();
    QElapsedTimer t;
    t.start();
    copia();
    m.ns << t.nsecsElapsed();
    if (proxy) {
        m.sentencias = proxy->sentencias();
        m.idas = proxy->idasYVueltas();
    }
}

void imprimir(const char *nombre, const Medida &m, double suelo)
{
    const double ms = MedianaMs(m.ns);
    std::printf("  %-32s %9.1f ms   ratio %.2f", nombre, ms, suelo > 0 ? ms / suelo : 0.0);
    if (m.sentencias >= 0)
        std::printf("   on the network: %ld statements, %ld round trips", m.sentencias, m.idas);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own odbc.ini files: unixODBC reads ODBCSYSINI once, so they are set before anything.
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the launcher's daily copy, two copies against one."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("timed runs of each case"),
                      QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD, RESTAURANTE or COPAS"),
                      QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD")});
    parser.addOption({QStringLiteral("large"), QStringLiteral("the large data set on top")});
    parser.addOption({QStringLiteral("delay-ms"),
                      QStringLiteral("PostgreSQL through a loopback proxy adding MS each way"),
                      QStringLiteral("ms")});
    parser.process(app);

    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    if (pg && ServidorPg().isEmpty())
        salir(QStringLiteral("TEZ_TEST_PG is not set"));
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QString edicion = parser.value(QStringLiteral("edition")).toUpper();
    const bool grande = parser.isSet(QStringLiteral("large"));
    const double retardo = parser.value(QStringLiteral("delay-ms")).toDouble();
    std::unique_ptr<ProxyRetardo> proxy;
    if (pg && retardo > 0) {
        const auto s = ServidorPg();
        proxy = std::make_unique<ProxyRetardo>(s.value(QStringLiteral("host")),
                                               s.value(QStringLiteral("port")).toInt(),
                                               std::chrono::microseconds(qRound64(retardo * 1000)));
    }

    Platform platform;
    platform.setDialogs(std::make_shared<DialogosBanco>());
    platform.setEndProgram(
        [](int code) { salir(QStringLiteral("the program ended (%1)").arg(code)); });
    const QString programa = QDir(carpeta.path()).filePath(QStringLiteral("programa"));
    QDir().mkpath(programa);
    platform.setProgramFolder(programa);
    Platform::setCurrent(&platform);

    BasesBanco bases(pg, carpeta.path());
    bases.nueva(QStringLiteral("hosteleria"));
    {
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            salir(c.lastError());
        withTransaction(c, [&] {
            const QDate hoy = QDate::currentDate();
            createShippedTables(c);
            DemoData::fillDemoData(c, edicion, hoy);
            if (grande)
                DemoData::fillLargeData(c, edicion, DemoData::LargeSizes(), hoy);
            createShippedIndexes(c);
        });
        if (pg)
            c.execute(QStringLiteral("analyze"));
    }
    // Filled straight; the timed copies go through the proxy, to the same database.
    if (proxy) {
        QString llena;
        {
            Connection c;
            if (!c.open(QStringLiteral("hosteleria")))
                salir(c.lastError());
            llena = c.databaseName();
        }
        bases.porProxy(proxy->puerto());
        bases.copia(QStringLiteral("hosteleria"), llena);
    }

    const QString archivoSuelo = QDir(carpeta.path()).filePath(QStringLiteral("suelo"));
    Medida antes, ahora;
    QList<qint64> suelos;
    Lanzador lanzador(edicion);
    for (int i = 0; i < runs; ++i) {
        medir(antes, proxy.get(), copiaDosVeces);
        medir(ahora, proxy.get(), [&] { lanzador.CopiaDiariaBase(); });
        suelos << suelo(archivoSuelo);
    }
    if (QFile::exists(QDir(programa).filePath(QStringLiteral("Errores.log"))))
        salir(QStringLiteral("a copy failed: see %1/Errores.log").arg(programa));
    const QString nombre = QStringLiteral("Hosteleria%1").arg(platform.clock().today().day())
                           + (pg ? ".dump" : ".db");

    std::printf("Launcher's daily copy, %s, edition %s%s, median of %d runs\n",
                pg ? "PostgreSQL" : "SQLite",
                qPrintable(edicion),
                grande ? " with the large data set" : "",
                runs);
    if (proxy)
        std::printf("through a loopback proxy adding %.1f ms each way\n", retardo);
    std::printf("one copy: %.1f MB\n\n", QFileInfo(QDir(programa).filePath(nombre)).size() / 1e6);
    const double ms = MedianaMs(suelos);
    std::printf("  %-32s %9.1f ms\n", pg ? "floor: one pg_dump" : "floor: one online backup", ms);
    imprimir(pg ? "before: two dumps" : "before: two backups", antes, ms);
    imprimir(pg ? "after: one dump, copied on" : "after: one backup, copied on", ahora, ms);

    Platform::setCurrent(nullptr);
    // Every connection of the run has ended: the proxy's links go before the databases.
    proxy.reset();
    return 0;
}
