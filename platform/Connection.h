#pragma once

#include "DataSource.h"
#include "Dialect.h"
#include "Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// One connection to a database, opened by data-source name. Statements are explicit SQL with
// `?` placeholders; values are always bound. A failing statement throws DbError with the
// engine's text.
class Connection
{
public:
    Connection();
    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the named data source. On failure returns false and lastError() holds the
    // driver's text.
    virtual bool open(const QString &dataSourceName);
    // Opens an SQLite file directly (tools and tests). Creates it when `create` is set.
    bool openSqliteFile(const QString &path, bool create = false);
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    QString dataSourceName() const { return m_dataSource.name; }
    const DataSourceInfo &dataSource() const { return m_dataSource; }
    // The database file of an SQLite source; the database name on a server.
    QString databaseName() const;
    const Dialect &dialect() const { return m_dialect; }

    // Virtual so that tests can make chosen statements fail (a locked or unreachable database).
    virtual int execute(const QString &sql, const QVariantList &params = {});
    virtual Recordset query(const QString &sql, const QVariantList &params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs one statement once per entry of `runs` (each the statement's values in order),
    // prepared only once: for bulk loads. Stops at the first failing run with DbError.
    void executeMany(const QString &sql, const QList<QVariantList> &runs);

    // Writes a consistent copy of an SQLite database to `file` (which must not exist yet).
    // Engines without a database file have nothing to copy: returns false with a reason.
    bool backupTo(const QString &file, QString *error = nullptr);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    QSqlDatabase database() const;

    // Tells one open session from any other of the process (0 while never opened), so that
    // what was learnt on a session is not used on the next.
    quint64 sessionId() const { return m_sessionId; }
    // Counts the schema statements (ALTER, CREATE, DROP) run through execute() on this
    // connection.
    quint64 schemaGeneration() const { return m_schemaGeneration; }

private:
    bool finishOpen();
    QVariant bindable(const QVariant &v) const;

    QString m_name;
    DataSourceInfo m_dataSource;
    Dialect m_dialect;
    QString m_lastError;
    bool m_inTransaction = false;
    quint64 m_sessionId = 0;
    quint64 m_schemaGeneration = 0;
};

// Runs a group of statements as one: rolls back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Connection &c)
        : m_c(c)
    {
        m_c.begin();
    }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_c.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }

private:
    Connection &m_c;
    bool m_done = false;
};
