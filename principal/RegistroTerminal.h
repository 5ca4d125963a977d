#pragma once

#include "Version.h"

class Connection;
struct GlobalesPrincipal;

// Creates this terminal's opciones_terminal row on its first start; on later starts reads
// its animation switch and records a program update.
void RegistrarTerminal(Connection &c,
                       GlobalesPrincipal &g,
                       const VersionPrograma &version = VersionPrograma::actual());

// The colour scheme a new terminal starts with in each edition.
int ColorInicialEdicion(const QString &tipoPrograma);
