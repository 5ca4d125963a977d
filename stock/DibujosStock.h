#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures of the Stock menu, drawn at run time like the main menu's, all on the same
// square so that they come out the same size.
namespace DibujosStock {

// The picture of a menu button by its control name ("btnEntrada", "Bt_Ayuda", ...); an empty
// picture for a name without one.
QPixmap boton(const QString &nombre, const QSize &size);

// The branding box's picture: the warehouse.
QPixmap almacen(const QSize &size);

} // namespace DibujosStock
