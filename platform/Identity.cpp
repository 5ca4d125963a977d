#include "Identity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

// The device number of the file system mounted on "/", from this process's mount table.
std::optional<dev_t> rootDevice()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::optional<dev_t> found;
    // Later lines mount over earlier ones, so the last entry for "/" is the one in use.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5 || fields.at(4) != "/")
            continue;
        const QList<QByteArray> mm = fields.at(2).split(':');
        if (mm.size() != 2)
            continue;
        bool okMajor = false;
        bool okMinor = false;
        const unsigned major = mm.at(0).toUInt(&okMajor);
        const unsigned minor = mm.at(1).toUInt(&okMinor);
        if (okMajor && okMinor)
            found = makedev(major, minor);
    }
    return found;
}

// The first 32 bits of the UUID of the root file system, when udev publishes it.
std::optional<qint32> serialFromUuid()
{
    const auto dev = rootDevice();
    if (!dev)
        return {};
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    const QStringList names
        = byUuid.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(byUuid.filePath(name)).constData(), &st) != 0)
            continue;
        if (!S_ISBLK(st.st_mode) || st.st_rdev != *dev)
            continue;
        QString hex = name;
        hex.remove(QLatin1Char('-'));
        bool ok = false;
        const quint32 value = hex.left(8).toUInt(&ok, 16);
        if (ok && hex.size() >= 8)
            return qint32(value);
    }
    return {};
}

// The file system id of "/" folded to 32 bits. Disk file systems derive it from their UUID,
// so it stays the same from one start to the next; memory file systems report 0.
std::optional<qint32> serialFromFsid()
{
    struct statfs s
    {
    };
    if (::statfs("/", &s) != 0)
        return {};
    const quint32 a = quint32(s.f_fsid.__val[0]);
    const quint32 b = quint32(s.f_fsid.__val[1]);
    if (a == 0 && b == 0)
        return {};
    return qint32(a ^ b);
}

} // namespace

std::optional<qint32> Identity::volumeSerial() const
{
    if (auto s = serialFromUuid())
        return s;
    return serialFromFsid();
}

QString Identity::machineText() const
{
    const QByteArray id = QSysInfo::machineUniqueId();
    if (!id.isEmpty())
        return QString::fromLatin1(id);
    return QSysInfo::machineHostName();
}

QString Identity::serialText(std::optional<qint32> serial)
{
    if (!serial)
        return {};
    const qint64 value = *serial;
    return QString::number(value < 0 ? -value : value);
}

QString Identity::part2From(const QString &machine)
{
    if (machine.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash("tezmarin-terminal:" + machine.toUtf8(),
                                                     QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(10)).toUpper();
}
