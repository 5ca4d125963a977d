// Stock's saving touches swept, each statement they send cut in turn: the wastage and the supplier
// return (the touches: BarridoStock.h).

#include "BarridoStock.h"

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, [] {
        DesenlaceStock::barrer({QStringLiteral("merma"), QStringLiteral("devolución")});
    });
}
