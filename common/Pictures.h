#pragma once

#include <QPixmap>
#include <QSize>

// Pictures drawn at run time, so no picture file ships with the notice windows.
namespace Pictures {
QPixmap warning(const QSize &size);
QPixmap exitButton(const QSize &size);
}
