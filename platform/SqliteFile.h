#pragma once

#include <QString>

// What the user reads when an SQLite database file cannot be used.
namespace SqliteFile {

// Why `file` cannot be opened as a database, in words the user understands; empty when it
// can. Asked before the engine sees the file: SQLite takes an empty or missing file for a new
// database and writes its header into it, and the upgrade would then fill it with tables.
// `mayCreate` accepts a file that is not there yet.
QString problem(const QString &file, bool mayCreate);

QString notADatabaseText(const QString &file);
QString readOnlyText(const QString &file);

} // namespace SqliteFile
