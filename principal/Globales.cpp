#include "Globales.h"

GlobalesPrincipal &Globales()
{
    static GlobalesPrincipal g;
    return g;
}
