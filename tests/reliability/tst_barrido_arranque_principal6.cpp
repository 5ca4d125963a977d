// Principal's start swept (BarridoArranques.h): the second half of its statements, each cut
// once it was answered.

#include "BarridoArranques.h"

int main(int argc, char **argv)
{
    return BarridoArranque::ejecutar(
        argc, argv, [] { BarridoArranques::principal(ProxyCorte::Momento::Respondida, 1, 2); });
}
