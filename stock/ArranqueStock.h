#pragma once

#include "EmpleadoTerminal.h"

#include <QString>

#include <functional>

class Connection;
class Form;

enum class FinArranqueStock {
    Menu,      // the menu is up
    Terminado, // the program ended during the start (no Principal, a second copy, a failure)
};

// The start of Stock: Principal must run, then identity, one copy per user, the
// connection, the edition, the store, this computer's settings, the terminal's colour
// scheme and employee, and the menu. Stock never runs without Principal or twice for one
// user: those ends show nothing. A failure to connect or to read the settings is told in
// Spanish and ends the program (code 1); the connection lost while the settings are read is
// opened again and they are read again (PasoArranque), and only a server still gone ends it,
// through the connection-loss notice.
// `menu` shows the menu modeless (the program's own by default) and returns it.
FinArranqueStock MainStock(const std::function<Form *()> &menu = {});

// Releases the menu, the connection and the one-copy lock (before the application object goes)
// and shows the task bar again if a screen of ours hid it.
void LiberarStock();

// Where product `codigo` is made ("Barra" when hechoen is 1, else "Cocina") and its name; both
// empty for a code below 0 (nothing is asked) or a product that does not exist.
void ObtenerProductoHechoEn(Connection &c, qint64 codigo, QString &lugar, QString &nombre);
