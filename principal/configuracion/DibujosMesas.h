#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Our own table pictures: the looks a room's tables can take, the picture of generated
// tables and the fallback picture. They are drawn here and written as GIF files, the format
// the tills read from the pictures folder.
namespace DibujosMesas {

// The size the pictures are written at (a table button at design size).
constexpr QSize Tamano{64, 75};

// "mesa1.gif" to "mesa3.gif", "mesa5.gif" to "mesa12.gif", "botonmesaC8.gif", "defecto.gif".
QStringList archivos();

// The picture of one of those files at `tamano`; a null image for any other name.
QImage dibujo(const QString &archivo, const QSize &tamano = Tamano);

// The palette choice of the look chooser: ten coloured squares.
QImage dibujoPaleta(const QSize &tamano);

// Writes `imagen` as a GIF file (256-colour palette); false when the file cannot be written.
bool escribirGif(const QString &ruta, const QImage &imagen);

// Writes every picture of archivos() that `carpeta` lacks; files already there are kept.
// Returns how many could not be written.
int instalar(const QString &carpeta);

} // namespace DibujosMesas
