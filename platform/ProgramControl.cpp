#include "ProgramControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel keeps only the first 15 bytes of a process's name.
constexpr int CommLength = 15;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

struct ProcessInfo
{
    QString exe;  // path of the running executable, "" when unreadable
    QString comm; // the kernel's short name
    bool live = false;
    bool hasCommandLine = false;
};

ProcessInfo processInfo(const QString &dir)
{
    ProcessInfo p;
    // Field 3 of stat is the state; it follows the name in parentheses, which may itself hold
    // blanks and parentheses.
    const QByteArray stat = readAll(dir + QStringLiteral("/stat"));
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return p;
    const char state = stat.at(close + 2);
    p.live = state != 'Z' && state != 'X' && state != 'x';
    p.comm = QString::fromLocal8Bit(readAll(dir + QStringLiteral("/comm"))).trimmed();
    p.hasCommandLine = !readAll(dir + QStringLiteral("/cmdline")).isEmpty();
    p.exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    if (p.exe.endsWith(deleted))
        p.exe.chop(deleted.size());
    return p;
}

bool sameName(const QString &candidate, const QString &wanted)
{
    return ProgramControl::programName(candidate).compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ProgramControl::programName(const QString &name)
{
    const QString suffix = QStringLiteral(".exe");
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return name.chopped(suffix.size());
    return name;
}

ProcessProgramControl::ProcessProgramControl(QString onlyUnder, QString procRoot)
    : m_onlyUnder(onlyUnder.isEmpty() ? QString() : QDir(onlyUnder).absolutePath())
    , m_procRoot(std::move(procRoot))
{}

bool ProcessProgramControl::inside(const QString &executable) const
{
    if (m_onlyUnder.isEmpty())
        return true;
    // The kernel names executables by their real path; a limit that cannot be resolved (a
    // folder not there) matches nothing rather than everything.
    const QString folder = QDir(m_onlyUnder).canonicalPath();
    if (folder.isEmpty() || executable.isEmpty())
        return false;
    return executable.startsWith(folder + QLatin1Char('/'));
}

QList<qint64> ProcessProgramControl::processesOf(const QString &name) const
{
    const QString wanted = programName(name);
    if (wanted.isEmpty())
        return {};
    const QDir proc(m_procRoot);
    if (!proc.exists())
        throw ProgramControlError(
            QStringLiteral("No se puede leer la lista de procesos (%1).").arg(m_procRoot));
    const uid_t me = ::getuid();
    QList<qint64> found;
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid <= 0)
            continue;
        const QString dir = proc.filePath(entry);
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me)
            continue;
        const ProcessInfo p = processInfo(dir);
        // Kernel threads have no command line; ended processes wait only to be reaped.
        if (!p.live || !p.hasCommandLine)
            continue;
        if (!inside(p.exe))
            continue;
        bool match = !p.exe.isEmpty() && sameName(QFileInfo(p.exe).fileName(), wanted);
        if (!match && !p.comm.isEmpty()) {
            // A script runs under its interpreter's executable but keeps its own short name.
            if (wanted.size() >= CommLength)
                match = p.comm.compare(wanted.left(CommLength), Qt::CaseInsensitive) == 0;
            else
                match = sameName(p.comm, wanted);
        }
        if (match)
            found << pid;
    }
    return found;
}

bool ProcessProgramControl::ProgramaActivo(const QString &name)
{
    return !processesOf(name).isEmpty();
}

void ProcessProgramControl::TerminarPrograma(const QString &name)
{
    QString failure;
    for (const qint64 pid : processesOf(name)) {
        if (::kill(pid_t(pid), SIGTERM) != 0 && errno != ESRCH)
            failure = QStringLiteral("No se puede cerrar el programa %1 (proceso %2): %3")
                          .arg(programName(name))
                          .arg(pid)
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!failure.isEmpty())
        throw ProgramControlError(failure);
}
