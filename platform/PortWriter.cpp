/*
 * Resolves a port text ("COM2:", "LPT1") to a device file under /dev and writes raw bytes to it.
 * parsePort checks every port text first, so settingName and devicePath give "" for anything it
 * rejects. write resolves the path, opens it as a character device, switches it to blocking writes
 * and loops until all the bytes are taken. Descriptor closes the descriptor on any throw, and the
 * final close is checked on its own.
 */
#include "PortWriter.h"

#include "ComputerSettings.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "COM2:", "com2", "LPT1:": the kind and the number; nothing for any other text.
bool parsePort(const QString &port, QString *kind, int *number)
{
    // Numbers 1 to 99 without a leading zero, an optional colon, any case: "com2:" gives "COM" and
    // 2, while "COM0", "COM100" and "COM2::" fail.
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([1-9][0-9]?):?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(port.trimmed());
    if (!m.hasMatch())
        return false;
    *kind = m.captured(1).toUpper();
    *number = m.captured(2).toInt();
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns one descriptor and closes it when destroyed, so every throw in write closes the port;
// copying is deleted so it is never closed twice.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closing can report a write the device failed to take.
    int release()
    {
        // Marked -1 before closing so the destructor does not close it a second time.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

} // namespace

QString PortWriter::settingName(const QString &port)
{
    QString kind;
    int number = 0;
    if (!parsePort(port, &kind, &number))
        return {};
    return kind + QString::number(number);
}

QString PortWriter::devicePath(const QString &port) const
{
    QString kind;
    int number = 0;
    if (!parsePort(port, &kind, &number))
        return {};
    const QString mapped
        = Platform::current().computerSettings().value(settingName(port)).trimmed();
    if (!mapped.isEmpty()) {
        // Only a device file: a mapping never points the bytes at a file of the user's.
        const QString clean = QDir::cleanPath(mapped);
        if (!QDir::isAbsolutePath(clean) || !clean.startsWith(QLatin1String("/dev/")))
            return {};
        return clean;
    }
    // Device numbers start at zero: COM1 is /dev/ttyS0, LPT3 is /dev/lp2.
    return kind == QLatin1String("COM") ? QStringLiteral("/dev/ttyS%1").arg(number - 1)
                                        : QStringLiteral("/dev/lp%1").arg(number - 1);
}

void PortWriter::write(const QString &port, const QByteArray &bytes)
{
    const QString path = devicePath(port);
    if (path.isEmpty())
        throw PortError(QStringLiteral("El puerto %1 no es un puerto valido.").arg(port));
    // Never created: a port that is not there is a failure, not a new file. Opening without
    // waiting for the line, then writing as usual.
    const QByteArray native = QFile::encodeName(path);
    Descriptor fd(::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        throw PortError(QStringLiteral("No se puede abrir el puerto %1 (%2): %3")
                            .arg(port, path, systemError(errno)));
    struct stat st = {};
    // Checked on the opened descriptor rather than the path, so a regular file or folder under
    // /dev is refused.
    if (::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode))
        throw PortError(QStringLiteral("El puerto %1 (%2) no es un dispositivo.").arg(port, path));
    // Clearing O_NONBLOCK makes the writes below wait for the device instead of failing with
    // EAGAIN.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    qsizetype written = 0;
    // A write may take only part of the buffer, so 100 bytes may go as 64 then 36; EINTR retries
    // from the same offset.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PortError(QStringLiteral("No se puede escribir en el puerto %1 (%2): %3")
                                .arg(port, path, systemError(errno)));
        }
        written += n;
    }
    // A failed close is reported as a failed write.
    if (fd.release() != 0)
        throw PortError(QStringLiteral("No se puede escribir en el puerto %1 (%2): %3")
                            .arg(port, path, systemError(errno)));
}
