#include "SqliteHandles.h"

#include "DbError.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace {

// The handle a QVariant of the driver holds, when it is of the named type.
template<typename T>
T *handleOf(const QVariant &h, const char *type)
{
    if (!h.isValid() || qstrcmp(h.typeName(), type) != 0)
        return nullptr;
    return *static_cast<T *const *>(h.constData());
}

bool isDateDecl(const char *decl)
{
    if (!decl)
        return false;
    const QByteArray d = QByteArray(decl).toUpper();
    return d.startsWith("DATE") || d.startsWith("TIMESTAMP");
}

} // namespace

QString SqliteHandles::sameEngine(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select sqlite_version()")) || !q.next())
        throw DbError(q.lastError().text().trimmed());
    const QString driver = q.value(0).toString();
    const QString ours = QString::fromLatin1(sqlite3_libversion());
    if (driver == ours)
        return {};
    return QStringLiteral("El controlador de la base de datos trabaja con SQLite %1 y el "
                          "programa con SQLite %2: no se puede usar la base de datos así. "
                          "Instale de nuevo el programa.")
        .arg(driver, ours);
}

bool SqliteHandles::readOnly(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf<sqlite3>(db.driver()->handle(), "sqlite3*");
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

QVector<bool> SqliteHandles::dateColumns(const QSqlQuery &q)
{
    const int n = q.record().count();
    QVector<bool> dates(n, false);
    sqlite3_stmt *stmt = handleOf<sqlite3_stmt>(q.result()->handle(), "sqlite3_stmt*");
    if (!stmt)
        return dates;
    for (int i = 0; i < n && i < sqlite3_column_count(stmt); ++i)
        dates[i] = isDateDecl(sqlite3_column_decltype(stmt, i));
    return dates;
}

bool SqliteHandles::backup(const QSqlDatabase &db, const QString &file, QString *error)
{
    sqlite3 *origen = handleOf<sqlite3>(db.driver()->handle(), "sqlite3*");
    if (!origen)
        return false;
    sqlite3 *destino = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(),
                             &destino,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // The copy goes into a new file that is flushed and renamed into place only once it is
    // whole (by the caller, as every copy is), so a journal of it guards nothing and neither do
    // the engine's own syncs: its pages are written once and reach the disk in one flush.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            destino, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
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
    const QString why = destino && sqlite3_errcode(destino) != SQLITE_OK
                            ? QString::fromUtf8(sqlite3_errmsg(destino))
                            : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(destino);
    if (rc == SQLITE_OK)
        return true;
    QFile::remove(file);
    if (error)
        *error = why.isEmpty() ? QStringLiteral("No se pudo copiar la base de datos.") : why;
    return false;
}
