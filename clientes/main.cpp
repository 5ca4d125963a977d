// Clientes: the customer file.
#include "Appearance.h"
#include "ArranqueClientes.h"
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
    QApplication::setApplicationName(QStringLiteral("Clientes"));
    Appearance::install();
    // Owned here, so that its window registry goes before the application object.
    Platform platform;
    Platform::setCurrent(&platform);
    InstalarAvisoFallos();
    platform.windowRegistry().announce(QStringLiteral("Clientes"));
    int code = 0;
    // The start may have ended the program already (a second copy, Principal not running).
    if (MainClientes() == FinArranqueClientes::Pantalla && !platform.ending())
        code = app.exec();
    else
        code = platform.endCode();
    // Everything that holds Qt objects goes while the application object is still there.
    LiberarPantallaClientes();
    CerrarVentanaError();
    ConexionSlot().reset();
    Platform::setCurrent(nullptr);
    return code;
}
