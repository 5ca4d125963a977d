#pragma once

#include <QString>
#include <QVariantList>

// What differs between the engines behind a data source. Nothing above this class knows
// which engine it runs on.
class Dialect
{
public:
    enum class Engine { SQLite, PostgreSQL, Odbc };

    explicit Dialect(Engine engine = Engine::SQLite)
        : m_engine(engine)
        , m_types(engine)
    {}
    // A connection through another driver to a database of a known engine (unixODBC's SQLite
    // driver, a PostgreSQL ODBC driver) creates columns as that engine's own driver does, so
    // the schema is the same whichever driver made it.
    Dialect(Engine engine, Engine columnTypes)
        : m_engine(engine)
        , m_types(columnTypes)
    {}

    Engine engine() const { return m_engine; }
    // The engine whose column types columnType() gives.
    Engine columnTypes() const { return m_types; }

    // Maps an Access column type ("text(20)", "memo", "long", "int", "integer", "byte", "short",
    // "double", "single", "currency", "bit", "yesno", "date", "datetime", "counter") to this
    // engine's column type. Text columns compare without regard to case on every engine.
    // Throws DbError for a type it does not know.
    QString columnType(const QString &accessType) const;

    // A prefix search on a text column: the condition finds the rows whose column begins
    // with `text`, without regard to case (of accented letters and "ñ" too), the same rows on
    // every engine, through an index of the column (prefixIndexKey()) as far as the text
    // allows. A backslash and a quote are plain characters; the text's "%" and "_":
    enum class Wildcards {
        Active,  // stand for any characters and any one character, as typed
        Literal, // are plain characters too
    };
    struct Condition
    {
        QString sql;
        QVariantList values; // bound to its "?" in order
    };
    // `alike`: characters that stand for one another, in the text and in the column (any of
    // them matches any of them, and nothing else); punctuation, never "%", "_", "\", "[" or
    // "]". The index still narrows the search past the first of them.
    Condition prefixSearch(const QString &column,
                           const QString &text,
                           Wildcards wildcards,
                           const QString &alike = {}) const;
    // What an index must hold for prefixSearch() to use it where a plain index on the column
    // cannot; empty where it can (SQLite's case-blind columns and its LIKE agree).
    QString prefixIndexKey(const QString &column) const;
    // A look-up of an index by its lower-case name bound to the one "?": a row when the
    // database has it. Empty when the engine's catalogue is not known (another ODBC driver).
    QString indexLookup() const;
    // A date-time column read as text: PostgreSQL's text of it ("yyyy-MM-dd HH:mm:ss", a
    // fraction of a second after it when one is stored), the column itself elsewhere (SQLite
    // keeps that text already). For a listing of many rows: the driver would parse every row's
    // date-time from its text; read so, LocalDateTimes makes each distinct value once.
    QString dateTimeText(const QString &column) const;
    // `length` characters of a text from `start` (counted from 1).
    QString substring(const QString &expression, int start, int length) const;
    // The clause that reads a window of an ordered result, its row count and then its
    // offset bound to two "?"; empty where the engine has none (the caller skips rows).
    QString rowWindow() const;
    // The same clause with its row count worked out by the statement itself from `rows`, an
    // expression (a scalar subquery), and its offset bound to one "?"; empty likewise.
    QString rowWindow(const QString &rows) const;
    // Whether an ascending order puts Null before every value (SQLite) or after (PostgreSQL).
    bool nullsSortFirst() const;
    // An order term on `expression` that tells apart texts its column holds equal (SQLite's
    // text columns ignore the case of ASCII letters); `expression` itself elsewhere.
    QString exactOrder(const QString &expression) const;
    // Every table (and view) of the database with its columns, and every index, in one
    // statement without values: rows of ("t", table, column) and ("i", index, Null), names as
    // the engine keeps them. Empty when the engine's catalogue is not known (another ODBC
    // driver).
    QString catalogueQuery() const;
    // Engine-specific statements issued right after a connection opens.
    QStringList sessionSetup() const;
    // The one statement that makes a server session another connection held into a new one
    // (Connection::takeOverSession); empty where sessions are not taken over.
    QString sessionTakeOver() const;

    // Statements without values (schema statements and what goes with them; no "$") as one
    // statement, where the engine takes them so: on PostgreSQL an anonymous code block, one
    // round trip that does all or nothing and fails with the failing statement's text. Empty
    // elsewhere: the statements are run one by one (SQLite's driver would run the first of
    // several and skip the rest). The driver is never handed several statements in one text:
    // it reads the first one's outcome only, so a failure after it would pass for success.
    QString block(const QStringList &statements) const;

    // "BEGIN IMMEDIATE" on SQLite, so a writer takes the lock before it reads.
    QString beginStatement() const;

    // What a failing statement's text (DbError::message) says of the engine's condition. A
    // server's condition is told by its SQLSTATE, which the text carries at its end (a server
    // speaks the language it was installed in); SQLite's by its own words, which are never
    // translated; behind ODBC by either.
    //
    // The SQLSTATE that ends the text ("(42P01)"); empty when it carries none.
    static QString sqlState(const QString &engineText);
    // A table or column the statement names does not exist (SQLite "no such table", "no such
    // column"; 42P01, 42703), as opposed to any other failure (locked, unreachable, refused).
    bool isMissingObject(const QString &engineText) const;
    // The statement gave up waiting on another connection's lock (SQLite busy; 55P03, a
    // server's lock time-out).
    bool isLockConflict(const QString &engineText) const;
    // How long a statement waits on another connection's lock before it fails: long enough
    // for another computer's own change to end, short enough that a start-up held up by a
    // forgotten transaction says so instead of freezing.
    static constexpr int LockWaitMs = 5000;
    // A row was refused because a unique key already holds its value (SQLite "UNIQUE
    // constraint failed"; 23505).
    bool isKeyClash(const QString &engineText) const;

    // What the text says of the engine's disk: full (SQLite "database or disk is full"; 53100),
    // or a write that failed (SQLite "disk I/O error"), which a full disk also causes; the
    // space left there tells those apart.
    enum class DiskFailure { None, Full, Write };
    DiskFailure diskFailure(const QString &engineText) const;
    // The server ended the session (57P0x, 25P03, class 08, or the empty code of a failed
    // result no server sent: the connection itself failed; a server's alone: a file engine has
    // none to end).
    bool isSessionEnd(const QString &engineText) const;

    // Access booleans.
    static constexpr int True = -1;
    static constexpr int False = 0;

private:
    Engine m_engine;
    Engine m_types;
};
