#include "Recordset.h"

#include "DbError.h"

namespace {
QString unknownField(const QString &field)
{
    return QStringLiteral("Elemento no encontrado en la colección: %1").arg(field);
}
} // namespace

int FieldValue::indexOf(const QStringList &fields, const QString &field)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FieldValue::text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

double FieldValue::number(const QVariant &v, double otherwise)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isNull() || !ok ? otherwise : d;
}

int FieldValue::integer(const QVariant &v, int otherwise)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isNull() || !ok ? otherwise : int(d);
}

Recordset::Recordset(QStringList fields, QVector<QVector<QVariant>> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{}

void Recordset::moveNext()
{
    if (m_pos < m_rows.size())
        ++m_pos;
}

void Recordset::movePrevious()
{
    if (m_pos >= 0)
        --m_pos;
}

void Recordset::moveTo(int row)
{
    m_pos = qBound(-1, row, int(m_rows.size()));
}

int Recordset::indexOf(const QString &field) const
{
    return FieldValue::indexOf(m_fields, field);
}

bool Recordset::find(const QString &field, const QVariant &value)
{
    const int col = indexOf(field);
    if (col < 0)
        throw DbError(unknownField(field));
    for (int r = qMax(0, m_pos); r < m_rows.size(); ++r) {
        const QVariant &v = m_rows.at(r).at(col);
        bool same = false;
        if (v.isNull() || value.isNull())
            same = v.isNull() && value.isNull();
        else if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            same = v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        else
            same = v == value;
        if (same) {
            m_pos = r;
            return true;
        }
    }
    m_pos = int(m_rows.size());
    return false;
}

QVariant Recordset::value(int column) const
{
    if (eof() || bof())
        throw DbError(QStringLiteral("BOF o EOF es True, o el actual registro se eliminó"));
    if (column < 0 || column >= m_fields.size())
        throw DbError(QStringLiteral("Elemento no encontrado en la colección"));
    return m_rows.at(m_pos).at(column);
}

QVariant Recordset::value(const QString &field) const
{
    const int col = indexOf(field);
    if (col < 0)
        throw DbError(unknownField(field));
    return value(col);
}

QString Recordset::text(const QString &field) const
{
    return FieldValue::text(value(field));
}

double Recordset::number(const QString &field, double otherwise) const
{
    return FieldValue::number(value(field), otherwise);
}

int Recordset::integer(const QString &field, int otherwise) const
{
    return FieldValue::integer(value(field), otherwise);
}

void Recordset::requery()
{
    if (!m_requery)
        return;
    auto again = m_requery;
    *this = again();
    m_requery = again;
}

QVariant QueryRow::value(int column) const
{
    if (column < 0 || column >= m_fields.size())
        throw DbError(QStringLiteral("Elemento no encontrado en la colección"));
    return m_values.at(column);
}

QVariant QueryRow::value(const QString &field) const
{
    const int col = FieldValue::indexOf(m_fields, field);
    if (col < 0)
        throw DbError(unknownField(field));
    return m_values.at(col);
}
