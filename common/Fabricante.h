#pragma once

#include <QString>

// The maker of the suite, as the menu, the splash, the about box, the terms of use and the
// connection notice name it: one name, kept here.
inline QString NombreFabricante()
{
    return QStringLiteral("Kelmora");
}

inline QString RazonSocialFabricante()
{
    return NombreFabricante() + QStringLiteral(" Software, S.L.");
}

inline QString DireccionFabricante()
{
    return QStringLiteral("Avda. de la Industria, 24 - 46980 Paterna (Valencia)");
}

inline QString WebFabricante()
{
    return QStringLiteral("www.kelmora.example");
}

// An address of the maker's mail ("ventas", "soporte", "info").
inline QString CorreoFabricante(const QString &buzon)
{
    return buzon + QStringLiteral("@kelmora.example");
}
