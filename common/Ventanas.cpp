/*
 * Thin wrappers over the platform's window registry, which look up windows by exact title or ask
 * them to close.
 */
#include "Ventanas.h"

#include "Platform.h"
#include "WindowRegistry.h"

bool SigueAbierto(const QString &NombreFichero)
{
    try {
        return Platform::current().windowRegistry().exists(NombreFichero);
    } catch (...) {
        return false;
    }
}

int CerrarVentana(const QString &titulo)
{
    return Platform::current().windowRegistry().requestClose(titulo);
}
