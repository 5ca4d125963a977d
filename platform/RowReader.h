#pragma once

#include "Dialect.h"
#include "Recordset.h"

#include <QStringList>
#include <QVector>

class QSqlQuery;

// Reads the rows of an executed query in order. SQLite keeps dates as text: the declared
// column type tells which columns are dates, and next() gives those as QDateTime.
class RowReader : public RowValues
{
public:
    RowReader(QSqlQuery &q, Dialect::Engine engine);

    const QStringList &fields() const { return m_fields; }
    // The columns SQLite declares as dates: value() gives them as the stored text.
    const QVector<bool> &dateColumns() const { return m_dateColumn; }

    // The current row's value in `column`, as the engine gave it.
    QVariant value(int column) const override;

    // Moves to the next row; false at the end. Throws DbError when reading fails.
    bool step();
    // Fills `row` with the next row; false at the end. Throws DbError when reading fails.
    bool next(QVector<QVariant> &row);

private:
    QSqlQuery &m_q;
    QStringList m_fields;
    QVector<bool> m_dateColumn;
    QVector<QVariant> m_lastText;
    QVector<QVariant> m_lastDate;
};
