#pragma once

#include <QString>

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
};

// The run's globals (tests reset them with `Globales() = {}`).
GlobalesPrincipal &Globales();
