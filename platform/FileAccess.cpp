#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool writableByUs(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
           && ::access(name.constData(), W_OK) == 0;
}

bool ensurePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // lstat: a link planted at the name is never followed to someone else's folder.
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 07777) != S_IRWXU && ::chmod(name.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

bool makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if ((st.st_mode & S_IRWXO) == 0)
        return true;
    return ::chmod(name.constData(), st.st_mode & S_IRWXU) == 0;
}

bool createPrivateFile(const QString &path, bool *created)
{
    if (created)
        *created = false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(
        name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST && makePrivate(path);
    // The umask may have taken the owner's rights too.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    if (created)
        *created = true;
    return ok;
}

bool createPrivateFolder(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isDir())
        return makePrivate(absolute);
    // The missing folders, from the innermost one out.
    QStringList missing;
    QString at = QDir::cleanPath(absolute);
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (::chmod(name.constData(), S_IRWXU) != 0)
            return false;
    }
    return QFileInfo(absolute).isDir();
}

OwnerOnlyUmask::OwnerOnlyUmask()
    : m_previous(::umask(S_IRWXG | S_IRWXO))
{}

OwnerOnlyUmask::~OwnerOnlyUmask()
{
    ::umask(m_previous);
}
