#pragma once

#include "Pictures.h"

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyle>

// The pictures of the Stock menu, drawn at run time like the main menu's, all on the same
// square so that they come out the same size.
namespace DibujosStock {

// The picture of a menu button by its control name ("btnEntrada", "Bt_Ayuda", ...); an empty
// picture for a name without one.
QPixmap boton(const QString &nombre, const QSize &size);

// The branding box's picture: the warehouse.
QPixmap almacen(const QSize &size);

// One of the style's standard icons, at two thirds of the button it goes on.
Pictures::Drawing estandar(QStyle::StandardPixmap cual);

} // namespace DibujosStock
