// Stock's saving touches swept, each statement they send cut in turn: the inventory count and the
// kitchen write-off (the touches: BarridoStock.h).

#include "BarridoStock.h"

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, [] {
        DesenlaceStock::barrer({QStringLiteral("inventario"), QStringLiteral("baja de cocina")});
    });
}
