#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

class QSaveFile;

// Whether this process may write `path` (a file or a folder) as its permission bits say, not
// only as access() says: root passes access() on a file nobody may write, and would then write
// into a database or a settings file that was marked read-only on purpose.
bool writableByUs(const QString &path);

// Makes `path` a folder that only this user can enter (mode 0700) and says whether it is one:
// a real folder (not a link) owned by this user. A folder of ours with a wider mode is
// narrowed; a folder, link or file of anyone else's is left alone and refused.
bool ensurePrivateFolder(const QString &path);

// Files that hold data (databases and their journals, copies, dumps, logs, settings, saved
// reports) are read by their owner only, whatever the umask: a new file is made 0600 and a
// new folder 0700. An existing one keeps its mode when others may not use it (the owner chose
// it); one that others may read, write or enter loses every right but its owner's.

// Creates `path` empty and owner-only when it is not there; an existing file is made private
// as above. `created` tells which. False (errno set) when it can be neither.
bool createPrivateFile(const QString &path, bool *created = nullptr);
// An existing file or folder as above; true when there is nothing to do or it was done.
bool makePrivate(const QString &path);
// Creates the folder and any missing parents owner-only (0700); an existing one is made
// private as above.
bool createPrivateFolder(const QString &path);

// A file that replaces an earlier one whole (a copy of the database, the computer's settings)
// is written under a temporary name beside it and put in place so that a power cut leaves one
// of the two whole, never an empty or short file: the new file is flushed to disk, renamed over
// the old one, and then their folder is flushed, which puts the rename itself on the disk. A
// file that cannot be flushed is not put in place, and the earlier one stays.

// Puts `temp`, written whole beside `target`, in its place as above. False (errno set) when a
// step failed: `temp` is then the caller's to remove; only when the folder could not be flushed
// is the new file in place already.
bool replaceFileDurably(const QString &temp, const QString &target);
// A QSaveFile's commit, in the same way: QSaveFile flushes the file but passes over a failure,
// and never flushes the folder. A failed step discards the new file, as a failed commit does.
bool commitDurably(QSaveFile &file);

// For tests: each step of the two above is handed first to the hook, with the file being put
// in place (for FlushFolder, its folder); a hook that returns an errno fails the step instead
// of making it. Without a hook, the default, every step is made.
enum class DurableStep { FlushFile, Rename, FlushFolder };
using DurableStepHook = std::function<int(DurableStep step, const QString &path)>;
void setDurableStepHook(DurableStepHook hook);

// While it lives, files and folders this process creates are owner-only: for libraries that
// create a file themselves with the default mode and have no way to be told another.
class OwnerOnlyUmask
{
public:
    OwnerOnlyUmask();
    ~OwnerOnlyUmask();
    OwnerOnlyUmask(const OwnerOnlyUmask &) = delete;
    OwnerOnlyUmask &operator=(const OwnerOnlyUmask &) = delete;

private:
    mode_t m_previous;
};
