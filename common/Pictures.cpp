/*
 * Draws pictures for controls and remembers how, so they can be redrawn at a new size. setPicture
 * draws a Drawing at the control's current size and keeps it in a Remembered child object; redraw,
 * which ModificarTamaños calls through ajustarDibujo, finds that child and draws again. The design
 * helpers paint on a 100 x 100 square scaled into the picture. The exit picture places a power
 * sign and its caption, beside or under it, to fit the button.
 */
#include "Pictures.h"
#include "Fonts.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace Pictures {

namespace {

// How a control's picture is drawn, kept as a child of the control so it goes with it.
class Remembered : public QObject
{
public:
    Remembered(QWidget *control, Drawing dibujo)
        : QObject(control)
        , drawing(std::move(dibujo))
    {
        setObjectName(QStringLiteral("tezDibujo"));
    }
    Drawing drawing;
};

Remembered *rememberedOf(const QWidget *control)
{
    // Only direct children are searched; dynamic_cast is used because Remembered has no Q_OBJECT
    // for qobject_cast.
    for (QObject *child : control->children())
        if (auto *r = dynamic_cast<Remembered *>(child))
            return r;
    return nullptr;
}

void draw(QWidget *control, const Drawing &drawing)
{
    const QPixmap picture = drawing(control->size());
    // A button takes the picture as its icon at its device-independent size, a label as its
    // pixmap, and any other widget gets nothing.
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.deviceIndependentSize().toSize());
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setPixmap(picture);
    }
}

} // namespace

void setPicture(QWidget *control, Drawing drawing)
{
    // An earlier drawing is replaced, so setPicture leaves one Remembered per control.
    if (Remembered *old = rememberedOf(control))
        delete old;
    // The control is drawn before the Drawing is moved into the new child.
    draw(control, drawing);
    new Remembered(control, std::move(drawing));
}

bool drawn(const QWidget *control)
{
    return rememberedOf(control) != nullptr;
}

bool redraw(QWidget *control)
{
    const Remembered *r = rememberedOf(control);
    if (!r)
        return false;
    draw(control, r->drawing);
    return true;
}

QPen strokePen(qreal width)
{
    return QPen(Stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void lettering(QPainter &p,
               const QRectF &r,
               const QString &words,
               qreal height,
               const QColor &color,
               bool bold)
{
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(bold);
    f.setPixelSize(qMax(6, int(height)));
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, words);
}

QPixmap onSquare(const QSize &size, const std::function<void(QPainter &)> &design)
{
    if (!size.isValid() || size.isEmpty())
        return {};
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The design is centred on the shorter side: for 120 x 80 the square is 80, shifted 20 px
    // right, and one design unit is 0.8 px.
    const qreal side = qMin(size.width(), size.height());
    p.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    p.scale(side / 100.0, side / 100.0);
    design(p);
    return pm;
}

QPixmap byName(const Designs &designs, const QString &name, const QSize &size)
{
    // Designs are looked up by lower-cased name, so their keys must be lower case; an unknown name
    // gives a null pixmap.
    const auto it = designs.find(name.toLower());
    return it == designs.end() ? QPixmap() : onSquare(size, it->second);
}

QPixmap warning(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Taking 2 off the side leaves 1 px on each side for the half of the 2 px outline that falls
    // outside the triangle.
    const qreal s = qMin(size.width(), size.height()) - 2;
    const QPointF o((size.width() - s) / 2.0, (size.height() - s) / 2.0);
    QPainterPath tri;
    tri.moveTo(o + QPointF(s / 2, 0));
    tri.lineTo(o + QPointF(s, s));
    tri.lineTo(o + QPointF(0, s));
    tri.closeSubpath();
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(tri);
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(int(s * 0.6));
    p.setFont(f);
    // The mark sits in the lower three quarters of the triangle, where it is widest.
    p.drawText(QRectF(o + QPointF(0, s * 0.25), QSizeF(s, s * 0.75)),
               Qt::AlignCenter,
               QStringLiteral("!"));
    return pm;
}

QPixmap help(const QSize &size)
{
    return onSquare(size, [](QPainter &p) {
        p.setPen(strokePen());
        p.setBrush(Green);
        p.drawEllipse(QPointF(50, 50), 40, 40);
        lettering(p, QRectF(10, 10, 80, 80), QStringLiteral("?"), 56, Qt::white);
    });
}

QPixmap person(const QSize &size)
{
    return onSquare(size, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(QColor(120, 144, 156));
        QPainterPath body;
        body.moveTo(14, 94);
        body.cubicTo(14, 56, 86, 56, 86, 94);
        body.closeSubpath();
        p.drawPath(body);
        p.drawEllipse(QPointF(50, 34), 20, 20);
    });
}

QFont exitFont(int pixels)
{
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

namespace {

constexpr int kSmallestLetters = 7;

// The largest letter size, from `start` down to the smallest, at which `caption` fits `width`
// on one line.
int fittingPixels(const QString &caption, int start, qreal width)
{
    int px = start;
    // Steps down 1 px at a time and stops at 7 px even if the caption still does not fit.
    while (px > kSmallestLetters && QFontMetricsF(exitFont(px)).horizontalAdvance(caption) > width)
        --px;
    return px;
}

QPixmap paintExit(const ExitLayout &l, const QString &caption)
{
    // The size is kept at 1 x 1 at least, since a painter cannot draw on an empty pixmap.
    QPixmap pm(l.picture.expandedTo(QSize(1, 1)));
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The power sign: a ring open at the top and the stroke through its opening.
    const qreal s = l.symbol.width();
    const QPointF c = l.symbol.center();
    const QRectF ring(c.x() - s * 0.3, c.y() - s * 0.3, s * 0.6, s * 0.6);
    p.setPen(QPen(QColor(192, 0, 0), qMax(2.0, s / 12), Qt::SolidLine, Qt::RoundCap));
    // Qt measures angles in sixteenths of a degree, so the arc starts at 120° and runs 300°,
    // leaving a 60° gap centred on the top.
    p.drawArc(ring, 120 * 16, 300 * 16);
    p.drawLine(QPointF(c.x(), l.symbol.top() + s * 0.12),
               QPointF(c.x(), l.symbol.top() + s * 0.45));
    p.setFont(exitFont(l.pixels));
    p.setPen(Qt::black);
    // Words that still do not fit on one line at the smallest size take two.
    const int align
        = l.stacked ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignVCenter | Qt::AlignLeft;
    p.drawText(l.words, align | Qt::TextWordWrap, caption);
    return pm;
}

} // namespace

ExitLayout exitLayout(const QSize &button, const QString &caption)
{
    // The style keeps a few pixels of the button for its frame.
    const int w = qMax(1, button.width() - 8);
    const int h = qMax(1, button.height() - 8);
    // Beside each other: the symbol as high as the picture, narrower where the words need the
    // room; the words a third of the height at most.
    const qreal side = qMin<qreal>(h, w * 0.45);
    const int beside = fittingPixels(caption, qMax(10, h / 3), w - side - 4);
    // The words under the symbol.
    const int under = fittingPixels(caption, qMax(10, h / 4), w);
    ExitLayout l;
    // For a 108 x 68 button: w is 100 and h 60, side is 45, beside starts at 20 px within 51 px,
    // and under starts at 15 px within 100; on a tie the words stay beside.
    if (beside >= under) {
        // The picture takes the width its symbol and words need, and is centred on the button.
        const qreal words = QFontMetricsF(exitFont(beside)).horizontalAdvance(caption);
        // Capped at the available width, so a caption that still does not fit is wrapped by
        // drawText.
        const int width = qMin(w, qCeil(side + 4 + words + 2));
        l.picture = QSize(width, h);
        l.symbol = QRectF(0, (h - side) / 2, side, side);
        l.words = QRectF(side + 4, 0, qMax<qreal>(0, width - side - 4), h);
        l.pixels = beside;
    } else {
        const qreal wordsHeight = QFontMetricsF(exitFont(under)).height();
        // The symbol takes the height the words leave, never less than 1 px and never wider than
        // the picture.
        const qreal s = qMax<qreal>(1, qMin<qreal>(w, h - wordsHeight - 2));
        l.picture = QSize(w, h);
        l.symbol = QRectF((w - s) / 2, 0, s, s);
        l.words = QRectF(0, s + 2, w, qMax<qreal>(0, h - s - 2));
        l.pixels = under;
        l.stacked = true;
    }
    return l;
}

Drawing exitPicture(const QString &caption)
{
    return
        [caption](const QSize &button) { return paintExit(exitLayout(button, caption), caption); };
}

} // namespace Pictures
