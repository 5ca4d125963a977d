#include "Pictures.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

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
    p.drawText(QRectF(o + QPointF(0, s * 0.25), QSizeF(s, s * 0.75)), Qt::AlignCenter, QStringLiteral("!"));
    return pm;
}

void setPicture(QAbstractButton *button, const QPixmap &picture)
{
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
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

} // namespace Pictures
