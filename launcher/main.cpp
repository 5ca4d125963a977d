// Merlux_<edition>: prepares the computer and the database for the edition and starts Principal.
#include "Appearance.h"
#include "Conexion.h"
#include "ErrorLog.h"
#include "Lanzador.h"
#include "LocalZone.h"
#include "Platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    settleLocalZone();
    QApplication app(argc, argv);
    // The launcher ends when its work is done and its splash window has closed, not before.
    QApplication::setQuitOnLastWindowClosed(false);
    Appearance::install();
    Platform platform;
    Platform::setCurrent(&platform);
    InstalarAvisoFallos();
    int code = 0;
    {
        Lanzador lanzador(QStringLiteral(TEZ_PRODUCTO));
        code = lanzador.Ejecutar();
    }
    // Everything that holds Qt objects goes while the application object is still there.
    CerrarVentanaError();
    ConexionSlot().reset();
    Platform::setCurrent(nullptr);
    return code;
}
