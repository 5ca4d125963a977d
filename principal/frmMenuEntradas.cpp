/*
 * Shows a two-row menu. In each row, a picture button and a caption button both start the same
 * till program, closing a copy of it that still runs. An exit button unloads the menu. The two
 * pictures are painted at run time by dibujoEntrada and dibujoRopero, each at its button's size
 * less 16 pixels in both directions. When starting a till throws, the error is shown with the
 * program's name and the menu stays open.
 */
#include "frmMenuEntradas.h"

#include "CargaPrincipal.h"
#include "Fonts.h"
#include "Pictures.h"
#include "Platform.h"
#include "Programas.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// An admission ticket with its torn edge.
QPixmap dibujoEntrada(const QSize &size)
{
    // The ticket fills 84% of the width and the middle half of the height. Its notches are circles
    // of radius 8% of the height, centred on the ticket's left and right edges and subtracted from
    // it. For example, at 100×100 the ticket is (8, 25, 84, 50) with notch radius 8.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const QRectF r(w * 0.08, h * 0.25, w * 0.84, h * 0.5);
    QPainterPath ticket;
    ticket.addRoundedRect(r, h * 0.05, h * 0.05);
    QPainterPath muescas;
    muescas.addEllipse(QPointF(r.left(), r.center().y()), h * 0.08, h * 0.08);
    muescas.addEllipse(QPointF(r.right(), r.center().y()), h * 0.08, h * 0.08);
    p.fillPath(ticket.subtracted(muescas), QColor(0xE0, 0x8E, 0x1B));
    // A dashed white perforation at 70% of the ticket's width, inset 4 pixels top and bottom. The
    // pen is at least 1 pixel wide.
    p.setPen(QPen(Qt::white, qMax<qreal>(1, w / 60), Qt::DashLine));
    p.drawLine(QPointF(r.left() + r.width() * 0.7, r.top() + 4),
               QPointF(r.left() + r.width() * 0.7, r.bottom() - 4));
    const QString texto = QStringLiteral("ENTRADA");
    // The text goes in the part left of the perforation, less small margins.
    const QRectF zona(r.left() + h * 0.1, r.top(), r.width() * 0.7 - h * 0.12, r.height());
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    // The font starts at 16% of the height, at least 6 pixels. It shrinks one pixel at a time
    // until "ENTRADA" fits the zone's width, stopping at 6 even if it still overflows. At a height
    // of 100 it starts at 16 pixels.
    int px = qMax(6, int(h * 0.16));
    f.setPixelSize(px);
    while (px > 6 && QFontMetrics(f).horizontalAdvance(texto) > zona.width())
        f.setPixelSize(--px);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(zona, Qt::AlignCenter, texto);
    return pm;
}

// A coat hanger.
QPixmap dibujoRopero(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // Brown round-capped pen, w/22 wide but never under 2 pixels.
    p.setPen(QPen(QColor(0x5B, 0x3A, 0x1E),
                  qMax<qreal>(2, w / 22),
                  Qt::SolidLine,
                  Qt::RoundCap,
                  Qt::RoundJoin));
    // The hook's arc lies on a circle of diameter 16% centred at (0.5w, 0.24h). It starts at the
    // circle's left point and sweeps 270° clockwise. arcTo first joins that start to (0.42w,
    // 0.30h) with a line, and the path ends at the neck (0.5w, 0.40h).
    QPainterPath gancho;
    gancho.moveTo(w * 0.42, h * 0.30);
    gancho.arcTo(QRectF(w * 0.42, h * 0.16, w * 0.16, h * 0.16), 180, -270);
    gancho.lineTo(w * 0.5, h * 0.40);
    p.drawPath(gancho);
    // A triangle from the neck down to a bar at 72% of the height, closed back to the neck.
    QPainterPath percha;
    percha.moveTo(w * 0.5, h * 0.40);
    percha.lineTo(w * 0.1, h * 0.72);
    percha.lineTo(w * 0.9, h * 0.72);
    percha.closeSubpath();
    p.drawPath(percha);
    return pm;
}

} // namespace

frmMenuEntradas::frmMenuEntradas(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmMenuEntradas");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;

    const QString verdana = QStringLiteral("Verdana");
    // clang-format off
    build(diseno,
          {
              {.name = "lblTit", .kind = ControlKind::Label, .caption = "Seleccione su opcion", .left = 0, .top = 1200,
               .width = 15360, .height = 720, .font = {verdana, 24, true},
               .flags = ControlFlag::Transparent | ControlFlag::Centred},
              {.name = "fr_opciones", .kind = ControlKind::Frame, .left = 2880, .top = 2280, .width = 9600,
               .height = 5040, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
              {.name = "cmd_Entradas", .kind = ControlKind::CommandButton, .container = "fr_opciones", .left = 480,
               .top = 480, .width = 1920, .height = 1920, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
              {.name = "lbl_Entradas", .kind = ControlKind::CommandButton, .container = "fr_opciones",
               .caption = "Venta de Entradas", .left = 2640, .top = 480, .width = 6480, .height = 1920,
               .font = {verdana, 20.25, true}},
              {.name = "cmd_Ropero", .kind = ControlKind::CommandButton, .container = "fr_opciones", .left = 480,
               .top = 2640, .width = 1920, .height = 1920, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
              {.name = "lbl_ropero", .kind = ControlKind::CommandButton, .container = "fr_opciones",
               .caption = "Venta Tickets Ropero", .left = 2640, .top = 2640, .width = 6480, .height = 1920,
               .font = {verdana, 20.25, true}},
              {.name = "cmd_Salir", .kind = ControlKind::CommandButton, .left = 2880, .top = 7800, .width = 9600,
               .height = 1320, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
          });
    // clang-format on

    Pictures::setPicture(control(QStringLiteral("cmd_Entradas")),
                         [](const QSize &boton) { return dibujoEntrada(boton - QSize(16, 16)); });
    Pictures::setPicture(control(QStringLiteral("cmd_Ropero")),
                         [](const QSize &boton) { return dibujoRopero(boton - QSize(16, 16)); });
    Pictures::setPicture(control(QStringLiteral("cmd_Salir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));

    // Every push button, caption buttons included, is kept from becoming the default button when
    // it takes focus.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w))
            b->setAutoDefault(false);
    // Ties a button to IniciarTaquilla, capturing the program name by value so that each click
    // passes its own name.
    const auto taquilla = [this](const char *boton, const QString &programa) {
        onClick(QLatin1String(boton), [this, programa] { IniciarTaquilla(programa); });
    };
    // The picture and caption buttons of a row start the same program.
    taquilla("cmd_Entradas", QStringLiteral("Selvarum"));
    taquilla("lbl_Entradas", QStringLiteral("Selvarum"));
    taquilla("cmd_Ropero", QStringLiteral("Dunkarel"));
    taquilla("lbl_ropero", QStringLiteral("Dunkarel"));
    onClick(QStringLiteral("cmd_Salir"), &frmMenuEntradas::cmd_Salir_Click);
}

void frmMenuEntradas::Form_Load()
{
    // Colours are applied before scaling.
    CargaPantalla(*this, DatosCargaPrincipal()).colores().escalado();
}

void frmMenuEntradas::IniciarTaquilla(const QString &programa)
{
    // Only a running copy of the same till is closed; the suite's other programs keep running.
    // A till that would not close is not started again (the user has been told).
    try {
        CerrarYEjecutarPrograma(programa, this);
    } catch (const std::exception &e) {
        // The message has no title. The exception's text is read in the local 8-bit encoding.
        Platform::current().dialogs().error(
            QStringLiteral("No se ha podido iniciar el programa %1.\n\n%2")
                .arg(programa, QString::fromLocal8Bit(e.what())),
            {},
            this);
    }
}

void frmMenuEntradas::cmd_Salir_Click()
{
    unload();
}
