#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;

// Writes many rows into one table, every value bound: a few rows per insert statement,
// prepared once and run again and again. Used to fill the demo and benchmark databases,
// inside the caller's transaction. Call finish() to write the last rows; rows still pending
// when the object goes are dropped.
class BulkInsert
{
public:
    BulkInsert(Connection &c, const QString &table, const QStringList &columns);

    void add(const QVariantList &row);
    void finish();

    int rowsWritten() const { return m_written; }

private:
    void flushRuns();

    Connection &m_c;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement = 1;
    QString m_statement;
    QVariantList m_current; // values of the statement being gathered
    int m_currentRows = 0;
    QList<QVariantList> m_runs; // full statements waiting to be run
    int m_written = 0;
};
