#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <map>

class QPainter;
class QWidget;

// Pictures drawn at run time, so that no picture file ships with the programs.
namespace Pictures {

// The colours and line every program's drawings share, so that their pictures match.
inline const QColor Stroke(55, 71, 79);
inline const QColor Blue(41, 121, 189);
inline const QColor Green(67, 160, 71);
inline const QColor Orange(239, 138, 34);
inline const QColor Red(198, 40, 40);
inline const QColor Yellow(250, 200, 45);
inline const QColor Grey(176, 190, 197);
QPen strokePen(qreal width = 4);
// Words centred in `r`, `height` pixels high (in the painter's units).
void lettering(QPainter &p,
               const QRectF &r,
               const QString &words,
               qreal height,
               const QColor &color,
               bool bold = true);
// A picture designed on a square of 100 x 100, drawn as large as `size` lets it and centred.
QPixmap onSquare(const QSize &size, const std::function<void(QPainter &)> &design);
// Such designs by control name, in lower case; byName draws the one of `name` (an empty
// picture for a name without one).
using Designs = std::map<QString, std::function<void(QPainter &)>>;
QPixmap byName(const Designs &designs, const QString &name, const QSize &size);

// Draws a control's picture for the control's size in pixels.
using Drawing = std::function<QPixmap(const QSize &control)>;

// Every drawn picture of a button (its icon, at the picture's own size) or label goes on
// through here. The control remembers how its picture is drawn, so ModificarTamaños draws it
// again for the control's new size instead of leaving the design-size picture.
void setPicture(QWidget *control, Drawing drawing);
// Draws the remembered picture again for the control's size now; false when it has none.
bool redraw(QWidget *control);
// Whether the control's picture is drawn here (setPicture).
bool drawn(const QWidget *control);

QPixmap warning(const QSize &size);
// The help buttons' picture: a question mark on a green disc.
QPixmap help(const QSize &size);
// A person's outline, for an employee without a photograph.
QPixmap person(const QSize &size);
// The exit picture for a button of any size: "Salir" on buttons that close their screen,
// "Salir del programa" on those that end the program.
Drawing exitPicture(const QString &caption);

// How the exit picture of a button lays out its symbol and words, in the picture's pixels:
// beside each other, the symbol narrowed where the words need the room, or the words under
// the symbol, whichever lets the words be larger.
struct ExitLayout
{
    QSize picture;
    QRectF symbol; // the square the power symbol is drawn in
    QRectF words;
    int pixels = 0; // the words' letter size
    bool stacked = false;
};
ExitLayout exitLayout(const QSize &button, const QString &caption);
// The letters of the exit picture's words at `pixels`.
QFont exitFont(int pixels);
} // namespace Pictures
