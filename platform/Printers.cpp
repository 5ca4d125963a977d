#include "Printers.h"

#include <QPrinterInfo>

QStringList Printers::deviceNames() const
{
    return QPrinterInfo::availablePrinterNames();
}
