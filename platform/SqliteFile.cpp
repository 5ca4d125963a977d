/*
 * Builds the Spanish messages shown when an SQLite file cannot be used. problem() checks a file in
 * a fixed order: missing, a folder, not a regular file, empty, unreadable, wrong header, file
 * read-only, folder read-only. It returns the first message that applies, or an empty string.
 */
#include "SqliteFile.h"

#include "FileAccess.h"

#include <QFile>
#include <QFileInfo>

namespace SqliteFile {

namespace {
QString missingFileText(const QString &file)
{
    return QStringLiteral("[unixODBC][SQLite3] No se encuentra el archivo de base de datos '%1'.")
        .arg(file);
}
} // namespace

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

QString problem(const QString &file, bool mayCreate)
{
    const QFileInfo info(file);
    // An empty name always counts as missing. A named file that is absent is accepted only when
    // mayCreate is set. A dangling symbolic link goes on to the checks below and fails as not a
    // database.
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
    // A file shorter than the 16 header bytes reads fewer bytes and so also fails the comparison.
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

} // namespace SqliteFile
