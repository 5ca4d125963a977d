#pragma once

#include <QString>

class Connection;

// The employee of this terminal's opciones_terminal row (0 = management mode); -1 when the
// terminal has no row or no employee. Stock and Clientes read it at their start.
long ObtenerEmpleadoTerminal(Connection &c, const QString &identificadorTerminal);
