#pragma once

#include <QString>

class Connection;

// Copies the connected database to `destino` with the engine's online backup: SQLite's
// consistent copy of the file, or the server's own dump for PostgreSQL. The copy is written
// under a temporary name beside `destino` ("<destino>.copia-<computer>-<process id>.tmp", the
// computer as Identity::part2 gives it), flushed to disk
// and then renamed over it (replaceFileDurably), so an earlier copy is replaced only by a
// complete one, also after a power cut; what an interrupted copy left
// in that folder goes first (BorrarCopiasInterrumpidas). A file whose name differs from `destino`'s
// only in letter case is the same copy: it goes once the new one is in place. Returns false with
// the reason when nothing was copied.
bool CopiarBaseDatos(Connection &c, const QString &destino, QString *error = nullptr);

// Puts the finished copy `origen` at `destino` too, as a file, in the same way (temporary name,
// rename, owner-only, the other letter case replaced): a second place for one copy, without
// making it again. Returns false with the reason when nothing was copied.
bool CopiarArchivoCopia(const QString &origen, const QString &destino, QString *error = nullptr);

// Removes from `carpeta` the temporary files of copies that never finished: files of the
// temporary naming above (and their journals) of this computer whose process is gone. Anything
// else, another computer's files, and the files of a copy another program is still writing,
// stay. Returns how many went.
int BorrarCopiasInterrumpidas(const QString &carpeta);

// The file extension a copy of this connection's database takes (".db", ".dump").
QString ExtensionCopia(const Connection &c);
