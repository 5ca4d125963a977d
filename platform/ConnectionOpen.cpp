// Opening a connection on each engine and setting its session up.

#include "Connection.h"

#include "DbError.h"
#include "FileAccess.h"
#include "NetworkLimits.h"
#include "SqliteFile.h"
#include "SqliteHandles.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <libpq-fe.h>

#include <utility>

namespace {

QAtomicInteger<quint64> g_sessions;
QAtomicInteger<quint64> g_objects;

// Seconds to wait for a server: the source's Timeout entry, 10 when it sets none, and no more
// than `limit` when one is set (> 0).
int timeoutSeconds(const DataSourceInfo &info, int limit)
{
    bool ok = false;
    const int t = info.entry(QStringLiteral("Timeout")).toInt(&ok);
    const int seconds = ok && t > 0 ? t : 10;
    return limit > 0 ? qMin(seconds, limit) : seconds;
}

// The engine behind an ODBC driver, when it is one whose column types we know.
Dialect::Engine engineBehind(QSqlDatabase &db)
{
    if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return Dialect::Engine::PostgreSQL;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select sqlite_version()")) && q.next())
        return Dialect::Engine::SQLite;
    return Dialect::Engine::Odbc;
}

void addSqlite(const QString &name, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Dialect::LockWaitMs));
}

// A name for a new server session that no other session carries: 128 random bits.
QString newSessionName()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return QStringLiteral("tez-%1%2")
        .arg(bits[0], 16, 16, QLatin1Char('0'))
        .arg(bits[1], 16, 16, QLatin1Char('0'));
}

void addPostgres(const QString &name,
                 const DataSourceInfo &info,
                 int limit,
                 const QString &sessionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    const QString host = info.server();
    db.setHostName(host.isEmpty() ? QStringLiteral("localhost") : host);
    const int port = info.entry(QStringLiteral("Port")).toInt();
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(info.database());
    db.setUserName(info.user());
    db.setPassword(info.password());
    // Every wait on the network bounded on both ends (NetworkLimits). The session's name goes
    // with the login, so it costs no round trip.
    db.setConnectOptions(NetworkLimits::libpqKeywords(timeoutSeconds(info, limit))
                         + QStringLiteral(" application_name=") + sessionName);
}

void addOdbc(const QString &name, const DataSourceInfo &info, int limit)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    // The bare name makes the driver manager look the source up itself (a "DSN=...;"
    // string is not found among user sources).
    db.setDatabaseName(info.name);
    db.setPassword(info.password());
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                             .arg(timeoutSeconds(info, limit)));
}

} // namespace

Connection::Connection()
    : m_objectId(g_objects.fetchAndAddRelaxed(1) + 1)
{
    m_name = QStringLiteral("tez_conn_%1").arg(m_objectId);
}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool Connection::lost() const
{
    // Our own close ends the session first; the server's driver closes itself when it finds
    // the session gone.
    return m_session && !isOpen();
}

void Connection::close()
{
    // Recordsets and transactions of this session see it gone; closing ends any transaction.
    m_session.reset();
    m_prepared.clear();
    m_depth = 0;
    m_spoilt = 0;
    m_lostWork = LostWork::Nothing;
    m_backendPid = 0;
    m_sessionName.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
}

QString Connection::databaseName() const
{
    if (!QSqlDatabase::contains(m_name))
        return {};
    return database().databaseName();
}

void Connection::keepUnsettled()
{
    if (lost() && m_lostWork == LostWork::MaybeMade && m_backendPid != 0
        && !m_sessionName.isEmpty())
        m_unsettled = LostSession{m_backendPid, m_sessionName, m_dataSource.entries, m_changeCut};
}

void Connection::takeLostSessions(Connection &previous)
{
    if (&previous == this)
        return;
    previous.keepUnsettled();
    previous.m_backendPid = 0;
    previous.m_sessionName.clear();
    // This object has not opened since it was made: nothing of its own to keep.
    if (previous.m_unsettled)
        m_unsettled = std::exchange(previous.m_unsettled, std::nullopt);
}

bool Connection::open(const QString &dataSourceName)
{
    // Kept over the attempts that fail while the server restarts, and until seen gone.
    keepUnsettled();
    close();
    m_lastError.clear();
    m_settleRefusal.clear();
    const auto info = DataSource::find(dataSourceName);
    if (!info) {
        m_lastError = DataSource::notFoundText();
        return false;
    }
    // Another server's sessions are not this one's to end.
    if (m_unsettled && m_unsettled->source != info->entries)
        m_unsettled.reset();
    m_dataSource = *info;
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);

    switch (info->engine()) {
    case DataSourceInfo::Engine::SQLite: {
        const QString file = info->database();
        if (const QString problem = SqliteFile::problem(file, false); !problem.isEmpty()) {
            m_lastError = problem;
            return false;
        }
        SqliteFile::keepPrivate(file);
        m_dialect = Dialect(Dialect::Engine::SQLite);
        addSqlite(m_name, file);
        break;
    }
    case DataSourceInfo::Engine::PostgreSQL:
        m_dialect = Dialect(Dialect::Engine::PostgreSQL);
        m_sessionName = newSessionName();
        addPostgres(m_name, *info, m_openWaitLimitS, m_sessionName);
        break;
    case DataSourceInfo::Engine::Odbc:
        m_dialect = Dialect(Dialect::Engine::Odbc);
        addOdbc(m_name, *info, m_openWaitLimitS);
        break;
    }
    return finishOpen();
}

bool Connection::openSqliteFile(const QString &path, bool create)
{
    close();
    m_lastError.clear();
    if (const QString problem = SqliteFile::problem(path, create); !problem.isEmpty()) {
        m_lastError = problem;
        return false;
    }
    // A new database starts as an empty file of its owner's (the engine would make it with
    // the umask's mode); should the open fail, it goes again.
    bool created = false;
    if (create && !QFileInfo::exists(path) && !createPrivateFile(path, &created)) {
        m_lastError
            = QStringLiteral("No se puede crear el archivo de base de datos '%1'.").arg(path);
        return false;
    }
    SqliteFile::keepPrivate(path);
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_dataSource = DataSourceInfo();
    m_dataSource.entries.insert(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    m_dataSource.entries.insert(QStringLiteral("Database"), path);
    m_dialect = Dialect(Dialect::Engine::SQLite);
    addSqlite(m_name, path);
    const bool opened = finishOpen();
    if (!opened && created && QFileInfo(path).size() == 0)
        QFile::remove(path);
    return opened;
}

bool Connection::finishOpen()
{
    QSqlDatabase db = database();
    if (!db.open()) {
        m_lastError = Statements::errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    const bool sqlite = m_dialect.engine() == Dialect::Engine::SQLite;
    if (m_dialect.engine() == Dialect::Engine::Odbc)
        m_dialect = Dialect(Dialect::Engine::Odbc, engineBehind(db));
    try {
        if (sqlite) {
            m_lastError = SqliteHandles::sameEngine(db);
            // A read-only medium: SQLite opens the file for reading alone without a word.
            if (m_lastError.isEmpty() && SqliteHandles::readOnly(db))
                m_lastError = SqliteFile::readOnlyText(db.databaseName());
            if (!m_lastError.isEmpty()) {
                m_prepared.clear();
                db.close();
                return false;
            }
        }
        // The session's own settings change nothing of the database.
        const quint64 cambios = m_changesMade;
        for (const QString &s : m_dialect.sessionSetup())
            execute(s);
        m_changesMade = cambios;
        if (sqlite) // rejects a file that is no database
            query(QStringLiteral("select count(*) from sqlite_master"));
        if (m_dialect.engine() == Dialect::Engine::PostgreSQL)
            settleLostSessions();
    } catch (const DbError &e) {
        m_lastError = sqlite && e.message().contains(QLatin1String("not a database"))
                          ? SqliteFile::notADatabaseText(db.databaseName())
                          : e.message();
        m_prepared.clear();
        db.close();
        return false;
    }
    startSession();
    return true;
}

void Connection::settleLostSessions()
{
    pg_conn *session = pgSession();
    m_backendPid = session ? PQbackendPID(session) : 0;
    if (!m_unsettled)
        return;
    const LostSession &lost = *m_unsettled;
    // The change went out and its answer was lost: the server may have it still, waiting for
    // a lock another session holds. Ended now, the change is made or undone for good before
    // anything is read. The lost session is named by its process and by
    // its own name: after a server restart its number may be another computer's, and that
    // session is never touched. Asked again until it is gone (each run a new snapshot of the
    // server's sessions): one statement, prepared once.
    const QString ended = QStringLiteral(
        "select pg_terminate_backend(pid) from pg_stat_activity where pid = ? and "
        "application_name = ? and usename = current_user and datname = current_database()");
    QElapsedTimer waited;
    waited.start();
    try {
        for (;;) {
            if (query(ended, {lost.pid, lost.name}).eof()) {
                m_unsettled.reset();
                return;
            }
            if (waited.elapsed() >= SettleWaitMs)
                break;
            QThread::msleep(5);
        }
    } catch (const DbError &e) {
        // The new session lost too: the open fails, and the next attempt ends it.
        if (!isOpen())
            throw;
        // The query keeps to the user's own sessions: a failure is the server refusing the
        // ending (a right taken from the role), never a session of someone else's. What the
        // lost session holds is then left to the server's own bound on it, waited out here.
        m_settleRefusal = refusedEnding(lost, e.message());
        const qint64 left = HeldChangeMs - (lost.since.isValid() ? lost.since.elapsed() : 0);
        if (left > 0)
            QThread::msleep(quint64(left));
        m_unsettled.reset();
        return;
    }
    // Ended, and still there: it may be finishing the change. Nothing is read until it is gone;
    // the next attempt ends it again.
    throw DbError(QStringLiteral("La sesión que se perdió con un cambio en camino (proceso %1) "
                                 "sigue en el servidor después de terminarla.")
                      .arg(lost.pid));
}

QString Connection::refusedEnding(const LostSession &lost, const QString &engineText)
{
    // Which right is missing, asked only now: an ending that runs costs nothing more.
    QString missing;
    try {
        const Recordset rights = query(
            QStringLiteral("select has_table_privilege(?, ?) as vista, exists (select 1 from "
                           "pg_proc where proname = ? and has_function_privilege(oid, ?)) as "
                           "funcion"),
            {QStringLiteral("pg_catalog.pg_stat_activity"),
             QStringLiteral("select"),
             QStringLiteral("pg_terminate_backend"),
             QStringLiteral("execute")});
        const bool view = rights.value(QStringLiteral("vista")).toBool();
        const bool function = rights.value(QStringLiteral("funcion")).toBool();
        if (!view && !function)
            missing = QStringLiteral("leer pg_catalog.pg_stat_activity ni ejecutar "
                                     "pg_terminate_backend");
        else if (!view)
            missing = QStringLiteral("leer pg_catalog.pg_stat_activity");
        else if (!function)
            missing = QStringLiteral("ejecutar pg_terminate_backend");
    } catch (const DbError &) {
        if (!isOpen())
            throw;
    }
    return QStringLiteral("El servidor no deja terminar la sesión que se perdió con un cambio en "
                          "camino (proceso %1, %2)%3. No se ha leído nada hasta %4 segundos "
                          "después de la pérdida, lo más que el servidor retiene ese cambio. %5")
        .arg(QString::number(lost.pid),
             lost.name,
             missing.isEmpty()
                 ? QString()
                 : QStringLiteral(": el usuario de la base de datos no puede %1").arg(missing),
             QString::number(HeldChangeMs / 1000),
             engineText.trimmed());
}

void Connection::startSession()
{
    m_session = std::make_shared<Session>(Session{this});
    m_sessionId = g_sessions.fetchAndAddRelaxed(1) + 1;
}

bool Connection::takeOverSession(Connection &previous, const QString &dataSourceName)
{
    if (&previous == this || isOpen() || !previous.isOpen()
        || previous.m_dialect.engine() != Dialect::Engine::PostgreSQL || previous.m_depth > 0
        || previous.m_streaming)
        return false;
    const auto info = DataSource::find(dataSourceName);
    if (!info || info->engine() != DataSourceInfo::Engine::PostgreSQL
        || info->entries != previous.m_dataSource.entries)
        return false;
    close();
    m_lastError.clear();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    // The driver's connection goes by name: the names change hands. `previous` keeps a name
    // nothing is registered under, so it is closed from now on and its recordsets and
    // transactions see their session gone.
    std::swap(m_name, previous.m_name);
    std::swap(m_prepared, previous.m_prepared);
    previous.m_session.reset();
    previous.m_depth = 0;
    previous.m_spoilt = 0;
    m_dataSource = *info;
    m_dialect = previous.m_dialect;
    m_backendPid = std::exchange(previous.m_backendPid, 0);
    m_sessionName = std::exchange(previous.m_sessionName, QString());
    // An open session has none left to end (its open read nothing while one stayed).
    if (previous.m_unsettled)
        m_unsettled = std::exchange(previous.m_unsettled, std::nullopt);
    startSession();
    const quint64 cambios = m_changesMade;
    try {
        execute(m_dialect.sessionTakeOver());
        m_changesMade = cambios;
    } catch (const DbError &) {
        m_changesMade = cambios;
        // The session went (the server restarted, the network failed): hand it back closed.
        close();
        std::swap(m_name, previous.m_name);
        std::swap(m_prepared, previous.m_prepared);
        previous.close();
        m_session.reset();
        return false;
    }
    return true;
}
