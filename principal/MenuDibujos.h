#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures of the main menu, drawn at run time so that no picture file ships with it.
namespace MenuDibujos {

// The picture of a menu button by its control name ("cmd_Stock", "cmdAyuda", ...); an empty
// picture for a name without one.
QPixmap boton(const QString &nombre, const QSize &size);

// The maker's logo of the left panel.
QPixmap logoFabricante(const QSize &size);

// The strip that sits on the bottom bar.
QPixmap franja(const QSize &size);

} // namespace MenuDibujos
