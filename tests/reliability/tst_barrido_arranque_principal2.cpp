// Principal's start swept (BarridoArranques.h): the second half of its statements, each cut
// before it goes.

#include "BarridoArranques.h"

int main(int argc, char **argv)
{
    return BarridoArranque::ejecutar(
        argc, argv, [] { BarridoArranques::principal(ProxyCorte::Momento::Antes, 1, 2); });
}
