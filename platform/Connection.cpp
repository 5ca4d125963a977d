// Running statements: one at a time, streamed, or one statement over many runs.

#include "Connection.h"

#include "DbError.h"
#include "PgParameters.h"
#include "PgSession.h"
#include "RowReader.h"
#include "SqliteHandles.h"
#include "StorableText.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

Connection::LossHandler &lossHandler()
{
    static Connection::LossHandler handler;
    return handler;
}

QAtomicInteger<quint64> g_lossFailures;

QString closedText()
{
    return QStringLiteral("La conexión está cerrada.");
}

QString busyText()
{
    return QStringLiteral("La conexión está leyendo una consulta; no admite otra sentencia hasta "
                          "terminarla.");
}

// Finishes a query when its reading ends, however it ends: a kept statement lets the
// database go until its next run.
struct Finish
{
    QSqlQuery &q;
    ~Finish() { q.finish(); }
};

} // namespace

// On SQLite a statement is prepared against what the connection last saw of the tables, and
// another program may have changed them since: a result whose columns follow the tables
// ("select *") would then come with more columns than were prepared, which the driver cannot
// take. Such a statement runs in a read transaction whose first statement brings the
// connection's view of the tables up to date, so that nobody changes them between preparing
// and reading. Inside a transaction of ours nobody can change them anyway.
class Connection::CurrentTables
{
public:
    CurrentTables(Connection &c, const QString &sql)
        : m_c(c)
        , m_session(c.m_sessionId)
    {
        if (c.m_dialect.engine() != Dialect::Engine::SQLite
            || !Statements::columnsFollowTables(sql))
            return;
        if (c.m_depth == 0) {
            c.run(QStringLiteral("BEGIN"), {})->finish();
            m_began = true;
        }
        try {
            c.run(QStringLiteral("select 1 from sqlite_master limit 0"), {})->finish();
        } catch (const DbError &) {
            rollback();
            throw;
        }
    }
    ~CurrentTables() { rollback(); }
    CurrentTables(const CurrentTables &) = delete;
    CurrentTables &operator=(const CurrentTables &) = delete;

    // Ends the read transaction. Throws DbError when the engine cannot.
    void end()
    {
        if (!std::exchange(m_began, false) || !sameSession())
            return;
        m_c.run(QStringLiteral("COMMIT"), {})->finish();
    }

private:
    // A statement closed or reopened the connection, whose transaction ended with it.
    bool sameSession() const { return m_c.m_sessionId == m_session && m_c.isOpen(); }
    void rollback()
    {
        if (!std::exchange(m_began, false) || !sameSession())
            return;
        try {
            m_c.run(QStringLiteral("ROLLBACK"), {})->finish();
        } catch (const DbError &) {
        }
    }

    Connection &m_c;
    quint64 m_session;
    bool m_began = false;
};

void Connection::setLossHandler(LossHandler handler)
{
    lossHandler() = std::move(handler);
}

quint64 Connection::lossFailures()
{
    return g_lossFailures.loadRelaxed();
}

void Connection::failedWithLoss(LostWork what)
{
    if (what == LostWork::MaybeMade && m_lostWork != LostWork::MaybeMade)
        m_changeCut.start();
    m_lostWork = std::max(m_lostWork, what);
    g_lossFailures.fetchAndAddRelaxed(1);
}

Connection::LostWork Connection::lostBy(const QString &sql, bool sent) const
{
    // The server undoes the whole transaction with the session.
    if (m_depth > 0)
        return LostWork::Change;
    if (!Statements::writes(sql))
        return LostWork::Read;
    // A change outside a transaction is its own commit: once it went out, the server may have
    // made it, and the answer was lost with the session.
    return sent ? LostWork::MaybeMade : LostWork::Change;
}

pg_conn *Connection::pgSession() const
{
    if (m_dialect.engine() != Dialect::Engine::PostgreSQL || !isOpen())
        return nullptr;
    // The driver's libpq session (PGconn is libpq's name for struct pg_conn).
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0
            && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

bool Connection::serverEndedSession()
{
    pg_conn *session = pgSession();
    return session && pgSessionEnded(session);
}

void Connection::dropEndedSession()
{
    m_prepared.clear();
    database().close();
}

void Connection::beforeStatement()
{
    if (m_streaming)
        throw DbError(busyText());
    // Inside a transaction the session cannot change: what the transaction did so far would
    // be gone. Its statements fail, and it is undone whole.
    // The handler may take a while (it waits for the server, it tells the user and waits for
    // the answer): the session it opened is looked at again before the statement goes, and one
    // lost meanwhile is handed over again, as long as each hand-over opens a new one.
    for (int vez = 0; vez < 5; ++vez) {
        if (m_depth > 0 || !m_session)
            return;
        if (isOpen() && serverEndedSession())
            dropEndedSession();
        // Not from a destructor's statement while a failure unwinds: the handler may wait and
        // ask.
        if (!lost() || std::uncaught_exceptions() != 0)
            return;
        const LossHandler &handler = lossHandler();
        if (!handler)
            return;
        const quint64 session = m_sessionId;
        handler(*this);
        if (m_sessionId == session || !isOpen())
            return;
    }
}

void Connection::refuseClosed(const QString &sql)
{
    if (!lost())
        throw DbError(closedText());
    failedWithLoss(lostBy(sql, false));
    // The server ended the session: told as a failure of the connection itself (SQLSTATE
    // 08006), whichever language the server or the client library speak.
    throw DbError(QStringLiteral("Se ha perdido la sesión con el servidor de la base de datos. "
                                 "(08006)"));
}

std::shared_ptr<QSqlQuery> Connection::run(const QString &sql, const QVariantList &params)
{
    beforeStatement();
    const QSqlDatabase db = database();
    if (!db.isOpen())
        refuseClosed(sql);
    const Dialect::Engine engine = m_dialect.engine();
    // Whether the statement has gone to the engine (its preparation alone runs nothing).
    bool sent = false;
    try {
        // Kept for the next run of the same text: on SQLite its compiled form, on a server
        // the statement the driver prepares there (otherwise prepared and let go again on
        // every run, a round trip each).
        const bool keep = engine == Dialect::Engine::SQLite
                          || (engine == Dialect::Engine::PostgreSQL && !params.isEmpty());
        if (keep && Statements::PreparedQueries::keepable(sql)) {
            std::shared_ptr<QSqlQuery> q = m_prepared.take(db, sql, int(params.size()));
            sent = true;
            Statements::bindAndRun(*q, params, engine);
            return q;
        }
        auto q = std::make_shared<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (params.isEmpty()) {
            // Statements without values run as they are (some engines cannot prepare SET,
            // BEGIN).
            sent = true;
            if (!q->exec(sql))
                throw DbError(Statements::errorText(q->lastError()));
            return q;
        }
        if (!q->prepare(sql))
            throw DbError(Statements::errorText(q->lastError()));
        sent = true;
        Statements::bindAndRun(*q, params, engine);
        return q;
    } catch (const DbError &e) {
        noteFailure(e.message(), sql, sent);
        throw;
    }
}

void Connection::noteFailure(const QString &why, const QString &sql, bool sent)
{
    // A server that ends the session says why first, and the driver may not have read the
    // end of the connection yet: the session is gone all the same, and nothing more is sent.
    if (m_session && (m_dialect.isSessionEnd(why) || !isOpen() || serverEndedSession())) {
        failedWithLoss(lostBy(sql, sent));
        if (isOpen())
            dropEndedSession();
    }
    // PostgreSQL refuses every statement after a failure until the innermost savepoint is
    // rolled back to; SQLite undoes the failing statement alone.
    if (m_depth > 0 && m_spoilt == 0 && m_dialect.engine() == Dialect::Engine::PostgreSQL)
        m_spoilt = m_depth;
}

int Connection::execute(const QString &sql, const QVariantList &params)
{
    // Refused before it is sent, the same way on every engine.
    refuseUnstorableText(params);
    // Counted before it runs: a statement that fails half-way may still have changed the schema.
    if (Statements::changesSchema(sql))
        ++m_schemaGeneration;
    CurrentTables tables(*this, sql);
    int rows = 0;
    {
        const std::shared_ptr<QSqlQuery> q = run(sql, params);
        const Finish done{*q};
        rows = q->numRowsAffected();
    }
    tables.end();
    if (m_depth == 0 && Statements::writes(sql))
        ++m_changesMade;
    return rows;
}

void Connection::executeMany(const QString &sql, const QList<QVariantList> &runs)
{
    beforeStatement();
    if (!isOpen())
        refuseClosed(sql);
    if (runs.isEmpty())
        return;
    for (const QVariantList &one : runs)
        refuseUnstorableText(one);
    const qsizetype values = runs.first().size();
    std::shared_ptr<QSqlQuery> q;
    // The runs before the failing one are made (each its own commit outside a transaction).
    try {
        for (const QVariantList &one : runs) {
            // A run with fewer values than the last would find the last run's still bound.
            if (one.size() != values)
                throw DbError(QStringLiteral("Parameter count mismatch"));
            if (q && values > 0)
                Statements::bindAndRun(*q, one, m_dialect.engine());
            else
                q = run(sql, one);
        }
    } catch (const DbError &e) {
        if (q)
            q->finish();
        noteFailure(e.message(), sql, bool(q));
        // The runs before it were made, each its own commit.
        if (m_depth == 0 && q && Statements::writes(sql))
            ++m_changesMade;
        throw;
    }
    q->finish();
    if (m_depth == 0 && Statements::writes(sql))
        ++m_changesMade;
}

int Connection::executeSecret(const QString &sql, const QVariantList &params)
{
    if (m_dialect.engine() != Dialect::Engine::PostgreSQL)
        return execute(sql, params);
    refuseUnstorableText(params);
    beforeStatement();
    if (!isOpen())
        refuseClosed(sql);
    QVariantList values;
    values.reserve(params.size());
    // Booleans as the connection binds them; dates keep their type in the copied table
    // (runWithCopiedValues writes them as the venue's wall-clock time).
    for (const QVariant &v : params)
        values << (v.typeId() == QMetaType::Bool ? Statements::boundValue(v, m_dialect.engine())
                                                 : v);
    // The values' temporary table lives as long as this transaction (a savepoint inside the
    // caller's): a failure anywhere undoes it with the rest.
    Transaction t(*this);
    pg_conn *session = pgSession();
    if (!session)
        throw DbError(closedText());
    int rows = 0;
    try {
        rows = runWithCopiedValues(session, sql, values);
    } catch (const DbError &e) {
        noteFailure(e.message(), sql, true);
        throw;
    }
    t.commit();
    return rows;
}

Recordset Connection::query(const QString &sql, const QVariantList &params)
{
    // Refused before it is sent, the same way on every engine.
    refuseUnsearchableText(params);
    QVector<QVector<QVariant>> rows;
    QStringList fields;
    CurrentTables tables(*this, sql);
    {
        const std::shared_ptr<QSqlQuery> q = run(sql, params);
        const Finish done{*q};
        try {
            RowReader reader(*q, m_dialect.engine());
            fields = reader.fields();
            QVector<QVariant> row;
            while (reader.next(row))
                rows.push_back(std::move(row));
        } catch (const DbError &e) {
            noteFailure(e.message(), sql, true);
            throw;
        }
    }
    tables.end();
    Recordset rs(fields, std::move(rows));
    // Only the session that produced the rows may run the query again: a closed or reopened
    // connection (perhaps to another source) must not answer for it.
    std::weak_ptr<Session> session = m_session;
    rs.setRequery([session, sql, params] {
        const auto s = session.lock();
        if (!s)
            throw DbError(QStringLiteral("No se puede volver a consultar: la conexión con la "
                                         "que se abrió la consulta se ha cerrado."));
        return s->connection->query(sql, params);
    });
    return rs;
}

void Connection::forEachRow(const QString &sql,
                            const QVariantList &params,
                            const std::function<bool(const QueryRow &)> &row)
{
    refuseUnsearchableText(params);
    if (m_dialect.engine() == Dialect::Engine::PostgreSQL) {
        forEachPgRow(sql, params, row);
        return;
    }
    CurrentTables tables(*this, sql);
    {
        // Held here too: a callback that closes the connection lets the kept statements go.
        const std::shared_ptr<QSqlQuery> q = run(sql, params);
        const Finish done{*q};
        const quint64 session = m_sessionId;
        struct Streaming
        {
            bool &flag;
            ~Streaming() { flag = false; }
        } streaming{m_streaming};
        m_streaming = true;
        RowReader reader(*q, m_dialect.engine());
        for (;;) {
            try {
                if (!reader.step())
                    break;
            } catch (const DbError &e) {
                noteFailure(e.message(), sql, true);
                throw;
            }
            // The row reads its values from the query as the callback asks for them.
            if (!row(QueryRow(reader.fields(), reader, &reader.dateColumns())))
                break;
            // A callback that closed or reopened the connection has ended the read with it
            // (asked of the session itself: the driver's registry is a lock away, at every row).
            if (m_sessionId != session || !m_session)
                throw DbError(closedText());
        }
    }
    tables.end();
}

void Connection::forEachPgRow(const QString &sql,
                              const QVariantList &params,
                              const std::function<bool(const QueryRow &)> &row)
{
    beforeStatement();
    if (!isOpen())
        refuseClosed(sql);
    pg_conn *session = pgSession();
    if (!session)
        throw DbError(closedText());
    QVariantList values;
    values.reserve(params.size());
    for (const QVariant &v : params)
        values << Statements::boundValue(v, m_dialect.engine());
    std::optional<PgRows> rows;
    try {
        rows.emplace(session, sql, values);
    } catch (const DbError &e) {
        // Not sent: the statement could not go out.
        noteFailure(e.message(), sql, false);
        throw;
    }
    const quint64 sessionId = m_sessionId;
    struct Streaming
    {
        Connection &c;
        std::optional<PgRows> &rows;
        quint64 sessionId;
        ~Streaming()
        {
            c.m_streaming = false;
            // A callback that closed or reopened the connection took the session with it.
            if (c.m_sessionId != sessionId || !c.m_session)
                rows->abandon();
        }
    } streaming{*this, rows, sessionId};
    m_streaming = true;
    for (;;) {
        try {
            if (!rows->step())
                break;
        } catch (const DbError &e) {
            noteFailure(e.message(), sql, true);
            throw;
        }
        // The row reads its values from the server's as the callback asks for them.
        if (!row(QueryRow(rows->fields(), *rows)))
            break;
        // A callback that closed or reopened the connection has ended the read with it
        // (asked of the session itself: the driver's registry is a lock away, at every row).
        if (m_sessionId != sessionId || !m_session)
            throw DbError(closedText());
    }
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    Recordset rs = query(sql, params);
    if (rs.eof() || rs.fieldCount() == 0)
        return {};
    return rs.value(0);
}

bool Connection::backupTo(const QString &file, QString *error)
{
    const auto falla = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_dialect.engine() != Dialect::Engine::SQLite)
        return falla(QStringLiteral("La base de datos no es un archivo de este equipo."));
    if (!isOpen())
        return falla(QStringLiteral("La conexión no está abierta."));
    // The caller may have made the file empty beforehand, owner-only; anything more is a file
    // of someone's that a copy must not write over.
    const QFileInfo target(file);
    if (target.exists() && (!target.isFile() || target.size() > 0))
        return falla(QStringLiteral("El archivo %1 ya existe.").arg(file));
    // The engine's online backup copies the pages of one moment as they are, while other
    // connections go on writing; the database is not written anew row by row.
    QString why;
    if (SqliteHandles::backup(database(), file, &why))
        return true;
    if (!why.isEmpty())
        return falla(why);
    try {
        execute(QStringLiteral("VACUUM INTO ?"), {file});
    } catch (const DbError &e) {
        return falla(e.message());
    }
    return true;
}
