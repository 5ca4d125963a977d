#include "Statements.h"

#include "DbError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace Statements {

namespace {

// "yyyy-MM-dd HH:mm:ss" written by hand: a print binds one per line, and the general date
// formatter costs more than the rest of the line. With `milliseconds`, ".zzz" follows when the
// time has any.
QString storedDateText(QDate day, QTime time, bool milliseconds = false)
{
    if (milliseconds && time.isValid() && time.msec() != 0)
        return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!day.isValid() || !time.isValid() || day.year() < 1 || day.year() > 9999)
        return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int parts[]
        = {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
    const char separators[] = {'-', '-', ' ', ':', ':'};
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < 6; ++i) {
        const int width = i == 0 ? 4 : 2;
        int n = parts[i];
        for (int k = width - 1; k >= 0; --k, n /= 10)
            out[k] = QLatin1Char(char('0' + n % 10));
        out += width;
        if (i < 5)
            *out++ = QLatin1Char(separators[i]);
    }
    return text;
}

} // namespace

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

QVariant boundValue(const QVariant &v, Dialect::Engine engine)
{
    if (v.isNull())
        return v;
    const bool sqlite = engine == Dialect::Engine::SQLite;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? Dialect::True : Dialect::False;
    // Dates are the venue's wall-clock times. A server is given them as that text too: Qt's
    // driver would send a date-time as a moment in UTC, which the server turns into its own
    // zone's time for a column without a zone, a day earlier at a server left at UTC.
    case QMetaType::QDate:
        if (sqlite || v.toDate().isValid())
            return storedDateText(v.toDate(), QTime(0, 0));
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (sqlite)
            return dt.isValid() ? storedDateText(dt.date(), dt.time()) : QString();
        return dt.isValid() ? QVariant(storedDateText(dt.date(), dt.time(), true)) : v;
    }
    default:
        return v;
    }
}

void bindAndRun(QSqlQuery &q, const QVariantList &values, Dialect::Engine engine)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, boundValue(values.at(i), engine));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
}

bool changesSchema(const QString &sql)
{
    static const QRegularExpression schema(QStringLiteral("^\\s*(alter|create|drop|do)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return schema.match(sql).hasMatch();
}

bool writes(const QString &sql)
{
    static const QRegularExpression change(
        QStringLiteral("^\\s*(insert|update|delete|merge|replace|truncate)\\b|^\\s*with\\b.*\\b("
                       "insert|update|delete)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return changesSchema(sql) || change.match(sql).hasMatch();
}

bool columnsFollowTables(const QString &sql)
{
    if (!sql.contains(QLatin1Char('*')))
        return false;
    static const QRegularExpression count(QStringLiteral("\\bcount\\s*\\(\\s*\\*\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return QString(sql).remove(count).contains(QLatin1Char('*'));
}

bool PreparedQueries::keepable(const QString &sql)
{
    // A schema statement runs once.
    return !columnsFollowTables(sql) && !changesSchema(sql);
}

std::shared_ptr<QSqlQuery>
PreparedQueries::take(const QSqlDatabase &db, const QString &sql, int valueCount)
{
    // Keyed by the number of values too: a run binds each of its values again, and one with
    // fewer must not find the last run's values still bound.
    for (Kept &k : m_kept)
        if (k.valueCount == valueCount && k.sql == sql) {
            k.used = ++m_uses;
            return k.query;
        }
    auto q = std::make_shared<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DbError(errorText(q->lastError()));
    constexpr std::size_t kept = 32;
    if (m_kept.size() >= kept)
        m_kept.erase(
            std::min_element(m_kept.begin(), m_kept.end(), [](const Kept &a, const Kept &b) {
                return a.used < b.used;
            }));
    m_kept.push_back({sql, valueCount, q, ++m_uses});
    return q;
}

void PreparedQueries::clear()
{
    m_kept.clear();
}

} // namespace Statements
