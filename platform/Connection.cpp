#include "Connection.h"

#include "DbError.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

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

QVariant sqliteDate(const QVariant &v)
{
    if (v.isNull() || v.typeId() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt.isValid() ? QVariant(dt) : v;
}

// Seconds to wait for a server: the source's Timeout entry, 10 when it sets none.
int timeoutSeconds(const DataSourceInfo &info)
{
    bool ok = false;
    const int t = info.entry(QStringLiteral("Timeout")).toInt(&ok);
    return ok && t > 0 ? t : 10;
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
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    m_inTransaction = false;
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
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            m_lastError
                = QStringLiteral("[unixODBC][SQLite3] No se encuentra el archivo de base de "
                                 "datos '%1'.")
                      .arg(file);
            return false;
        }
        m_dialect = Dialect(Dialect::Engine::SQLite);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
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
    if (!create && !QFileInfo(path).isFile()) {
        m_lastError
            = QStringLiteral("[unixODBC][SQLite3] No se encuentra el archivo de base de datos "
                             "'%1'.")
                  .arg(path);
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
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
    try {
        for (const QString &s : m_dialect.sessionSetup())
            execute(s);
        if (m_dialect.engine() == Dialect::Engine::SQLite)
            query(QStringLiteral(
                "select count(*) from sqlite_master")); // rejects a file that is no database
    } catch (const DbError &e) {
        m_lastError = e.message();
        db.close();
        return false;
    }
    m_sessionId = g_sessions.fetchAndAddRelaxed(1) + 1;
    return true;
}

QVariant Connection::bindable(const QVariant &v) const
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? Dialect::True : Dialect::False;
    case QMetaType::QDate:
        if (m_dialect.engine() == Dialect::Engine::SQLite)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        if (m_dialect.engine() == Dialect::Engine::SQLite)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v;
    default:
        return v;
    }
}

namespace {

QSqlQuery run(const QSqlDatabase &db,
              const QString &sql,
              const QVariantList &params,
              const std::function<QVariant(const QVariant &)> &bind)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("La conexión está cerrada."));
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

} // namespace

int Connection::execute(const QString &sql, const QVariantList &params)
{
    static const QRegularExpression schema(QStringLiteral("^\\s*(alter|create|drop)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Counted before it runs: a statement that fails half-way may still have changed the schema.
    if (schema.match(sql).hasMatch())
        ++m_schemaGeneration;
    QSqlQuery q = run(database(), sql, params, [this](const QVariant &v) { return bindable(v); });
    return q.numRowsAffected();
}

void Connection::executeMany(const QString &sql, const QList<QVariantList> &runs)
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("La conexión está cerrada."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const QVariantList &values : runs) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, bindable(values.at(i)));
        if (!q.exec())
            throw DbError(errorText(q.lastError()));
    }
}

Recordset Connection::query(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(database(), sql, params, [this](const QVariant &v) { return bindable(v); });
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);

    // SQLite keeps dates as text: the declared column type tells which columns are dates.
    QVector<bool> dateColumn(rec.count(), false);
    if (m_dialect.engine() == Dialect::Engine::SQLite) {
        const QVariant h = q.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
            auto *stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
            if (stmt)
                for (int i = 0; i < rec.count(); ++i)
                    dateColumn[i] = isDateDecl(sqlite3_column_decltype(stmt, i));
        }
    }

    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i) {
            QVariant v = q.value(i);
            if (dateColumn[i])
                v = sqliteDate(v);
            row[i] = v;
        }
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw DbError(errorText(q.lastError()));
    Recordset rs(fields, std::move(rows));
    rs.setRequery([this, sql, params] { return query(sql, params); });
    return rs;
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
    if (m_dialect.engine() != Dialect::Engine::SQLite) {
        if (error)
            *error = QStringLiteral("La base de datos no es un archivo de este equipo.");
        return false;
    }
    try {
        execute(QStringLiteral("VACUUM INTO ?"), {file});
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

void Connection::begin()
{
    execute(m_dialect.beginStatement());
    m_inTransaction = true;
}

void Connection::commit()
{
    execute(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void Connection::rollback()
{
    m_inTransaction = false;
    execute(QStringLiteral("ROLLBACK"));
}
