#pragma once

#include <QString>

// What a failure means to the people of a venue, in Spanish, whichever language the engine
// speaks (its condition is told by its code, see Dialect): another computer holding what was
// needed (the database busy), a full disk and which one, the server's connection lost, a
// table or column missing, a key already taken. The last two are followed by the engine's
// text, which names the table, column or key; the others say all a venue can use. Any other
// text comes back as it was. A text already explained comes back as it is.
QString ExplicarFallo(const QString &texto);

// The cause as ExplicarFallo tells it, followed by the engine's own text whenever the cause
// stands for it: for a message that must show the driver's description.
QString ExplicarFalloConDetalle(const QString &texto);

class Connection;

// What is said when a connection to a database cannot be opened: for a server, that this
// computer cannot connect with it (which server, which port), the driver's words after it;
// for a data source that is missing or a file, the failure as ExplicarFalloConDetalle tells it.
QString ExplicarFalloApertura(const Connection &c);

// What is said of a disk with no room left, by the folder on it that could not be written.
QString TextoDiscoLleno(const QString &carpeta);

// What a screen says when another computer holds what it needs.
QString TextoBaseOcupada();
// What is said when the server ended the program's session.
QString TextoConexionServidorPerdida();
