// Stock's saving touches swept, each statement they send cut in turn: goods received against an
// order (a line's posting, the order's closing) and the layout version editor's saves (the touches:
// BarridoStock.h).

#include "BarridoStock.h"

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, [] {
        DesenlaceStock::barrer({QStringLiteral("entrada del pedido"),
                                QStringLiteral("cerrar el pedido"),
                                QStringLiteral("versiones: formulario"),
                                QStringLiteral("versiones: control nuevo"),
                                QStringLiteral("versiones: control guardado")});
    });
}
