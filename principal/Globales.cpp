#include "Globales.h"

#include "Identidad.h"

GlobalesPrincipal::GlobalesPrincipal()
{
    programa = Programa::Principal;
    codis = [] { return Codis(); };
}

GlobalesPrincipal &Globales()
{
    static GlobalesPrincipal g;
    return g;
}

namespace {

// Registered before main, so no screen ever reads a second copy of the shared settings.
const bool g_registrado = (RegistrarEntorno(Globales()), true);

} // namespace
