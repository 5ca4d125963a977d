#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A port that cannot be opened or written; the text says which port and why, in Spanish.
class PortError : public std::runtime_error
{
public:
    explicit PortError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString text() const { return QString::fromStdString(what()); }
};

// Raw bytes to the ports the tills' printers hang on. A port text names a device by the old
// names only: "COMn:" is /dev/ttyS(n-1) and "LPTn:" /dev/lp(n-1), unless this computer's
// settings map the name ("COM2" = "/dev/ttyUSB0") to another device file under /dev. No other
// text reaches the file system. The port keeps the line settings the system has for it.
class PortWriter
{
public:
    virtual ~PortWriter() = default;

    // The device file of a port text ("COM2:", "com2", "LPT1:"); "" for any other text.
    virtual QString devicePath(const QString &port) const;

    // Opens the port's device, writes all the bytes and closes it. PortError when the text
    // names no port, or the device cannot be opened or written.
    virtual void write(const QString &port, const QByteArray &bytes);

    // The setting that moves a port ("COM2") to another device, read from the computer's
    // settings of the current platform; "" when none is set.
    static QString settingName(const QString &port);
};
