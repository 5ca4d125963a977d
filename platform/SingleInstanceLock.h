#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One copy of a program per user: a lock file per program name (without regard to case)
// in the user's runtime folder. The lock goes with the object, or with the process when it
// dies, so a crashed copy never blocks the next start.
class SingleInstanceLock
{
public:
    SingleInstanceLock(const QString &runtimeFolder, const QString &programName);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // True when this object now holds the lock (also when it already did); false when another
    // copy holds it or the folder cannot be written.
    bool tryLock();
    bool isLocked() const;
    void unlock();

    QString fileName() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
