#pragma once

#include <QString>

#include <optional>

class Connection;
struct GlobalesPrincipal;

// What the login reads once per run, before it can first be shown; the start-up calls both
// whether or not the login is asked for. Neither catches a failure.

// One button record per active employee (`baja` false), in code order, with a closing empty
// record; with no active employee the list is left as it was. The records carry no password:
// the login reads it when the choice is confirmed.
void CargarEmpleados(Connection &c, GlobalesPrincipal &g);

// Whether the employee buttons take each employee's colour: the `Relaciones_Fijas` row
// "opcion_color_panel_empleados" with `DatoN` -1. Without the row the option is left as it was.
void CargarOpcionColorPanel(Connection &c, GlobalesPrincipal &g);

// What the login reads at the moment the user confirms, so that a dismissed employee or a
// changed password counts at once.
namespace Login {

// The password of an active employee ("" for a Null one); nothing when the employee is no
// longer in the file or has been dismissed.
std::optional<QString> ClaveEmpleadoActivo(Connection &c, int codigo);

// The management password of VALORES_FIJOS ("" when Null or when the table has no row).
QString ClaveGerencia(Connection &c);

} // namespace Login
