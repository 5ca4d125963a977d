/*
 * Stores a terminal's consent to update searches as Relaciones_Fijas rows under one fixed index,
 * and reads it back as whether any such row exists.
 */
#include "Actualizaciones.h"

#include "Connection.h"

namespace {
const QString kIndice = QStringLiteral("ActivadoBuscarActualizaciones");
}

bool BuscarActualizacionesActivado(Connection &c, const QString &identificadorTerminal)
{
    // The row's value is never used: only whether the result is empty counts, so one matching row
    // or several both read as enabled.
    return !c.query(QStringLiteral(
                        "Select datoa from Relaciones_Fijas where indice = ? and datoa = ?"),
                    {kIndice, identificadorTerminal})
                .isEmpty();
}

void GuardarConsentimientoActualizaciones(Connection &c,
                                          const QString &identificadorTerminal,
                                          bool activar)
{
    if (activar)
        c.execute(QStringLiteral("insert into relaciones_fijas (indice, datoa) values (?, ?)"),
                  {kIndice, identificadorTerminal});
    else
        c.execute(QStringLiteral("delete from relaciones_fijas where indice = ? and datoa = ?"),
                  {kIndice, identificadorTerminal});
}
