/*
 * Reads SQLite result values into Qt types and walks result rows held in memory. FieldValue turns
 * stored text into dates, numbers and text, with a hand-read fast path for the "yyyy-MM-dd
 * HH:mm:ss" shape, and LocalDateTimes adds a per-day cache of UTC offsets for that shape.
 * Recordset keeps every row with a cursor running from -1 before the first row to the row count
 * after the last. QueryRow reads one row and converts only the columns its date flags mark.
 */
#include "Recordset.h"

#include "DbError.h"

#include <QDateTime>

#include <ctime>
#include <limits>

namespace {
QString unknownField(const QString &field)
{
    return QStringLiteral("Elemento no encontrado en la colección: %1").arg(field);
}
} // namespace

// Case-insensitive and linear; with duplicate names the first column wins, and -1 means none.
int FieldValue::indexOf(const QStringList &fields, const QString &field)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// The number written in s[from, from + len), -1 when a character there is no digit.
int digits(QStringView s, int from, int len)
{
    int n = 0;
    for (int i = from; i < from + len; ++i) {
        const QChar ch = s.at(i);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

// "yyyy-MM-dd" at the start of SQLite's stored date text ("yyyy-MM-dd HH:mm:ss" as the
// connection writes it); an invalid date when the text does not start so.
QDate leadingDate(QStringView s)
{
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return {};
    // A non-digit month or day gives -1, which QDate refuses.
    return QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
}

// "yyyy-MM-dd HH:mm:ss", the shape the connection writes, read by hand: a large listing reads
// one per row, and the general parser costs more than the rest of the row.
bool storedShape(QStringView s, QDate &d, QTime &t)
{
    // Exactly 19 characters with the separators in place; leadingDate checks the date's own
    // dashes.
    if (s.size() != 19 || s.at(10) != QLatin1Char(' ') || s.at(13) != QLatin1Char(':')
        || s.at(16) != QLatin1Char(':'))
        return false;
    d = leadingDate(s);
    t = QTime(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
    return d.isValid() && t.isValid();
}

// A day whose offset from UTC changes.
constexpr int Varies = std::numeric_limits<int>::min();

} // namespace

QDateTime LocalDateTimes::at(QDate day, QTime time)
{
    // Cached by Julian day, so each day costs two localtime_r calls once per LocalDateTimes
    // object.
    auto it = m_offsets.constFind(day.toJulianDay());
    if (it == m_offsets.constEnd()) {
        // The offset at either end of the stretch of UTC the local day can lie in (offsets
        // stay within 14 hours). Switches are months apart: the same offset at both ends is
        // the day's. localtime_r reads the zone the last local conversion loaded, without
        // looking at the zone file again as mktime does.
        const qint64 mediodia = QDateTime(day, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        auto desfase = [](qint64 segundos) {
            const time_t t = time_t(segundos);
            tm local{};
            return localtime_r(&t, &local) ? long(local.tm_gmtoff) : long(Varies);
        };
        // A local day lies between noon UTC minus 26 hours and plus 26 hours, and 27 reaches past
        // both ends; in a zone at UTC+2 all year, both give 7200, which is stored.
        const long antes = desfase(mediodia - 27 * 3600);
        const long despues = desfase(mediodia + 27 * 3600);
        it = m_offsets.insert(day.toJulianDay(),
                              antes == despues && antes != Varies ? int(antes) : Varies);
    }
    // A day with a switch, or one where localtime_r failed, uses Qt's local time so that Qt
    // resolves the change.
    if (*it == Varies)
        return QDateTime(day, time);
    return QDateTime(day, time, Qt::OffsetFromUTC, *it);
}

QVariant LocalDateTimes::read(const QVariant &stored)
{
    // Only text is converted; nulls and values of any other type pass through untouched.
    if (stored.isNull() || stored.typeId() != QMetaType::QString)
        return stored;
    QDate d;
    QTime t;
    if (storedShape(stored.toString(), d, t))
        return at(d, t);
    // Any other text goes through the general parsers, giving local time without the cache.
    return FieldValue::sqliteDateTime(stored);
}

QVariant FieldValue::sqliteDateTime(const QVariant &v)
{
    if (v.isNull() || v.typeId() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    QDateTime dt;
    QDate d;
    QTime t;
    if (storedShape(s, d, t))
        dt = QDateTime(d, t);
    // The fast path failed or did not apply, so the format parser, then ISO with milliseconds,
    // then the first ten characters as a date at midnight are tried in turn.
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate dia = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (dia.isValid())
            dt = QDateTime(dia, QTime(0, 0));
    }
    return dt.isValid() ? QVariant(dt) : v;
}

QDate FieldValue::date(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // The stored shape gives its date directly; anything else goes the long way.
        if (s.size() == 10 || (s.size() >= 11 && s.at(10) == QLatin1Char(' ')))
            if (const QDate d = leadingDate(s); d.isValid())
                return d;
        return sqliteDateTime(v).toDate();
    }
    return v.toDate();
}

QString FieldValue::text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

double FieldValue::number(const QVariant &v, double otherwise)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Null and text that is not a number give `otherwise`: "abc" with otherwise 0 gives 0.
    return v.isNull() || !ok ? otherwise : d;
}

int FieldValue::integer(const QVariant &v, int otherwise)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Read as a double and truncated toward zero: "3.7" gives 3 and -2.5 gives -2.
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
    // Clamped to -1 through the row count: with 3 rows, moveTo(10) lands at 3 and moveTo(-5) at
    // -1.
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
    // Searches forward from the current row, or from the first when the cursor is before it; the
    // current row itself can match.
    for (int r = qMax(0, m_pos); r < m_rows.size(); ++r) {
        const QVariant &v = m_rows.at(r).at(col);
        bool same = false;
        // Null matches only null; if either side is text, both are compared as text ignoring case,
        // so a stored 5 matches "5".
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
    // No match leaves the cursor past the last row.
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
    // Copied first because the assignment replaces m_requery with whatever the new result carries;
    // putting the copy back keeps requery working next time.
    auto again = m_requery;
    *this = again();
    m_requery = again;
}

QVariant QueryRow::raw(int column) const
{
    if (column < 0 || column >= m_fields.size())
        throw DbError(QStringLiteral("Elemento no encontrado en la colección"));
    // Bounds come from the field names, not from the stored values.
    return m_values.value(column);
}

QVariant QueryRow::value(int column) const
{
    if (m_dateColumns && m_dateColumns->value(column))
        return FieldValue::sqliteDateTime(raw(column));
    return raw(column);
}

QVariant QueryRow::value(const QString &field) const
{
    const int col = FieldValue::indexOf(m_fields, field);
    if (col < 0)
        throw DbError(unknownField(field));
    return value(col);
}

QString QueryRow::text(int column) const
{
    // A flagged column is converted first, so its text comes from the QDateTime, not the stored
    // string.
    if (m_dateColumns && m_dateColumns->value(column))
        return FieldValue::text(value(column));
    return FieldValue::text(raw(column));
}

double QueryRow::number(int column, double otherwise) const
{
    if (m_dateColumns && m_dateColumns->value(column))
        return FieldValue::number(value(column), otherwise);
    return FieldValue::number(raw(column), otherwise);
}

QVariant QueryRow::value(int column, LocalDateTimes &dates) const
{
    const QVariant &v = raw(column);
    // Like value(int), but through the caller's LocalDateTimes, so the offset cache is shared
    // across rows.
    if (m_dateColumns && m_dateColumns->value(column))
        return dates.read(v);
    return v;
}

QDate QueryRow::date(int column) const
{
    // Takes the raw value, because FieldValue::date reads stored text itself and skips the full
    // date-time parse.
    return FieldValue::date(raw(column));
}
