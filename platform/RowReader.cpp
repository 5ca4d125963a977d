/*
 * Wraps an executed QSqlQuery to read its rows in order, turning the columns SQLite declares as
 * dates from their stored text into date values. The constructor records the field names and, for
 * SQLite alone, which columns are dates. next() advances through step() and fills the row. For
 * each date column it keeps the last text and its converted value, so a repeated text skips
 * conversion.
 */
#include "RowReader.h"

#include "DbError.h"
#include "SqliteHandles.h"
#include "Statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

RowReader::RowReader(QSqlQuery &q, Dialect::Engine engine)
    : m_q(q)
{
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
    if (engine == Dialect::Engine::SQLite)
        m_dateColumn = SqliteHandles::dateColumns(q);
    // Other engines get all-false flags, one per field, so next() can index every column.
    m_dateColumn.resize(rec.count());
    m_lastText.resize(rec.count());
    m_lastDate.resize(rec.count());
}

QVariant RowReader::value(int column) const
{
    return m_q.value(column);
}

bool RowReader::step()
{
    if (m_q.next())
        return true;
    // A false from next() is either the end or a failure; only a valid lastError counts as
    // failure.
    if (m_q.lastError().isValid())
        throw DbError(Statements::errorText(m_q.lastError()));
    return false;
}

bool RowReader::next(QVector<QVariant> &row)
{
    if (!step())
        return false;
    row.resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        QVariant v = value(i);
        if (!m_dateColumn[i]) {
            row[i] = std::move(v);
        } else if (v.typeId() == QMetaType::QString && v == m_lastText[i]) {
            // Columns often repeat a date (a listing's range on every line): read it once.
            row[i] = m_lastDate[i];
        } else {
            row[i] = FieldValue::sqliteDateTime(v);
            m_lastText[i] = std::move(v);
            m_lastDate[i] = row[i];
        }
    }
    return true;
}
