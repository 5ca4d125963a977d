#pragma once

#include <QString>

// What a failure means to the people of a venue, in Spanish, where the engine's words would
// tell them nothing: another computer holding what was needed (the database busy), or a full
// disk, and which one. Any other text comes back as it was. A text already explained comes
// back as it is.
QString ExplicarFallo(const QString &texto);

// What a screen says when another computer holds what it needs.
QString TextoBaseOcupada();
