// Stock: stock movements and listings, run beside Principal.
#include "Appearance.h"
#include "ArranqueStock.h"
#include "ErrorLog.h"
#include "GlobalesStock.h"
#include "LocalZone.h"
#include "Platform.h"
#include "WindowRegistry.h"

#include <QApplication>

int main(int argc, char **argv)
{
    settleLocalZone();
    RegistrarEntornoStock();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stock"));
    Appearance::install();
    // Owned here, so that its window registry goes before the application object.
    Platform platform;
    Platform::setCurrent(&platform);
    InstalarAvisoFallos();
    platform.windowRegistry().announce(QStringLiteral("Stock"));
    int code = 0;
    if (MainStock() == FinArranqueStock::Menu && !platform.ending())
        code = app.exec();
    else
        code = platform.endCode();
    LiberarStock();
    CerrarVentanaError();
    Platform::setCurrent(nullptr);
    return code;
}
