#include "TableColumns.h"

#include "Connection.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>

#include <map>

namespace TableColumns {

bool isIdentifier(const QString &name)
{
    // An empty name and one longer than 128 characters are refused; isLetterOrNumber also accepts
    // non-ASCII letters and digits.
    if (name.isEmpty() || name.size() > 128 || name.at(0).isDigit())
        return false;
    for (const QChar ch : name)
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_')))
            return false;
    return true;
}

TableColumn::Type typeOf(const QString &declaredType)
{
    using T = TableColumn::Type;
    QString t = declaredType.trimmed().toLower();
    // Size and precision are cut off first, so "VARCHAR(50)" is matched as "varchar" and
    // "numeric(10,2)" as "numeric".
    const int paren = t.indexOf(QLatin1Char('('));
    if (paren >= 0)
        t = t.left(paren).trimmed();
    if (t.isEmpty())
        return T::Other;

    static const QStringList integers = {"integer",
                                         "int",
                                         "int2",
                                         "int4",
                                         "int8",
                                         "smallint",
                                         "bigint",
                                         "tinyint",
                                         "byte",
                                         "long",
                                         "short",
                                         "counter",
                                         "serial",
                                         "bigserial",
                                         "smallserial",
                                         "autoincrement"};
    if (integers.contains(t))
        return T::Integer;
    if (t == QLatin1String("bit") || t == QLatin1String("bool") || t == QLatin1String("boolean")
        || t == QLatin1String("yesno") || t == QLatin1String("logical"))
        return T::Boolean;
    if (t == QLatin1String("single") || t == QLatin1String("float4"))
        return T::Single;
    if (t == QLatin1String("real") || t == QLatin1String("double")
        || t == QLatin1String("double precision") || t == QLatin1String("float")
        || t == QLatin1String("float8"))
        return T::Double;
    if (t == QLatin1String("numeric") || t == QLatin1String("decimal"))
        return T::Decimal;
    if (t == QLatin1String("currency") || t == QLatin1String("money"))
        return T::Currency;
    // Matched by substring, so "varchar", "nvarchar", "character varying" and "tinytext" all land
    // here.
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))
        || t == QLatin1String("memo") || t == QLatin1String("clob") || t == QLatin1String("string")
        || t == QLatin1String("longtext"))
        return T::Text;
    if (t.startsWith(QLatin1String("date")) || t.startsWith(QLatin1String("time")))
        return T::Date;
    if (t == QLatin1String("blob") || t == QLatin1String("bytea")
        || t.contains(QLatin1String("binary")))
        return T::Binary;
    return T::Other;
}

namespace {

// On ODBC the type comes from the Qt meta type the driver reports, not from a declared text, so
// Decimal and Currency are never returned here.
TableColumn::Type typeOfField(const QSqlField &f)
{
    using T = TableColumn::Type;
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return T::Integer;
    case QMetaType::Bool:
        return T::Boolean;
    case QMetaType::Float:
        return T::Single;
    case QMetaType::Double:
        return T::Double;
    case QMetaType::QString:
        return T::Text;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return T::Date;
    case QMetaType::QByteArray:
        return T::Binary;
    default:
        return T::Other;
    }
}

} // namespace

QList<TableColumn> read(Connection &c, const QString &table)
{
    QList<TableColumn> out;
    // A name that is no plain identifier gets no catalogue query and reads as an empty list, the
    // same as a missing table.
    if (!isIdentifier(table))
        return out;
    switch (c.dialect().engine()) {
    case Dialect::Engine::SQLite: {
        Recordset rs
            = c.query(QStringLiteral("select name, type from pragma_table_info(?)"), {table});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.append({rs.text(QStringLiteral("name")),
                        rs.text(QStringLiteral("type")),
                        typeOf(rs.text(QStringLiteral("type")))});
        break;
    }
    case Dialect::Engine::PostgreSQL: {
        // Only the current schema is searched, matched on lower-cased names in declared order;
        // udt_name gives texts such as "int4" or "varchar" that typeOf() knows.
        Recordset rs = c.query(
            QStringLiteral("select column_name, udt_name from information_schema.columns "
                           "where table_schema = current_schema() and lower(table_name) = "
                           "lower(?) order by ordinal_position"),
            {table});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.append({rs.text(QStringLiteral("column_name")),
                        rs.text(QStringLiteral("udt_name")),
                        typeOf(rs.text(QStringLiteral("udt_name")))});
        break;
    }
    case Dialect::Engine::Odbc: {
        // The declared type kept here is the Qt meta type's name, such as "QString".
        const QSqlRecord r = c.database().record(table);
        for (int i = 0; i < r.count(); ++i) {
            const QSqlField f = r.field(i);
            out.append({f.name(), QString::fromLatin1(f.metaType().name()), typeOfField(f)});
        }
        break;
    }
    }
    return out;
}

namespace {

// One connection session's column lists, valid only for the schema generation they were read at;
// lastUse orders sessions for eviction.
struct Session
{
    quint64 generation = 0;
    quint64 lastUse = 0;
    QHash<QString, QList<TableColumn>> tables; // by table name in lower case
};

// A few sessions are kept; the one used longest ago goes first (a closed session is never
// used again, and its number is never given to another).
constexpr std::size_t kSessionsKept = 8;
QMutex g_mutex;
std::map<quint64, Session> g_sessions;
quint64 g_uses = 0;

} // namespace

QList<TableColumn> cached(Connection &c, const QString &table)
{
    const quint64 id = c.sessionId();
    const QString key = table.toLower();
    {
        QMutexLocker lock(&g_mutex);
        const auto it = g_sessions.find(id);
        // A hit needs both the session and the current schema generation to match; a stale
        // generation falls through to a fresh read.
        if (it != g_sessions.end() && it->second.generation == c.schemaGeneration()) {
            const auto t = it->second.tables.constFind(key);
            if (t != it->second.tables.cend()) {
                it->second.lastUse = ++g_uses;
                return *t;
            }
        }
    }
    // Read outside the lock: the catalogue query may take a while on a server.
    const quint64 generation = c.schemaGeneration();
    QList<TableColumn> columns = read(c, table);
    // An empty result is not stored, so a table created later is found; session id 0 is never
    // cached.
    if (columns.isEmpty() || id == 0)
        return columns;
    QMutexLocker lock(&g_mutex);
    Session &s = g_sessions[id];
    // Any differing generation empties the session's tables before the new list goes in.
    if (s.generation != generation) {
        s.generation = generation;
        s.tables.clear();
    }
    s.tables.insert(key, columns);
    s.lastUse = ++g_uses;
    // A linear scan finds the smallest lastUse. The session just stamped holds the highest, so
    // inserting a ninth session evicts another one.
    while (g_sessions.size() > kSessionsKept) {
        auto oldest = g_sessions.begin();
        for (auto it = g_sessions.begin(); it != g_sessions.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        g_sessions.erase(oldest);
    }
    return columns;
}

std::optional<QStringList> driverColumns(Connection &c, const QString &table)
{
    const QSqlDatabase db = c.database();
    // The name as the catalogue stores it: drivers differ in how they fold case.
    QString stored;
    // Finds the catalogue's spelling, so "Orders" is found when the driver lists "orders".
    for (const QString &t : db.tables(QSql::Tables))
        if (t.compare(table, Qt::CaseInsensitive) == 0) {
            stored = t;
            break;
        }
    // No case-insensitive match means no such table: nullopt, unlike an empty list for a table
    // that has no columns.
    if (stored.isEmpty())
        return std::nullopt;
    const QSqlRecord r = db.record(stored);
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

const TableColumn *find(const QList<TableColumn> &columns, const QString &name)
{
    // The pointer points into `columns` and stays valid only while that list lives unchanged;
    // among names differing only in case, the first wins.
    for (const TableColumn &col : columns)
        if (col.name.compare(name, Qt::CaseInsensitive) == 0)
            return &col;
    return nullptr;
}

} // namespace TableColumns
