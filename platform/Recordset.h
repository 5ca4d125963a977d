#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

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

    // Runs the query again (set by Connection::query).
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
