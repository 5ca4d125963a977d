#pragma once

#include <QString>

class Connection;

// Passwords typed at a screen. The stored one is read by its key and compared here, so a
// password never stands in a statement; wrong tries are slowed down on each computer, and a
// restart of the program does not give the time back.
namespace Claves {

// Whether the typed password is the stored one, whole and exact (case and blanks count; an
// empty box matches an empty or Null password), in a time that does not tell how much of it
// was right.
bool Coinciden(const QString &tecleada, const QString &guardada);

// Which password a try is for: each counts its wrong tries apart on each computer. The
// management password is one count wherever it is asked (login, security screen, Stock).
QString DeGerencia();
QString DeEmpleado(int codigo);

// Seconds before a try of `clave` may be compared on this computer (0: at once). After the
// n-th wrong try in a row the next one waits 2^(n-1) seconds, at most 30, by the platform's
// clock.
int SegundosDeEspera(Connection &c, const QString &clave);
void AnotarFallo(Connection &c, const QString &clave);
// A right password: its count starts again.
void OlvidarFallos(Connection &c, const QString &clave);

// What a screen says to a try that came too soon.
QString TextoEspera(int segundos);

} // namespace Claves
