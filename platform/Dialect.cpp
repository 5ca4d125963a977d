#include "Dialect.h"

#include "DbError.h"
#include "NetworkLimits.h"

#include <QRegularExpression>

#include <algorithm>

QString Dialect::columnType(const QString &accessType) const
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([a-z]+)\s*(?:\(\s*(\d+)\s*\))?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(accessType);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("Tipo de datos desconocido: %1").arg(accessType));
    const QString base = m.captured(1).toLower();
    const QString size = m.captured(2);
    const bool sqlite = m_types == Engine::SQLite;
    const bool pg = m_types == Engine::PostgreSQL;

    if (base == QLatin1String("text") || base == QLatin1String("varchar")
        || base == QLatin1String("char") || base == QLatin1String("string")) {
        const QString n = size.isEmpty() ? QStringLiteral("255") : size;
        if (sqlite)
            return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(n);
        if (pg)
            return QStringLiteral("CITEXT");
        return QStringLiteral("VARCHAR(%1)").arg(n);
    }
    if (base == QLatin1String("memo") || base == QLatin1String("longtext")) {
        if (sqlite)
            return QStringLiteral("TEXT COLLATE NOCASE");
        if (pg)
            return QStringLiteral("CITEXT");
        return QStringLiteral("LONGVARCHAR");
    }
    if (base == QLatin1String("long") || base == QLatin1String("int")
        || base == QLatin1String("integer") || base == QLatin1String("short")
        || base == QLatin1String("smallint") || base == QLatin1String("byte")) {
        return QStringLiteral("INTEGER");
    }
    if (base == QLatin1String("counter") || base == QLatin1String("autoincrement")) {
        if (sqlite)
            return QStringLiteral("INTEGER");
        if (pg)
            return QStringLiteral("SERIAL");
        return QStringLiteral("INTEGER");
    }
    if (base == QLatin1String("double") || base == QLatin1String("float")
        || base == QLatin1String("single") || base == QLatin1String("real")) {
        return sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    }
    if (base == QLatin1String("currency") || base == QLatin1String("money")) {
        return sqlite ? QStringLiteral("REAL") : QStringLiteral("NUMERIC(19,4)");
    }
    if (base == QLatin1String("bit") || base == QLatin1String("yesno")
        || base == QLatin1String("logical") || base == QLatin1String("boolean")) {
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("SMALLINT");
    }
    if (base == QLatin1String("date") || base == QLatin1String("datetime")
        || base == QLatin1String("time")) {
        return sqlite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
    }
    throw DbError(QStringLiteral("Tipo de datos desconocido: %1").arg(accessType));
}

namespace {

// The character and its other cases, itself first.
QList<char32_t> casesOf(char32_t c)
{
    QList<char32_t> out{c};
    for (char32_t other : {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c)})
        if (!out.contains(other))
            out << other;
    return out;
}

// A letter beyond ASCII that has another case: SQLite's LIKE tells its cases apart.
bool caseBeyondAscii(char32_t c)
{
    return c > 0x7f && casesOf(c).size() > 1;
}

QString character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// One character of a LIKE pattern whose escape is "\".
QString likePiece(char32_t c, Dialect::Wildcards wildcards)
{
    const bool plain = wildcards == Dialect::Wildcards::Literal;
    if (c == U'\\' || (plain && (c == U'%' || c == U'_')))
        return QLatin1Char('\\') + character(c);
    return character(c);
}

// One character of a GLOB pattern, which has no escape and tells every case apart; one of
// `alike` stands for any of them.
QString globPiece(char32_t c, Dialect::Wildcards wildcards, const QList<uint> &alike)
{
    if (wildcards == Dialect::Wildcards::Active && c == U'%')
        return QStringLiteral("*");
    if (wildcards == Dialect::Wildcards::Active && c == U'_')
        return QStringLiteral("?");
    if (c == U'*' || c == U'?' || c == U'[')
        return QLatin1Char('[') + character(c) + QLatin1Char(']');
    const QList<char32_t> cases = casesOf(c);
    if (cases.size() == 1 && !alike.contains(c))
        return character(c);
    QString out = QStringLiteral("[");
    for (char32_t one : alike.contains(c) ? QList<char32_t>(alike.cbegin(), alike.cend()) : cases)
        out += character(one);
    return out + QLatin1Char(']');
}

} // namespace

Dialect::Condition Dialect::prefixSearch(const QString &column,
                                         const QString &text,
                                         Wildcards wildcards,
                                         const QString &alike) const
{
    const bool sqlite = m_types == Engine::SQLite;
    const bool pg = m_types == Engine::PostgreSQL;
    // Every engine is told that "\" is the escape: PostgreSQL's LIKE would take it as one
    // unasked, SQLite's never.
    const QString like
        = pg ? QStringLiteral("lower(%1::text) like lower(?) escape '\\'").arg(column)
             : column + QStringLiteral(" like ? escape '\\'");
    const QList<uint> chars = text.toUcs4();
    const QList<uint> same = alike.toUcs4();
    // What LIKE alone cannot find in all its forms: a character of `alike`, and on SQLite a
    // letter beyond ASCII that has another case ("Ñ" is not "ñ" to its LIKE).
    const auto severalForms
        = [&](char32_t c) { return same.contains(c) || (sqlite && caseBeyondAscii(c)); };
    const auto formsOf = [&](char32_t c) {
        if (!same.contains(c))
            return casesOf(c);
        QList<char32_t> out{c};
        for (char32_t one : same)
            if (!out.contains(one))
                out << one;
        return out;
    };
    QStringList pieces;
    for (char32_t c : chars)
        pieces << likePiece(c, wildcards);
    const qsizetype first
        = std::find_if(chars.cbegin(), chars.cend(), severalForms) - chars.cbegin();
    if (first == chars.size())
        return {like, {pieces.join(QString()) + QLatin1Char('%')}};
    // The first of them is written in each of its forms, so that the index still narrows the
    // search past it. A later one is any one character to LIKE, and a second condition, which
    // knows every form, keeps only the rows that hold one of them there.
    bool later = false;
    for (qsizetype i = first + 1; i < chars.size(); ++i)
        if (severalForms(chars[i])) {
            pieces[i] = QStringLiteral("_");
            later = true;
        }
    Condition out;
    QStringList alternatives;
    for (char32_t c : formsOf(chars[first])) {
        pieces[first] = likePiece(c, Wildcards::Literal);
        alternatives << like;
        out.values << pieces.join(QString()) + QLatin1Char('%');
    }
    out.sql = QLatin1Char('(') + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')');
    if (!later)
        return out;
    if (sqlite) {
        // GLOB, given every case of each letter and every form of each alike character.
        QString glob;
        for (char32_t c : chars)
            glob += globPiece(c, wildcards, same);
        out.sql += QStringLiteral(" and %1 glob ?").arg(column);
        out.values << glob + QLatin1Char('*');
        return out;
    }
    // Elsewhere only the alike characters have forms LIKE cannot tell: the column and the text
    // with each of them made the first.
    QString folded = pg ? column + QStringLiteral("::text") : column;
    for (qsizetype i = 1; i < same.size(); ++i) {
        folded
            = (pg ? QStringLiteral("replace(%1, ?, ?)") : QStringLiteral("{fn REPLACE(%1, ?, ?)}"))
                  .arg(folded);
        out.values << character(same.at(i)) << character(same.first());
    }
    QString pattern;
    for (char32_t c : chars)
        pattern += same.contains(c) ? likePiece(same.first(), Wildcards::Literal)
                                    : likePiece(c, wildcards);
    out.sql += pg ? QStringLiteral(" and lower(%1) like lower(?) escape '\\'").arg(folded)
                  : QStringLiteral(" and %1 like ? escape '\\'").arg(folded);
    out.values << pattern + QLatin1Char('%');
    return out;
}

QString Dialect::prefixIndexKey(const QString &column) const
{
    if (m_types == Engine::PostgreSQL)
        return QStringLiteral("lower(%1::text) text_pattern_ops").arg(column);
    return {};
}

QString Dialect::dateTimeText(const QString &column) const
{
    // The session's date style is ISO: the text is written the same way on every server.
    return m_engine == Engine::PostgreSQL ? QStringLiteral("cast(%1 as text)").arg(column) : column;
}

QString Dialect::substring(const QString &expression, int start, int length) const
{
    if (m_types == Engine::Odbc)
        return QStringLiteral("{fn SUBSTRING(%1, %2, %3)}").arg(expression).arg(start).arg(length);
    return QStringLiteral("substr(%1, %2, %3)").arg(expression).arg(start).arg(length);
}

QString Dialect::rowWindow() const
{
    if (m_types == Engine::Odbc)
        return {};
    return QStringLiteral(" limit ? offset ?");
}

QString Dialect::rowWindow(const QString &rows) const
{
    if (m_types == Engine::Odbc)
        return {};
    return QStringLiteral(" limit (%1) offset ?").arg(rows);
}

bool Dialect::nullsSortFirst() const
{
    return m_types != Engine::PostgreSQL;
}

QString Dialect::exactOrder(const QString &expression) const
{
    if (m_types == Engine::SQLite)
        return expression + QStringLiteral(" collate binary");
    return expression;
}

QString Dialect::catalogueQuery() const
{
    switch (m_engine) {
    case Engine::SQLite:
        return QStringLiteral(
            "select 't', m.name, c.name from sqlite_master m, pragma_table_info(m.name) c "
            "where m.type in ('table', 'view') "
            "union all select 'i', name, null from sqlite_master where type = 'index'");
    case Engine::PostgreSQL:
        return QStringLiteral(
            "select 't', c.relname::text, a.attname::text from pg_class c "
            "join pg_namespace n on n.oid = c.relnamespace "
            "join pg_attribute a on a.attrelid = c.oid "
            "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'm', 'f') "
            "and a.attnum > 0 and not a.attisdropped "
            "union all select 'i', indexname::text, null from pg_indexes "
            "where schemaname = current_schema()");
    case Engine::Odbc:
        return {};
    }
    return {};
}

QString Dialect::indexLookup() const
{
    switch (m_engine) {
    case Engine::SQLite:
        return QStringLiteral("select name from sqlite_master where lower(name) = ?");
    case Engine::PostgreSQL:
        return QStringLiteral("select indexname from pg_indexes where schemaname = "
                              "current_schema() and lower(indexname) = ?");
    case Engine::Odbc:
        return {};
    }
    return {};
}

namespace {

QString pgSessionSettings()
{
    // Statements are kept prepared on the session: each run is still planned for its own
    // values (a prefix search needs its prefix to use its index). The network's bounds on the
    // server's end (NetworkLimits) are set again too: a session taken over starts as a new one.
    return QStringLiteral("set_config('client_min_messages', 'warning', false), "
                          "set_config('datestyle', 'ISO, DMY', false), "
                          "set_config('lock_timeout', '%1', false), "
                          "set_config('plan_cache_mode', 'force_custom_plan', false), ")
               .arg(Dialect::LockWaitMs)
           + NetworkLimits::serverSettings();
}

// One statement (on a network each is a round trip): `first` and the settings, then the
// setting a server may not have, whose refusal leaves the rest of the session as it is.
QString pgSessionBlock(const QString &first)
{
    return QStringLiteral("DO $tez$BEGIN PERFORM %1%2; BEGIN PERFORM %3; EXCEPTION WHEN OTHERS "
                          "THEN NULL; END; END$tez$")
        .arg(first, pgSessionSettings(), NetworkLimits::serverOptionalSetting());
}

} // namespace

QString Dialect::sessionTakeOver() const
{
    // What the session's last holder may have left that a new session would not have: its
    // advisory locks. Transactions and reads have ended before a session is taken over, and
    // no temporary tables, cursors or notifications are used on the server.
    return m_engine == Engine::PostgreSQL
               ? pgSessionBlock(QStringLiteral("pg_advisory_unlock_all(), "))
               : QString();
}

QStringList Dialect::sessionSetup() const
{
    switch (m_engine) {
    case Engine::SQLite:
        // A page cache that holds a venue's customers and products whole (64 MB; pages are
        // taken as they are read, so a small database uses little of it).
        return {QStringLiteral("PRAGMA journal_mode=WAL"),
                QStringLiteral("PRAGMA synchronous=NORMAL"),
                QStringLiteral("PRAGMA cache_size=-65536")};
    case Engine::PostgreSQL:
        // In one statement: on a network each statement costs a round trip.
        return {pgSessionBlock(QString())};
    case Engine::Odbc:
        return {};
    }
    return {};
}

QString Dialect::block(const QStringList &statements) const
{
    if (m_engine != Engine::PostgreSQL || statements.isEmpty())
        return {};
    for (const QString &s : statements)
        if (s.contains(QLatin1Char('$')))
            return {};
    return QStringLiteral("do $tez$begin\n%1;\nend$tez$")
        .arg(statements.join(QStringLiteral(";\n")));
}

QString Dialect::beginStatement() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

namespace {

// Qt's PostgreSQL driver ends the server's text with its code in brackets, on a line of its
// own or after the last line (QSqlError::text() puts the driver's own words after it); the
// parameter path writes it so too. Empty brackets: the driver had a failed result that no
// server sent.
QString lastCode(const QString &engineText)
{
    static const QRegularExpression code(QStringLiteral(R"((?:^|\s)\(([0-9A-Z]{5})?\)(?=\s|$))"));
    const QString text = engineText.trimmed();
    QString found;
    for (auto it = code.globalMatch(text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1));
         it.hasNext();)
        found = QLatin1Char('(') + it.next().captured(1) + QLatin1Char(')');
    return found;
}

} // namespace

QString Dialect::sqlState(const QString &engineText)
{
    // Five digits and capitals, a digit among them (a word in brackets is no code).
    static const QRegularExpression state(QStringLiteral(R"(^\(((?=[A-Z]*[0-9])[0-9A-Z]{5})\)$)"));
    return state.match(lastCode(engineText)).captured(1);
}

namespace {

// Whether a failure's text says the condition: by the SQLSTATE where the engine gives one (a
// server's words are in the language it was installed in), by SQLite's own words (which are
// never translated). Behind ODBC the engine is unknown here, so either counts.
bool says(Dialect::Engine engine,
          const QRegularExpression &sqlite,
          const QStringList &codes,
          const QString &engineText)
{
    const auto coded = [&] {
        const QString state = Dialect::sqlState(engineText);
        return !state.isEmpty() && codes.contains(state);
    };
    switch (engine) {
    case Dialect::Engine::SQLite:
        return sqlite.match(engineText).hasMatch();
    case Dialect::Engine::PostgreSQL:
        return coded();
    case Dialect::Engine::Odbc:
        return sqlite.match(engineText).hasMatch() || coded();
    }
    return false;
}

} // namespace

bool Dialect::isLockConflict(const QString &engineText) const
{
    // SQLite: "database is locked", "database table is locked", "database schema is locked".
    // PostgreSQL: its lock time-out, or a lock asked not to wait (lock_not_available).
    static const QRegularExpression sqlite(
        QStringLiteral(R"(\bdatabase (table |schema )?is locked\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return says(m_engine, sqlite, {QStringLiteral("55P03")}, engineText);
}

bool Dialect::isKeyClash(const QString &engineText) const
{
    static const QRegularExpression sqlite(
        QStringLiteral(R"(\bUNIQUE constraint failed\b|\bis not unique\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return says(m_engine, sqlite, {QStringLiteral("23505")}, engineText);
}

Dialect::DiskFailure Dialect::diskFailure(const QString &engineText) const
{
    // SQLite: "database or disk is full" (SQLITE_FULL); "disk I/O error" (SQLITE_IOERR), which a
    // journal that cannot grow also gives. PostgreSQL: disk_full; an I/O failure there is the
    // server's own business.
    static const QRegularExpression sqliteFull(QStringLiteral(R"(\bdatabase or disk is full\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sqliteIo(QStringLiteral(R"(\bdisk I/O error\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (says(m_engine, sqliteFull, {QStringLiteral("53100")}, engineText))
        return DiskFailure::Full;
    if (says(m_engine, sqliteIo, {}, engineText))
        return DiskFailure::Write;
    return DiskFailure::None;
}

bool Dialect::isSessionEnd(const QString &engineText) const
{
    // An operator's or a crash's shutdown, a dropped database, a session timed out (57P0x,
    // 25P03), or a failure of the connection itself (class 08, or a failed result no server
    // sent: the client library's own when it found the connection closed, which is all the
    // driver gives when it reads the server's farewell and the closed connection together). A
    // file engine has no session to end.
    if (m_engine == Engine::SQLite)
        return false;
    static const QRegularExpression ended(QStringLiteral(R"(^\((57P0\d|25P03|08[0-9A-Z]{3})?\)$)"));
    return ended.match(lastCode(engineText)).hasMatch();
}

bool Dialect::isMissingObject(const QString &engineText) const
{
    // SQLite (directly or through an ODBC driver): "no such table: x", "no such column: x".
    // PostgreSQL: undefined_table, undefined_column.
    static const QRegularExpression sqlite(QStringLiteral(R"(\bno such (table|column)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return says(m_engine, sqlite, {QStringLiteral("42P01"), QStringLiteral("42703")}, engineText);
}
