// Principal: the main back-office program.
#include "Appearance.h"
#include "Arranque.h"
#include "Conexion.h"
#include "ErrorLog.h"
#include "LocalZone.h"
#include "Platform.h"
#include "WindowRegistry.h"

#include <QApplication>

int main(int argc, char **argv)
{
    settleLocalZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Principal"));
    Appearance::install();
    // Owned here, so that its window registry goes before the application object.
    Platform platform;
    Platform::setCurrent(&platform);
    InstalarAvisoFallos();
    // The other programs ask after our windows ("Principal" among them) through the registry.
    platform.windowRegistry().announce(QStringLiteral("Principal"));
    int code = 0;
    // The start may have ended the program already (no connection, the login's exit).
    if (Main() == FinArranque::Menu && !platform.ending())
        code = app.exec();
    else
        code = platform.endCode();
    // Everything that holds Qt objects goes while the application object is still there.
    LiberarPantallasArranque();
    CerrarVentanaError();
    ConexionSlot().reset();
    Platform::setCurrent(nullptr);
    return code;
}
