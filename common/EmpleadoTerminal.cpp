/*
 * Reads this terminal's employee from opciones_terminal through one parameterised query.
 */
#include "EmpleadoTerminal.h"

#include "Connection.h"
#include "Recordset.h"

long ObtenerEmpleadoTerminal(Connection &c, const QString &identificadorTerminal)
{
    const Recordset rs
        = c.query(QStringLiteral("Select empleado from opciones_terminal where identificador = ?"),
                  {identificadorTerminal});
    // A missing row and a null employee both give -1, so the caller cannot tell them apart.
    if (rs.isEmpty() || rs.isNull(QStringLiteral("empleado")))
        return -1;
    return long(rs.value(QStringLiteral("empleado")).toLongLong());
}
