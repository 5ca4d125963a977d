/*
 * Runs a screen's standard load steps through one shared error trap: each step goes through paso,
 * so a failing step is caught and the chain goes on to the next. The destructor calls terminar,
 * which logs any failure still pending under the form's name plus "_Load".
 */
#include "CargaPantalla.h"

#include "Colorear.h"
#include "Conexion.h"
#include "Form.h"
#include "ModificarTamanos.h"
#include "Permisos.h"
#include "TraducirFormulario.h"

CargaPantalla::CargaPantalla(Form &formu, DatosCarga datos)
    : m_formu(formu)
    , m_datos(std::move(datos))
{}

CargaPantalla::~CargaPantalla()
{
    terminar();
}

CargaPantalla &CargaPantalla::colores()
{
    return paso([this] { Colorear::Colorear(m_formu, m_datos.idColor, Conexion()); });
}

CargaPantalla &CargaPantalla::traduccion()
{
    // For "CASTELLANO" the translation step does not run at all, so it cannot leave a failure
    // pending.
    if (m_datos.idioma != QLatin1String("CASTELLANO"))
        paso([this] { TraducirFormulario(m_formu); });
    return *this;
}

CargaPantalla &CargaPantalla::escalado()
{
    return paso([this] { ModificarTamaños(m_formu); });
}

CargaPantalla &CargaPantalla::restricciones()
{
    return paso([this] { Permisos().AplicarRestricciones(Conexion(), m_formu, m_datos.empleado); });
}

bool CargaPantalla::terminar()
{
    return m_trap.logIfPending(m_formu.formName() + QStringLiteral("_Load"));
}
