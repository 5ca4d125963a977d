/*
 * Hands the day and a fixed year-first pattern to the platform's date formatting.
 */
#include "FechaSQL.h"

#include "Formats.h"
#include "Platform.h"

QString FechaSQL(const QDate &fecha)
{
    return Platform::current().formats().date(fecha, QStringLiteral("yyyy-mm-dd"));
}
