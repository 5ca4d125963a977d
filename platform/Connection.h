#pragma once

#include "DataSource.h"
#include "Dialect.h"
#include "Recordset.h"
#include "Statements.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
struct pg_conn;

class Transaction;

// One connection to a database, opened by data-source name. Statements are explicit SQL with
// `?` placeholders; values are always bound. A failing statement throws DbError with the
// engine's text.
class Connection
{
    friend class Transaction;

public:
    Connection();
    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the named data source. On failure returns false and lastError() holds the
    // driver's text. Opened again on the same server after a loss that cut a change on its way
    // (commitCut), the new session first ends the lost session's server process, should it
    // still be there (waiting for a lock, or yet to read the change the network brought it),
    // and waits for it to go: what the new session then reads of that change is what stays.
    // The lost session is known by a name of its own, given at its connection, which no other
    // session carries (its process number may be another computer's after a server restart);
    // it stays to be ended, over any number of failed attempts, until it is known gone. Should
    // the server refuse the ending (a right the role lacks), the open waits out what the server
    // itself allows that change (HeldChangeMs from the loss) before anything is read, and
    // settleRefusal() says what was refused; should the ended session outlast the wait, the
    // open fails.
    virtual bool open(const QString &dataSourceName);
    // Takes over from `previous`, a connection about to be let go, the sessions it lost with a
    // change on their way and has not yet ended: this connection's next open ends them.
    void takeLostSessions(Connection &previous);
    // Opens the named data source on the server session `previous` holds, when that is one
    // open on the same PostgreSQL database with the same settings, outside any transaction
    // and read: the session becomes this connection's, as a new one (its own session number,
    // so nothing learnt on it is used again; advisory locks released; the session settings
    // set again), and `previous` is left closed. Saves a new login and the driver's set-up on
    // a slow network. False, with both left as they were, when it does not apply or the
    // session no longer answers: the caller then opens as usual.
    bool takeOverSession(Connection &previous, const QString &dataSourceName);
    // The most seconds the next opens wait for a server (0: the data source's Timeout, or 10),
    // so that a caller with a deadline of its own keeps it whatever the source says.
    void setOpenWaitLimit(int seconds) { m_openWaitLimitS = seconds; }
    // Opens an SQLite file directly (tools and tests). Creates it when `create` is set.
    bool openSqliteFile(const QString &path, bool create = false);
    void close();
    bool isOpen() const;
    // Whether the engine lost the session under this connection (the server restarted, the
    // network was cut): a statement failed and the driver found the session gone, with
    // whatever it held (an open transaction is rolled back by the server). Nothing runs on it
    // until open() starts a new session on this same object. SQLite files are never lost.
    bool lost() const;
    // What the loss took with it: the worst of the statements it failed, until the connection is
    // closed or opened again. Ordered from least to most.
    enum class LostWork {
        Nothing,   // found before any statement met it
        Read,      // a read outside any transaction failed: nothing was being changed
        Change,    // a change failed unmade: it never went out, or it was part of a transaction,
                   // which the server undid whole
        MaybeMade, // the COMMIT of a transaction, or a change on its own, went out and its answer
                   // was lost: the server may have made it
    };
    LostWork lostWork() const { return m_lostWork; }
    // Whether the loss cut the COMMIT of a transaction, or a change outside any transaction
    // (its own commit) after it went out: the server may have made it before the answer was
    // lost. Until the connection is closed or opened again.
    bool commitCut() const { return m_lostWork == LostWork::MaybeMade; }
    // Whether a statement failed with the loss (what it was part of is undone), as opposed to a
    // loss found before any statement went. Until the connection is closed or opened again.
    bool lossFailedStatement() const { return m_lostWork != LostWork::Nothing; }
    // How many changes this object has seen made for good, whatever session they were made on:
    // transactions committed, and changes on their own outside any transaction. A caller tells
    // by the difference whether anything was saved meanwhile.
    quint64 changesMade() const { return m_changesMade; }

    // Called when a statement is about to go on a connection whose session is lost, outside
    // any transaction and not while an exception unwinds: it may open the same object again,
    // and the statement then runs on the new session. Each statement outside a transaction
    // first looks whether the server has ended the session while it sat idle, so a restart is
    // found before a statement meets it. One for the process (the program installs it).
    using LossHandler = std::function<void(Connection &)>;
    static void setLossHandler(LossHandler handler);
    // How many statements of the process have failed with a lost session, on any connection.
    static quint64 lossFailures();
    QString lastError() const { return m_lastError; }
    // What the server refused when the last open went to end a lost session (in Spanish: the
    // right the role lacks, the server's words after it); empty when nothing was refused.
    QString settleRefusal() const { return m_settleRefusal; }

    QString dataSourceName() const { return m_dataSource.name; }
    const DataSourceInfo &dataSource() const { return m_dataSource; }
    // The database file of an SQLite source; the database name on a server.
    QString databaseName() const;
    const Dialect &dialect() const { return m_dialect; }

    // Virtual so that tests can make chosen statements fail (a locked or unreachable database).
    // A text no column keeps exactly (isStorableText) is refused before anything is sent: by
    // a write with unstorableTextMessage(), by a read with unsearchableTextMessage().
    virtual int execute(const QString &sql, const QVariantList &params = {});
    virtual Recordset query(const QString &sql, const QVariantList &params = {});
    // As execute(), for a statement whose values must never reach a server's log (a
    // password): on PostgreSQL they travel as COPY data, which the server never logs, whatever
    // it is set to log (runWithCopiedValues); the statement runs in a transaction of its own,
    // or a savepoint of the caller's. SQLite has no log to keep them from.
    int executeSecret(const QString &sql, const QVariantList &params);
    // Reads a result forward, one row at a time, without keeping the rows: for listings too
    // large to materialise. `row` returns false to stop early. Dates come back as query()
    // gives them. While it runs, the connection refuses other statements (a server
    // connection cannot serve a second one while it streams). Failures throw DbError.
    // Virtual for the same tests as execute() and query().
    virtual void forEachRow(const QString &sql,
                            const QVariantList &params,
                            const std::function<bool(const QueryRow &)> &row);
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs one statement once per entry of `runs` (each the statement's values in order),
    // prepared only once: for bulk loads. Stops at the first failing run with DbError.
    void executeMany(const QString &sql, const QList<QVariantList> &runs);

    // Writes a consistent copy of an SQLite database to `file` (which must not exist yet, or
    // be empty: the caller may have made it with the mode the copy is to have).
    // Engines without a database file have nothing to copy: returns false with a reason.
    bool backupTo(const QString &file, QString *error = nullptr);

    // Transactions open through Transaction only. Depth 0: none; 1: the real transaction;
    // deeper: savepoints inside it. Closing or reopening starts again at 0.
    int transactionDepth() const { return m_depth; }
    bool inTransaction() const { return m_depth > 0; }

    QSqlDatabase database() const;

    // Tells one open session from any other of the process (0 while never opened), so that
    // what was learnt on a session is not used on the next.
    quint64 sessionId() const { return m_sessionId; }
    // Tells this object from every other of the process, whatever it has opened.
    quint64 objectId() const { return m_objectId; }
    // Counts the schema statements (ALTER, CREATE, DROP, and blocks of them) run through
    // execute() on this connection.
    quint64 schemaGeneration() const { return m_schemaGeneration; }

protected:
    // Whether the server has ended the open session (on a server whose words have arrived
    // unread; never on SQLite). Virtual so that tests can let a statement go out on a session
    // the server has just ended, as when it ends while the statement is on its way.
    virtual bool serverEndedSession();

private:
    // Lives exactly as long as one open session: whatever must not outlive the session
    // (a recordset's requery, a transaction) holds it weakly.
    struct Session
    {
        Connection *connection;
    };

    class CurrentTables;

    bool finishOpen();
    void startSession();
    // Ends what is left on the server of the sessions the connection lost with a change on
    // their way (m_unsettled), before the new session reads anything: see open().
    void settleLostSessions();
    struct LostSession;
    // What the server refused when it would not end `lost` (the session's engine text), in
    // Spanish, with the right the role lacks when the server says which.
    QString refusedEnding(const LostSession &lost, const QString &engineText);
    // Keeps the open session to be ended when it was lost with a change on its way.
    void keepUnsettled();
    // Before any statement: refuses while a read streams; outside a transaction finds a session
    // the server ended and hands a lost one to the loss handler.
    void beforeStatement();
    void failedWithLoss(LostWork what);
    // What a statement failing with the loss took with it.
    LostWork lostBy(const QString &sql, bool sent) const;
    // Lets go of a session the server has ended: the connection is lost from here on.
    void dropEndedSession();
    // Throws DbError for a statement the connection cannot run, being closed or lost.
    [[noreturn]] void refuseClosed(const QString &sql);
    // forEachRow() on a PostgreSQL session: its rows read by libpq itself (PgRows).
    void forEachPgRow(const QString &sql,
                      const QVariantList &params,
                      const std::function<bool(const QueryRow &)> &row);
    // The driver's libpq session on PostgreSQL; nullptr elsewhere.
    pg_conn *pgSession() const;
    // The statement run with `params`, its rows ready to read. Whoever reads them finishes
    // the query (a kept statement must not hold the database between runs).
    std::shared_ptr<QSqlQuery> run(const QString &sql, const QVariantList &params);
    // `sent`: whether the failed statement had gone to the engine.
    void noteFailure(const QString &why, const QString &sql, bool sent);

    int beginLevel();
    void commitLevel(int level);
    void rollbackLevel(int level);

    QString m_name;
    DataSourceInfo m_dataSource;
    Dialect m_dialect;
    QString m_lastError;
    std::shared_ptr<Session> m_session;
    int m_depth = 0;
    // Lowest level a failure has spoilt (0: none). On PostgreSQL a failing statement aborts
    // the transaction up to the innermost savepoint; a level that cannot be rolled back to
    // spoils the whole transaction. A spoilt level only rolls back.
    int m_spoilt = 0;
    bool m_streaming = false;
    LostWork m_lostWork = LostWork::Nothing;
    quint64 m_changesMade = 0;
    Statements::PreparedQueries m_prepared;
    quint64 m_sessionId = 0;
    quint64 m_schemaGeneration = 0;
    // How long a new session waits for a lost one's server process to go once ended.
    static constexpr int SettleWaitMs = 5000;
    // How long after the loss the server may still make a lost session's change, when it cannot
    // be ended: the change reached the server before the loss was found (a connection found lost
    // sends nothing more), and there it is made at once or waits for a lock, which the session's
    // lock_timeout gives up after LockWaitMs, undoing it; a second for the server to act on its
    // time-out. (A change that waited for two locks in turn could take twice that: a change of
    // the programs on its own waits for one at most, a commit for none.)
    static constexpr int HeldChangeMs = Dialect::LockWaitMs + 1000;
    // The server process of the open PostgreSQL session (0: none, or another engine), and the
    // name it was given at its connection, its own among every session of the server.
    int m_backendPid = 0;
    QString m_sessionName;
    // Since when the open session's loss cut a change on its way (commitCut).
    QElapsedTimer m_changeCut;
    // A session lost while a change of its own was on its way, until a new session on the same
    // data source has seen it gone, or the server's own bound on the change has passed. One at
    // most: an open reads nothing while it stays, so no session opened since can have been
    // lost.
    struct LostSession
    {
        int pid = 0;
        QString name;
        QMap<QString, QString> source;
        QElapsedTimer since;
    };
    std::optional<LostSession> m_unsettled;
    QString m_settleRefusal;
    int m_openWaitLimitS = 0;
    quint64 m_objectId;
};

// Runs a group of statements as one: rolls back unless commit() was called. Opened inside
// another Transaction on the same connection it is a savepoint: its commit keeps its work for
// the outer one to commit or undo; its rollback (the destructor without commit, as when an
// exception leaves the block) undoes only its own work and the outer transaction goes on.
// After a statement fails on PostgreSQL the transaction is unusable until the innermost
// Transaction rolls back; committing a level the failure spoilt throws DbError instead of
// PostgreSQL's silent rollback. Nested Transactions end in reverse order of opening.
class Transaction
{
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_c;
    std::weak_ptr<Connection::Session> m_session;
    int m_level = 0;
    bool m_done = false;
};
