/*
 * Draws the main-menu pictures with QPainter onto transparent or white pixmaps, so no image files
 * are needed. Each button picture is a lambda in a name-keyed map that paints on a 100 x 100
 * square. boton() rejects unusable sizes, serves the exit and help buttons itself, and passes
 * every other name with the map to Pictures::byName. logoFabricante() and franja() scale their
 * shapes from the requested size. Colours, pen and lettering come from Pictures through the short
 * aliases at the top.
 */
#include "MenuDibujos.h"

#include "Fabricante.h"
#include "Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <functional>
#include <map>

namespace MenuDibujos {

namespace {

// References, not copies: each alias reads the Pictures colour each time it is used.
const QColor &kTrazo = Pictures::Stroke;
const QColor &kAzul = Pictures::Blue;
const QColor &kVerde = Pictures::Green;
const QColor &kNaranja = Pictures::Orange;
const QColor &kRojo = Pictures::Red;
const QColor &kAmarillo = Pictures::Yellow;
const QColor &kGris = Pictures::Grey;

using Dibujo = std::function<void(QPainter &)>;

QPen trazo(qreal ancho = 4)
{
    return Pictures::strokePen(ancho);
}

// A head-and-shoulders figure scaled about `centro`. The head has radius 11·escala and sits
// 18·escala above the centre. The body runs between the points ±24·escala at 26·escala below, with
// a curved top. For example, at escala 1.4 around (50,56) the head is centred at (50,30.8) with
// radius 15.4.
void persona(QPainter &p, QPointF centro, qreal escala, const QColor &color)
{
    p.setPen(trazo(3));
    p.setBrush(color);
    p.drawEllipse(centro + QPointF(0, -18 * escala), 11 * escala, 11 * escala);
    QPainterPath cuerpo;
    cuerpo.moveTo(centro + QPointF(-24 * escala, 26 * escala));
    cuerpo.cubicTo(centro + QPointF(-24 * escala, -6 * escala),
                   centro + QPointF(24 * escala, -6 * escala),
                   centro + QPointF(24 * escala, 26 * escala));
    cuerpo.closeSubpath();
    p.drawPath(cuerpo);
}

void texto(QPainter &p,
           const QRectF &r,
           const QString &t,
           qreal altura,
           const QColor &color,
           bool negrita = true)
{
    Pictures::lettering(p, r, t, altura, color, negrita);
}

// Each picture is drawn on a square of 100 x 100.
const std::map<QString, Dibujo> &dibujos()
{
    // Function-local static: the map is built on the first call and then shared by every later
    // call.
    static const std::map<QString, Dibujo> todos = {
        {QStringLiteral("cmd_proveedores"),
         [](QPainter &p) { // a delivery van
             p.setPen(trazo());
             p.setBrush(kAzul);
             p.drawRoundedRect(QRectF(8, 30, 52, 38), 4, 4);
             p.setBrush(kAmarillo);
             QPainterPath cabina;
             cabina.moveTo(60, 42);
             cabina.lineTo(80, 42);
             cabina.lineTo(92, 56);
             cabina.lineTo(92, 68);
             cabina.lineTo(60, 68);
             cabina.closeSubpath();
             p.drawPath(cabina);
             p.setBrush(kTrazo);
             p.drawEllipse(QPointF(26, 72), 8, 8);
             p.drawEllipse(QPointF(76, 72), 8, 8);
         }},
        {QStringLiteral("cmd_productos"),
         [](QPainter &p) { // a bottle and a plate
             p.setPen(trazo());
             p.setBrush(kVerde);
             QPainterPath botella;
             botella.moveTo(28, 12);
             botella.lineTo(38, 12);
             botella.lineTo(38, 30);
             botella.cubicTo(50, 36, 48, 44, 48, 50);
             botella.lineTo(48, 86);
             botella.lineTo(18, 86);
             botella.lineTo(18, 50);
             botella.cubicTo(18, 44, 16, 36, 28, 30);
             botella.closeSubpath();
             p.drawPath(botella);
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(50, 56, 44, 28));
             p.setBrush(kNaranja);
             p.drawEllipse(QRectF(60, 62, 24, 14));
         }},
        {QStringLiteral("cmd_familias"),
         [](QPainter &p) { // four groups
             p.setPen(trazo(3));
             const QColor colores[] = {kAzul, kVerde, kNaranja, kRojo};
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(colores[i]);
                 // Two by two grid: i % 2 picks the column and i / 2 the row, so i = 3 gives the
                 // square at (52,52).
                 p.drawRoundedRect(QRectF(12 + (i % 2) * 40, 12 + (i / 2) * 40, 34, 34), 6, 6);
             }
         }},
        {QStringLiteral("cmd_empleados"),
         [](QPainter &p) { persona(p, QPointF(50, 56), 1.4, kAzul); }},
        {QStringLiteral("cmd_clientes"),
         [](QPainter &p) {
             // The smaller grey figure is painted first, so the larger orange one in front
             // overlaps it.
             persona(p, QPointF(66, 52), 1.1, kGris);
             persona(p, QPointF(38, 60), 1.25, kNaranja);
         }},
        {QStringLiteral("cmdmenuentradas"),
         [](QPainter &p) { // a ticket
             p.setPen(trazo());
             p.setBrush(kAmarillo);
             QPainterPath entrada;
             entrada.addRoundedRect(QRectF(8, 26, 84, 48), 6, 6);
             QPainterPath muescas;
             muescas.addEllipse(QPointF(8, 50), 8, 8);
             muescas.addEllipse(QPointF(92, 50), 8, 8);
             // Removing the two circles centred on the side edges cuts a half-round notch into
             // each end of the ticket.
             p.drawPath(entrada.subtracted(muescas));
             p.setPen(QPen(kTrazo, 2, Qt::DashLine));
             p.drawLine(QPointF(66, 30), QPointF(66, 70));
             texto(p, QRectF(16, 30, 48, 40), QStringLiteral("IN"), 22, kTrazo);
         }},
        {QStringLiteral("cmd_caja"),
         [](QPainter &p) { // a cash register
             p.setPen(trazo());
             p.setBrush(kGris);
             p.drawRect(QRectF(18, 16, 46, 18));
             p.setBrush(kAzul);
             QPainterPath cuerpo;
             cuerpo.moveTo(14, 40);
             cuerpo.lineTo(86, 40);
             cuerpo.lineTo(92, 74);
             cuerpo.lineTo(8, 74);
             cuerpo.closeSubpath();
             p.drawPath(cuerpo);
             p.setBrush(Qt::white);
             for (int fila = 0; fila < 2; ++fila)
                 for (int col = 0; col < 4; ++col)
                     p.drawRect(QRectF(22 + col * 15, 46 + fila * 12, 9, 7));
             p.setBrush(kTrazo);
             p.drawRect(QRectF(8, 76, 84, 12));
         }},
        {QStringLiteral("cmd_stock"),
         [](QPainter &p) { // stacked boxes
             p.setPen(trazo(3));
             p.setBrush(kNaranja);
             p.drawRect(QRectF(10, 52, 38, 36));
             p.drawRect(QRectF(52, 52, 38, 36));
             p.drawRect(QRectF(31, 14, 38, 36));
             p.setPen(QPen(kTrazo, 2));
             p.drawLine(QPointF(29, 52), QPointF(29, 62));
             p.drawLine(QPointF(71, 52), QPointF(71, 62));
             p.drawLine(QPointF(50, 14), QPointF(50, 24));
         }},
        {QStringLiteral("cmd_configuracion"),
         [](QPainter &p) { // a cog wheel
             QPainterPath rueda;
             const QPointF c(50, 50);
             // Eight teeth, one every 45 degrees. Each rectangle spans radius 26 to 42, so it
             // overlaps the rim of radius 30 and joins it once the path is merged.
             for (int i = 0; i < 8; ++i) {
                 QTransform t;
                 t.translate(c.x(), c.y());
                 t.rotate(i * 45);
                 QPainterPath diente;
                 diente.addRect(QRectF(-7, -42, 14, 16));
                 rueda.addPath(t.map(diente));
             }
             rueda.addEllipse(c, 30, 30);
             rueda.setFillRule(Qt::WindingFill);
             QPainterPath hueco;
             hueco.addEllipse(c, 12, 12);
             p.setPen(trazo(3));
             p.setBrush(kGris);
             // simplified() merges the teeth and rim into one outline, using the winding fill set
             // above, so the stroke follows only the outer edge. Subtracting the hole afterwards
             // keeps the centre open.
             p.drawPath(rueda.simplified().subtracted(hueco));
         }},
        {QStringLiteral("cmd_listados"),
         [](QPainter &p) { // a printed listing
             p.setPen(trazo());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(20, 8, 60, 84));
             p.setPen(QPen(kAzul, 5, Qt::SolidLine, Qt::RoundCap));
             for (int i = 0; i < 5; ++i)
                 p.drawLine(QPointF(30, 24 + i * 13), QPointF(i % 2 ? 58 : 70, 24 + i * 13));
         }},
        {QStringLiteral("cmd_acercade"),
         [](QPainter &p) {
             p.setPen(trazo());
             p.setBrush(kAzul);
             p.drawEllipse(QPointF(50, 50), 40, 40);
             texto(p, QRectF(10, 10, 80, 80), QStringLiteral("i"), 52, Qt::white);
         }},
        {QStringLiteral("command3"),
         [](QPainter &p) { // a key
             p.setPen(trazo());
             p.setBrush(kAmarillo);
             QPainterPath llave;
             llave.addEllipse(QPointF(30, 50), 20, 20);
             // The shaft runs right from the ring. The two small rectangles hanging below it are
             // the bit's teeth.
             llave.addRect(QRectF(46, 45, 46, 10));
             llave.addRect(QRectF(72, 55, 8, 14));
             llave.addRect(QRectF(84, 55, 8, 10));
             // Winding fill plus simplified() fuses the ring, shaft and teeth into one outline
             // before the eye hole is cut out.
             llave.setFillRule(Qt::WindingFill);
             QPainterPath ojo;
             ojo.addEllipse(QPointF(26, 50), 7, 7);
             p.drawPath(llave.simplified().subtracted(ojo));
         }},
        {QStringLiteral("cmdmostrarayudaconexion"),
         [](QPainter &p) {
             p.setPen(trazo(6));
             p.setBrush(kAmarillo);
             p.drawEllipse(QPointF(50, 50), 42, 42);
             texto(p, QRectF(8, 8, 84, 84), QStringLiteral("?"), 64, kTrazo);
         }},
        {QStringLiteral("command9"),
         [](QPainter &p) { // two arrows turning round: updates
             const QPointF c(50, 50);
             const qreal radio = 30;
             p.setPen(QPen(kTrazo, 13, Qt::SolidLine, Qt::FlatCap));
             p.setBrush(Qt::NoBrush);
             const QRectF r(c.x() - radio, c.y() - radio, 2 * radio, 2 * radio);
             // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock.
             // Each arc covers 115 degrees: 50 to 165, and 230 to 345. This leaves two 65-degree
             // gaps.
             p.drawArc(r, 50 * 16, 115 * 16);
             p.drawArc(r, 230 * 16, 115 * 16);
             // A head at the leading end of each arc, both turning clockwise.
             p.setPen(Qt::NoPen);
             p.setBrush(kTrazo);
             for (const qreal grados : {50.0, 230.0}) {
                 const qreal a = qDegreesToRadians(grados);
                 // Screen y grows downwards, hence the negated sine. `avance` is the clockwise
                 // tangent at that point. The triangle's tip lies 22 along it, and its base is 17
                 // to either side of the point along the radius.
                 const QPointF punto = c + radio * QPointF(std::cos(a), -std::sin(a));
                 const QPointF avance(std::sin(a), std::cos(a));
                 const QPointF fuera(std::cos(a), -std::sin(a));
                 p.drawPolygon(
                     QPolygonF{punto + 22 * avance, punto + 17 * fuera, punto - 17 * fuera});
             }
         }},
    };
    return todos;
}

// The exit button: the power sign and the word, sized to the button.
QPixmap salida(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    // The ring is 0.6·h square and starts 0.18·h from the left. For h = 48 it is 28.8 wide at
    // (8.64, 9.6), with a pen of max(2, 4) = 4.
    const QRectF anillo(h * 0.18, h * 0.2, h * 0.6, h * 0.6);
    p.setPen(QPen(kRojo, qMax<qreal>(2, h / 12), Qt::SolidLine, Qt::RoundCap));
    // Starting at 120 degrees and sweeping 300 degrees leaves a 60-degree gap centred on the top.
    // The vertical bar drawn next passes through that gap.
    p.drawArc(anillo, 120 * 16, 300 * 16);
    p.drawLine(QPointF(anillo.center().x(), h * 0.12), QPointF(anillo.center().x(), h * 0.45));
    // The word fills the width to the right of the sign, from 0.9·h on, in letters 0.36·h high.
    texto(p,
          QRectF(h * 0.9, 0, size.width() - h * 0.9, h),
          QStringLiteral("Salir"),
          h * 0.36,
          kTrazo);
    return pm;
}

} // namespace

QPixmap boton(const QString &nombre, const QSize &size)
{
    // A null pixmap comes back before any painter is opened on a zero or negative size.
    if (!size.isValid() || size.isEmpty())
        return {};
    // Both special names are matched without regard to case, so "LBL_SALIR" also gets the exit
    // picture.
    if (nombre.compare(QLatin1String("lbl_Salir"), Qt::CaseInsensitive) == 0)
        return salida(size);
    if (nombre.compare(QLatin1String("cmdAyuda"), Qt::CaseInsensitive) == 0)
        return Pictures::help(size);
    return Pictures::byName(dibujos(), nombre, size);
}

QPixmap logoFabricante(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The emblem: a "K" on a rounded square, the name beside and under it.
    const qreal lado = qMin(h * 0.55, w * 0.4);
    const QRectF emblema((w - lado) / 2, h * 0.1, lado, lado);
    QLinearGradient g(emblema.topLeft(), emblema.bottomRight());
    g.setColorAt(0, kAzul);
    g.setColorAt(1, kVerde);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(emblema, lado * 0.18, lado * 0.18);
    texto(p, emblema, QStringLiteral("K"), lado * 0.7, Qt::white);
    texto(p, QRectF(0, h * 0.68, w, h * 0.28), NombreFabricante(), h * 0.2, kTrazo);
    return pm;
}

QPixmap franja(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // Two soft waves, lighter at the top, that run into the bar below.
    for (int capa = 0; capa < 2; ++capa) {
        QPainterPath ola;
        // The first, lighter wave sits higher (0.35·h) and the second lower (0.6·h), so the second
        // is painted over the bottom of the first.
        const qreal base = h * (capa == 0 ? 0.35 : 0.6);
        ola.moveTo(0, h);
        ola.lineTo(0, base);
        for (int i = 0; i <= 4; ++i) {
            const qreal x0 = w * i / 4.0;
            const qreal x1 = w * (i + 1) / 4.0;
            // Each quarter-width segment bends up to 0.25·h above and below its base line, making
            // one S-shaped swell per segment.
            ola.cubicTo(QPointF(x0 + (x1 - x0) / 3, base - h * 0.25),
                        QPointF(x0 + 2 * (x1 - x0) / 3, base + h * 0.25),
                        QPointF(x1, base));
        }
        ola.lineTo(w, h);
        ola.closeSubpath();
        QColor c = capa == 0 ? kAzul : kVerde;
        // Alpha 60 and 90 of 255 keep both layers see-through, so whatever lies beneath shows
        // through the strip.
        c.setAlpha(capa == 0 ? 60 : 90);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(ola);
    }
    return pm;
}

} // namespace MenuDibujos
