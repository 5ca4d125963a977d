#pragma once

class Connection;
struct GlobalesPrincipal;

// Loads the settings of the run from this computer's Opciones row, VALORES_FIJOS and the
// terminal's row, writing back the picture folder, the program version and the edition
// where the row has none. A Null setting gives its default; a failure to open the
// computer's row is logged and the load goes on. Other failures reach the caller.
void CargarVariablesGlobales(Connection &c, GlobalesPrincipal &g);
void CargarFechaActualizacion(Connection &c, GlobalesPrincipal &g);
