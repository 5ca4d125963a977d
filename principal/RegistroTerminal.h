#pragma once

#include "Version.h"

#include <QString>

#include <optional>

class Connection;
struct GlobalesPrincipal;

// Creates this terminal's opciones_terminal row on its first start; on later starts reads
// its animation switch and records a program update. Returns the row's fechaactualizacion
// when it read the row and left it as it was (what the settings load then reads again);
// nothing when it wrote the row.
std::optional<QString> RegistrarTerminal(Connection &c,
                                         GlobalesPrincipal &g,
                                         const VersionPrograma &version
                                         = VersionPrograma::actual());

// The colour scheme a new terminal starts with in each edition.
int ColorInicialEdicion(const QString &tipoPrograma);
