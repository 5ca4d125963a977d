#pragma once

#include <QString>

#include <optional>

// Who this computer is. Part 1 is the serial number of the local system volume as positive
// decimal text; part 2 is a short per-computer text of letters and digits. Part 1 followed by
// part 2 is at most 20 characters, the width of the terminal key.
class Identity
{
public:
    virtual ~Identity() = default;

    // The serial number of the volume that holds the root file system, as the system hands
    // it over (a signed 32-bit number); nothing when it cannot be read.
    virtual std::optional<qint32> volumeSerial() const;
    // A stable text of this computer, the raw material of part 2 (its machine id, or its host
    // name when it has none).
    virtual QString machineText() const;

    // Read afresh at every call.
    QString part1() const { return serialText(volumeSerial()); }
    QString part2() const { return part2From(machineText()); }

    // The absolute value of the serial in decimal, worked out in 64 bits so that 0x80000000
    // gives "2147483648"; "" when there is no serial.
    static QString serialText(std::optional<qint32> serial);
    // Ten upper-case hexadecimal digits of a hash of `machine` ("" for an empty text).
    static QString part2From(const QString &machine);
};

// An identity with the answers a test sets.
class FixedIdentity : public Identity
{
public:
    explicit FixedIdentity(std::optional<qint32> serial = {}, QString machine = {})
        : m_serial(serial)
        , m_machine(std::move(machine))
    {}
    void setSerial(std::optional<qint32> s) { m_serial = s; }
    void setMachine(const QString &m) { m_machine = m; }
    std::optional<qint32> volumeSerial() const override { return m_serial; }
    QString machineText() const override { return m_machine; }

private:
    std::optional<qint32> m_serial;
    QString m_machine;
};
