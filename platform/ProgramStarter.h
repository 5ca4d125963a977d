#pragma once

#include <QString>

// Starts a suite program from a folder: the absolute path `<folder>/<name>` ("X.exe" names
// the executable "X"; the name's case does not matter, as it never did for the suite),
// detached, without arguments, with that folder as working directory. Never looked up
// through PATH.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;

    // False, with the reason in `error`, when nothing was started (no such file, not a plain
    // file name, not executable).
    virtual bool start(const QString &folder, const QString &fileName, QString *error = nullptr);

    // The file that start() runs for `fileName`, or "" when the name is not a plain file name.
    static QString executablePath(const QString &folder, const QString &fileName);
};
