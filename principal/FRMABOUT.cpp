#include "FRMABOUT.h"

#include "CargaPrincipal.h"
#include "Fabricante.h"
#include "Fonts.h"
#include "Globales.h"
#include "Pictures.h"
#include "Platform.h"
#include "Programas.h"
#include "Ventanas.h"
#include "Version.h"
#include "frmCondiciones.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The suite's program that leaving the about box closes.
const QString kQuendral = QStringLiteral("quendral");

// The maker's mark: a rounded tile with a stylised wave and the initial.
QPixmap dibujoLogo(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(size.width(), size.height()) - 4;
    const QRectF r((size.width() - s) / 2.0, (size.height() - s) / 2.0, s, s);
    QLinearGradient fondo(r.topLeft(), r.bottomRight());
    fondo.setColorAt(0, QColor(0x1F, 0x6F, 0x8B));
    fondo.setColorAt(1, QColor(0x0B, 0x3C, 0x5D));
    QPainterPath teja;
    teja.addRoundedRect(r, s * 0.16, s * 0.16);
    p.fillPath(teja, fondo);
    p.setClipPath(teja);
    QPainterPath ola;
    ola.moveTo(r.left(), r.top() + s * 0.72);
    ola.cubicTo(r.left() + s * 0.3,
                r.top() + s * 0.58,
                r.left() + s * 0.6,
                r.top() + s * 0.86,
                r.right(),
                r.top() + s * 0.68);
    ola.lineTo(r.bottomRight());
    ola.lineTo(r.bottomLeft());
    ola.closeSubpath();
    p.fillPath(ola, QColor(0x46, 0xA4, 0x62));
    p.setClipping(false);
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(int(s * 0.5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(r.left(), r.top(), s, s * 0.7), Qt::AlignCenter, QStringLiteral("T"));
    return pm;
}

} // namespace

FRMABOUT::FRMABOUT(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("FRMABOUT");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    // Placed while it loads: centred, then a little higher.
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    build(diseno,
          {
              {.name = "Frame3", .kind = ControlKind::Frame, .left = 1470, .top = 1050, .width = 12420,
               .height = 9360, .flags = ControlFlag::NoBorder},
              {.name = "lblTitulo", .kind = ControlKind::Label, .container = "Frame3", .caption = "Merlux Hosteleria",
               .left = 0, .top = 300, .width = 12420, .height = 660, .font = {verdana, 24, true},
               .flags = texto | ControlFlag::Centred},
              {.name = "Image1", .kind = ControlKind::Image, .container = "Frame3", .left = 720, .top = 1260,
               .width = 3120, .height = 3120},
              {.name = "lblEmpresa", .kind = ControlKind::Label, .container = "Frame3",
               .caption = RazonSocialFabricante(), .left = 4320, .top = 1320, .width = 7500, .height = 480,
               .font = {verdana, 15.75, true}, .flags = texto},
              {.name = "lblDireccion", .kind = ControlKind::Label, .container = "Frame3",
               .caption = DireccionFabricante(), .left = 4320, .top = 1920, .width = 7500,
               .height = 360, .font = {verdana, 11.25, false}, .flags = texto},
              {.name = "lblTelefonos", .kind = ControlKind::Label, .container = "Frame3",
               .caption = "Tel. 900 000 000 - 960 000 000", .left = 4320, .top = 2340, .width = 7500, .height = 360,
               .font = {verdana, 11.25, false}, .flags = texto},
              {.name = "lblWeb", .kind = ControlKind::Label, .container = "Frame3", .caption = WebFabricante(),
               .left = 4320, .top = 2760, .width = 7500, .height = 360, .font = {verdana, 11.25, false},
               .flags = texto},
              {.name = "lblCorreo", .kind = ControlKind::Label, .container = "Frame3",
               .caption = CorreoFabricante(QStringLiteral("info")), .left = 4320, .top = 3180, .width = 7500, .height = 360,
               .font = {verdana, 11.25, false}, .flags = texto},
              {.name = "lblDepartamento", .kind = ControlKind::Label, .container = "Frame3",
               .caption = QStringLiteral("Departamento de Desarrollo de Software de ") + NombreFabricante(), .left = 4320, .top = 3780,
               .width = 7500, .height = 600, .font = {verdana, 11.25, true}, .flags = texto},
              {.name = "fr_SeparacionH1", .kind = ControlKind::Frame, .container = "Frame3", .left = 720, .top = 4680,
               .width = 10980, .height = 90, .flags = ControlFlag::NoBorder},
              {.name = "fr_Version", .kind = ControlKind::Frame, .container = "Frame3", .left = 720, .top = 5040,
               .width = 10980, .height = 1860, .flags = ControlFlag::NoBorder},
              {.name = "Label7", .kind = ControlKind::Label, .container = "fr_Version",
               .caption = "Proyecto: Merlux (Hosteleria), Versión ", .left = 300, .top = 240, .width = 10380,
               .height = 420, .font = {verdana, 12, true}, .flags = texto},
              {.name = "Label4", .kind = ControlKind::Label, .container = "fr_Version",
               .caption = "Fecha de creación: Septiembre de 1998", .left = 300, .top = 720, .width = 10380,
               .height = 420, .font = {verdana, 12, false}, .flags = texto},
              {.name = "Label12", .kind = ControlKind::Label, .container = "fr_Version", .left = 300, .top = 1200,
               .width = 10380, .height = 420, .font = {verdana, 12, false}, .flags = texto},
              {.name = "bt_ayuda", .kind = ControlKind::CommandButton, .container = "Frame3",
               .caption = "Condiciones", .left = 720, .top = 7320, .width = 4080, .height = 1320,
               .font = {verdana, 14.25, true}},
              {.name = "bt_salir", .kind = ControlKind::CommandButton, .container = "Frame3", .left = 5100,
               .top = 7320, .width = 6600, .height = 1320, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
          });
    // clang-format on

    Pictures::setPicture(control(QStringLiteral("Image1")), dibujoLogo);
    // It closes the box only.
    Pictures::setPicture(control(QStringLiteral("bt_salir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    for (const char *nombre : {"bt_ayuda", "bt_salir"})
        ctl<QPushButton>(QLatin1String(nombre))->setAutoDefault(false);
    onClick(QStringLiteral("bt_ayuda"), &FRMABOUT::bt_ayuda_Click);
    onClick(QStringLiteral("bt_salir"), &FRMABOUT::bt_salir_Click);
}

void FRMABOUT::Form_Load()
{
    GlobalesPrincipal &g = Globales();
    // The main menu keeps the box and shows it again: each load starts from the controls as
    // they first were (Form::load), so the version goes on its design line once.
    CargaPantalla carga(*this, DatosCargaPrincipal());
    carga.paso([&] {
        auto *version = ctl<QLabel>(QStringLiteral("Label7"));
        // The design caption ends in a blank already: the line has two before the number.
        version->setText(version->text() + QLatin1Char(' ')
                         + VersionPrograma::actual().comparada());
    });
    carga.paso([&] {
        ctl<QLabel>(QStringLiteral("Label12"))
            ->setText(QStringLiteral("Ultima Actualización: ") + g.FechaActualizacion);
    });
    carga.colores();
    // After the version went in, so the version line is looked up with it.
    carga.traduccion();
    carga.escalado();
    // Placed at its scaled size, or it would sit off the screen: centred, then a little higher
    // as far as the top of the screen allows.
    carga.paso([&] {
        centreOnScreen();
        move(x(), qMax(0, y() - 200 / Platform::TwipsPerPixel));
    });
    carga.terminar();
}

void FRMABOUT::bt_ayuda_Click()
{
    frmCondiciones condiciones(this);
    condiciones.load();
    // The frame's place inside the box, taken as a place on the screen.
    condiciones.move(control(QStringLiteral("Frame3"))->pos());
    condiciones.showModal();
}

void FRMABOUT::bt_salir_Click()
{
    // Its windows in any of the suite's programs, then the program itself; the wait for it
    // is bounded and tells the user when it would not close.
    try {
        CerrarVentana(kQuendral);
        CerrarPrograma(kQuendral, this);
    } catch (const std::exception &e) {
        Platform::current().dialogs().error(
            QStringLiteral("No se ha podido cerrar el programa %1.\n\n%2")
                .arg(kQuendral, QString::fromLocal8Bit(e.what())),
            {},
            this);
    }
    unload();
}
