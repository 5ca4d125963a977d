#pragma once

#include <QString>
#include <QStringList>

// The printers installed on this computer, as the print system knows them.
class Printers
{
public:
    virtual ~Printers() = default;
    // Device names in the print system's order; empty when none is installed.
    virtual QStringList deviceNames() const;
};

// A set list of printers, for tests and sample screens.
class FixedPrinters : public Printers
{
public:
    explicit FixedPrinters(QStringList names = {})
        : m_names(std::move(names))
    {}
    void set(const QStringList &names) { m_names = names; }
    QStringList deviceNames() const override { return m_names; }

private:
    QStringList m_names;
};
