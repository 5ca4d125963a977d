/*
 * Gathers rows into multi-row insert statements. add() appends a row's values to the statement
 * being gathered and moves each full statement's values into a queue. Once the queue holds 256
 * statements it goes to executeMany. finish() runs the queue, then runs one statement sized to the
 * leftover rows.
 */
#include "BulkInsert.h"

#include "Connection.h"

namespace {

// Statements handed to the connection at a time.
constexpr int RunsPerBatch = 256;

QString insertStatement(const QString &table, const QStringList &columns, int rows)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all << one;
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(table, columns.join(QStringLiteral(", ")), all.join(QLatin1Char(',')));
}

} // namespace

BulkInsert::BulkInsert(Connection &c,
                       const QString &table,
                       const QStringList &columns,
                       int valuesPerStatement)
    : m_c(c)
    , m_table(table)
    , m_columns(columns)
{
    // Rows per statement is the value budget divided by the column count, and at least 1. For
    // example, 64 values over 5 columns gives 12 rows, so 60 values per statement; a column list
    // longer than the budget still gets one row.
    m_rowsPerStatement = qMax(1, valuesPerStatement / int(qMax<qsizetype>(1, columns.size())));
    m_statement = insertStatement(m_table, m_columns, m_rowsPerStatement);
}

void BulkInsert::add(const QVariantList &row)
{
    Q_ASSERT(row.size() == m_columns.size());
    m_current += row;
    if (++m_currentRows < m_rowsPerStatement)
        return;
    m_runs.append(m_current);
    m_current.clear();
    m_currentRows = 0;
    if (m_runs.size() == RunsPerBatch)
        flushRuns();
}

void BulkInsert::finish()
{
    flushRuns();
    if (m_currentRows > 0) {
        m_c.execute(insertStatement(m_table, m_columns, m_currentRows), m_current);
        m_written += m_currentRows;
        m_current.clear();
        m_currentRows = 0;
    }
}

void BulkInsert::flushRuns()
{
    if (m_runs.isEmpty())
        return;
    m_c.executeMany(m_statement, m_runs);
    m_written += int(m_runs.size()) * m_rowsPerStatement;
    m_runs.clear();
}
