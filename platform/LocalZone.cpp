#include "LocalZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void settleLocalZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The zone the C library and Qt take when TZ is unset (Qt reads this value as "the system's
    // zone" too), so no date is read or shown otherwise.
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}
