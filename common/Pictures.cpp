#include "Pictures.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

namespace {

// How a control's picture is drawn, kept as a child of the control so it goes with it.
class Remembered : public QObject
{
public:
    Remembered(QWidget *control, Drawing drawing)
        : QObject(control)
        , drawing(std::move(drawing))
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
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(int(s * 0.6));
    p.setFont(f);
    p.drawText(QRectF(o + QPointF(0, s * 0.25), QSizeF(s, s * 0.75)),
               Qt::AlignCenter,
               QStringLiteral("!"));
    return pm;
}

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
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(qMax(10, h / 3));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(h, 0, size.width() - h, h), Qt::AlignVCenter | Qt::AlignLeft, caption);
    return pm;
}

Drawing exitPicture(const QString &caption)
{
    return [caption](const QSize &button) {
        // A wide button keeps the picture's proportions rather than stretching its words.
        const QSize area(qMin(button.width() - 8, button.height() * 3), button.height() - 8);
        return exitButton(area, caption);
    };
}

} // namespace Pictures
