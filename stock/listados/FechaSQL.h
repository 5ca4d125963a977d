#pragma once

#include <QDate>
#include <QString>

// The day as it goes between two "#" in an Access date literal: year first, which Access
// reads the same whatever the computer's regional settings. Our own statements bind their
// dates; this is for texts that must stay such a literal.
QString FechaSQL(const QDate &fecha);
