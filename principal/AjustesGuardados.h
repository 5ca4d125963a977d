#pragma once

#include <QString>
#include <QVariant>

class Connection;

// What the stored settings mean: read so by the start and by every screen that reads one again
// (after a lost connection too), so that a screen never shows what the program does not go by.
namespace AjustesGuardados {

// A yes/no as any program of the suite may have stored it: Null is no; a number, or a text
// holding one, is yes when not 0; any other text is yes when not blank.
bool Activo(const QVariant &valor);

// Whether the main menu animates: this computer's own switch (Opciones' animacioncaja) once it
// has been set; while it is Null, the terminal's (opciones_terminal's AnimacionesActivas, Null
// no), which a new terminal row sets on.
bool Animaciones(const QVariant &delEquipo, bool delTerminal);
// Both read, in one statement.
bool LeerAnimaciones(Connection &c, const QString &identificador1, const QString &terminal);

} // namespace AjustesGuardados
