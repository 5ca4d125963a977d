#pragma once

#include <QDateTime>

// The system clock; tests set today's date through a subclass.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime t = {})
        : m_t(t)
    {}
    void set(const QDateTime &t) { m_t = t; }
    QDateTime now() const override { return m_t; }

private:
    QDateTime m_t;
};
