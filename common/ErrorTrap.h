#pragma once

#include "DbError.h"

#include <QString>

#include <exception>

// Runs steps with failing statements ignored: a failure does not stop the procedure, it is
// kept as pending until the procedure looks at it (and logs it with its call-site code).
class ErrorTrap
{
public:
    template<class F>
    bool run(F &&step) noexcept
    {
        try {
            step();
            return true;
        } catch (const DbError &e) {
            set(e.message());
        } catch (const std::exception &e) {
            set(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            set(QStringLiteral("Error desconocido"));
        }
        return false;
    }

    bool pending() const { return m_pending; }
    QString description() const { return m_description; }
    void clear()
    {
        m_pending = false;
        m_description.clear();
    }
    void set(const QString &description)
    {
        m_pending = true;
        m_description = description;
    }

    // Hands a pending failure to GrabarError with the call-site code and clears it.
    // Returns whether one was pending.
    bool logIfPending(const QString &codigo);

private:
    bool m_pending = false;
    QString m_description;
};
