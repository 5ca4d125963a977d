#pragma once

#include <QString>

// Whether a top-level window titled exactly `NombreFichero` is open in any of this user's
// suite programs (this one included; a loaded form counts while hidden). A suite program also
// carries its own name as a title while it runs. Any failure answers false.
bool SigueAbierto(const QString &NombreFichero);

// Asks the windows titled exactly `titulo` to close (the program of that name, for a program
// title). Returns how many were asked.
int CerrarVentana(const QString &titulo);
