#pragma once

#include <QString>

#include <functional>

class Form;

// Runs `guardar`, the save of what the user typed or chose on `pantalla` (GuardarYMostrar:
// true when it went through). When the connection is lost under it and the save cannot have
// been made, the screen stays as the user left it, ready to save it again as it stands: the
// box says it was not saved. When it may have been (its confirmation, or a change on its own,
// cut after it went out; or a change kept before the loss), `mostrar` shows what the database
// holds, where the user checks before doing it again.
bool GuardarTecleado(Form &pantalla,
                     const QString &donde,
                     const std::function<void()> &guardar,
                     const std::function<void()> &mostrar);
