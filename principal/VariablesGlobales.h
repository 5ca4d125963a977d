#pragma once

#include <QString>

#include <optional>

class Connection;
struct GlobalesPrincipal;

// Loads the settings of the run from this computer's Opciones row, VALORES_FIJOS and the
// terminal's row, writing back the picture folder, the program version and the edition
// where the row has none. A Null setting gives its default; a failure to open the
// computer's row is logged and the load goes on. Other failures reach the caller.
// `fechaActualizacion`: the terminal row's date as the caller has just read it, when nothing
// has written the row since; it is then not read again. Returns whether this computer's
// Opciones row was read and found.
bool CargarVariablesGlobales(Connection &c,
                             GlobalesPrincipal &g,
                             const std::optional<QString> &fechaActualizacion = std::nullopt);
void CargarFechaActualizacion(Connection &c, GlobalesPrincipal &g);
