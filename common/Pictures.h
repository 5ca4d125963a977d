#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;

// Pictures drawn at run time, so no picture file ships with the notice windows.
namespace Pictures {
QPixmap warning(const QSize &size);
// The power symbol and a caption: the program's way out by default, or a screen's own
// ("Salir") for buttons that only close that screen.
// Puts the picture on a button at its own size.
void setPicture(QAbstractButton *button, const QPixmap &picture);
QPixmap exitButton(const QSize &size, const QString &caption = QStringLiteral("Salir del programa"));
}
