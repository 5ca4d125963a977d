#pragma once

#include <QString>

// Whether this process may write `path` (a file or a folder) as its permission bits say, not
// only as access() says: root passes access() on a file nobody may write, and would then write
// into a database or a settings file that was marked read-only on purpose.
bool writableByUs(const QString &path);
