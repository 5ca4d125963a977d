#pragma once

class Connection;
class Form;

// An employee's restrictions on a screen: each catalogue entry (Atributos) of the screen that
// the employee is denied (EmpleadosAtributos) disables its control and hides its auxiliary
// control.
class Permisos
{
public:
    // Applies the restrictions of employee Usuario to formu. The controls restricted by an
    // earlier call on this screen first get back the state they had before it, so a second
    // employee does not inherit the first one's restrictions. An entry naming a control the
    // screen lacks is skipped (and logged the first time it is met); the others still apply.
    // A failing query reaches the caller with the screen unchanged.
    void AplicarRestricciones(Connection &base, Form &formu, long Usuario);
};
