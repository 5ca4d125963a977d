#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;

// Writes many rows into one table, every value bound: a few rows per insert statement,
// prepared once and run again and again. Used to fill the demo and benchmark databases, and
// for the upgrade's seeds, inside the caller's transaction. Call finish() to write the last
// rows; rows still pending when the object goes are dropped.
class BulkInsert
{
public:
    // The drivers look placeholders up one by one: past a few dozen values a statement gets
    // slower per row. A handful of rows (a table's seed) rather goes in one statement, one
    // round trip on a server: `valuesPerStatement` says how many values at most.
    static constexpr int ValuesPerStatement = 64;
    static constexpr int SeedValues = 2048;
    BulkInsert(Connection &c,
               const QString &table,
               const QStringList &columns,
               int valuesPerStatement = ValuesPerStatement);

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
