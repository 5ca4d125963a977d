#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// Field look-up and value conversions shared by Recordset and QueryRow.
namespace FieldValue {
// Index of `field` in `fields` without regard to case, -1 when absent.
int indexOf(const QStringList &fields, const QString &field);
// Text of the value, "" for Null.
QString text(const QVariant &v);
// Number of the value, `otherwise` for Null or non-numeric.
double number(const QVariant &v, double otherwise);
int integer(const QVariant &v, int otherwise);
// An SQLite date column's stored text as a QDateTime; any other value as it is.
QVariant sqliteDateTime(const QVariant &v);
// The date of a date value or of an SQLite date column's stored text, read without building
// a local date-time (which costs more than the rest of a row); an invalid date for Null or
// for a value that holds no date.
QDate date(const QVariant &v);
} // namespace FieldValue

// Local date-times of SQLite's stored date texts for a reader of many rows. Building a local
// QDateTime asks the C library for the zone (a file look-up) each time, which costs more than
// the rest of a listing's row; here each day's offset from UTC is asked once. A value has the
// date, time and instant of the local QDateTime, with that day's fixed offset; a day near a
// change of offset (a daylight-saving switch) is built the usual way.
class LocalDateTimes
{
public:
    QDateTime at(QDate day, QTime time);
    // FieldValue::sqliteDateTime of the value: other values as they are.
    QVariant read(const QVariant &stored);

private:
    QHash<qint64, int> m_offsets; // Julian day -> seconds ahead of UTC, or Varies
};

// A materialised result: every row read at once, so RecordCount is exact and the cursor
// moves freely. Field names compare without regard to case.
class Recordset
{
public:
    Recordset() = default;
    Recordset(QStringList fields, QVector<QVector<QVariant>> rows);

    int RecordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool eof() const { return m_rows.isEmpty() || m_pos >= m_rows.size(); }
    bool bof() const { return m_rows.isEmpty() || m_pos < 0; }
    int position() const { return m_pos; }

    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = int(m_rows.size()) - 1; }
    void moveNext();
    void movePrevious();
    void moveTo(int row);

    // Looks for the first row from the current one on whose column equals value (texts
    // compared without regard to case). Leaves the cursor on it, or at EOF.
    bool find(const QString &field, const QVariant &value);

    int fieldCount() const { return int(m_fields.size()); }
    QStringList fields() const { return m_fields; }
    bool hasField(const QString &field) const { return indexOf(field) >= 0; }

    // Value of the current row. Throws DbError at EOF/BOF or for an unknown field.
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // Text of the value, "" for Null.
    QString text(const QString &field) const;
    // Number of the value, `otherwise` for Null or non-numeric.
    double number(const QString &field, double otherwise = 0) const;
    int integer(const QString &field, int otherwise = 0) const;

    // Runs the query again on the session that produced it (set by Connection::query).
    // Throws DbError when that session was closed or replaced by a reopen.
    void requery();
    void setRequery(std::function<Recordset()> again) { m_requery = std::move(again); }

    const QVector<QVariant> &row(int i) const { return m_rows.at(i); }

private:
    int indexOf(const QString &field) const;

    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_pos = 0;
    std::function<Recordset()> m_requery;
};

// Where a streamed row's values come from: the engine's current row, column by column.
class RowValues
{
public:
    virtual ~RowValues() = default;
    // The column's value as the engine gives it; `column` is in range.
    virtual QVariant value(int column) const = 0;
};

// One row of a streamed query (Connection::forEachRow). Only valid inside the callback that
// receives it. Field names compare without regard to case; unknown fields throw DbError.
// Values are read from the query's current row when asked for, so a column the caller skips
// costs nothing and a text read by position is not copied on its way.
class QueryRow
{
public:
    // `dateColumns`: the columns whose values are SQLite's stored date texts, converted when
    // read.
    QueryRow(const QStringList &fields,
             const RowValues &values,
             const QVector<bool> *dateColumns = nullptr)
        : m_fields(fields)
        , m_values(values)
        , m_dateColumns(dateColumns)
    {}
    QueryRow(const QueryRow &) = delete;
    QueryRow &operator=(const QueryRow &) = delete;

    int fieldCount() const { return int(m_fields.size()); }
    const QStringList &fields() const { return m_fields; }
    QVariant value(int column) const;
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    QString text(const QString &field) const { return FieldValue::text(value(field)); }
    double number(const QString &field, double otherwise = 0) const
    {
        return FieldValue::number(value(field), otherwise);
    }
    int integer(const QString &field, int otherwise = 0) const
    {
        return FieldValue::integer(value(field), otherwise);
    }
    // By position, for rows read by the thousand: the text ("" for Null) and the number
    // (`otherwise` for Null or non-numeric) of a column, as the named forms give them.
    QString text(int column) const;
    double number(int column, double otherwise = 0) const;
    // The date of a column (FieldValue::date), by position.
    QDate date(int column) const;
    // value(column), a stored date read through `dates`.
    QVariant value(int column, LocalDateTimes &dates) const;
    // The column's value as the engine gave it (a date column as its stored text): what a
    // reader compares with the row before to reuse what it made of it.
    QVariant stored(int column) const { return raw(column); }

private:
    QVariant raw(int column) const;

    const QStringList &m_fields;
    const RowValues &m_values;
    const QVector<bool> *m_dateColumns;
};
