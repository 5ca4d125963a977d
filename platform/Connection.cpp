#include "Connection.h"

#include "DbError.h"
#include "FileAccess.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

QAtomicInt g_counter;
QAtomicInteger<quint64> g_sessions;

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

bool isDateDecl(const char *decl)
{
    if (!decl)
        return false;
    const QByteArray d = QByteArray(decl).toUpper();
    return d.startsWith("DATE") || d.startsWith("TIMESTAMP");
}

// Seconds to wait for a server: the source's Timeout entry, 10 when it sets none.
int timeoutSeconds(const DataSourceInfo &info)
{
    bool ok = false;
    const int t = info.entry(QStringLiteral("Timeout")).toInt(&ok);
    return ok && t > 0 ? t : 10;
}

QString missingFileText(const QString &file)
{
    return QStringLiteral("[unixODBC][SQLite3] No se encuentra el archivo de base de datos '%1'.")
        .arg(file);
}

QString notADatabaseText(const QString &file)
{
    return QStringLiteral("El archivo '%1' no es una base de datos.").arg(file);
}

QString readOnlyText(const QString &file)
{
    return QStringLiteral("El archivo de base de datos '%1' es de solo lectura: el programa no "
                          "puede guardar nada en él.")
        .arg(file);
}

// Why an SQLite file cannot be opened as a database, in words the user understands; empty
// when it can. Asked before the engine sees the file: SQLite takes an empty or missing file
// for a new database and writes its header into it, and the upgrade would then fill it with
// tables. `mayCreate` accepts a file that is not there yet.
QString sqliteFileProblem(const QString &file, bool mayCreate)
{
    const QFileInfo info(file);
    if (file.isEmpty() || (!info.exists() && !info.isSymLink()))
        return mayCreate && !file.isEmpty() ? QString() : missingFileText(file);
    if (info.isDir())
        return QStringLiteral("'%1' es una carpeta, no un archivo de base de datos.").arg(file);
    if (!info.isFile())
        return notADatabaseText(file);
    if (info.size() == 0)
        return QStringLiteral("El archivo de base de datos '%1' está vacío (0 bytes): no es una "
                              "base de datos.")
            .arg(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("No se puede leer el archivo de base de datos '%1': %2")
            .arg(file, f.errorString());
    static const QByteArray header("SQLite format 3\0", 16);
    if (f.read(header.size()) != header)
        return notADatabaseText(file);
    if (!writableByUs(file))
        return readOnlyText(file);
    // The journal and its index live beside the file.
    const QString folder = info.absolutePath();
    if (!writableByUs(folder))
        return QStringLiteral("La carpeta '%1' de la base de datos es de solo lectura: el "
                              "programa no puede guardar nada en ella.")
            .arg(folder);
    return {};
}

// The engine behind an ODBC driver, when it is one whose column types we know.
Dialect::Engine engineBehind(QSqlDatabase &db)
{
    if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return Dialect::Engine::PostgreSQL;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select sqlite_version()")) && q.next())
        return Dialect::Engine::SQLite;
    return Dialect::Engine::Odbc;
}
} // namespace

Connection::Connection()
    : m_name(QStringLiteral("tez_conn_%1").arg(g_counter.fetchAndAddRelaxed(1)))
{}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::close()
{
    // Recordsets and transactions of this session see it gone; closing ends any transaction.
    m_session.reset();
    finalizeReads();
    m_depth = 0;
    m_spoilt = 0;
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
}

QString Connection::databaseName() const
{
    if (!QSqlDatabase::contains(m_name))
        return {};
    return database().databaseName();
}

bool Connection::open(const QString &dataSourceName)
{
    close();
    m_lastError.clear();
    const auto info = DataSource::find(dataSourceName);
    if (!info) {
        m_lastError = DataSource::notFoundText();
        return false;
    }
    m_dataSource = *info;
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);

    switch (info->engine()) {
    case DataSourceInfo::Engine::SQLite: {
        const QString file = info->database();
        if (const QString problem = sqliteFileProblem(file, false); !problem.isEmpty()) {
            m_lastError = problem;
            return false;
        }
        m_dialect = Dialect(Dialect::Engine::SQLite);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Dialect::LockWaitMs));
        break;
    }
    case DataSourceInfo::Engine::PostgreSQL: {
        m_dialect = Dialect(Dialect::Engine::PostgreSQL);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        QString host = info->entry(QStringLiteral("Servername"));
        if (host.isEmpty())
            host = info->entry(QStringLiteral("Server"));
        db.setHostName(host.isEmpty() ? QStringLiteral("localhost") : host);
        const int port = info->entry(QStringLiteral("Port")).toInt();
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(info->database());
        QString user = info->entry(QStringLiteral("Username"));
        if (user.isEmpty())
            user = info->entry(QStringLiteral("UID"));
        db.setUserName(user);
        db.setPassword(info->password());
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeoutSeconds(*info)));
        break;
    }
    case DataSourceInfo::Engine::Odbc: {
        m_dialect = Dialect(Dialect::Engine::Odbc);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        // The bare name makes the driver manager look the source up itself (a "DSN=...;"
        // string is not found among user sources).
        db.setDatabaseName(info->name);
        db.setPassword(info->password());
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                .arg(timeoutSeconds(*info)));
        break;
    }
    }
    return finishOpen();
}

bool Connection::openSqliteFile(const QString &path, bool create)
{
    close();
    m_lastError.clear();
    if (const QString problem = sqliteFileProblem(path, create); !problem.isEmpty()) {
        m_lastError = problem;
        return false;
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_dataSource = DataSourceInfo();
    m_dataSource.entries.insert(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    m_dataSource.entries.insert(QStringLiteral("Database"), path);
    m_dialect = Dialect(Dialect::Engine::SQLite);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Dialect::LockWaitMs));
    return finishOpen();
}

bool Connection::finishOpen()
{
    QSqlDatabase db = database();
    if (!db.open()) {
        m_lastError = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    if (m_dialect.engine() == Dialect::Engine::SQLite) {
        // A read-only medium: SQLite opens the file for reading alone without a word.
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
            if (handle && sqlite3_db_readonly(handle, "main") == 1) {
                m_lastError = readOnlyText(db.databaseName());
                db.close();
                return false;
            }
        }
    }
    if (m_dialect.engine() == Dialect::Engine::Odbc)
        m_dialect = Dialect(Dialect::Engine::Odbc, engineBehind(db));
    try {
        for (const QString &s : m_dialect.sessionSetup())
            execute(s);
        if (m_dialect.engine() == Dialect::Engine::SQLite)
            query(QStringLiteral(
                "select count(*) from sqlite_master")); // rejects a file that is no database
    } catch (const DbError &e) {
        m_lastError = m_dialect.engine() == Dialect::Engine::SQLite
                              && e.message().contains(QLatin1String("not a database"))
                          ? notADatabaseText(db.databaseName())
                          : e.message();
        db.close();
        return false;
    }
    m_session = std::make_shared<Session>(Session{this});
    m_sessionId = g_sessions.fetchAndAddRelaxed(1) + 1;
    return true;
}

namespace {

// "yyyy-MM-dd HH:mm:ss" written by hand: a print binds one per line, and the general date
// formatter costs more than the rest of the line.
QString storedDateText(QDate day, QTime time)
{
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

QVariant Connection::bindable(const QVariant &v) const
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? Dialect::True : Dialect::False;
    case QMetaType::QDate:
        if (m_dialect.engine() == Dialect::Engine::SQLite)
            return storedDateText(v.toDate(), QTime(0, 0));
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        if (m_dialect.engine() == Dialect::Engine::SQLite) {
            const QDateTime dt = v.toDateTime();
            return dt.isValid() ? storedDateText(dt.date(), dt.time()) : QString();
        }
        return v;
    default:
        return v;
    }
}

namespace {

QString closedText()
{
    return QStringLiteral("La conexión está cerrada.");
}

QString busyText()
{
    return QStringLiteral("La conexión está leyendo una consulta; no admite otra sentencia hasta "
                          "terminarla.");
}

QSqlQuery exec(const QSqlDatabase &db,
               const QString &sql,
               const QVariantList &params,
               const std::function<QVariant(const QVariant &)> &bind)
{
    if (!db.isOpen())
        throw DbError(closedText());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        // Statements without values run as they are (some engines cannot prepare SET, BEGIN).
        if (!q.exec(sql))
            throw DbError(errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bind(params.at(i)));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q;
}

// Binds one value as the QSQLITE driver binds it, so a row written here reads back as the
// same row written through QSqlQuery. `v` must live until the statement has run.
int bindSqlite(sqlite3_stmt *stmt, int at, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const auto *s = static_cast<const QString *>(v.constData());
        if (s->isNull())
            return sqlite3_bind_null(stmt, at);
        return sqlite3_bind_text16(
            stmt, at, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const auto *b = static_cast<const QByteArray *>(v.constData());
        if (b->isNull())
            return sqlite3_bind_null(stmt, at);
        return sqlite3_bind_blob(stmt, at, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, at, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, at, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, at, v.toLongLong());
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        const QString t = v.typeId() == QMetaType::QDateTime
                              ? v.toDateTime().toString(Qt::ISODateWithMs)
                              : v.toTime().toString(Qt::ISODateWithMs);
        if (t.isNull())
            return sqlite3_bind_null(stmt, at);
        return sqlite3_bind_text16(
            stmt, at, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString t = v.toString();
        if (t.isNull())
            return sqlite3_bind_null(stmt, at);
        return sqlite3_bind_text16(
            stmt, at, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

bool isAscii(const char *text, int bytes)
{
    unsigned char high = 0;
    for (int i = 0; i < bytes; ++i)
        high |= static_cast<unsigned char>(text[i]);
    return high < 0x80;
}

// The value of a result column as the QSQLITE driver gives it: a whole number as qint64, a
// fraction as double, a text as QString, a blob as QByteArray, Null as a null QString.
QVariant sqliteColumn(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default: {
        // Most texts are plain ASCII: read as stored, they widen byte by byte without the
        // engine converting them into a buffer of its own first.
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        const int bytes = sqlite3_column_bytes(stmt, i);
        if (utf8 && isAscii(utf8, bytes))
            return QVariant(QString::fromLatin1(utf8, bytes));
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
        return QVariant(QString(text, sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar))));
    }
    }
}

// Reads the rows of an executed query in order, from a QSqlQuery or from a statement run on
// SQLite's own handle. SQLite keeps dates as text: the declared column type tells which
// columns are dates, and those come back as QDateTime.
class RowReader : public RowValues
{
public:
    RowReader(QSqlQuery &q, Dialect::Engine engine)
        : m_q(&q)
    {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i);
        m_dateColumn.fill(false, rec.count());
        m_lastText.resize(rec.count());
        m_lastDate.resize(rec.count());
        if (engine != Dialect::Engine::SQLite)
            return;
        const QVariant h = q.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
            auto *stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
            if (stmt)
                for (int i = 0; i < rec.count(); ++i)
                    m_dateColumn[i] = isDateDecl(sqlite3_column_decltype(stmt, i));
        }
    }

    // A statement bound and ready to step. Its columns are named as the driver names them.
    // The first row is stepped to at once: a statement kept from before a change of the
    // table is prepared again by that step, and only then tells its new columns.
    RowReader(sqlite3 *handle, sqlite3_stmt *stmt)
        : m_handle(handle)
        , m_stmt(stmt)
        , m_first(sqlite3_step(stmt))
    {
        const int n = sqlite3_column_count(stmt);
        m_dateColumn.fill(false, n);
        m_lastText.resize(n);
        m_lastDate.resize(n);
        for (int i = 0; i < n; ++i) {
            m_fields << QString(static_cast<const QChar *>(sqlite3_column_name16(stmt, i)))
                            .remove(QLatin1Char('"'));
            m_dateColumn[i] = isDateDecl(sqlite3_column_decltype(stmt, i));
        }
    }

    const QStringList &fields() const { return m_fields; }
    // The columns SQLite declares as dates: their values come as the stored text.
    const QVector<bool> &dateColumns() const { return m_dateColumn; }

    // The current row's value in `column`, as the engine gave it.
    QVariant value(int column) const override
    {
        return m_stmt ? sqliteColumn(m_stmt, column) : m_q->value(column);
    }

    // Moves to the next row; false at the end. Throws DbError when reading fails.
    bool step()
    {
        if (m_stmt) {
            const int rc = m_first != 0 ? std::exchange(m_first, 0) : sqlite3_step(m_stmt);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_handle)).trimmed());
        }
        if (m_q->next())
            return true;
        if (m_q->lastError().isValid())
            throw DbError(errorText(m_q->lastError()));
        return false;
    }

    // Fills `row` with the next row; false at the end. Throws DbError when reading fails.
    bool next(QVector<QVariant> &row)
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

private:
    QSqlQuery *m_q = nullptr;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    int m_first = 0; // the first step's result until step() hands it over
    QStringList m_fields;
    QVector<bool> m_dateColumn;
    QVector<QVariant> m_lastText;
    QVector<QVariant> m_lastDate;
};

} // namespace

// Ends a read on SQLite's handle: the statement reset, which ends its hold on the database
// file, and its values let go before they are freed; unless closing the connection has
// finalized it meanwhile.
struct Connection::ReadDone
{
    Connection *c;
    quint64 generation;
    sqlite3_stmt *stmt;
    ~ReadDone()
    {
        if (c->m_readsGeneration != generation)
            return;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

QSqlQuery Connection::run(const QString &sql, const QVariantList &params)
{
    if (m_streaming)
        throw DbError(busyText());
    try {
        return exec(database(), sql, params, [this](const QVariant &v) { return bindable(v); });
    } catch (const DbError &) {
        noteFailure();
        throw;
    }
}

void Connection::noteFailure()
{
    // PostgreSQL refuses every statement after a failure until the innermost savepoint is
    // rolled back to; SQLite undoes the failing statement alone.
    if (m_depth > 0 && m_spoilt == 0 && m_dialect.engine() == Dialect::Engine::PostgreSQL)
        m_spoilt = m_depth;
}

int Connection::execute(const QString &sql, const QVariantList &params)
{
    static const QRegularExpression schema(QStringLiteral("^\\s*(alter|create|drop)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Counted before it runs: a statement that fails half-way may still have changed the schema.
    if (schema.match(sql).hasMatch())
        ++m_schemaGeneration;
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

void Connection::executeManySqlite(sqlite3 *handle,
                                   const QString &sql,
                                   const QList<QVariantList> &runs)
{
    const auto fail
        = [handle] { return DbError(QString::fromUtf8(sqlite3_errmsg(handle)).trimmed()); };
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK
        || !stmt) {
        const DbError e = fail();
        sqlite3_finalize(stmt);
        throw e;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> done(stmt, sqlite3_finalize);
    const int parameters = sqlite3_bind_parameter_count(stmt);
    QVarLengthArray<QVariant, 32> values;
    for (const QVariantList &run : runs) {
        if (run.size() != parameters)
            throw DbError(QStringLiteral("Parameter count mismatch"));
        sqlite3_reset(stmt);
        values.clear();
        for (const QVariant &v : run)
            values.append(bindable(v));
        for (int i = 0; i < parameters; ++i)
            if (bindSqlite(stmt, i + 1, values.at(i)) != SQLITE_OK)
                throw fail();
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw fail();
    }
}

void Connection::executeMany(const QString &sql, const QList<QVariantList> &runs)
{
    if (m_streaming)
        throw DbError(busyText());
    const QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(closedText());
    // Straight to SQLite: the driver's binding by name costs more than the engine's insert.
    if (m_dialect.engine() == Dialect::Engine::SQLite) {
        if (sqlite3 *handle = sqliteHandle(db)) {
            try {
                executeManySqlite(handle, sql, runs);
            } catch (const DbError &) {
                noteFailure();
                throw;
            }
            return;
        }
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    try {
        if (!q.prepare(sql))
            throw DbError(errorText(q.lastError()));
        for (const QVariantList &values : runs) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, bindable(values.at(i)));
            if (!q.exec())
                throw DbError(errorText(q.lastError()));
        }
    } catch (const DbError &) {
        noteFailure();
        throw;
    }
}

sqlite3_stmt *
Connection::sqliteRead(const QString &sql, const QVariantList &params, BoundValues &bound)
{
    if (m_dialect.engine() != Dialect::Engine::SQLite)
        return nullptr;
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return nullptr;
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return nullptr;
    if (handle != m_readsOn) {
        finalizeReads();
        m_readsOn = handle;
    }
    sqlite3_stmt *stmt = nullptr;
    for (PreparedRead &p : m_reads)
        if (p.sql == sql) {
            p.used = ++m_readCount;
            stmt = p.stmt;
            break;
        }
    if (!stmt) {
        // A text the engine refuses, or one holding more than one statement, goes to the
        // driver, which says why it will not run it.
        const void *tail = nullptr;
        if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &stmt, &tail)
                != SQLITE_OK
            || !stmt) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        const auto *rest = static_cast<const QChar *>(tail);
        if (rest && !QStringView(rest, sql.constData() + sql.size()).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        constexpr std::size_t kept = 32;
        if (m_reads.size() >= kept) {
            auto oldest = std::min_element(
                m_reads.begin(), m_reads.end(), [](const PreparedRead &a, const PreparedRead &b) {
                    return a.used < b.used;
                });
            sqlite3_finalize(oldest->stmt);
            m_reads.erase(oldest);
        }
        m_reads.push_back({sql, stmt, ++m_readCount});
    }
    if (sqlite3_bind_parameter_count(stmt) != params.size())
        return nullptr;
    bound.clear();
    for (const QVariant &v : params)
        bound.append(bindable(v));
    for (int i = 0; i < bound.size(); ++i)
        if (bindSqlite(stmt, i + 1, bound.at(i)) != SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            return nullptr;
        }
    return stmt;
}

void Connection::finalizeReads()
{
    for (const PreparedRead &p : m_reads)
        sqlite3_finalize(p.stmt);
    m_reads.clear();
    m_readsOn = nullptr;
    ++m_readsGeneration;
}

Recordset Connection::query(const QString &sql, const QVariantList &params)
{
    if (m_streaming)
        throw DbError(busyText());
    QVector<QVector<QVariant>> rows;
    QStringList fields;
    const auto readAll = [&](RowReader &reader) {
        try {
            fields = reader.fields();
            QVector<QVariant> row;
            while (reader.next(row))
                rows.push_back(std::move(row));
        } catch (const DbError &) {
            noteFailure();
            throw;
        }
    };
    BoundValues bound;
    if (sqlite3_stmt *stmt = sqliteRead(sql, params, bound)) {
        const ReadDone done{this, m_readsGeneration, stmt};
        RowReader reader(m_readsOn, stmt);
        readAll(reader);
    } else {
        QSqlQuery q = run(sql, params);
        RowReader reader(q, m_dialect.engine());
        readAll(reader);
    }
    Recordset rs(fields, std::move(rows));
    // Only the session that produced the rows may run the query again: a closed or reopened
    // connection (perhaps to another source) must not answer for it.
    std::weak_ptr<Session> session = m_session;
    rs.setRequery([session, sql, params] {
        const auto s = session.lock();
        if (!s)
            throw DbError(QStringLiteral("No se puede volver a consultar: la conexión con la "
                                         "que se abrió la consulta se ha cerrado."));
        return s->connection->query(sql, params);
    });
    return rs;
}

void Connection::forEachRow(const QString &sql,
                            const QVariantList &params,
                            const std::function<bool(const QueryRow &)> &row)
{
    if (m_streaming)
        throw DbError(busyText());
    const auto stream = [&](RowReader &reader, const std::function<void()> &check) {
        struct Streaming
        {
            bool &flag;
            ~Streaming() { flag = false; }
        } streaming{m_streaming};
        m_streaming = true;
        for (;;) {
            try {
                if (!reader.step())
                    return;
            } catch (const DbError &) {
                noteFailure();
                throw;
            }
            // The row reads its values from the query as the callback asks for them.
            if (!row(QueryRow(reader.fields(), reader, &reader.dateColumns())))
                return;
            check();
        }
    };
    BoundValues bound;
    if (sqlite3_stmt *stmt = sqliteRead(sql, params, bound)) {
        const quint64 generation = m_readsGeneration;
        const ReadDone done{this, generation, stmt};
        RowReader reader(m_readsOn, stmt);
        // A callback that closed the connection has taken the statement with it.
        stream(reader, [&] {
            if (m_readsGeneration != generation)
                throw DbError(closedText());
        });
        return;
    }
    QSqlQuery q = run(sql, params);
    RowReader reader(q, m_dialect.engine());
    stream(reader, [] {});
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    Recordset rs = query(sql, params);
    if (rs.eof() || rs.fieldCount() == 0)
        return {};
    return rs.value(0);
}

bool Connection::backupTo(const QString &file, QString *error)
{
    const auto falla = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_dialect.engine() != Dialect::Engine::SQLite)
        return falla(QStringLiteral("La base de datos no es un archivo de este equipo."));
    if (!isOpen())
        return falla(QStringLiteral("La conexión no está abierta."));
    if (QFileInfo::exists(file))
        return falla(QStringLiteral("El archivo %1 ya existe.").arg(file));
    sqlite3 *origen = sqliteHandle(database());
    if (!origen) {
        try {
            execute(QStringLiteral("VACUUM INTO ?"), {file});
        } catch (const DbError &e) {
            return falla(e.message());
        }
        return true;
    }
    // The engine's online backup copies the pages of one moment as they are, while other
    // connections go on writing; the database is not written anew row by row.
    sqlite3 *destino = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(),
                             &destino,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *copia = sqlite3_backup_init(destino, "main", origen, "main");
        if (copia) {
            rc = sqlite3_backup_step(copia, -1);
            sqlite3_backup_finish(copia);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(destino);
        }
    }
    const QString why = destino ? QString::fromUtf8(sqlite3_errmsg(destino))
                                : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(destino);
    if (rc != SQLITE_OK) {
        QFile::remove(file);
        return falla(why);
    }
    return true;
}

namespace {
QString savepoint(int level)
{
    return QStringLiteral("tez_nivel_%1").arg(level);
}
} // namespace

int Connection::beginLevel()
{
    if (m_depth == 0)
        execute(m_dialect.beginStatement());
    else
        execute(QStringLiteral("SAVEPOINT ") + savepoint(m_depth + 1));
    return ++m_depth;
}

void Connection::commitLevel(int level)
{
    if (level != m_depth)
        throw DbError(QStringLiteral("Una transacción interior sigue abierta; la exterior no se "
                                     "puede confirmar."));
    if (m_spoilt != 0 && m_spoilt <= level)
        throw DbError(QStringLiteral("Un error anterior anuló la transacción; no se ha grabado."));
    if (level == 1)
        execute(QStringLiteral("COMMIT"));
    else
        execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(level));
    m_depth = level - 1;
}

void Connection::rollbackLevel(int level)
{
    if (level < 1 || level > m_depth)
        return;
    m_depth = level - 1;
    if (level == 1) {
        m_spoilt = 0;
        execute(QStringLiteral("ROLLBACK"));
        return;
    }
    if (m_spoilt >= level)
        m_spoilt = 0;
    try {
        // Rolling back to a savepoint keeps it (and drops those opened after it).
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(level));
        execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(level));
    } catch (const DbError &) {
        // The inner work may still be there: the outer transaction must not commit it.
        m_spoilt = 1;
        throw;
    }
}

Transaction::Transaction(Connection &c)
    : m_c(c)
    , m_session(c.m_session)
    , m_level(c.beginLevel())
{}

Transaction::~Transaction()
{
    // A connection closed, reopened or destroyed since has ended this transaction already
    // (the session is owned by the connection alone, so a live one is still the current one).
    if (m_done || m_session.expired())
        return;
    try {
        m_c.rollbackLevel(m_level);
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_session.expired())
        throw DbError(QStringLiteral("La conexión se cerró antes de confirmar la transacción; "
                                     "no se ha grabado."));
    m_c.commitLevel(m_level);
    m_done = true;
}
