/*
 * Holds a per-user lock file named after the program, so that only one copy runs. The object owns
 * a QLockFile, and tryLock() prepares the lock's folder before taking it.
 */
#include "SingleInstanceLock.h"

#include "ProgramControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

SingleInstanceLock::SingleInstanceLock(const QString &runtimeFolder, const QString &programName)
    : m_path(QDir(runtimeFolder)
                 .filePath(QStringLiteral("tezmarin/%1.lock")
                               .arg(ProgramControl::programName(programName).toLower())))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // A program holds its lock for as long as it runs: only a dead holder makes it stale.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryLock()
{
    if (m_lock->isLocked())
        return true;
    // Creates the lock's folder when needed and limits it to its owner.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile::setPermissions(QFileInfo(m_path).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A timeout of zero fails at once instead of waiting for another copy to exit.
    return m_lock->tryLock(0);
}

bool SingleInstanceLock::isLocked() const
{
    return m_lock->isLocked();
}

void SingleInstanceLock::unlock()
{
    m_lock->unlock();
}
