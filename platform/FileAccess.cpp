/*
 * Keeps data files and folders readable by their owner only, and puts a whole-file replacement on
 * disk in an order a power cut cannot break. The permission helpers run POSIX calls on the encoded
 * path. createPrivateFile and createPrivateFolder hand anything already there to makePrivate.
 * replaceFileDurably and commitDurably pass each step (flush the file, rename, flush the folder)
 * through durableStep. durableStep first offers the step to the process-wide hook that
 * setDurableStepHook stores in a function-local static. OwnerOnlyUmask narrows the umask while it
 * lives and puts the previous mask back when it is destroyed.
 */
#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    // Both tests must pass: the mode must carry some write bit, and access() must grant this
    // process write rights.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
           && ::access(name.constData(), W_OK) == 0;
}

bool ensurePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing name (EEXIST) is not a failure here; the lstat below decides whether it is ours.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // lstat: a link planted at the name is never followed to someone else's folder.
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // All permission bits are compared, setuid, setgid and sticky included: 0750 becomes 0700, and
    // an exact 0700 skips the chmod.
    if ((st.st_mode & 07777) != S_IRWXU && ::chmod(name.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

bool makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A path that does not exist counts as done; any other stat failure is a failure.
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT;
    // Only the others' bits are tested: 0640 is kept as the owner chose it, while 0664 becomes
    // 0600 because the group bits go too.
    if ((st.st_mode & S_IRWXO) == 0)
        return true;
    return ::chmod(name.constData(), st.st_mode & S_IRWXU) == 0;
}

bool createPrivateFile(const QString &path, bool *created)
{
    if (created)
        *created = false;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL fails with EEXIST when anything is at the name, and the existing file then goes to
    // makePrivate.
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
    // Walks up to the first existing ancestor: for /a/b/c with only /a present, missing becomes
    // [/a/b, /a/b/c], created outermost first.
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
        // The chmod runs after mkdir because the umask may have narrowed the 0700 that mkdir asked
        // for.
        if (::chmod(name.constData(), S_IRWXU) != 0)
            return false;
    }
    return QFileInfo(absolute).isDir();
}

namespace {

DurableStepHook &durableStepHook()
{
    static DurableStepHook hook;
    return hook;
}

// Makes one step of putting a file in place, unless a test's hook fails it first.
bool durableStep(DurableStep step, const QString &path, const std::function<bool()> &make)
{
    // A hook's nonzero return is used as the step's errno.
    if (const DurableStepHook &hook = durableStepHook())
        if (const int error = hook(step, path)) {
            errno = error;
            return false;
        }
    return make();
}

// fsync() of what `fd` is open on, keeping its errno past the close.
bool flushAndClose(int fd, bool folder)
{
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    // A file system that cannot flush a folder says so with EINVAL; its renames are as safe as
    // it makes them.
    if (!ok && folder && errno == EINVAL)
        ok = true;
    // close() may overwrite errno, so the value from fsync is kept for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool flushFolderOf(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    return durableStep(DurableStep::FlushFolder, folder, [&] {
        return flushAndClose(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
            true);
    });
}

} // namespace

bool replaceFileDurably(const QString &temp, const QString &target)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    // The temp file is opened again only to fsync it, while the hook is handed the target path.
    if (!durableStep(DurableStep::FlushFile, target, [&] {
            return flushAndClose(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC),
                                 false);
        }))
        return false;
    // rename() replaces the earlier file in one step.
    if (!durableStep(DurableStep::Rename, target, [&] {
            return ::rename(from.constData(), to.constData()) == 0;
        }))
        return false;
    return flushFolderOf(target);
}

bool commitDurably(QSaveFile &file)
{
    const QString target = file.fileName();
    // A failed step cancels the write, so the earlier file stays in place; the folder flush runs
    // only after a successful commit.
    if (!file.flush()
        || !durableStep(DurableStep::FlushFile, target, [&] { return ::fsync(file.handle()) == 0; })
        || !durableStep(DurableStep::Rename, target, [&] { return file.commit(); })) {
        file.cancelWriting();
        return false;
    }
    return flushFolderOf(target);
}

void setDurableStepHook(DurableStepHook hook)
{
    durableStepHook() = std::move(hook);
}

OwnerOnlyUmask::OwnerOnlyUmask()
    : m_previous(::umask(S_IRWXG | S_IRWXO))
{}

OwnerOnlyUmask::~OwnerOnlyUmask()
{
    ::umask(m_previous);
}
