/*
 * Builds the run's one settings object, marked as Clientes, on first use and returns it.
 */
#include "GlobalesClientes.h"

#include "Identidad.h"

GlobalesClientes::GlobalesClientes()
{
    programa = Programa::Clientes;
    codis = [] { return Codis(); };
}

GlobalesClientes &VariablesClientes()
{
    static GlobalesClientes g;
    return g;
}
