/*
 * Draws the Stock menu's pictures at run time with QPainter, each in design coordinates that
 * Pictures scales to the requested size. boton looks a control name up in a static table of
 * drawing lambdas, and the help button goes to Pictures::help instead. almacen draws the warehouse
 * for the branding box, and estandar wraps one of the style's standard icons as a
 * Pictures::Drawing. The small helpers caja, flecha and tablilla draw the boxes, arrows and
 * clipboards that several pictures share.
 */
#include "DibujosStock.h"

#include "Pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace DibujosStock {

namespace {

using Pictures::Blue;
using Pictures::Green;
using Pictures::Grey;
using Pictures::Orange;
using Pictures::Red;
using Pictures::Stroke;
using Pictures::Yellow;

// Width 4 is the outline most pictures use; boxes, arrows and the clipboard lines ask for other
// widths.
QPen trazo(qreal ancho = 4)
{
    return Pictures::strokePen(ancho);
}

// A closed box seen from the front, its lid's seam across the top.
void caja(QPainter &p, const QRectF &r, const QColor &color)
{
    // The outline is drawn before the fill so that the seam lands on top of it. The seam is a
    // thinner Stroke line from the top centre down a quarter of the height: for r = (16, 50, 68,
    // 42) it runs from (50, 50) to (50, 60.5).
    p.setPen(trazo(3));
    p.setBrush(color);
    p.drawRect(r);
    p.setPen(QPen(Stroke, 2));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + r.height() / 4));
}

// A thick arrow from `desde` to `hasta`.
void flecha(QPainter &p, QPointF desde, QPointF hasta, const QColor &color)
{
    // The direction is divided by the distance between the points, so `desde` and `hasta` must
    // differ.
    const QLineF eje(desde, hasta);
    const QPointF unidad = (hasta - desde) / eje.length();
    const QPointF normal(-unidad.y(), unidad.x());
    // The shaft is 14 wide (7 each side) and the head is 32 wide, starting 20 back from the tip.
    const qreal cuerpo = 7;
    const qreal punta = 16;
    const QPointF base = hasta - unidad * 20;
    // For (50, 4) to (50, 56), the unit vector is (0, 1), the normal is (-1, 0) and the base is
    // (50, 36). That gives (43,4), (43,36), (34,36), (50,56), (66,36), (57,36), (57,4): up one
    // side of the shaft, out to a barb, the tip, the other barb, then back.
    QPolygonF forma{desde + normal * cuerpo,
                    base + normal * cuerpo,
                    base + normal * punta,
                    hasta,
                    base - normal * punta,
                    base - normal * cuerpo,
                    desde - normal * cuerpo};
    p.setPen(trazo(3));
    p.setBrush(color);
    p.drawPolygon(forma);
}

// A clipboard with its clip and a few written lines.
void tablilla(QPainter &p, const QColor &lineas)
{
    p.setPen(trazo());
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(18, 12, 64, 80), 6, 6);
    // The clip is drawn after the board so that it overlaps the board's top edge.
    p.setBrush(Grey);
    p.drawRoundedRect(QRectF(36, 6, 28, 14), 4, 4);
    p.setPen(QPen(lineas, 5, Qt::SolidLine, Qt::RoundCap));
    // The lines sit at y 34, 48, 62 and 76, all starting at x 30. Even rows end at 70 and odd rows
    // at 58, so the lengths alternate.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(30, 34 + i * 14), QPointF(i % 2 ? 58 : 70, 34 + i * 14));
}

// Each picture is drawn on a square of 100 x 100.
const Pictures::Designs &dibujos()
{
    // Built once on the first call and kept for the program's life; each entry pairs a control
    // name with a lambda that draws in the 100-unit square.
    static const Pictures::Designs todos = {
        {QStringLiteral("btnpedidos"), [](QPainter &p) { tablilla(p, Blue); }},
        {QStringLiteral("btnentrada"),
         [](QPainter &p) { // goods coming into a box
             caja(p, QRectF(16, 50, 68, 42), Orange);
             flecha(p, QPointF(50, 4), QPointF(50, 56), Green);
         }},
        {QStringLiteral("btnregularizacion"),
         [](QPainter &p) { // a balance
             p.setPen(trazo());
             p.drawLine(QPointF(50, 14), QPointF(50, 84));
             p.drawLine(QPointF(16, 26), QPointF(84, 26));
             p.setBrush(Grey);
             p.drawRect(QRectF(30, 84, 40, 8));
             p.setBrush(Blue);
             // Qt takes angles in sixteenths of a degree: a start of 180° with a span of 180°
             // keeps the lower half of the ellipse, the pan.
             p.drawChord(QRectF(4, 36, 32, 28), 180 * 16, 180 * 16);
             p.drawChord(QRectF(64, 36, 32, 28), 180 * 16, 180 * 16);
             p.drawLine(QPointF(16, 26), QPointF(8, 50));
             p.drawLine(QPointF(16, 26), QPointF(30, 50));
             p.drawLine(QPointF(84, 26), QPointF(70, 50));
             p.drawLine(QPointF(84, 26), QPointF(92, 50));
         }},
        {QStringLiteral("cmdmermas"),
         [](QPainter &p) { // a waste bin
             p.setPen(trazo());
             p.setBrush(Red);
             QPainterPath cubo;
             cubo.moveTo(24, 28);
             cubo.lineTo(76, 28);
             cubo.lineTo(70, 92);
             cubo.lineTo(30, 92);
             cubo.closeSubpath();
             p.drawPath(cubo);
             p.setBrush(Grey);
             p.drawRoundedRect(QRectF(16, 16, 68, 12), 4, 4);
             p.drawRect(QRectF(40, 8, 20, 8));
             p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
             for (const qreal x : {40.0, 50.0, 60.0})
                 p.drawLine(QPointF(x, 40), QPointF(x, 80));
         }},
        {QStringLiteral("bt_listado"),
         [](QPainter &p) { // a table of products
             p.setPen(trazo());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(10, 14, 80, 72));
             p.setBrush(Blue);
             p.drawRect(QRectF(10, 14, 80, 16));
             p.setPen(QPen(Stroke, 2));
             // The row rules fall at y 44, 58 and 72, below the blue header band that ends at y
             // 30.
             for (int i = 1; i < 4; ++i)
                 p.drawLine(QPointF(10, 30 + i * 14), QPointF(90, 30 + i * 14));
             p.drawLine(QPointF(50, 30), QPointF(50, 86));
             p.drawLine(QPointF(70, 30), QPointF(70, 86));
         }},
        {QStringLiteral("btncompras"),
         [](QPainter &p) { // what comes in and what goes out
             flecha(p, QPointF(8, 32), QPointF(92, 32), Green);
             flecha(p, QPointF(92, 70), QPointF(8, 70), Red);
         }},
        {QStringLiteral("btcitas"),
         [](QPainter &p) { // a cooking pot
             p.setPen(trazo());
             p.setBrush(Grey);
             p.drawRoundedRect(QRectF(16, 40, 68, 46), 8, 8);
             p.drawLine(QPointF(4, 50), QPointF(16, 50));
             p.drawLine(QPointF(84, 50), QPointF(96, 50));
             p.setBrush(Blue);
             p.drawRoundedRect(QRectF(12, 30, 76, 10), 4, 4);
             p.drawEllipse(QPointF(50, 24), 6, 6);
             p.setPen(QPen(Grey, 4, Qt::SolidLine, Qt::RoundCap));
             // Each arc is the left half of a 12 x 14 ellipse (from 90° over 180°), a wisp above
             // the lid at x 34 and 66.
             for (const qreal x : {34.0, 66.0})
                 p.drawArc(QRectF(x - 6, 4, 12, 14), 90 * 16, 180 * 16);
         }},
        {QStringLiteral("btninventario"),
         [](QPainter &p) { // a clipboard ticked off
             tablilla(p, Grey);
             p.setPen(QPen(Green, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF{QPointF(34, 58), QPointF(48, 74), QPointF(76, 38)});
         }},
        {QStringLiteral("btndevolucionproveedor"),
         [](QPainter &p) { // a box sent back
             caja(p, QRectF(40, 40, 52, 48), Orange);
             flecha(p, QPointF(60, 24), QPointF(4, 24), Blue);
         }},
        {QStringLiteral("btnproductos"),
         [](QPainter &p) { // a shelf running low
             p.setPen(trazo());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(14, 10, 44, 82));
             // The red fill is inset 2 units inside the shelf and has no pen, so the shelf's
             // outline stays whole around it.
             p.setPen(Qt::NoPen);
             p.setBrush(Red);
             p.drawRect(QRectF(16, 74, 40, 16));
             p.setPen(QPen(Stroke, 2, Qt::DashLine));
             p.drawLine(QPointF(14, 56), QPointF(58, 56));
             flecha(p, QPointF(78, 14), QPointF(78, 90), Red);
         }},
    };
    return todos;
}

} // namespace

QPixmap boton(const QString &nombre, const QSize &size)
{
    // The help button is matched without regard to case and never reaches the table.
    if (nombre.compare(QLatin1String("Bt_Ayuda"), Qt::CaseInsensitive) == 0)
        return Pictures::help(size);
    return Pictures::byName(dibujos(), nombre, size);
}

QPixmap almacen(const QSize &size)
{
    // The roof's peak is at (50, 10) and its eaves at y 40; the white doorway below holds the
    // boxes.
    return Pictures::onSquare(size, [](QPainter &p) {
        p.setPen(trazo());
        p.setBrush(Grey);
        QPainterPath nave;
        nave.moveTo(6, 40);
        nave.lineTo(50, 10);
        nave.lineTo(94, 40);
        nave.lineTo(94, 92);
        nave.lineTo(6, 92);
        nave.closeSubpath();
        p.drawPath(nave);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(22, 50, 56, 42));
        caja(p, QRectF(26, 70, 22, 20), Orange);
        caja(p, QRectF(52, 70, 22, 20), Orange);
        // The yellow box spans y 52 to 70, so it rests on the two orange boxes, whose tops are at
        // y 70.
        caja(p, QRectF(39, 52, 22, 18), Yellow);
    });
}

Pictures::Drawing estandar(QStyle::StandardPixmap cual)
{
    return [cual](const QSize &tam) {
        // Integer arithmetic on the smaller side, never below 8: a 60 x 45 button gives 45 * 2 / 3
        // = 30, and a 10 x 10 one gives 6, raised to 8.
        const int lado = qMax(8, qMin(tam.width(), tam.height()) * 2 / 3);
        return QApplication::style()->standardIcon(cual).pixmap(lado, lado);
    };
}

} // namespace DibujosStock
