#pragma once

#include <QString>
#include <QVector>

class QSqlDatabase;
class QSqlQuery;

// What Qt's SQLite driver keeps to itself and its handles tell: whether the engine opened the
// file for reading alone, and which columns of a result are declared as dates. The handles
// are read with the SQLite this program links, so a connection first asks sameEngine().
class SqliteHandles
{
public:
    // Empty when the driver of `db` (open on QSQLITE) runs the program's own SQLite; otherwise
    // why the database cannot be used. Throws DbError when the engine cannot be asked.
    static QString sameEngine(const QSqlDatabase &db);
    // Whether the main database is open for reading alone: on a read-only medium SQLite opens
    // it so without a word.
    static bool readOnly(const QSqlDatabase &db);
    // The columns of an executed query's result that are declared as dates or date-times;
    // SQLite keeps their values as text.
    static QVector<bool> dateColumns(const QSqlQuery &q);
    // Copies the main database into the new file `file` through the engine's online backup:
    // the pages of one moment as they are, while other connections go on writing. False with
    // `error` set when it failed (the file is then removed), or when the driver's handle
    // cannot be had (`error` left empty: the caller copies otherwise).
    static bool backup(const QSqlDatabase &db, const QString &file, QString *error);
};
