#pragma once

#include <QString>

// Whether this process may write `path` (a file or a folder) as its permission bits say, not
// only as access() says: root passes access() on a file nobody may write, and would then write
// into a database or a settings file that was marked read-only on purpose.
bool writableByUs(const QString &path);

// Makes `path` a folder that only this user can enter (mode 0700) and says whether it is one:
// a real folder (not a link) owned by this user. A folder of ours with a wider mode is
// narrowed; a folder, link or file of anyone else's is left alone and refused.
bool ensurePrivateFolder(const QString &path);
