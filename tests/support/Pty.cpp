/*
 * Opens a pseudo-terminal pair, sets its line raw and reads what reaches the master end. Any
 * failure while opening leaves m_master at -1, which isOpen() reports. read() waits up to the
 * given milliseconds for a first chunk. After that it waits only 50 ms for each further chunk, so
 * it returns soon after the writer stops.
 */
#include "Pty.h"

#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

Pty::Pty()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_path = QFile::decodeName(::ptsname(m_master));
    // Kept open, so what the writer sends stays readable after it closed its end.
    m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t = {};
    if (m_slave >= 0 && ::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
}

Pty::~Pty()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

QByteArray Pty::read(int ms)
{
    QByteArray out;
    int wait = ms;
    for (;;) {
        // A timeout, a poll error or a wake-up without POLLIN ends the read with whatever arrived
        // so far, possibly nothing.
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN))
            break;
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
        // The rest of a write is there at once.
        wait = 50;
    }
    return out;
}
