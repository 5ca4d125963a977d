// Merlux_<edition>: prepares the computer and the database for the edition and starts Principal.
#include "ErrorLog.h"
#include "Lanzador.h"
#include "Platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The launcher ends when its work is done and its splash window has closed, not before.
    QApplication::setQuitOnLastWindowClosed(false);
    Platform platform;
    Platform::setCurrent(&platform);
    InstalarAvisoFallos();
    Lanzador lanzador(QStringLiteral(TEZ_PRODUCTO));
    return lanzador.Ejecutar();
}
