// bench_make_database: builds the large benchmark database as make_database --size large does,
// phase by phase, and times the bulk path the build writes through beside its floor: the same
// rows written the fastest plain way the engine's own library offers (COPY data through libpq,
// or one prepared sqlite3 insert per row), in one transaction.
//
//   bench_make_database [--engine sqlite|postgresql] [--edition EDITION] [--rows N]
//
// PostgreSQL takes its server from TEZ_TEST_PG ("host=...;port=...;user=...;password=..."), as
// the tests do; its databases are dropped at the end.

#include "BancoComun.h"
#include "BulkInsert.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Reports on stderr under the bench's name and ends the process with status 1; every failed open,
// query or setup step in the bench ends here.
[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "bench_make_database: %s\n", qPrintable(text));
    std::exit(1);
}

// Fresh databases behind the data source "hosteleria": SQLite files in a temporary folder or
// databases on the PostgreSQL server, dropped when the object goes.
class Databases
{
public:
    Databases(bool pg, QString folder)
        : m_pg(pg)
        , m_folder(std::move(folder))
    {}
    // Drops each PostgreSQL database that fresh() made, over the admin connection to "postgres".
    // On SQLite m_created stays empty, so this returns at once.
    ~Databases()
    {
        if (m_created.isEmpty())
            return;
        {
            QSqlDatabase db = admin();
            if (db.open())
                for (const QString &n : std::as_const(m_created))
                    QSqlQuery(db).exec(
                        QStringLiteral("drop database if exists %1 with (force)").arg(n));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    }

    // Each call makes an empty database and points the user-scope data source "hosteleria" at it,
    // so later opens by that name reach it. On SQLite these are numbered files in the folder:
    // hosteleria_1.db on the first call, hosteleria_2.db on the second.
    void fresh()
    {
        QMap<QString, QString> entries;
        if (!m_pg) {
            const QString file
                = QDir(m_folder).filePath(QStringLiteral("hosteleria_%1.db").arg(++m_n));
            Connection c;
            if (!c.openSqliteFile(file, true))
                fail(c.lastError());
            entries = {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                       {QStringLiteral("Database"), file}};
        } else {
            // The name is the process id plus 24 random bits as six lowercase hex digits, so runs
            // that overlap do not collide. For example, pid 4321 with bits 0x00a3f1 gives
            // bench_md_4321_00a3f1.
            const QString name = QStringLiteral("bench_md_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate() & 0xFFFFFF,
                                          6,
                                          16,
                                          QLatin1Char('0'));
            {
                QSqlDatabase db = admin();
                if (!db.open())
                    fail(db.lastError().text());
                QSqlQuery q(db);
                // PostgreSQL cannot create or drop the database a session is connected to, which
                // is why this goes through the admin connection to "postgres".
                if (!q.exec(QStringLiteral("create database %1 template template1").arg(name)))
                    fail(q.lastError().text());
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
            // Recorded only after the create succeeded, so the destructor drops just what exists.
            m_created << name;
            const auto s = ServidorPg();
            entries = {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                       {QStringLiteral("Servername"), s.value(QStringLiteral("host"))},
                       {QStringLiteral("Port"), s.value(QStringLiteral("port"))},
                       {QStringLiteral("Database"), name},
                       {QStringLiteral("Username"), s.value(QStringLiteral("user"))},
                       {QStringLiteral("Password"), s.value(QStringLiteral("password"))}};
        }
        QString error;
        if (!DataSource::write(
                QStringLiteral("hosteleria"), entries, DataSource::Scope::User, &error))
            fail(error);
    }

private:
    // Registers, or re-registers, the connection name "bench_admin" for QPSQL against the
    // maintenance database, taking host, port, user and password from ServidorPg(). Callers open
    // it, use it in a scope and then remove the name.
    QSqlDatabase admin() const
    {
        const auto s = ServidorPg();
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        db.setHostName(s.value(QStringLiteral("host")));
        db.setPort(s.value(QStringLiteral("port")).toInt());
        db.setUserName(s.value(QStringLiteral("user")));
        db.setPassword(s.value(QStringLiteral("password")));
        db.setDatabaseName(QStringLiteral("postgres"));
        return db;
    }

    bool m_pg;
    QString m_folder;
    // Counter for the SQLite file names; it grows by one on each fresh().
    int m_n = 0;
    QStringList m_created;
};

void open(Connection &c)
{
    if (!c.open(QStringLiteral("hosteleria")))
        fail(c.lastError());
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// One column list serves BulkInsert, the COPY statement and the SQLite insert, in the order
// saleLine() returns its values. The three paths therefore write the same columns the same way.
const QStringList saleLineColumns = {QStringLiteral("num_factura"),
                                     QStringLiteral("codigo"),
                                     QStringLiteral("producto"),
                                     QStringLiteral("unidades"),
                                     QStringLiteral("precio"),
                                     QStringLiteral("precio_unit"),
                                     QStringLiteral("descuento"),
                                     QStringLiteral("impuesto"),
                                     QStringLiteral("menu")};

// Row i is deterministic: five lines per invoice and 5000 product codes in a cycle. For example, i
// = 12 gives invoice 3, code 13 and "Producto 12". The QVariant types (int, QString, double)
// decide how insertarSqlite binds each value.
QVariantList saleLine(int i)
{
    return {1 + i / 5,
            1 + i % 5000,
            QStringLiteral("Producto %1").arg(i % 5000),
            2.0,
            5.0,
            2.5,
            0.0,
            10.0,
            0};
}

// The floor of a bulk load on a server: the same rows sent as COPY data, the fastest way libpq
// offers to write rows, in one transaction.
void copiarPg(pg_conn *pg, int rows)
{
    // Runs one statement, checks its status against the expected one and frees the result before
    // failing, so no PGresult is left behind.
    const auto run = [pg](const char *sql, ExecStatusType expected) {
        PGresult *r = PQexec(pg, sql);
        const bool ok = PQresultStatus(r) == expected;
        PQclear(r);
        if (!ok)
            fail(QString::fromUtf8(PQerrorMessage(pg)));
    };
    run("begin", PGRES_COMMAND_OK);
    // Expecting PGRES_COPY_IN: after this the session takes only COPY data until PQputCopyEnd.
    run(QStringLiteral("copy Detalle_factura (%1) from stdin")
            .arg(saleLineColumns.join(QLatin1Char(',')))
            .toUtf8()
            .constData(),
        PGRES_COPY_IN);
    QByteArray data;
    // Each row is one text line with values separated by tabs. Row 7 starts "2\t8\tProducto 7\t".
    // The buffer goes out once it reaches 64 KiB and again on the last row, which relies on rows
    // being at least 1.
    for (int i = 0; i < rows; ++i) {
        const QVariantList values = saleLine(i);
        for (int v = 0; v < values.size(); ++v) {
            if (v > 0)
                data += '\t';
            // COPY's text format: a backslash, tab or line end in a value is escaped.
            for (const char ch : values.at(v).toString().toUtf8()) {
                if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r')
                    data += '\\';
                data += ch;
            }
        }
        data += '\n';
        if (data.size() >= 65536 || i == rows - 1) {
            // On a blocking connection PQputCopyData returns 1 once the data is queued; -1 means
            // the connection failed.
            if (PQputCopyData(pg, data.constData(), int(data.size())) != 1)
                fail(QString::fromUtf8(PQerrorMessage(pg)));
            data.clear();
        }
    }
    if (PQputCopyEnd(pg, nullptr) != 1)
        fail(QString::fromUtf8(PQerrorMessage(pg)));
    bool ok = true;
    // Every result of the COPY is read until PQgetResult returns null; the session cannot take the
    // commit before that.
    while (PGresult *r = PQgetResult(pg)) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok)
        fail(QString::fromUtf8(PQerrorMessage(pg)));
    run("commit", PGRES_COMMAND_OK);
}

// The floor of a bulk load on SQLite: one prepared insert run once per row, in one transaction.
void insertarSqlite(sqlite3 *db, int rows)
{
    // One "?" per column, nine in all, each bound by position below.
    QStringList marks;
    for (int i = 0; i < saleLineColumns.size(); ++i)
        marks << QStringLiteral("?");
    const QByteArray sql
        = QStringLiteral("insert into Detalle_factura (%1) values (%2)")
              .arg(saleLineColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
              .toUtf8();
    sqlite3_stmt *st = nullptr;
    // BEGIN IMMEDIATE takes the write lock at the start, so the whole timed loop runs in one write
    // transaction.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < rows; ++i) {
        const QVariantList values = saleLine(i);
        for (int v = 0; v < values.size(); ++v) {
            const QVariant &x = values.at(v);
            // SQLite parameters count from 1, hence v + 1. SQLITE_TRANSIENT makes SQLite copy the
            // text, since `text` is gone at the end of the iteration. Values that are neither
            // double nor string, such as the menu flag 0, go in as integers.
            if (x.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st, v + 1, x.toDouble());
            } else if (x.typeId() == QMetaType::QString) {
                const QByteArray text = x.toString().toUtf8();
                sqlite3_bind_text(st, v + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, v + 1, x.toLongLong());
            }
        }
        // An insert that works returns SQLITE_DONE. reset() readies the same statement for the
        // next row, and every parameter is bound again each time.
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(st);
    }
    // The statement is finalized before COMMIT, so no statement is left on the connection when the
    // commit runs.
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

int main(int argc, char **argv)
{
    // Our own odbc.ini files: unixODBC reads ODBCSYSINI once, so they are set before anything.
    QTemporaryDir folder;
    UsarOdbcPropio(folder.path());

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the build of the large benchmark database."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD, RESTAURANTE or COPAS"),
                      QStringLiteral("edition"),
                      QStringLiteral("RESTAURANTE")});
    parser.addOption({QStringLiteral("rows"),
                      QStringLiteral("sale lines of the bulk-path comparison"),
                      QStringLiteral("n"),
                      QStringLiteral("1000000")});
    parser.process(app);

    // Any engine value other than "postgresql" means SQLite.
    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    if (pg && ServidorPg().isEmpty())
        fail(QStringLiteral("TEZ_TEST_PG is not set"));
    const QString edition = parser.value(QStringLiteral("edition")).toUpper();
    if (!DemoData::isEdition(edition))
        fail(QStringLiteral("unknown edition %1").arg(edition));
    // A missing or non-numeric --rows gives toInt() == 0, which becomes 1.
    const int rows = qMax(1, parser.value(QStringLiteral("rows")).toInt());
    // Declared after `folder`, so at the end its destructor drops the PostgreSQL databases before
    // the temporary folder, with any SQLite files, is removed.
    Databases databases(pg, folder.path());

    std::printf("Large benchmark database, %s, edition %s\n\n",
                pg ? "PostgreSQL" : "SQLite",
                qPrintable(edition));

    // --- the build, phase by phase, in one transaction as make_database runs it ---------------
    {
        databases.fresh();
        Connection c;
        open(c);
        // Taken once, so the demo data and the large data use the same day.
        const QDate today = QDate::currentDate();
        QElapsedTimer total, t;
        total.start();
        withTransaction(c, [&] {
            t.start();
            createShippedTables(c);
            std::printf("  tables        %7.2f s\n", seconds(t));
            t.start();
            DemoData::fillDemoData(c, edition, today);
            std::printf("  demo data     %7.2f s\n", seconds(t));
            t.start();
            DemoData::fillLargeData(c, edition, DemoData::LargeSizes(), today);
            std::printf("  large data    %7.2f s\n", seconds(t));
            t.start();
            createShippedIndexes(c);
            std::printf("  indexes       %7.2f s\n", seconds(t));
            // Restarted as the lambda's last step, so the "commit" figure covers what
            // withTransaction does after the lambda returns.
            t.start();
        });
        std::printf("  commit        %7.2f s\n", seconds(t));
        std::printf("  whole build   %7.2f s\n\n", seconds(total));
    }

    // --- the bulk path beside its floor ----------------------------------------------------------
    {
        // A second, separate database with tables only; createShippedIndexes is not run, so both
        // inserts fill a table without the shipped indexes.
        databases.fresh();
        Connection c;
        open(c);
        createShippedTables(c);
        QElapsedTimer t;
        t.start();
        withTransaction(c, [&] {
            BulkInsert ins(c, QStringLiteral("Detalle_factura"), saleLineColumns);
            for (int i = 0; i < rows; ++i)
                ins.add(saleLine(i));
            ins.finish();
        });
        const double bulk = seconds(t);
        // Emptied so the floor writes the same rows, keys included, into the same table the bulk
        // path filled.
        c.execute(QStringLiteral("delete from Detalle_factura"));

        // The floor runs on the engine's own session, taken from the same connection `c`.
        LibreriaMotor motor(c);
        if (!motor.abierta())
            fail(motor.error());
        t.start();
        // The floor's timer covers the whole of copiarPg or insertarSqlite, so its own begin and
        // commit are counted too.
        if (pg)
            copiarPg(motor.sesionPg(), rows);
        else
            insertarSqlite(motor.sesionSqlite(), rows);
        const double floor = seconds(t);
        std::printf("%d sale lines\n", rows);
        std::printf("  bulk insert %.2f s   floor %.2f s (%s)   ratio %.2f\n",
                    bulk,
                    floor,
                    pg ? "the rows as COPY data through libpq, in one transaction"
                       : "one prepared sqlite3 insert per row, in one transaction",
                    floor > 0 ? bulk / floor : 0.0);
    }
    return 0;
}
