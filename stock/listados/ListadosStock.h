#pragma once

#include <functional>

class QProgressBar;
class QWidget;

// The desktop's task bar, hidden while the internal store is shown on an 800 x 600 display.
// Desktops without a task bar the program can hide make this a no-op (the default).
namespace BarraTareas {
void Ocultar();
// Shows it again when it was hidden by us; also run when the program exits.
void Restaurar();
bool Oculta();
// How the task bar is shown (true) or hidden (false) on this desktop.
void setAccion(std::function<void(bool visible)> accion);
} // namespace BarraTareas

// Whether a listing slides in from the left as it opens: field 1 of this computer's setting
// "Animaciones", read as a number. Only a number other than 1 places it at once; a setting
// that is empty, missing or no number slides it in as 1 does.
bool DeslizarListado();
// One tick of a listing sliding in from the left to the menu's place; true once it is there.
bool DeslizarHastaMenu(QWidget &pantalla);
// One tick of the "preparing" bar going back and forth by `paso`; `sentido` 1 up, 2 down.
void VaivenBarra(QProgressBar &barra, int &sentido, int paso);
