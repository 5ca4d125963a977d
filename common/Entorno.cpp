/*
 * Entorno() returns a function-local default until RegistrarEntorno stores a pointer, then the
 * registered settings.
 */
#include "Entorno.h"

namespace {

EntornoPantallas *g_registrado = nullptr;

} // namespace

EntornoPantallas &Entorno()
{
    static EntornoPantallas propio;
    return g_registrado ? *g_registrado : propio;
}

void RegistrarEntorno(EntornoPantallas &globales)
{
    g_registrado = &globales;
}
