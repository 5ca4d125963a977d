/*
 * Puts the test process into a user and mount namespace of its own, then mounts small tmpfs disks
 * there that a test can fill and empty again. entrarEnEspacioPropio keeps any failure reason in a
 * function-local static, and sinEspacioPropio returns it, so a test can skip instead of failing.
 * DiscoPequeno mounts when built and detaches when destroyed. llenar writes to one filler file
 * until the disk refuses more, then trims it to leave the room asked for; vaciar deletes that
 * file.
 */
#include "DiscoPropio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The reason is built on first use and stays empty when every set-up step succeeded.
QString &motivoSinEspacio()
{
    static QString motivo;
    return motivo;
}

bool escribirArchivo(const char *archivo, const QByteArray &texto)
{
    const int fd = ::open(archivo, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as failure: every byte must go in one call.
    const bool ok = ::write(fd, texto.constData(), size_t(texto.size())) == texto.size();
    ::close(fd);
    return ok;
}

} // namespace

void entrarEnEspacioPropio()
{
    // Read before unshare, because inside the new user namespace the ids show as unmapped until
    // the maps are written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        motivoSinEspacio()
            = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // setgroups must be denied before an unprivileged process may write gid_map; each map makes id
    // 0 inside stand for the outer id (uid 1000 gives "0 1000 1"), and the recursive private
    // remount keeps later mounts from propagating out.
    if (!escribirArchivo("/proc/self/setgroups", "deny")
        || !escribirArchivo("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1")
        || !escribirArchivo("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1")
        || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        motivoSinEspacio() = QStringLiteral("namespace set-up: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

QString sinEspacioPropio()
{
    return motivoSinEspacio();
}

DiscoPequeno::DiscoPequeno(QString carpeta, int megas)
    : m_carpeta(std::move(carpeta))
{
    // For example, megas 8 gives "size=8m,mode=0700".
    const QByteArray opciones = "size=" + QByteArray::number(megas) + "m,mode=0700";
    if (::mount("tmpfs",
                QFile::encodeName(m_carpeta).constData(),
                "tmpfs",
                MS_NOSUID | MS_NODEV,
                opciones.constData())
        != 0)
        qFatal("mount: %s", std::strerror(errno));
}

DiscoPequeno::~DiscoPequeno()
{
    ::umount2(QFile::encodeName(m_carpeta).constData(), MNT_DETACH);
}

QString DiscoPequeno::relleno() const
{
    return QDir(m_carpeta).filePath(QStringLiteral("relleno"));
}

void DiscoPequeno::llenar(qint64 quedan)
{
    {
        QFile f(relleno());
        if (!f.open(QIODevice::Append))
            qFatal("cannot fill the disk");
        const QByteArray bloque(4096, 'x');
        // Flushing each block makes a full disk show at that block, ending the loop at the first
        // short write or failed flush.
        while (f.write(bloque) == bloque.size() && f.flush()) {
        }
    }
    // Shrinking by quedan bytes frees that much room; the size is clamped at zero when less than
    // quedan was written.
    if (quedan > 0
        && !QFile::resize(relleno(), std::max<qint64>(0, QFileInfo(relleno()).size() - quedan)))
        qFatal("cannot leave room on the disk");
}

void DiscoPequeno::vaciar()
{
    QFile::remove(relleno());
}
