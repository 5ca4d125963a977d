// Principal's start swept (BarridoArranques.h): the first half of its statements, each cut
// once it has gone.

#include "BarridoArranques.h"

int main(int argc, char **argv)
{
    return BarridoArranque::ejecutar(
        argc, argv, [] { BarridoArranques::principal(ProxyCorte::Momento::Enviada, 0, 2); });
}
