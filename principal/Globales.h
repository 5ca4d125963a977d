#pragma once

#include "ButtonPanel.h"

#include <QString>
#include <QVector>

// The settings of one run of Principal, read at start-up and kept until the program ends.
struct GlobalesPrincipal
{
    QString TipoPrograma;
    QString Identificador1;
    QString Identificador2;
    QString IdentificadorTerminal;
    QString VersionSO;
    QString ArchivoBaseDatos;
    bool BuscarActualizaciones = false;
    bool LanzarActualizador = false;
    long UsuarioActivo = 0;
    long EmpleadoActual = 0;
    int CajaFastFood = 0;
    QString NombreTerminal;
    QString RutaFotos;
    QString RutaLogo;
    QString Idioma;
    bool AnimacionesActivas = false;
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

// The run's globals (tests reset them with `Globales() = {}`).
GlobalesPrincipal &Globales();
