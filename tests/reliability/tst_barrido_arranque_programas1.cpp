// Stock's, Clientes' and the launcher's starts swept (BarridoArranques.h), each statement cut
// before it goes.

#include "BarridoArranques.h"

int main(int argc, char **argv)
{
    return BarridoArranque::ejecutar(
        argc, argv, [] { BarridoArranques::otros(ProxyCorte::Momento::Antes); });
}
