#pragma once

#include <QString>

class Connection;

// A terminal's consent to automatic update searches: one or more Relaciones_Fijas rows
// ("ActivadoBuscarActualizaciones", DatoA = the terminal identifier).
bool BuscarActualizacionesActivado(Connection &c, const QString &identificadorTerminal);
// Ticking adds a consent row (without looking for one: a terminal may hold two); unticking
// removes every consent row of the terminal.
void GuardarConsentimientoActualizaciones(Connection &c,
                                          const QString &identificadorTerminal,
                                          bool activar);
