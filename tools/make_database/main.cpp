// make_database: builds the shipped database of an edition (optionally with its demo data or
// the large benchmark data) or the local reports database, into an SQLite file or through a
// data source.

#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "DemoData.h"
#include "FileAccess.h"
#include "Identidad.h"
#include "Identity.h"
#include "Mantenimiento.h"
#include "Platform.h"
#include "ShippedDatabase.h"
#include "TableColumns.h"
#include "WithTransaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

enum ExitCode { Created = 0, Usage = 1, Refused = 2, Failed = 3 };

const char *const description = R"(Builds a database for the back office.

  make_database --edition EDITION [--demo] [--size large] [--replace] FILE
  make_database --edition EDITION [--demo] [--size large] [--replace] --dsn NAME
  make_database --reports [--replace] FILE | --dsn NAME
  make_database --edition EDITION --computer FILE | --dsn NAME

The shared database is the shipped database of an installation: every table the
suite installs, with the columns it has before the schema upgrade that Principal
runs at every start. EDITION is FASTFOOD, RESTAURANTE or COPAS. --demo adds the
edition's demo data (employees, families, products, suppliers, orders, rooms and
tables, customers, a few sales and stock movements); the demo employees log in
with JUAN, ANA, LUIS and MARTA (user name and password alike). --demo also gives
this computer its settings row (the demo company, language CASTELLANO, the login
asked), as the first run of an installation does. --size large adds
the benchmarks' data set on top of the demo data (about 100,000 customers,
1,000,000 sale lines, 200,000 stock-history rows, 5,000 products, 2,000 orders).
--reports builds the local reports database instead (ListadosTemporal and the
report staging table informes).

--computer gives this computer its settings row in a shared database that is
already there, as --demo gives it to the computer that builds the database: the
edition, the demo company (the company data is entered on the configuration
screen), language CASTELLANO, the login asked. Each further computer of a venue
that shares one server database runs it once. The computer is the one the
programs start as: the identity the launcher keeps in the reports database
(data source Informes), or, before the launcher's first start, the identity
worked out from this computer's system volume. A computer that has its row keeps
it: nothing is changed and the exit code is 2. As a computer's first run does, it
leaves the demo-data wipe on offer only while the database has one computer.

FILE is an SQLite file. With --dsn the database is the one the data source names
(odbc.ini): an SQLite source's file, or the database of a server source.

An existing database is never overwritten or added to: when FILE exists (and is
not an empty database) or the data source's database holds any table, nothing is
changed and the exit code is 2. With --replace the existing database is replaced
whole: an SQLite file is built beside the old one and then renamed over it, a
server database loses all its tables and is rebuilt in the same transaction. If
the build fails, the old database stays as it was.

Exit codes: 0 built, 1 wrong arguments, 2 refused (database exists), 3 failed.)";

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

struct Job
{
    bool reports = false;
    bool computer = false;
    QString edition;
    bool demo = false;
    bool large = false;
    bool replace = false;
};

// Identity part 1 of this computer as the programs start with it: the launcher's cache when
// it has filled it, else worked out as the launcher does. The settings row is keyed by it.
QString thisComputer()
{
    try {
        const QString cached = ObtenerList2();
        if (!cached.isEmpty())
            return cached;
    } catch (const DbError &) {
        // No reports database yet: the launcher has never started here.
    }
    return Codis();
}

// Builds the database in one transaction (the caller's when it holds one).
void build(Connection &c, const Job &job)
{
    withTransaction(c, [&] {
        if (job.reports) {
            createReportsDatabase(c);
            return;
        }
        const QDate today = QDate::currentDate();
        createShippedTables(c);
        if (job.demo)
            DemoData::fillDemoData(c, job.edition, today);
        // A demo installation is made on the computer it runs on: that computer has been
        // through its first run, as the start-up looks it up (identity part 1).
        if (job.demo)
            DemoData::addComputer(c, job.edition, thisComputer());
        if (job.large)
            DemoData::fillLargeData(c, job.edition, DemoData::LargeSizes(), today);
        createShippedIndexes(c); // after the rows: faster than keeping them up row by row
    });
}

// Whether an existing file holds something we must not overwrite unasked: anything but an
// empty file or an SQLite database without tables. Read only, so a refused file stays as it is.
bool fileIsOccupied(const QString &path)
{
    if (QFileInfo(path).size() == 0)
        return false;
    const QString name = QStringLiteral("make_database_probe");
    bool occupied = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next())
                occupied = q.value(0).toInt() > 0;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return occupied;
}

void removeSqliteFile(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

// Gives this computer its settings row in the shared database on `c`.
int addThisComputer(Connection &c, const QString &where, const Job &job)
{
    const QString id = thisComputer();
    if (id.isEmpty()) {
        err()
            << "this computer's identity cannot be worked out (its system volume has no serial)\n";
        return Failed;
    }
    try {
        const auto rows = [&](const char *table) {
            return c
                .scalar(QStringLiteral("select count(*) from %1 where identificador = ?")
                            .arg(QLatin1String(table)),
                        {id})
                .toInt();
        };
        if (rows("Opciones") > 0 && rows("Entradas") > 0) {
            err() << where << ": this computer (" << id
                  << ") has its settings row already; nothing was changed\n";
            return Refused;
        }
        withTransaction(c, [&] {
            DemoData::addComputer(c, job.edition, id);
            // What the computer's first run in Principal does once its row is there. A
            // database the upgrade has not given the column yet gets it set by the upgrade.
            if (TableColumns::find(TableColumns::read(c, QStringLiteral("VALORES_FIJOS")),
                                   QStringLiteral("EliminarDatos")))
                ActualizarEliminarDatos(c);
        });
    } catch (const DbError &e) {
        err() << where << ": " << e.message() << "\n";
        return Failed;
    }
    out() << where << ": settings row of this computer (" << id << ") added\n";
    return Created;
}

int buildSqliteFile(const QString &path, const Job &job)
{
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isFile()) {
        err() << path << ": not a file\n";
        return Failed;
    }
    if (job.computer) {
        if (!fi.exists() || !fileIsOccupied(path)) {
            err() << path << ": no database there\n";
            return Failed;
        }
        Connection c;
        if (!c.openSqliteFile(path)) {
            err() << path << ": " << c.lastError() << "\n";
            return Failed;
        }
        return addThisComputer(c, path, job);
    }
    if (fi.exists() && fileIsOccupied(path) && !job.replace) {
        err()
            << path
            << ": a database is already there; nothing was changed (use --replace to replace it)\n";
        return Refused;
    }
    if (!fi.absoluteDir().exists()) {
        err() << fi.absolutePath() << ": no such folder\n";
        return Failed;
    }

    // Built beside the target and renamed over it, so that the target is either the old
    // database or the new one, never a mixture. Named by this computer and process: the folder
    // may be shared, and a process number alone may be another computer's.
    const QString equipo = Platform::current().identity().part2();
    const QString temp = fi.absoluteFilePath()
                         + QStringLiteral(".new-%1%2")
                               .arg(equipo.isEmpty() ? QString() : equipo + QLatin1Char('-'))
                               .arg(QCoreApplication::applicationPid());
    removeSqliteFile(temp);
    try {
        Connection c;
        if (!c.openSqliteFile(temp, true))
            throw DbError(c.lastError());
        build(c, job);
        c.close(); // the last connection checkpoints the journal into the file
    } catch (const DbError &e) {
        removeSqliteFile(temp);
        err() << path << ": " << e.message() << "\n";
        return Failed;
    }
    if (QFile::exists(temp + QStringLiteral("-wal"))) {
        removeSqliteFile(temp);
        err() << path << ": the new database could not be closed cleanly\n";
        return Failed;
    }
    // A journal left by the old file would be replayed into the new one.
    QFile::remove(fi.absoluteFilePath() + QStringLiteral("-wal"));
    QFile::remove(fi.absoluteFilePath() + QStringLiteral("-shm"));
    // Flushed before and after its rename: a power cut leaves one database or the other.
    if (!replaceFileDurably(temp, fi.absoluteFilePath())) {
        removeSqliteFile(temp);
        err() << path << ": cannot put the new database in place\n";
        return Failed;
    }
    return Created;
}

int buildThroughDataSource(const QString &dsn, const Job &job)
{
    const auto info = DataSource::find(dsn);
    if (!info) {
        err() << dsn << ": " << DataSource::notFoundText() << "\n";
        return Failed;
    }
    if (info->engine() == DataSourceInfo::Engine::SQLite) {
        if (info->database().isEmpty()) {
            err() << dsn << ": the data source names no database file\n";
            return Failed;
        }
        return buildSqliteFile(info->database(), job);
    }

    Connection c;
    if (!c.open(dsn)) {
        err() << dsn << ": " << c.lastError() << "\n";
        return Failed;
    }
    if (job.computer)
        return addThisComputer(c, dsn, job);
    const QStringList existing = c.database().tables(QSql::Tables);
    if (!existing.isEmpty() && !job.replace) {
        err() << dsn << ": the database already holds " << existing.size()
              << " tables; nothing was changed (use --replace to replace it)\n";
        return Refused;
    }
    try {
        Transaction tx(c);
        const QSqlDriver *driver = c.database().driver();
        for (const QString &t : existing)
            c.execute(QStringLiteral("drop table ")
                      + driver->escapeIdentifier(t, QSqlDriver::TableName));
        build(c, job);
        tx.commit();
    } catch (const DbError &e) {
        err() << dsn << ": " << e.message() << "\n";
        return Failed;
    }
    return Created;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("make_database"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    const QCommandLineOption editionOption(QStringLiteral("edition"),
                                           QStringLiteral("FASTFOOD, RESTAURANTE or COPAS."),
                                           QStringLiteral("EDITION"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Add the edition's demo data."));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("\"large\": add the benchmarks' data set (implies --demo)."),
        QStringLiteral("SIZE"));
    const QCommandLineOption replaceOption(QStringLiteral("replace"),
                                           QStringLiteral("Replace an existing database whole."));
    const QCommandLineOption dsnOption(QStringLiteral("dsn"),
                                       QStringLiteral("Build through this data source."),
                                       QStringLiteral("NAME"));
    const QCommandLineOption reportsOption(QStringLiteral("reports"),
                                           QStringLiteral("Build the local reports database."));
    const QCommandLineOption computerOption(
        QStringLiteral("computer"),
        QStringLiteral("Give this computer its settings row in an existing shared database."));
    parser.addOptions({editionOption,
                       demoOption,
                       sizeOption,
                       replaceOption,
                       dsnOption,
                       reportsOption,
                       computerOption});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The SQLite file to build."));
    parser.process(app);

    auto usage = [&](const QString &text) {
        err() << text << "\n\n" << parser.helpText();
        return int(Usage);
    };

    Job job;
    job.reports = parser.isSet(reportsOption);
    job.computer = parser.isSet(computerOption);
    job.replace = parser.isSet(replaceOption);
    job.demo = parser.isSet(demoOption);
    const QString size = parser.value(sizeOption);
    if (parser.isSet(sizeOption) && size != QLatin1String("large")
        && size != QLatin1String("normal"))
        return usage(QStringLiteral("--size takes \"large\" (or \"normal\")"));
    job.large = size == QLatin1String("large");
    if (job.computer && (job.reports || job.demo || job.large || job.replace))
        return usage(QStringLiteral("--computer takes no --reports, --demo, --size or --replace"));
    if (job.reports) {
        if (parser.isSet(editionOption) || job.demo || job.large)
            return usage(QStringLiteral("--reports takes no edition, demo data or size"));
    } else {
        // The large data set lies on top of the demo data, computer's settings row included.
        job.demo = job.demo || job.large;
        job.edition = parser.value(editionOption).toUpper();
        if (!DemoData::isEdition(job.edition))
            return usage(QStringLiteral("--edition must be one of %1")
                             .arg(DemoData::editions().join(QStringLiteral(", "))));
    }
    const QStringList files = parser.positionalArguments();
    const bool viaDsn = parser.isSet(dsnOption);
    if (viaDsn == !files.isEmpty() || files.size() > 1)
        return usage(QStringLiteral("give either one FILE or --dsn NAME"));

    QElapsedTimer timer;
    timer.start();
    const int code = viaDsn ? buildThroughDataSource(parser.value(dsnOption), job)
                            : buildSqliteFile(files.first(), job);
    if (code == Created && !job.computer)
        out() << (viaDsn ? parser.value(dsnOption) : files.first()) << ": built in "
              << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    return code;
}
