#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal standing in for a printer's port: the device path a port can be mapped
// to, and what reached the other end. The line is raw, so the bytes arrive as written.
class Pty
{
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }
    // Everything written to the device so far (waits up to `ms` for a first byte).
    QByteArray read(int ms = 2000);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
