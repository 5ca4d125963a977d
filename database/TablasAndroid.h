#pragma once

#include "ActualizarBaseDatos.h"

class Connection;
class CopiaPrevia;

// The mobile-order tables of the restaurant edition: copies of the open-sale tables for
// orders taken on mobile devices, the close-sale requests and the registered devices, created
// and extended by probe and repair like ActualizarBaseDatos (which it follows at every start
// of a restaurant installation). Adding a column to DispositivosMoviles empties that table,
// and only then. Pass the start's copy guard so that one copy serves both upgrades.
ResultadoActualizacion ActualizarTablasAndroid(Connection &conexion, CopiaPrevia *copia = nullptr);
