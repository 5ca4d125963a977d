#pragma once

#include "RegistroStock.h"

#include <QString>

// A posting's outcome in one word, as the test processes print it on a line of their own; a
// failure keeps the engine's text on that line.
inline QString EstadoEnPalabra(const ResultadoRegistro &r)
{
    switch (r.estado) {
    case EstadoRegistro::Registrado:
        return QStringLiteral("ok");
    case EstadoRegistro::ProductoNoEncontrado:
        return QStringLiteral("sinproducto");
    case EstadoRegistro::StockInsuficiente:
        return QStringLiteral("sinstock");
    case EstadoRegistro::CantidadNoValida:
        return QStringLiteral("cantidad");
    case EstadoRegistro::CosteNoValido:
        return QStringLiteral("coste");
    case EstadoRegistro::FueraDeRango:
        return QStringLiteral("fueraderango");
    case EstadoRegistro::CantidadExcesiva:
        return QStringLiteral("cantidadexcesiva");
    case EstadoRegistro::CosteExcesivo:
        return QStringLiteral("costeexcesivo");
    case EstadoRegistro::NotaNoValida:
        return QStringLiteral("nota");
    case EstadoRegistro::Fallo:
        break;
    }
    return QStringLiteral("fallo ") + QString(r.error).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
