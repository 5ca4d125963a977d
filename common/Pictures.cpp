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

Remembered *rememberedOf(QWidget *control)
{
    for (QObject *child : control->children())
        if (auto *r = dynamic_cast<Remembered *>(child))
            return r;
    return nullptr;
}

void draw(QWidget *control, const Drawing &drawing)
{
    const QPixmap picture = drawing(control->size());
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
    if (Remembered *old = rememberedOf(control))
        delete old;
    draw(control, drawing);
    new Remembered(control, std::move(drawing));
}

bool redraw(QWidget *control)
{
    const Remembered *r = rememberedOf(control);
    if (!r)
        return false;
    draw(control, r->drawing);
    return true;
}

QPixmap warning(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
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
    p.drawText(QRectF(o + QPointF(0, s * 0.25), QSizeF(s, s * 0.75)),
               Qt::AlignCenter,
               QStringLiteral("!"));
    return pm;
}

namespace {

QFont exitFont(int pixels)
{
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// The words' size on a picture of height h: a third of it, smaller when the words would not
// fit in `width`, never below 7 pixels.
int exitFontPixels(const QString &caption, int h, qreal width)
{
    int px = qMax(10, h / 3);
    while (px > 7 && QFontMetricsF(exitFont(px)).horizontalAdvance(caption) > width)
        --px;
    return px;
}

} // namespace

QPixmap exitButton(const QSize &size, const QString &caption)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = size.height();
    // A power symbol, then the words.
    const QRectF ring(h * 0.2, h * 0.2, h * 0.6, h * 0.6);
    p.setPen(QPen(QColor(192, 0, 0), qMax(2, h / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, 120 * 16, 300 * 16);
    p.drawLine(QPointF(ring.center().x(), h * 0.12), QPointF(ring.center().x(), h * 0.45));
    const QRectF words(h, 0, qMax(0, size.width() - h - 2), h);
    p.setFont(exitFont(exitFontPixels(caption, h, words.width())));
    p.setPen(Qt::black);
    // Words that still do not fit on one line at the smallest size take two.
    p.drawText(words, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, caption);
    return pm;
}

namespace {

// A button too narrow for the symbol and its words side by side: the symbol on top, the words
// under it, as large as the width lets them be.
QPixmap exitButtonStacked(const QSize &size, const QString &caption)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    int px = qMax(10, size.height() / 6);
    while (px > 7 && QFontMetricsF(exitFont(px)).horizontalAdvance(caption) > size.width())
        --px;
    const qreal wordsHeight = QFontMetricsF(exitFont(px)).height() + 2;
    const qreal s = qMin<qreal>(size.width(), size.height() - wordsHeight);
    const QRectF ring((size.width() - s * 0.6) / 2, s * 0.2, s * 0.6, s * 0.6);
    p.setPen(QPen(QColor(192, 0, 0), qMax(2.0, s / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, 120 * 16, 300 * 16);
    p.drawLine(QPointF(ring.center().x(), s * 0.12), QPointF(ring.center().x(), s * 0.45));
    p.setFont(exitFont(px));
    p.setPen(Qt::black);
    p.drawText(
        QRectF(0, s, size.width(), size.height() - s), Qt::AlignHCenter | Qt::AlignTop, caption);
    return pm;
}

} // namespace

Drawing exitPicture(const QString &caption)
{
    return [caption](const QSize &button) {
        const int h = button.height() - 8;
        // Words that would not fit beside the symbol even at the smallest size go under it.
        if (button.width() - 8 - h - 2 < QFontMetricsF(exitFont(7)).horizontalAdvance(caption))
            return exitButtonStacked(QSize(qMax(1, button.width() - 8), qMax(1, h)), caption);
        // A wide button keeps the picture's proportions rather than stretching its words, but
        // takes the width its words need where the button has it.
        const int words
            = qCeil(QFontMetricsF(exitFont(qMax(10, h / 3))).horizontalAdvance(caption));
        const QSize area(qMin(button.width() - 8, qMax(button.height() * 3, h + words + 4)), h);
        return exitButton(area, caption);
    };
}

} // namespace Pictures
