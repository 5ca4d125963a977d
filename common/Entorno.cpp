#include "Entorno.h"

EntornoPantallas &Entorno()
{
    static EntornoPantallas entorno;
    return entorno;
}
