/*
 * Builds the launcher's borderless splash window from a fixed design in twips, paints its edition
 * banners and logo in code, and times its life. The constructor lays out the controls and gives
 * each image control a painter that takes the size. Form_Load stacks the three banners in one
 * place and keeps visible only the one whose edition equals m_tipoPrograma. It also titles the
 * window for that edition and starts Timer1, whose tick unloads the form after six seconds.
 * Meanwhile tr_saludo steps lb_saludo once through Saludos, one greeting a second, and
 * ajustarAncho widens each relabelled label about its designed centre.
 */
#include "frmSplash.h"

#include "Fabricante.h"
#include "Fonts.h"
#include "Pictures.h"
#include "Platform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// Labels that widen to their text, about their designed centre.
void ajustarAncho(QLabel *label)
{
    // Widths are compared in twips: the text's pixel advance plus 8 pixels of margin is scaled by
    // Platform::TwipsPerPixel before it meets the design width.
    const QRect diseno = Form::twipsGeometry(label);
    const int texto = (QFontMetrics(label->font()).horizontalAdvance(label->text()) + 8)
                      * Platform::TwipsPerPixel;
    // A text that fits leaves the design box alone, so this function only ever grows a label.
    if (texto <= diseno.width())
        return;
    // Example for lb_saludo (left 3165, width 3765): centre = 3165 + 1882 = 5047; a text of 4200
    // twips gets left 5047 - 2100 = 2947 and width 4200, keeping top and height.
    const int centro = diseno.left() + diseno.width() / 2;
    Form::setTwipsGeometry(label, QRect(centro - texto / 2, diseno.top(), texto, diseno.height()));
}

void dibujarFondo(QPainter &p, const QRectF &r, const QColor &a, const QColor &b)
{
    // The gradient runs diagonally, from a at the top left to b at the bottom right.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    QPainterPath marco;
    // Inset by one pixel so that the two-pixel white outline stays inside the pixmap; the corner
    // radius is 12% of the height, e.g. 12 px on a 100-px banner.
    marco.addRoundedRect(r.adjusted(1, 1, -1, -1), r.height() * 0.12, r.height() * 0.12);
    p.fillPath(marco, g);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.drawPath(marco);
}

void dibujarNombre(QPainter &p,
                   const QRectF &r,
                   const QString &grande,
                   const QString &pequeno,
                   const QColor &color)
{
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    // Sizes follow the banner height: the name is 30% of it and the line under it 13%.
    f.setPixelSize(int(r.height() * 0.30));
    p.setFont(f);
    // The text box starts at 1.05 heights, past the drawing square that Banner places from 0.12 to
    // 0.92 heights; on a 100-px-high banner the text starts at x 105 and leaves 15 px free on the
    // right.
    const QRectF texto(r.left() + r.height() * 1.05,
                       r.top() + r.height() * 0.16,
                       r.width() - r.height() * 1.2,
                       r.height() * 0.45);
    // A translucent black copy offset by two pixels is drawn first, so the coloured name lies over
    // its shadow.
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(texto.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, grande);
    p.setPen(color);
    p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, grande);
    f.setBold(false);
    f.setPixelSize(int(r.height() * 0.13));
    p.setFont(f);
    // The second line sits under the name box, whose bottom is 0.61 heights down, and is 0.25
    // heights tall; it keeps the name's colour pen.
    p.drawText(QRectF(texto.left(), texto.bottom(), texto.width(), r.height() * 0.25),
               Qt::AlignLeft | Qt::AlignVCenter,
               pequeno);
}

// A burger and its drink.
void dibujarComidaRapida(QPainter &p, const QRectF &zona)
{
    // Every figure is scaled by the zone's width; Banner passes a square zone, so the width serves
    // for both axes.
    const qreal w = zona.width();
    const qreal x = zona.left();
    const qreal y = zona.top();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xA3, 0x3D));
    // Chord angles are in sixteenths of a degree: 0 to 180*16 keeps the upper half of the ellipse,
    // a dome from y 0.10w to 0.375w.
    p.drawChord(QRectF(x, y + w * 0.10, w * 0.8, w * 0.55), 0, 180 * 16);
    p.setBrush(QColor(0x5B, 0xB3, 0x3A));
    // The three bands stack without gaps at 0.36–0.43, 0.43–0.53 and 0.53–0.66 of the width; the
    // first reaches 0.02w past the dome on each side.
    p.drawRoundedRect(QRectF(x - w * 0.02, y + w * 0.36, w * 0.84, w * 0.07), 4, 4);
    p.setBrush(QColor(0x6B, 0x3A, 0x1E));
    p.drawRoundedRect(QRectF(x + w * 0.01, y + w * 0.43, w * 0.78, w * 0.10), 6, 6);
    p.setBrush(QColor(0xE8, 0xA3, 0x3D));
    p.drawRoundedRect(QRectF(x, y + w * 0.53, w * 0.8, w * 0.13), 8, 8);
    p.setBrush(QColor(255, 255, 255, 200));
    // Five small ellipses spread across the dome, alternating between two heights by i % 2 (0.22w
    // and 0.27w).
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(
            QRectF(x + w * (0.18 + i * 0.1), y + w * (0.22 + (i % 2) * 0.05), w * 0.03, w * 0.02));
}

// Knife and fork on a plate.
void dibujarRestaurante(QPainter &p, const QRectF &zona)
{
    const qreal w = zona.width();
    // Plate centre at (0.45w, 0.4w); the outer disc has radius 0.33w and the inner 0.22w, leaving
    // a rim of 0.11w.
    const QPointF c = zona.topLeft() + QPointF(w * 0.45, w * 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(c, w * 0.33, w * 0.33);
    p.setBrush(QColor(0xE9, 0xE2, 0xD6));
    p.drawEllipse(c, w * 0.22, w * 0.22);
    p.setBrush(QColor(0xD9, 0xD9, 0xD9));
    // The two bars flank the plate, the left one from 0.48w left of the centre and the right one
    // from 0.42w right of it, both 0.62w tall, running from 0.30w above the centre to 0.32w below
    // it.
    p.drawRoundedRect(QRectF(c.x() - w * 0.48, c.y() - w * 0.30, w * 0.05, w * 0.62), 3, 3);
    p.drawRoundedRect(QRectF(c.x() + w * 0.42, c.y() - w * 0.30, w * 0.06, w * 0.62), 3, 3);
}

// A cocktail glass.
void dibujarCopas(QPainter &p, const QRectF &zona)
{
    const qreal w = zona.width();
    const QPointF o = zona.topLeft();
    QPainterPath copa;
    // Bowl: a triangle whose top edge spans 0.05w–0.75w and whose apex at (0.40w, 0.42w) is where
    // the stem starts.
    copa.moveTo(o + QPointF(w * 0.05, w * 0.05));
    copa.lineTo(o + QPointF(w * 0.75, w * 0.05));
    copa.lineTo(o + QPointF(w * 0.40, w * 0.42));
    copa.closeSubpath();
    // The white pen set here also draws the stem and foot lines and outlines the round garnish.
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.setBrush(QColor(0xF0, 0x5A, 0x9A, 200));
    p.drawPath(copa);
    p.drawLine(o + QPointF(w * 0.40, w * 0.42), o + QPointF(w * 0.40, w * 0.66));
    p.drawLine(o + QPointF(w * 0.24, w * 0.66), o + QPointF(w * 0.56, w * 0.66));
    p.setBrush(QColor(0xB5, 0xE0, 0x3C));
    p.drawEllipse(o + QPointF(w * 0.62, w * 0.08), w * 0.07, w * 0.07);
}

// The system's face colour, as a colour number (red in the low byte).
qint64 colorCara()
{
    const QColor c = QApplication::palette().color(QPalette::Button);
    // Blue is widened to qint64 before its shift; e.g. red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    return c.red() | (c.green() << 8) | (qint64(c.blue()) << 16);
}

} // namespace

frmSplash::frmSplash(const QString &tipoPrograma, QWidget *parent)
    : Form(parent)
    , m_tipoPrograma(tipoPrograma)
{
    // Design sizes and positions are in twips; the frame frCabecera covers the full 10185 x 7710
    // form with the palette colour from colorCara, above the form's own backColor.
    FormSpec diseno;
    diseno.name = QStringLiteral("frmSplash");
    diseno.width = 10185;
    diseno.height = 7710;
    diseno.backColor = 0xC3977A;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.closableByKeyboard = false; // it takes no input

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent;
    // centrado adds centring to transparency for most labels; texto appears only on the bottom
    // line, combined with right alignment.
    const unsigned centrado = ControlFlag::Transparent | ControlFlag::Centred;
    // clang-format off
    build(diseno,
          {
              {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 10185,
               .height = 7710, .backColor = colorCara(), .flags = ControlFlag::NoBorder},
              {.name = "Image2", .kind = ControlKind::Image, .container = "frCabecera", .left = 1125, .top = 285,
               .width = 7815, .height = 1965},
              {.name = "Image3", .kind = ControlKind::Image, .container = "frCabecera", .left = 1140, .top = 2460,
               .width = 7830, .height = 1950},
              {.name = "Image4", .kind = ControlKind::Image, .container = "frCabecera", .left = 1140, .top = 4620,
               .width = 7830, .height = 1950},
              {.name = "lb_titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Tezmarin",
               .left = 3105, .top = 2355, .width = 3810, .height = 720, .font = {verdana, 30},
               .foreColor = 0x400000, .flags = centrado},
              {.name = "lb_saludo", .kind = ControlKind::Label, .container = "frCabecera",
               .caption = "* * Bienvenido * *", .left = 3165, .top = 3165, .width = 3765, .height = 435,
               .font = {verdana, 18, true}, .foreColor = 0xC0, .flags = centrado},
              {.name = "frtitulos_3", .kind = ControlKind::Frame, .container = "frCabecera", .left = 3135,
               .top = 3690, .width = 6615, .height = 2190, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
              {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "frtitulos_3", .caption = NombreFabricante(),
               .left = 1500, .top = 105, .width = 3585, .height = 630, .font = {verdana, 26.25, true},
               .foreColor = 0x800000, .flags = centrado, .index = 0},
              {.name = "lbl_direccion", .kind = ControlKind::Label, .container = "frtitulos_3",
               .caption = DireccionFabricante(), .left = 240, .top = 930,
               .width = 6135, .height = 240, .font = {verdana, 8.25}, .flags = centrado},
              {.name = "lbl_web", .kind = ControlKind::Label, .container = "frtitulos_3",
               .caption = WebFabricante(), .left = 240, .top = 1165, .width = 6135, .height = 240,
               .font = {verdana, 8.25}, .flags = centrado},
              {.name = "lbl_correo", .kind = ControlKind::Label, .container = "frtitulos_3",
               .caption = CorreoFabricante(QStringLiteral("ventas")), .left = 240, .top = 1400, .width = 6135, .height = 240,
               .font = {verdana, 8.25}, .flags = centrado},
              {.name = "lbl_telefono", .kind = ControlKind::Label, .container = "frtitulos_3",
               .caption = "Tel. 900 000 000", .left = 240, .top = 1635, .width = 6135, .height = 300,
               .font = {verdana, 9.75, true}, .flags = centrado},
              {.name = "Image5", .kind = ControlKind::Image, .container = "frCabecera", .left = 810, .top = 3960,
               .width = 1575, .height = 1320},
              {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Presenta...",
               .left = 4890, .top = 5910, .width = 3975, .height = 375,
               .font = {QStringLiteral("Times New Roman"), 15.75, true, true}, .foreColor = 0x800000,
               .flags = centrado, .index = 1},
              {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "frCabecera",
               .caption = NombreFabricante() + QStringLiteral(". Todos los derechos reservados. Prohibida la copia o distribución sin permiso."),
               .left = 2460, .top = 7095, .width = 7485, .height = 405, .font = {verdana, 8.25},
               .foreColor = 0x400000, .flags = texto | ControlFlag::RightAligned, .index = 2},
              {.name = "Timer1", .kind = ControlKind::Timer},
              {.name = "tr_saludo", .kind = ControlKind::Timer, .interval = 1000},
          });
    // clang-format on

    const struct
    {
        const char *imagen;
        const char *edicion;
    } banners[] = {{"Image2", "RESTAURANTE"}, {"Image3", "COPAS"}, {"Image4", "FASTFOOD"}};
    // Each image gets a painter that takes the size instead of a finished pixmap; the edition
    // string is captured by value because the local QString ends with each loop iteration.
    for (const auto &b : banners) {
        const QString edicion = QString::fromLatin1(b.edicion);
        Pictures::setPicture(control(QString::fromLatin1(b.imagen)),
                             [edicion](const QSize &size) { return Banner(edicion, size); });
    }
    // Logo is passed as a plain function of the size, the same form as the banner lambdas.
    Pictures::setPicture(control(QStringLiteral("Image5")), &frmSplash::Logo);

    // Timer1 has no interval in the design; Form_Load sets one and starts it.
    onTimer(QStringLiteral("Timer1"), &frmSplash::Timer1_Timer);
    onTimer(QStringLiteral("tr_saludo"), &frmSplash::tr_saludo_Timer);
}

// The list order is the cycle order; the first entry equals lb_saludo's design caption, which
// tr_saludo_Timer must find in this list to advance.
QStringList frmSplash::Saludos()
{
    return {QStringLiteral("* * Bienvenido * *"),
            QStringLiteral("* * Welcome * *"),
            QStringLiteral("* * Benvenuto * *"),
            QStringLiteral("* * Bienvenue * *"),
            QStringLiteral("* * Boa vinda * *")};
}

void frmSplash::Form_Load()
{
    setCursor(Qt::WaitCursor);

    // Image3 and Image4 take Image2's top-left corner and keep their own sizes, so whichever
    // banner stays visible appears in the same place.
    auto *image2 = control(QStringLiteral("Image2"));
    for (const char *nombre : {"Image3", "Image4"}) {
        QWidget *imagen = control(QString::fromLatin1(nombre));
        const QRect r = twipsGeometry(imagen);
        setTwipsGeometry(imagen, QRect(twipsGeometry(image2).topLeft(), r.size()));
    }

    QTimer *cierre = timer(QStringLiteral("Timer1"));
    cierre->setTimerType(Qt::PreciseTimer); // six seconds, not "about six"
    cierre->setInterval(6000);
    cierre->start();

    const struct
    {
        const char *edicion;
        const char *titulo;
        const char *banner;
    } ediciones[] = {
        {"RESTAURANTE", "Merlux - Hosteleria", "Image2"},
        {"COPAS", "Merlux - Copas - Discos - Pubs", "Image3"},
        {"FASTFOOD", "Merlux - Fast Food", "Image4"},
    };
    // An edition outside this table matches no row: the title keeps its design caption "Tezmarin"
    // and no banner's visibility is changed.
    auto *titulo = ctl<QLabel>(QStringLiteral("lb_titulo"));
    for (const auto &e : ediciones) {
        if (m_tipoPrograma != QLatin1String(e.edicion))
            continue;
        titulo->setText(QString::fromUtf8(e.titulo));
        // Only the banner named in the matching row stays visible; qstrcmp compares the two C
        // strings by content.
        for (const char *imagen : {"Image2", "Image3", "Image4"})
            control(QString::fromLatin1(imagen))->setVisible(qstrcmp(imagen, e.banner) == 0);
    }
    applyColours(titulo, ControlKind::Label, 0x400000, -1, colourFlags(titulo));
    // Widening runs after the new title is set, so it measures the edition's title rather than the
    // design caption.
    ajustarAncho(titulo);
    ajustarAncho(ctl<QLabel>(QStringLiteral("lb_saludo")));
}

void frmSplash::Form_Activate()
{
    // The start sequence lets no paint through until later: show now.
    repaint();
}

void frmSplash::Timer1_Timer()
{
    // Ends the splash six seconds after Form_Load started Timer1.
    unload();
}

void frmSplash::tr_saludo_Timer()
{
    auto *saludo = ctl<QLabel>(QStringLiteral("lb_saludo"));
    const QStringList saludos = Saludos();
    // The position comes from the label's current text; a text not in Saludos gives i = -1 and
    // leaves the label as it is, while the timer keeps ticking to no effect.
    const int i = int(saludos.indexOf(saludo->text()));
    if (i < 0)
        return;
    // Example: from "* * Boa vinda * *" (i = 4) the next is (4 + 1) % 5 = 0, the first greeting,
    // and the check below stops the timer; a full round takes five ticks of 1000 ms.
    saludo->setText(saludos.at((i + 1) % saludos.size()));
    ajustarAncho(saludo);
    // Once round the languages, then at rest on the first.
    if (i == saludos.size() - 1)
        timer(QStringLiteral("tr_saludo"))->stop();
}

QPixmap frmSplash::Banner(const QString &edicion, const QSize &size)
{
    // expandedTo(1, 1) keeps a zero or negative size from giving a null pixmap to paint on.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(pm.size()));
    // Drawing square of side 0.80 heights at (0.12, 0.14) heights; on a 100-px-high banner it
    // spans x 12–92 and y 14–94.
    const QRectF dibujo(r.left() + r.height() * 0.12,
                        r.top() + r.height() * 0.14,
                        r.height() * 0.80,
                        r.height() * 0.80);
    if (edicion == QLatin1String("RESTAURANTE")) {
        dibujarFondo(p, r, QColor(0x7A, 0x1F, 0x2B), QColor(0xC2, 0x4A, 0x3A));
        dibujarRestaurante(p, dibujo);
        dibujarNombre(p,
                      r,
                      QStringLiteral("HOSTELERIA"),
                      QStringLiteral("Restaurantes · Cafeterías · Hoteles"),
                      QColor(0xFF, 0xF4, 0xE0));
    } else if (edicion == QLatin1String("COPAS")) {
        dibujarFondo(p, r, QColor(0x24, 0x13, 0x5F), QColor(0x8E, 0x2D, 0xA8));
        dibujarCopas(p, dibujo);
        dibujarNombre(p,
                      r,
                      QStringLiteral("COPAS"),
                      QStringLiteral("Discotecas · Pubs · Bares de copas"),
                      QColor(0xF5, 0xE9, 0xFF));
    } else {
        // Any edition other than the two above, FASTFOOD included, gets these colours and the
        // burger.
        dibujarFondo(p, r, QColor(0xD6, 0x3A, 0x12), QColor(0xF6, 0xB1, 0x1C));
        dibujarComidaRapida(p, dibujo);
        dibujarNombre(p,
                      r,
                      QStringLiteral("FAST FOOD"),
                      QStringLiteral("Hamburgueserías · Pizzerías · Bocaterías"),
                      QColor(0xFF, 0xFF, 0xFF));
    }
    return pm;
}

QPixmap frmSplash::Logo(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The logo is a circle in a centred square of 92% of the shorter side; e.g. 100 x 80 gives a
    // side of 73.6 at (13.2, 3.2).
    const qreal lado = qMin(pm.width(), pm.height()) * 0.92;
    const QRectF r((pm.width() - lado) / 2, (pm.height() - lado) / 2, lado, lado);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x00, 0x2E, 0x80));
    g.setColorAt(1, QColor(0x1F, 0x7A, 0xC8));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    // A white ring inset by 8% of the side, drawn with a pen 4% of the side wide; the letter below
    // is 55% of the side.
    p.setPen(QPen(QColor(255, 255, 255, 180), lado * 0.04));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(lado * 0.08, lado * 0.08, -lado * 0.08, -lado * 0.08));
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(int(lado * 0.55));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}
