/*
 * Turns the running test executable into copies that play the suite's programs. install copies the
 * executable under a program's name, start launches that copy through ProgramStarter, and
 * waitForNote reads back the note the copy writes once it runs. runIfDouble runs first in main and
 * tells the test from a copy by argv[0]; a copy then takes its behaviour from the TEZ_DOUBLE_*
 * variables, shows its window, announces itself and writes its note. isAlive reads /proc to tell
 * running processes from zombies, and waitUntilGone and kill rely on it.
 */
#include "ProgramDouble.h"

#include "Form.h"
#include "Platform.h"
#include "ProgramStarter.h"
#include "SingleInstanceLock.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstring>

namespace ProgramDouble {

namespace {

QString baseName(const char *argv0)
{
    return QFileInfo(QFile::decodeName(argv0)).fileName();
}

} // namespace

int runIfDouble(int argc, char **argv)
{
    // Any executable whose name does not start with tst_ counts as a copy, so install must give
    // copies program names without that prefix.
    if (argc < 1 || baseName(argv[0]).startsWith(QLatin1String("tst_")))
        return -1;
    const QString notes = qEnvironmentVariable("TEZ_DOUBLE_NOTES");
    // A copy without a notes folder returns 0 before any QApplication exists, so it ends at once
    // with exit code 0.
    if (notes.isEmpty())
        return 0;
    // The handler is set before anything else is built, so SIGTERM cannot end the copy while it is
    // still starting.
    if (qEnvironmentVariable("TEZ_DOUBLE_IGNORE_TERM") == QLatin1String("1"))
        std::signal(SIGTERM, SIG_IGN);

    QApplication app(argc, argv);
    const QString name = baseName(argv[0]);
    QApplication::setApplicationName(name);
    Platform platform;
    Platform::setCurrent(&platform);

    SingleInstanceLock lock(platform.runtimeFolder(), name);
    // Because of the short-circuit, the lock is only tried when TEZ_DOUBLE_LOCK is "1"; otherwise
    // locked stays false and the lock is never taken.
    const bool locked
        = qEnvironmentVariable("TEZ_DOUBLE_LOCK") == QLatin1String("1") && lock.tryLock();

    QWidget window;
    const QString title = qEnvironmentVariable("TEZ_DOUBLE_TITLE");
    window.setWindowTitle(title.isEmpty() ? name : title);
    window.resize(200, 100);
    window.show();

    // It is declared outside the if so that a loaded form lives until exec returns.
    Form hiddenForm;
    const QString hiddenTitle = qEnvironmentVariable("TEZ_DOUBLE_HIDDEN_FORM");
    if (!hiddenTitle.isEmpty()) {
        FormSpec diseno;
        diseno.name = QStringLiteral("frmOculto");
        diseno.caption = hiddenTitle;
        hiddenForm.build(diseno, {});
        hiddenForm.load();
    }

    // Announcing before the note is written means that once the note exists, the copy already
    // answers on the registry.
    platform.windowRegistry().announce(name);

    // QSaveFile only puts the file in place at commit, so waitForNote, which waits for the file to
    // exist, never reads half a note.
    QSaveFile note(QDir(notes).filePath(name + QStringLiteral(".note")));
    if (note.open(QIODevice::WriteOnly)) {
        // There are four lines: the pid, the working directory, the executable path, and 1 or 0
        // for the lock; the two-string arg fills %2 and %3.
        note.write(QStringLiteral("%1\n%2\n%3\n%4\n")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QDir::currentPath(), QCoreApplication::applicationFilePath())
                       .arg(locked ? 1 : 0)
                       .toUtf8());
        note.commit();
    }

    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    const int code = app.exec();
    // The current platform is cleared before the local Platform is destroyed on return.
    Platform::setCurrent(nullptr);
    return code;
}

QString install(const QString &folder, const QString &name)
{
    const QString target = QDir(folder).filePath(name);
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(QCoreApplication::applicationFilePath(), target))
        qFatal("cannot copy the test program to %s", qPrintable(target));
    // This sets rwxr-xr-x: the owner can write, and everyone can read and run the copy.
    QFile::setPermissions(target,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    return target;
}

std::optional<Note> waitForNote(const QString &notes, const QString &name, int ms)
{
    const QString path = QDir(notes).filePath(name + QStringLiteral(".note"));
    // qWaitFor runs events while it polls, so the test's own event loop keeps working; a timeout
    // gives nullopt.
    if (!QTest::qWaitFor([&] { return QFile::exists(path); }, ms))
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // A note with its trailing newline splits into five parts, the last one empty; fewer than four
    // means the note is not usable.
    if (lines.size() < 4)
        return std::nullopt;
    Note n;
    n.pid = lines.at(0).toLongLong();
    n.workingDirectory = lines.at(1);
    n.executable = lines.at(2);
    n.locked = lines.at(3) == QLatin1String("1");
    return n;
}

Note start(const QString &folder, const QString &name, const QString &notes)
{
    install(folder, name);
    QString error;
    if (!ProgramStarter().start(folder, name, &error))
        qFatal("cannot start %s: %s", qPrintable(name), qPrintable(error));
    const auto note = waitForNote(notes, name);
    if (!note)
        qFatal("%s did not start", qPrintable(name));
    QFile::remove(QDir(notes).filePath(name + QStringLiteral(".note")));
    return *note;
}

bool isAlive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may itself contain ')', so the last one is used; in "12 (tst
    // a) S 1 …" the state is the character two places after it, 'S'.
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    // Zombie ('Z') and dead ('X') processes count as gone, as does a missing /proc entry.
    return state != 'Z' && state != 'X';
}

bool waitUntilGone(qint64 pid, int ms)
{
    return QTest::qWaitFor([pid] { return !isAlive(pid); }, ms);
}

void kill(qint64 pid)
{
    // Without the pid > 0 check, kill with 0 or a negative pid would signal whole process groups.
    if (pid > 0 && isAlive(pid))
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace ProgramDouble
