#include "FileAccess.h"

#include <QFile>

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
