/*
 * Finds a program file in a folder and starts it detached. executablePath strips ".exe", refuses
 * any name that is not a single plain file name, and prefers an exact match to a case-insensitive
 * one. start then checks that the result is an existing executable file before launching it.
 */
#include "ProgramStarter.h"

#include "ProgramControl.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString ProgramStarter::executablePath(const QString &folder, const QString &fileName)
{
    // Trimmed, then ".exe" in any case removed: " Stock.EXE" becomes "Stock".
    const QString name = ProgramControl::programName(fileName.trimmed());
    // A file of the program folder, and nothing else: no folders, no way out of it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return {};
    const QDir dir(QDir(folder).absolutePath());
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // File names were never told apart by case ("stock.exe" starts Stock).
    const QStringList entries
        = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    // Entries come sorted by name, so when several differ only by case, the first in that order is
    // used.
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // A missing file still gets its path, so start can name it in the "not found" message.
    return exact;
}

bool ProgramStarter::start(const QString &folder, const QString &fileName, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString path = executablePath(folder, fileName);
    if (path.isEmpty())
        return fail(QStringLiteral("Nombre de archivo no válido: '%1'").arg(fileName));
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("No se ha encontrado el archivo '%1'").arg(path));
    if (!info.isFile() || !info.isExecutable())
        return fail(QStringLiteral("El archivo '%1' no es un programa").arg(path));

    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    process.setWorkingDirectory(QDir(folder).absolutePath());
    // The started program reads nothing from this one's input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return fail(
            QStringLiteral("No se puede iniciar '%1': %2").arg(path, process.errorString()));
    return true;
}
