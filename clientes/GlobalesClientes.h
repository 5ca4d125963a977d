#pragma once

#include "Entorno.h"

#include <QString>

// The settings of one run of Clientes, read by its start and kept until the program ends.
// The part the screen services read is the shared base; the start registers it as Entorno().
struct GlobalesClientes : EntornoPantallas
{
    GlobalesClientes();

    QString Identificador1;
    QString IdentificadorTerminal() const { return Identificador1 + Identificador2; }
    int IdColor = -1;
    QString Idioma;
    // The terminal's employee: 0 management mode, -1 nobody known.
    long EmpleadoActual = -1;
    // The call modes another program asked for through its Relaciones_Fijas row.
    bool LlamadaNuevoCliente = false;
    bool LlamadaModificarCliente = false;
    QString CodigoClienteLlamada;
};

// The run's globals of Clientes (tests reset them with `VariablesClientes() = {}`).
GlobalesClientes &VariablesClientes();
