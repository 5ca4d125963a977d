#pragma once

#include "ButtonPanel.h"
#include "Entorno.h"

#include <QString>
#include <QVector>

// The settings of one run of Principal, read at start-up and kept until the program ends.
// The part the screen services read (edition, part 2, pictures folder, animations) is the
// shared base, so Entorno() and Globales() are one object in Principal.
struct GlobalesPrincipal : EntornoPantallas
{
    // Part 1 is this computer's own, read live.
    GlobalesPrincipal();

    QString Identificador1;
    QString IdentificadorTerminal;
    QString VersionSO;
    QString ArchivoBaseDatos;
    bool BuscarActualizaciones = false;
    // The configuration screen has started the update search of the 7th in this run.
    bool BusquedaActualizacionesLanzada = false;
    bool LanzarActualizador = false;
    long UsuarioActivo = 0;
    long EmpleadoActual = 0;
    int CajaFastFood = 0;
    QString NombreTerminal;
    QString RutaLogo;
    QString Idioma;
    QString NombreEmpresa;
    bool PedirContraseña = false;
    QString ClaveGerencia;
    bool PedirClaveGerencia = false;
    bool PromocionesActivas = false;
    int IdColor = 0;
    QString FechaActualizacion;
    // The login's employee buttons, read once per run (one record per active employee and a
    // closing empty one), and whether the buttons take the employees' own colours.
    QVector<DatosBotonPanel> EmpleadosActivos;
    bool ColorPanelEmpleados = false;
};

// The run's globals, also Entorno() (tests reset both with `Globales() = {}`).
GlobalesPrincipal &Globales();
