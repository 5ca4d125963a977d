#pragma once

#include "CargaPantalla.h"
#include "Globales.h"

// What the standard load of Principal's screens reads: the run's colour scheme, language and
// employee.
inline DatosCarga DatosCargaPrincipal()
{
    const GlobalesPrincipal &g = Globales();
    return {g.IdColor, g.Idioma, g.EmpleadoActual};
}
