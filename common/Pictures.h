#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// Pictures drawn at run time, so no picture file ships with the notice windows.
namespace Pictures {

// Draws a control's picture for the control's size in pixels.
using Drawing = std::function<QPixmap(const QSize &control)>;

// Every drawn picture of a button (its icon, at the picture's own size) or label goes on
// through here. The control remembers how its picture is drawn, so ModificarTamaños draws it
// again for the control's new size instead of leaving the design-size picture.
void setPicture(QWidget *control, Drawing drawing);
// Draws the remembered picture again for the control's size now; false when it has none.
bool redraw(QWidget *control);

QPixmap warning(const QSize &size);
// The power symbol and a caption: the program's way out by default, or a screen's own
// ("Salir") for buttons that only close that screen.
QPixmap exitButton(const QSize &size,
                   const QString &caption = QStringLiteral("Salir del programa"));
// The exit picture for a button of any size: "Salir" on buttons that close their screen,
// "Salir del programa" on those that end the program.
Drawing exitPicture(const QString &caption);
} // namespace Pictures
