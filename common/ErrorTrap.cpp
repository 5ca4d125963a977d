/*
 * Passes a pending trapped failure to GrabarError, copying its description before the trap is
 * cleared.
 */
#include "ErrorTrap.h"

#include "ErrorLog.h"

bool ErrorTrap::logIfPending(const QString &codigo)
{
    if (!m_pending)
        return false;
    const QString description = m_description;
    clear();
    GrabarError(codigo, description);
    return true;
}
