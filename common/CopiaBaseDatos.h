#pragma once

#include <QString>

class Connection;

// Copies the connected database to `destino` with the engine's online backup: SQLite's
// consistent copy of the file, or the server's own dump for PostgreSQL. The copy is written
// under a temporary name beside `destino` and then renamed over it, so an earlier copy is
// replaced only by a complete one. A file whose name differs from `destino`'s only in letter
// case is the same copy: it goes once the new one is in place. Returns false with the reason
// when nothing was copied.
bool CopiarBaseDatos(Connection &c, const QString &destino, QString *error = nullptr);

// The file extension a copy of this connection's database takes (".db", ".dump").
QString ExtensionCopia(const Connection &c);
