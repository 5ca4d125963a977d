#pragma once

#include "ErrorTrap.h"

#include <QString>

#include <utility>

class Form;

// What the standard load steps read of the program's run.
struct DatosCarga
{
    int idColor = 0;   // the terminal's colour scheme
    QString idioma;    // translation only when it is not "CASTELLANO"
    long empleado = 0; // whose restrictions apply
};

// The standard load of a screen: colours, translation, scaling and restrictions, in the
// order the screen calls them, mixed with steps of its own. Every step runs with failures
// ignored; the last failure stays pending and terminar() (or the end of the object) logs it
// under "<form>_Load", the screen's load code.
class CargaPantalla
{
public:
    CargaPantalla(Form &formu, DatosCarga datos);
    ~CargaPantalla();
    CargaPantalla(const CargaPantalla &) = delete;
    CargaPantalla &operator=(const CargaPantalla &) = delete;

    CargaPantalla &colores();       // Colorear with the terminal's scheme on Conexion()
    CargaPantalla &traduccion();    // TraducirFormulario, unless the language is Spanish
    CargaPantalla &escalado();      // ModificarTamaños
    CargaPantalla &restricciones(); // the employee's restrictions on the screen
    // A step of the screen's own, with the same failure handling.
    template<class F>
    CargaPantalla &paso(F &&f)
    {
        m_trap.run(std::forward<F>(f));
        return *this;
    }

    bool fallo() const { return m_trap.pending(); }
    // Logs the pending failure, if any; returns whether there was one.
    bool terminar();

private:
    Form &m_formu;
    DatosCarga m_datos;
    ErrorTrap m_trap;
};
