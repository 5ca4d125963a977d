/*
 * Runs the rooms and bars pages of the configuration screen: a selection page that lists the
 * active rooms or bars in a button panel, a record page with the fields and a preview of a room's
 * tables, and a chooser for the tables' picture or colour. Control goes from AbrirSalonesBarras to
 * the panel, from a panel press through MostrarRegistro to cargarSalon, and from Nuevo, Modificar
 * or Eliminar into change mode, which cmd_aceptarSalones_Click ends by saving or deactivating
 * through GuardarYMostrar. m_esSalon, m_operacion and the hidden txtCodigo box carry the state
 * between these steps; the number in txtCodigo is the record that every save, deletion, sales
 * check and preview acts on. The preview is built one table per timerMesa tick, and once a room is
 * saved the chooser opens over its fields and writes the chosen look to every table of that room.
 */
#include "PaginaSalones.h"

#include "CargarPanelBotones.h"
#include "CodigoBloqueado.h"
#include "ColocarElemento.h"
#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "DibujosMesas.h"
#include "Entorno.h"
#include "ErrorTrap.h"
#include "Fonts.h"
#include "Formats.h"
#include "Pictures.h"
#include "Platform.h"
#include "Regional.h"
#include "Utilidades.h"
#include "VbColor.h"
#include "frmopciones1024.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The preview places tables while its counter is at most 23: the first table plus the ticks for
// counters 2 to 23, so at most 23 buttons, after which "... y mas" shows.
constexpr int kMaxMesasVista = 23;
// The picture file written into every table row that AjustarMesas inserts.
const QString kImagenMesaNueva = QStringLiteral("botonmesaC8.gif");
// The picture used in place of a stored name that is not a plain file name, and when a table's
// picture cannot be loaded.
const QString kDefecto = QStringLiteral("defecto.gif");

// The place a failure is logged under: the screen's prefix with the given suffix appended.
QString donde(const char *codigo)
{
    return kFormularioOpciones + QLatin1String(codigo);
}

// The whole number a text begins with, as the boxes are read: "1,5" is 1, "" is 0.
int numeroInicial(const QString &texto)
{
    // Examples: "  12abc" gives 12, "-3" gives 0 because the sign is no digit, "abc" gives 0.
    const QString t = texto.trimmed();
    int i = 0;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    // At most nine digits are converted, so the value always fits an int: "12345678901" gives
    // 123456789.
    return i == 0 ? 0 : t.left(qMin(i, 9)).toInt();
}

QString rutaFotos(const QString &archivo)
{
    // The name is appended as it is, with no separator added between the folder and the file.
    return Entorno().RutaFotos + archivo;
}

// The file from the pictures folder; a missing one is copied there from the program folder
// first. A null picture when neither folder has it.
QPixmap cargarDeFotos(const QString &archivo)
{
    QPixmap pm;
    // A picture already in the pictures folder wins over the program folder's copy.
    if (pm.load(rutaFotos(archivo)))
        return pm;
    const QString programa = QDir(Platform::current().programFolder()).filePath(archivo);
    if (QFile::exists(programa)) {
        // The pictures folder is created when missing, or the copy would fail.
        QDir().mkpath(QFileInfo(rutaFotos(archivo)).absolutePath());
        // QFile::copy never overwrites: if a file that would not load already sits in the pictures
        // folder, the copy fails, the load below fails again and the null picture is returned.
        QFile::copy(programa, rutaFotos(archivo));
        if (pm.load(rutaFotos(archivo)))
            return pm;
    }
    return QPixmap();
}

// A read the loss cut leaves the loader instead of leaving its box empty: whoever shows the
// record after a save reads it again once the connection is open again.
void dejarPasarPerdida(const ErrorTrap &trap)
{
    // Rethrows only when the trap caught something and the connection is reported lost; any other
    // caught failure stays pending in the trap to be logged or cleared by the caller.
    if (trap.pending() && ConexionPerdida())
        throw DbError(trap.description());
}

// A filled triangle pointing left or right, inset by a fifth of the shorter side: for 100x60 the
// margin is 12 and the left arrow's corners are (88,12), (12,30) and (88,48).
QPixmap dibujoFlecha(const QSize &s, bool izquierda)
{
    QPixmap pm(s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0x90));
    // The margin comes from the shorter side so the arrow keeps its proportions on wide and tall
    // buttons alike.
    const double w = s.width(), h = s.height(), m = qMin(w, h) * 0.2;
    QPolygonF t;
    if (izquierda)
        t << QPointF(w - m, m) << QPointF(m, h / 2) << QPointF(w - m, h - m);
    else
        t << QPointF(m, m) << QPointF(w - m, h / 2) << QPointF(m, h - m);
    p.drawPolygon(t);
    return pm;
}

// A filled circle with a white question mark, centred; its diameter is the shorter side less 4
// pixels.
QPixmap dibujoAyuda(const QSize &s)
{
    QPixmap pm(s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = qMin(s.width(), s.height()) - 4;
    const QRectF c((s.width() - d) / 2, (s.height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xB0));
    p.drawEllipse(c);
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    // The glyph is 65% of the diameter and never below 6 pixels: a 40x40 picture gives a 36
    // diameter and a 23-pixel font.
    f.setPixelSize(qMax(6, int(d * 0.65)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(c, Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

// A tick drawn inside the largest centred square, with a pen 14% of that square's side and round
// ends.
QPixmap dibujoAceptar(const QSize &s)
{
    QPixmap pm(s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = qMin(s.width(), s.height());
    const QPointF o((s.width() - d) / 2, (s.height() - d) / 2);
    p.setPen(QPen(QColor(0x10, 0x90, 0x30), d * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{o + QPointF(d * 0.2, d * 0.55),
                             o + QPointF(d * 0.42, d * 0.75),
                             o + QPointF(d * 0.8, d * 0.28)});
    return pm;
}

// A picture that fits inside a button with a small margin.
Pictures::Drawing ajustada(std::function<QPixmap(const QSize &)> dibujo)
{
    // The drawing is asked for the button's size less 10 pixels each way, never below 8: a 60x30
    // button draws at 50x20, a 12x12 one at 8x8. Scaling with the aspect kept then fits a file
    // picture of any size inside that box; a null result is passed on unscaled.
    return [dibujo = std::move(dibujo)](const QSize &boton) {
        const QSize s(qMax(8, boton.width() - 10), qMax(8, boton.height() - 10));
        QPixmap pm = dibujo(s);
        return pm.isNull() ? pm : pm.scaled(s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout

QVector<ControlSpec> PaginaSalones::diseno()
{
    // The rows form three layers inside fr_DatosSalones: the record page (Frame2 with the fields,
    // frMesas with the preview), the look chooser fr_ImgColor at Frame2's own rectangle, and the
    // selection page frSeleccioneSalon over the whole frame. Which layer shows is decided at run
    // time by showing, hiding and raising them; here all start as the rows say.
    const QString verdana = QStringLiteral("Verdana");
    const FontSpec boton{verdana, 9.75, true};
    const FontSpec etiqueta{verdana, 9.75, true};
    const FontSpec texto{verdana, 9.75};
    const FontSpec pequena{verdana, 8.25, true};
    // Short names for the flags the rows combine with |.
    const unsigned rotulo = ControlFlag::Transparent;
    const unsigned oculto = ControlFlag::Hidden;
    const unsigned sinBorde = ControlFlag::NoBorder;
    const unsigned grafico = ControlFlag::Graphical;
    // clang-format off
    QVector<ControlSpec> c = {
        // The record page: fields on the left, the preview of the tables on the right.
        {.name = "Frame2", .kind = ControlKind::Frame, .container = "fr_DatosSalones", .left = 120, .top = 240,
         .width = 5520, .height = 5940, .flags = sinBorde},
        {.name = "lblDescripcionSalon", .kind = ControlKind::Label, .container = "Frame2",
         .caption = "Descripción: ", .left = 120, .top = 150, .width = 2520, .height = 330, .font = etiqueta,
         .flags = rotulo},
        {.name = "txtNombreSalon", .kind = ControlKind::TextBox, .container = "Frame2", .left = 2700, .top = 90,
         .width = 2700, .height = 390, .font = texto},
        {.name = "lblDiezCaracteres", .kind = ControlKind::Label, .container = "Frame2", .caption = "*10 caracteres",
         .left = 2700, .top = 510, .width = 2700, .height = 270, .font = {verdana, 8.25}, .flags = rotulo},
        {.name = "lblCapacidadSalon", .kind = ControlKind::Label, .container = "Frame2",
         .caption = "Capacidad (aforo):", .left = 120, .top = 960, .width = 2520, .height = 330, .font = etiqueta,
         .flags = rotulo},
        {.name = "txtCapacidad", .kind = ControlKind::TextBox, .container = "Frame2", .left = 2700, .top = 900,
         .width = 900, .height = 390, .font = texto},
        {.name = "Label24", .kind = ControlKind::Label, .container = "Frame2", .caption = "Nro de Mesas:",
         .left = 120, .top = 1500, .width = 2520, .height = 330, .font = etiqueta, .flags = rotulo},
        {.name = "txt_CapacidadMesas", .kind = ControlKind::TextBox, .container = "Frame2", .left = 2700,
         .top = 1440, .width = 900, .height = 390, .font = texto},
        {.name = "lblRecargoSalon", .kind = ControlKind::Label, .container = "Frame2",
         .caption = "Recargo al precio de venta:", .left = 120, .top = 1980, .width = 2520, .height = 600,
         .font = etiqueta, .flags = rotulo},
        {.name = "txt_recargo", .kind = ControlKind::TextBox, .container = "Frame2", .left = 2700, .top = 1980,
         .width = 900, .height = 390, .font = texto},
        {.name = "lblPorcentaje", .kind = ControlKind::Label, .container = "Frame2", .caption = "%", .left = 3660,
         .top = 2040, .width = 360, .height = 330, .font = etiqueta, .flags = rotulo},
        {.name = "Frame10", .kind = ControlKind::Frame, .container = "Frame2", .caption = "Posicion en pantalla",
         .left = 120, .top = 2760, .width = 5280, .height = 1320, .font = etiqueta},
        {.name = "bt_antpelab", .kind = ControlKind::CommandButton, .container = "Frame10", .left = 360, .top = 420,
         .width = 1080, .height = 720, .flags = grafico},
        {.name = "lblpospelab", .kind = ControlKind::Label, .container = "Frame10", .caption = "4", .left = 1560,
         .top = 480, .width = 2160, .height = 600, .font = {verdana, 18, true},
         .flags = rotulo | ControlFlag::Centred},
        {.name = "bt_sigpelab", .kind = ControlKind::CommandButton, .container = "Frame10", .left = 3840, .top = 420,
         .width = 1080, .height = 720, .flags = grafico},
        {.name = "txtCodigo", .kind = ControlKind::TextBox, .container = "Frame2", .left = 120, .top = 4320,
         .width = 900, .height = 390, .flags = oculto},
        {.name = "chk_SalonActivo", .kind = ControlKind::CheckBox, .container = "Frame2", .left = 1200, .top = 4320,
         .width = 300, .height = 300, .flags = oculto},

        {.name = "frMesas", .kind = ControlKind::Frame, .container = "fr_DatosSalones", .left = 5790, .top = 240,
         .width = 8070, .height = 5940, .backColor = 0xFFFFFF, .flags = sinBorde},
        {.name = "imgMesa", .kind = ControlKind::CommandButton, .container = "frMesas", .left = 180, .top = 165,
         .width = 960, .height = 1125, .font = {verdana, 12, true}, .backColor = 0xC0FFC0,
         .flags = grafico | oculto, .index = 0},
        {.name = "lblMesaImagen", .kind = ControlKind::Label, .container = "frMesas", .left = 180, .top = 1310,
         .width = 945, .height = 225, .font = {verdana, 6.75, true}, .backColor = 0xFFFFFF,
         .flags = ControlFlag::Centred | oculto, .index = 0},
        {.name = "lblYmas", .kind = ControlKind::Label, .container = "frMesas", .caption = "... y mas",
         .left = 6480, .top = 5580, .width = 1470, .height = 300, .font = pequena, .flags = rotulo | oculto},
        {.name = "timerMesa", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 250},

        // The look chooser, laid over the fields once a room is saved.
        {.name = "fr_ImgColor", .kind = ControlKind::Frame, .container = "fr_DatosSalones", .left = 120, .top = 240,
         .width = 5520, .height = 5940, .flags = oculto},
        {.name = "lblTituloImgColor", .kind = ControlKind::Label, .container = "fr_ImgColor",
         .caption = "Seleccion una imagen o un color para sus mesas", .left = 120, .top = 90, .width = 5280,
         .height = 300, .font = pequena, .flags = rotulo | ControlFlag::Centred},
    };
    // Twelve buttons share the name imgMesaTipo with indices 0 to 11, in four columns on a 1290
    // step: index 5 is column 1, row 1, at left 1500 and top 1710. Index 11, bottom right, is the
    // random colour choice, labelled by lblColorAleatorio just under it.
    for (int i = 0; i < 12; ++i)
        c.append({.name = QStringLiteral("imgMesaTipo"), .kind = ControlKind::CommandButton,
                  .container = QStringLiteral("fr_ImgColor"), .left = 210 + (i % 4) * 1290,
                  .top = 420 + (i / 4) * 1290, .width = 1140, .height = 1140, .backColor = 0xFFFFFF,
                  .flags = grafico, .index = i,
                  .toolTip = QStringLiteral("Mesas del salon seleccionado arriba.")});
    // Several rows below share one slot and replace each other at run time: lblEliminar takes the
    // help button's place, cmd_aceptarSalones takes cmdEliminarSalon's, and cmd_cancelarSalones,
    // cmd_SalirSalones and cmdSalir all sit at the same spot on the right.
    c += QVector<ControlSpec>{
        {.name = "lblColorAleatorio", .kind = ControlKind::Label, .container = "fr_ImgColor",
         .caption = "Color Aleatorio", .left = 3900, .top = 4170, .width = 1560, .height = 270,
         .font = {verdana, 7.5, true}, .flags = rotulo | ControlFlag::Centred},
        {.name = "lblSeleccion", .kind = ControlKind::Label, .container = "fr_ImgColor", .left = 120, .top = 4560,
         .width = 3960, .height = 600, .font = pequena, .flags = rotulo | oculto},
        {.name = "cmd_AceptarTipoMesa", .kind = ControlKind::CommandButton, .container = "fr_ImgColor",
         .left = 4200, .top = 4560, .width = 1200, .height = 1080, .backColor = 0xFFFFFF, .flags = grafico},

        // The button row of the record page.
        {.name = "lblEliminar", .kind = ControlKind::Label, .container = "fr_DatosSalones",
         .caption = "Haga click en Aceptar para eliminar el salon o barra", .left = 120, .top = 6240,
         .width = 3300, .height = 600, .font = pequena, .foreColor = 0x0000C0, .flags = rotulo | oculto},
        {.name = "cmd_ayudaSalonBarra", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones",
         .left = 120, .top = 6240, .width = 1080, .height = 600, .backColor = 0xFFFFFF, .flags = grafico},
        {.name = "cmd_modificar", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones",
         .caption = "Modificar", .left = 1320, .top = 6240, .width = 2100, .height = 600, .font = boton},
        {.name = "cmdEliminarSalon", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones",
         .caption = "Eliminar", .left = 3540, .top = 6240, .width = 2100, .height = 600, .font = boton},
        {.name = "cmd_aceptarSalones", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones",
         .caption = "Aceptar", .left = 3540, .top = 6240, .width = 2100, .height = 600, .font = boton,
         .flags = oculto},
        {.name = "cmd_cancelarSalones", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones",
         .caption = "Cancelar", .left = 11580, .top = 6240, .width = 2280, .height = 600, .font = boton,
         .flags = oculto},
        // Covered by cmdSalir, which rebuilds the panel on the way back.
        {.name = "cmd_SalirSalones", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones",
         .left = 11580, .top = 6240, .width = 2280, .height = 600, .backColor = 0xFFFFFF, .flags = grafico},
        {.name = "cmdSalir", .kind = ControlKind::CommandButton, .container = "fr_DatosSalones", .left = 11580,
         .top = 6240, .width = 2280, .height = 600, .backColor = 0xFFFFFF, .flags = grafico},

        // The selection page, over the whole frame while it shows.
        {.name = "frSeleccioneSalon", .kind = ControlKind::Frame, .container = "fr_DatosSalones", .left = 0,
         .top = 0, .width = 14040, .height = 6930, .flags = sinBorde},
        {.name = "Label2", .kind = ControlKind::Label, .container = "frSeleccioneSalon",
         .caption = "Seleccione un salon para Modificarlo", .left = 240, .top = 420, .width = 13560,
         .height = 450, .font = {verdana, 14.25, true}, .flags = rotulo | ControlFlag::Centred},
        {.name = "Label3", .kind = ControlKind::Label, .container = "frSeleccioneSalon",
         .caption = "Seleccione una barra para Modificarla", .left = 240, .top = 4020, .width = 13560,
         .height = 450, .font = {verdana, 14.25, true}, .flags = rotulo | ControlFlag::Centred | oculto},
        {.name = "Frame11", .kind = ControlKind::Frame, .container = "frSeleccioneSalon", .left = 2700,
         .top = 1140, .width = 8640, .height = 2520, .flags = sinBorde},
        {.name = "frNoSalones", .kind = ControlKind::Frame, .container = "frSeleccioneSalon", .left = 2700,
         .top = 4020, .width = 8640, .height = 2520, .flags = oculto},
        {.name = "lblInfoSalon", .kind = ControlKind::Label, .container = "frNoSalones",
         .caption = "No existe ningun Salon para ser mostrado", .left = 240, .top = 1500, .width = 8160,
         .height = 450, .font = {verdana, 12, true}, .flags = rotulo | ControlFlag::Centred},
        {.name = "lblInfoBarra", .kind = ControlKind::Label, .container = "frNoSalones",
         .caption = "No existe ninguna Barra para ser mostrada", .left = 240, .top = 960, .width = 8160,
         .height = 450, .font = {verdana, 12, true}, .flags = rotulo | ControlFlag::Centred | oculto},
        {.name = "Command5", .kind = ControlKind::CommandButton, .container = "frSeleccioneSalon",
         .caption = "Nuevo Salon", .left = 4920, .top = 4020, .width = 4200, .height = 945,
         .font = {verdana, 12, true}},
        {.name = "Command6", .kind = ControlKind::CommandButton, .container = "frSeleccioneSalon",
         .caption = "Nueva Barra", .left = 4920, .top = 5220, .width = 4200, .height = 945,
         .font = {verdana, 12, true}, .flags = oculto},
        {.name = "Command2", .kind = ControlKind::CommandButton, .container = "frSeleccioneSalon", .left = 11580,
         .top = 5820, .width = 2280, .height = 945, .backColor = 0xFFFFFF, .flags = grafico},
    };
    // clang-format on
    return c;
}

// ---------------------------------------------------------------------------------------------
// Set-up

PaginaSalones::PaginaSalones(frmopciones1024 &f)
    : QObject(&f)
    , m_f(f)
{
    // The button panel, with the look the screen gives it.
    auto *p = new ButtonPanel(ctl("Frame11"));
    // Registered under PanelSalones so that panel(), the press event and the screen's own handling
    // find it by that name.
    m_f.addControl(p, QStringLiteral("PanelSalones"), ControlKind::Custom);
    Form::setTwipsGeometry(p, QRect(165, 165, 8310, 2190));
    ButtonPanel::Layout l;
    l.ancho_boton = 1125;
    l.alto_boton = 1200;
    l.boton_posx = 180;
    l.boton_posy = 60;
    l.ancho_label = 1110;
    l.alto_label = 400;
    l.boton_fuente = Fonts::font(QStringLiteral("Verdana"), 14);
    l.boton_fuente.setBold(true);
    l.label_fuente = Fonts::font(QStringLiteral("Verdana"), 9);
    l.label_fuente.setBold(true);
    p->setButtonLayout(l);
    // Starting backgrounds only; alCargar replaces them with Frame11's colour each time the screen
    // loads.
    p->setFondos(14475730, 14475730, 14475730);
    // The press handler keeps only the room's code; the other two values the event carries are not
    // used here.
    m_f.on(
        QStringLiteral("PanelSalones"),
        &ButtonPanel::BotonPulsado,
        QStringLiteral("PanelSalones_Event12"),
        [this](const QString &codigo, const QString &, int) { PanelSalones_BotonPulsado(codigo); });

    // The three exit buttons share one picture.
    const auto salir = Pictures::exitPicture(QStringLiteral("Salir"));
    for (const char *n : {"cmdSalir", "cmd_SalirSalones", "Command2"})
        Pictures::setPicture(ctl(n), salir);
    Pictures::setPicture(ctl("cmd_ayudaSalonBarra"), ajustada(dibujoAyuda));
    Pictures::setPicture(ctl("cmd_AceptarTipoMesa"), ajustada(dibujoAceptar));
    Pictures::setPicture(ctl("bt_antpelab"),
                         ajustada([](const QSize &s) { return dibujoFlecha(s, true); }));
    Pictures::setPicture(ctl("bt_sigpelab"),
                         ajustada([](const QSize &s) { return dibujoFlecha(s, false); }));

    // Binds a member handler to the click of the named control, so each row below stays one line.
    const auto clic = [this](const char *nombre, void (PaginaSalones::*fn)()) {
        m_f.onClick(QLatin1String(nombre), [this, fn] { (this->*fn)(); });
    };
    m_f.onClick(QStringLiteral("cmd_Salones"), [this] { AbrirSalonesBarras(true); });
    m_f.onClick(QStringLiteral("cmd_barras"), [this] { AbrirSalonesBarras(false); });
    clic("Command2", &PaginaSalones::Command2_Click);
    clic("Command5", &PaginaSalones::Command5_Click);
    // Nueva Barra reuses the Nuevo Salon handler: m_esSalon, set when the page opened, is what
    // makes the new record a bar.
    clic("Command6", &PaginaSalones::Command5_Click);
    clic("cmd_modificar", &PaginaSalones::cmd_modificar_Click);
    clic("cmdEliminarSalon", &PaginaSalones::cmdEliminarSalon_Click);
    clic("cmd_aceptarSalones", &PaginaSalones::cmd_aceptarSalones_Click);
    clic("cmd_cancelarSalones", &PaginaSalones::cmd_cancelarSalones_Click);
    clic("cmdSalir", &PaginaSalones::cmdSalir_Click);
    clic("cmd_SalirSalones", &PaginaSalones::cmd_SalirSalones_Click);
    clic("bt_antpelab", &PaginaSalones::bt_antpelab_Click);
    clic("bt_sigpelab", &PaginaSalones::bt_sigpelab_Click);
    clic("cmd_AceptarTipoMesa", &PaginaSalones::cmd_AceptarTipoMesa_Click);
    m_f.onClick(QStringLiteral("cmd_ayudaSalonBarra"),
                [] { AbrirAyuda(QStringLiteral("A_ConfiguracionSalon.html")); });
    // Each of the twelve chooser buttons is connected separately, with its index captured for the
    // handler.
    for (int i = 0; i < 12; ++i)
        m_f.on(QStringLiteral("imgMesaTipo"),
               i,
               &QAbstractButton::clicked,
               QStringLiteral("imgMesaTipo_Click"),
               [this, i] { imgMesaTipo_Click(i); });
    m_f.onTimer(QStringLiteral("timerMesa"), [this] { timerMesa_Timer(); });

    // The boxes take the screen's keys; the physical keyboard has its own filters.
    caja("txtNombreSalon")->setMaxLength(50);
    // Three characters cap capacity and tables at 999, which numeroInicial reads whole.
    caja("txtCapacidad")->setMaxLength(3);
    caja("txt_CapacidadMesas")->setMaxLength(3);
    caja("txt_recargo")->setMaxLength(10);
    m_f.cajaDelTeclado(caja("txtNombreSalon"));
    m_f.cajaDelTeclado(caja("txtCapacidad"), true);
    for (const char *n : {"txt_CapacidadMesas", "txt_recargo"})
        m_f.cajaNumericaDelTeclado(caja(n),
                                   [](int k, QWidget *b) { return FiltrarTeclaNumerica(k, b); });
    // The key filter below decides per box which characters each of these three accepts.
    for (const char *n : {"txtCapacidad", "txt_CapacidadMesas", "txt_recargo"})
        caja(n)->installEventFilter(this);
}

QWidget *PaginaSalones::ctl(const char *nombre, int indice) const
{
    // The control of that name and element index on the screen; the name is converted from UTF-8.
    return m_f.control(QString::fromUtf8(nombre), indice);
}

QLineEdit *PaginaSalones::caja(const char *nombre) const
{
    return m_f.ctl<QLineEdit>(QString::fromUtf8(nombre));
}

ButtonPanel *PaginaSalones::panel() const
{
    return m_f.ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
}

const QStringList &PaginaSalones::coloresMesa()
{
    // Ten colours stored as text, in the form the rows' Color column holds; the k-th table of a
    // room takes entry k mod 10 in the preview, in GuardarImgColor and in AspectoGuardado alike.
    static const QStringList colores = {QStringLiteral("16711935"),
                                        QStringLiteral("16744576"),
                                        QStringLiteral("16776960"),
                                        QStringLiteral("65280"),
                                        QStringLiteral("65535"),
                                        QStringLiteral("33023"),
                                        QStringLiteral("255"),
                                        QStringLiteral("12632256"),
                                        QStringLiteral("16761087"),
                                        QStringLiteral("12648384")};
    return colores;
}

QString PaginaSalones::archivoTipoMesa(int indice)
{
    // There is no picture numbered 4: the fourth choice is number 12.
    static const int numeros[] = {1, 2, 3, 12, 5, 6, 7, 8, 9, 10, 11};
    // Index 11 is the random colour button, and any other index outside 0 to 10 gives the empty
    // name, which esNombreDeArchivo rejects, so no file is looked for.
    if (indice < 0 || indice > 10)
        return QString();
    // Examples: index 0 gives "mesa1.gif", index 3 "mesa12.gif", index 4 "mesa5.gif".
    return QStringLiteral("mesa%1.gif").arg(numeros[indice]);
}

bool PaginaSalones::esNombreDeArchivo(const QString &nombre)
{
    // Accepts only a bare name: empty, "." and "..", any slash or backslash, a NUL or a colon are
    // refused, so appended to the pictures folder path it always names an entry directly in that
    // folder.
    return !nombre.isEmpty() && nombre != QLatin1String(".") && nombre != QLatin1String("..")
           && !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\'))
           && !nombre.contains(QChar(0)) && !nombre.contains(QLatin1Char(':'));
}

void PaginaSalones::alCargar()
{
    // Three separate runs, so a failure in one group still lets the others happen; every failure
    // caught is logged once, at the end.
    ErrorTrap trap;
    trap.run([&] {
        // The state of the page starts over: no operation pending, no look chosen, the colour
        // option off until CargarDiseñoPaneles reads it.
        m_operacion = Ninguna;
        m_opcionColorPanel = false;
        m_tipoSeleccion = 0;
        m_imagenMesa.clear();
        m_imagenSalon.clear();
        limpiarVista();
        ctl("fr_ImgColor")->hide();
        ctl("lblSeleccion")->hide();
        ctl("lblEliminar")->hide();
    });
    trap.run([&] {
        // The preview stays white and the panel takes its frame's colour.
        QWidget *mesas = ctl("frMesas");
        Form::applyColours(mesas, ControlKind::Frame, -1, 0xFFFFFF, Form::colourFlags(mesas));
        const qint64 fondo = Form::backColour(ctl("Frame11"));
        panel()->setFondos(fondo, fondo, fondo);
    });
    trap.run([&] {
        // Index 11 shows the palette drawing; the others show their file, resolved each time the
        // picture is drawn: the pictures folder, then the program folder, then a drawing made from
        // the file's name.
        for (int i = 0; i < 12; ++i) {
            QWidget *imagen = ctl("imgMesaTipo", i);
            if (i == 11) {
                Pictures::setPicture(imagen, ajustada([](const QSize &s) {
                                         return QPixmap::fromImage(DibujosMesas::dibujoPaleta(s));
                                     }));
                continue;
            }
            const QString archivo = archivoTipoMesa(i);
            Pictures::setPicture(
                imagen, ajustada([archivo](const QSize &s) {
                    QPixmap pm;
                    if (pm.load(rutaFotos(archivo))
                        || pm.load(QDir(Platform::current().programFolder()).filePath(archivo)))
                        return pm;
                    // A fresh installation without the files still shows them.
                    return QPixmap::fromImage(DibujosMesas::dibujo(archivo, s));
                }));
        }
    });
    // One log entry for whatever the three runs caught.
    trap.logIfPending(donde("_Load"));
}

// ---------------------------------------------------------------------------------------------
// Opening, the selection panel

void PaginaSalones::AbrirSalonesBarras(bool salon)
{
    // Set first: MostrarPanelSalones reads rooms or bars according to it.
    m_esSalon = salon;
    MostrarPanelSalones();
    auto *frame = ctl("fr_DatosSalones");
    frame->show();
    frame->raise();
    // Leaving any change mode of a previous visit, so the record page opens browsing.
    volverANavegar();
    // Only rooms have a number of tables; bars hide the box and its label.
    ctl("txt_CapacidadMesas")->setVisible(salon);
    ctl("Label24")->setVisible(salon);
    QWidget *label3 = ctl("Label3");
    QWidget *command6 = ctl("Command6");
    // Label3 and Command6 are moved onto Label2 and Command5, so the bar page's title and button
    // sit where the room page's do.
    Form::setTwipsGeometry(label3, Form::twipsGeometry(ctl("Label2")));
    Form::setTwipsGeometry(command6, Form::twipsGeometry(ctl("Command5")));
    ctl("Label2")->setVisible(salon);
    ctl("Command5")->setVisible(salon);
    label3->setVisible(!salon);
    command6->setVisible(!salon);
}

void PaginaSalones::MostrarPanelSalones()
{
    QWidget *pagina = ctl("frSeleccioneSalon");
    const QRect r = Form::twipsGeometry(pagina);
    // The selection page goes back to the frame's top-left corner at its own size and on top of
    // the record page.
    Form::setTwipsGeometry(pagina, QRect(0, 0, r.width(), r.height()));
    pagina->show();
    pagina->raise();
    LeerPanelSalones();
}

void PaginaSalones::LeerPanelSalones()
{
    // Emptied before the reads: a page whose rooms cannot be read shows none, never those of
    // the page shown before (the rooms and the bars share the panel).
    panel()->ReiniciarPanel();
    // The order matters: the colour option read by CargarDiseñoPaneles and the buttons read by
    // CargarSalones are what the panel is loaded with after PrepararPanel.
    CargarDiseñoPaneles();
    CargarSalones();
    panel()->PrepararPanel();
    CargarPanelBotones(*panel(), m_botones, m_opcionColorPanel);
}

void PaginaSalones::CargarDiseñoPaneles()
{
    // A missing row leaves m_opcionColorPanel as it was; a daton of -1 turns the colour option on,
    // any other value off.
    const Recordset rs
        = Conexion().query(QStringLiteral("select daton from relaciones_fijas where indice = ?"),
                           {QStringLiteral("opcion_color_panel_salones")});
    if (!rs.isEmpty())
        m_opcionColorPanel = rs.integer(QStringLiteral("daton")) == -1;
}

void PaginaSalones::CargarSalones()
{
    // One entry even with no rooms; with rooms the vector ends up one entry longer than the rows
    // read, the last one left empty.
    m_botones = QVector<DatosBotonPanel>(1);
    // Rows older than the position column come first.
    Recordset rs = Conexion().query(
        QStringLiteral("select * from salones where activo = ? and barra = ? "
                       "order by case when posicion is null then 0 else 1 end, posicion, codigo"),
        {-1, m_esSalon ? 0 : -1});
    QWidget *aviso = ctl("frNoSalones");
    if (rs.isEmpty()) {
        // The notice is placed where the panel's frame is, and the room message onto the bar
        // message's place, so either text shows at the same spot.
        Form::setTwipsGeometry(aviso, Form::twipsGeometry(ctl("Frame11")));
        QWidget *salon = ctl("lblInfoSalon");
        QWidget *barra = ctl("lblInfoBarra");
        Form::setTwipsGeometry(salon, Form::twipsGeometry(barra));
        barra->setVisible(!m_esSalon);
        salon->setVisible(m_esSalon);
        aviso->show();
        aviso->raise();
        return;
    }
    aviso->hide();
    m_botones.resize(rs.RecordCount() + 1);
    const QString fotos = Entorno().RutaFotos;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        rs.moveTo(i);
        const auto v = [&](const char *campo) { return rs.value(QLatin1String(campo)); };
        DatosBotonPanel &b = m_botones[i];
        const qlonglong codigo = v("codigo").toLongLong();
        b.Numero = v("NumSalon").toString();
        // Every panel button gets the same white background here.
        b.Color = QStringLiteral("16777215");
        // Only a plain file name of the pictures folder names a picture.
        const QString imagen = v("imagen").toString();
        // Null leaves the button without picture; a plain name gives the folder plus the name, an
        // empty text the folder alone, anything else such as "../x.gif" the folder plus
        // defecto.gif.
        if (!v("imagen").isNull())
            b.Imagen = esNombreDeArchivo(imagen) ? fotos + imagen
                       : imagen.isEmpty()        ? fotos
                                                 : fotos + kDefecto;
        b.Caption = v("nombre").toString();
        b.Codigo = QString::number(codigo);
        // Code 100 is the reserved room and gets type 2; bars get 1, rooms 0.
        b.Tipo = codigo == 100 ? 2 : v("barra").toInt() == -1 ? 1 : 0;
        // A null surcharge counts as 0.
        b.Valor = v("Recargo").isNull() ? 0 : v("Recargo").toDouble();
        const QString suelo = v("Suelo").toString();
        // A null floor gives no floor picture; an empty or plain name is kept under
        // objetos/suelos/, anything else becomes defecto.gif there.
        if (!v("Suelo").isNull())
            b.ImagenSuelo = fotos + QStringLiteral("objetos/suelos/")
                            + (suelo.isEmpty() || esNombreDeArchivo(suelo) ? suelo : kDefecto);
    }
}

void PaginaSalones::PanelSalones_BotonPulsado(const QString &codigo)
{
    MostrarRegistro(codigo);
}

void PaginaSalones::MostrarRegistro(const QString &codigo)
{
    // A code that is not a number is ignored and the page stays as it is.
    bool ok = false;
    const qlonglong n = codigo.toLongLong(&ok);
    if (!ok)
        return;
    // A code no longer in the table gives an empty result, which cargarSalon shows as a blank
    // record.
    rsSalones = Conexion().query(QStringLiteral("select * from salones where codigo = ?"), {n});
    // Whatever was pending belongs to the record shown before.
    volverANavegar();
    cargarSalon();
    ctl("frSeleccioneSalon")->hide();
}

// ---------------------------------------------------------------------------------------------
// The record shown and its tables

std::optional<qlonglong> PaginaSalones::codigoMostrado() const
{
    // Empty or non-numeric text in the hidden code box means no record is shown, and every action
    // that needs a record stops on that.
    bool ok = false;
    const qlonglong n = caja("txtCodigo")->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

bool PaginaSalones::eligiendoAspecto() const
{
    // True only after a chooser button was pressed and before its choice is stored or dropped: the
    // preview then shows every row of the room with the chosen look.
    return !ctl("lblSeleccion")->isHidden() && !ctl("fr_ImgColor")->isHidden();
}

int PaginaSalones::posicion() const
{
    // The label may hold a sign: "-3" reads -3, "" reads 0, "4x" reads 4.
    const QString t = m_f.ctl<QLabel>(QStringLiteral("lblpospelab"))->text().trimmed();
    const bool negativo = t.startsWith(QLatin1Char('-'));
    const int n = numeroInicial(negativo ? t.mid(1) : t);
    return negativo ? -n : n;
}

void PaginaSalones::ponerPosicion(int valor)
{
    // Positions never go below 0, and the left arrow shows only when it can be used.
    valor = qMax(0, valor);
    m_f.ctl<QLabel>(QStringLiteral("lblpospelab"))->setText(QString::number(valor));
    ctl("bt_antpelab")->setVisible(valor > 0);
}

void PaginaSalones::cargarSalon()
{
    ErrorTrap trap;
    trap.run([&] { ctl("lblYmas")->hide(); });
    // No row: the page shows a blank record with a 0 surcharge, the active box unchecked and
    // position 0, and the first preview button hidden.
    if (rsSalones.eof()) {
        trap.run([&] {
            for (const char *n :
                 {"txtCodigo", "txtNombreSalon", "txtCapacidad", "txt_CapacidadMesas"})
                caja(n)->clear();
            caja("txt_recargo")->setText(QStringLiteral("0"));
            m_f.ctl<QCheckBox>(QStringLiteral("chk_SalonActivo"))->setChecked(false);
            ponerPosicion(0);
            ctl("imgMesa", 0)->hide();
            ctl("lblMesaImagen", 0)->hide();
        });
        trap.logIfPending(donde("  260"));
        return;
    }
    // Each field is read in its own run, so a field that fails leaves only its own box as it was.
    const qlonglong codigo = rsSalones.value(QStringLiteral("codigo")).toLongLong();
    trap.run([&] { caja("txtCodigo")->setText(QString::number(codigo)); });
    trap.run([&] { caja("txtNombreSalon")->setText(rsSalones.text(QStringLiteral("nombre"))); });
    trap.run([&] { caja("txtCapacidad")->setText(rsSalones.text(QStringLiteral("capacidad"))); });
    trap.run([&] {
        caja("txt_recargo")
            ->setText(rsSalones.isNull(QStringLiteral("Recargo"))
                          ? QStringLiteral("0")
                          : Platform::current().formats().text(
                              rsSalones.number(QStringLiteral("Recargo"))));
    });
    trap.run([&] {
        m_f.ctl<QCheckBox>(QStringLiteral("chk_SalonActivo"))
            ->setChecked(rsSalones.integer(QStringLiteral("activo")) != 0);
    });
    // A null position shows as 0.
    trap.run([&] { ponerPosicion(rsSalones.integer(QStringLiteral("posicion"), 0)); });
    // The room's tables: the designer's other pieces are no tables and are never counted. A
    // count that cannot be read leaves the box empty, not with the room shown before.
    trap.run([&] {
        QLineEdit *mesas = caja("txt_CapacidadMesas");
        // Cleared first, so a failing count leaves the box empty.
        mesas->clear();
        mesas->setText(Conexion()
                           .scalar(QStringLiteral("select count(*) from mesas where salon = ? and "
                                                  "tipoMesa = 0"),
                                   {codigo})
                           .toString());
    });
    // A lost connection ends the load here as a DbError, before the preview runs its own queries;
    // any other failure caught so far stays pending until the clear below drops it.
    dejarPasarPerdida(trap);
    // The room's stored picture name, written back unchanged by the next save of this record.
    trap.run([&] { m_imagenSalon = rsSalones.text(QStringLiteral("imagen")); });
    // Only the preview's own failure is logged from here on.
    trap.clear();
    trap.run([&] { crearMesa(); });
    // Same rule for the preview: a loss propagates, any other failure of it is logged.
    dejarPasarPerdida(trap);
    trap.logIfPending(donde("  260"));
}

void PaginaSalones::cargarBarra()
{
    // No row: the page keeps what it showed.
    if (rsBarras.eof())
        return;
    ErrorTrap trap;
    // The bar's fields are read like a room's, each in its own run, but a bar gets no table count
    // and no preview.
    trap.run([&] {
        caja("txtCodigo")
            ->setText(QString::number(rsBarras.value(QStringLiteral("codigo")).toLongLong()));
    });
    trap.run([&] { caja("txtNombreSalon")->setText(rsBarras.text(QStringLiteral("nombre"))); });
    trap.run([&] { caja("txtCapacidad")->setText(rsBarras.text(QStringLiteral("capacidad"))); });
    trap.run([&] {
        caja("txt_recargo")
            ->setText(rsBarras.isNull(QStringLiteral("Recargo"))
                          ? QStringLiteral("0")
                          : Platform::current().formats().text(
                              rsBarras.number(QStringLiteral("Recargo"))));
    });
    trap.run([&] {
        m_f.ctl<QCheckBox>(QStringLiteral("chk_SalonActivo"))
            ->setChecked(rsBarras.integer(QStringLiteral("activo")) != 0);
    });
    trap.run([&] { m_imagenSalon = rsBarras.text(QStringLiteral("imagen")); });
    trap.run([&] { ponerPosicion(rsBarras.integer(QStringLiteral("posicion"), 0)); });
    trap.logIfPending(donde("  261"));
}

QPixmap PaginaSalones::imagenDeMesa(const QString &archivo) const
{
    QPixmap pm;
    // A plain name is taken from the pictures folder, copied from the program folder first when
    // missing there.
    if (esNombreDeArchivo(archivo))
        pm = cargarDeFotos(archivo);
    // Anything else, or a file that would not load, falls back to defecto.gif of the pictures
    // folder, which is not copied from anywhere, so the result can still be null.
    if (pm.isNull())
        pm.load(rutaFotos(kDefecto));
    return pm;
}

void PaginaSalones::ponerAspecto(QAbstractButton *boton, const QPixmap &imagen) const
{
    // A null picture leaves an empty icon, which ajustarIcono then leaves alone.
    boton->setIcon(QIcon(imagen));
}

// The number shows whole at every screen size; the first table, which shows no number under a
// picture, keeps the same room for one, so that its picture is no larger than the others'.
void PaginaSalones::ajustarIcono(QAbstractButton *boton, const QString &numero)
{
    if (boton->icon().isNull())
        return;
    QStyleOptionButton opt;
    opt.initFrom(boton);
    opt.text = numero;
    // The room the button's style gives its contents, with the number as its text.
    const QRect area = boton->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, boton);
    int ancho = area.width();
    if (!numero.isEmpty())
        ancho -= boton->fontMetrics().horizontalAdvance(numero) + 4;
    // The picture's own size, asked with a bound large enough not to shrink it.
    const QSize imagen = boton->icon().actualSize(QSize(4096, 4096));
    boton->setIconSize(
        imagen.scaled(QSize(qMax(1, ancho), qMax(1, area.height())), Qt::KeepAspectRatio));
}

void PaginaSalones::limpiarVista()
{
    // Stopped first, so no tick places a table into the buttons being removed.
    m_f.timer(QStringLiteral("timerMesa"))->stop();
    for (const char *arreglo : {"imgMesa", "lblMesaImagen"}) {
        const QString nombre = QLatin1String(arreglo);
        // Index 0 is kept and only hidden: it is the template the placed buttons are copied from
        // and the first table of every preview.
        for (int i : m_f.elementIndices(nombre))
            if (i > 0)
                m_f.unloadElement(nombre, i);
        ctl(arreglo, 0)->hide();
    }
    ctl("lblYmas")->hide();
    // Both counters back to 0, as a new preview starts from them.
    m_contadorMesas = 0;
    m_totalMesas = 0;
}

void PaginaSalones::crearMesa()
{
    limpiarVista();
    const std::optional<qlonglong> codigo = codigoMostrado();
    const bool eligiendo = eligiendoAspecto();
    // No record shown gives an empty result and an empty preview. While a look is being chosen
    // every row of the room is shown, the designer's pieces included, since the stored look goes
    // to all of them; otherwise only plain tables.
    rsMesas = codigo ? Conexion().query(
                  eligiendo ? QStringLiteral("select * from mesas where salon = ? order by codigo")
                            : QStringLiteral("select * from mesas where salon = ? and "
                                             "tipomesa = 0 order by codigo"),
                  {*codigo})
                     : Recordset();
    if (rsMesas.isEmpty())
        return;

    auto *boton = qobject_cast<QAbstractButton *>(ctl("imgMesa", 0));
    auto *etiqueta = m_f.ctl<QLabel>(QStringLiteral("lblMesaImagen"), 0);
    m_numeroMasAncho.clear();
    // A first pass finds the number drawn widest with the button's font, so every button keeps the
    // same room for it: among "1", "10" and "8" it is "10".
    for (rsMesas.moveFirst(); !rsMesas.eof(); rsMesas.moveNext()) {
        const QString n = rsMesas.text(QStringLiteral("NumMesa"));
        if (boton->fontMetrics().horizontalAdvance(n)
            > boton->fontMetrics().horizontalAdvance(m_numeroMasAncho))
            m_numeroMasAncho = n;
    }
    rsMesas.moveFirst();
    const QString numero = rsMesas.text(QStringLiteral("NumMesa"));
    etiqueta->setText(QStringLiteral("Mesa ") + numero);
    const auto fondo = [&](const QString &color) {
        // A colour that does not parse gives white.
        const qint64 c = VbColor::parse(color);
        Form::applyColours(boton,
                           ControlKind::CommandButton,
                           Form::foreColour(boton),
                           c < 0 ? 0xFFFFFF : c,
                           Form::colourFlags(boton));
    };
    // Three cases: a chosen picture shows it without number; the random colour shows the first
    // palette entry with the number; the stored look shows the picture without number, and a
    // colour with the number, and white with the number when the row has neither.
    if (eligiendo && m_tipoSeleccion == 0) {
        ponerAspecto(boton, imagenDeMesa(m_imagenMesa));
        boton->setText(QString());
    } else if (eligiendo) {
        ponerAspecto(boton, QPixmap());
        fondo(coloresMesa().at(0));
        boton->setText(numero);
    } else {
        const QString imagen = rsMesas.text(QStringLiteral("imagen"));
        const QString color = rsMesas.text(QStringLiteral("Color"));
        ponerAspecto(boton, imagen.isEmpty() ? QPixmap() : imagenDeMesa(imagen));
        boton->setText(imagen.isEmpty() ? numero : QString());
        if (!color.isEmpty()) {
            fondo(color);
            boton->setText(numero);
        } else if (imagen.isEmpty()) {
            fondo(QStringLiteral("16777215"));
        }
    }
    // Sized for the widest number even when this button shows none.
    ajustarIcono(boton, m_numeroMasAncho);
    Form::applyColours(etiqueta,
                       ControlKind::Label,
                       Form::foreColour(etiqueta),
                       0xFFFFFF,
                       Form::colourFlags(etiqueta));
    boton->show();
    etiqueta->show();
    // The first table is done: the next tick places the second one, with the recordset already on
    // its row.
    m_contadorMesas = 2;
    rsMesas.moveNext();
    // The count of every row read, which the ticks compare the counter against.
    m_totalMesas = rsMesas.RecordCount();
    m_f.timer(QStringLiteral("timerMesa"))->start();
}

void PaginaSalones::timerMesa_Timer()
{
    ErrorTrap trap;
    QWidget *boton0 = ctl("imgMesa", 0);
    // On the first tick the anchor for placing is the first button's own position; after that it
    // is the button placed last.
    if (m_contadorMesas == 2) {
        const QRect r = Form::twipsGeometry(boton0);
        m_topUltimaMesa = r.top();
        m_leftUltimaMesa = r.left();
    }
    // Stops the preview; "... y mas" when tables are left out of it.
    const auto terminar = [&] {
        m_f.timer(QStringLiteral("timerMesa"))->stop();
        // Example: a room of 30 tables stops when the counter reaches 24; 24 is still at most 30,
        // so "... y mas" shows. The box's count is checked as well, since it may count more tables
        // than the rows read.
        if (m_contadorMesas <= m_totalMesas
            || numeroInicial(caja("txt_CapacidadMesas")->text()) > kMaxMesasVista)
            ctl("lblYmas")->show();
    };
    // Everything placed, the view's limit reached or no row left.
    if (m_contadorMesas > m_totalMesas || m_contadorMesas > kMaxMesasVista || rsMesas.eof()) {
        terminar();
        return;
    }
    const bool eligiendo = eligiendoAspecto();
    // The k-th button takes palette entry k mod 10, as the stored look does.
    const int yaColocadas = m_contadorMesas - 1;
    QString color;
    if (eligiendo && m_tipoSeleccion == 0)
        color = coloresMesa().at(0);
    else if (eligiendo)
        color = coloresMesa().at(yaColocadas % 10);
    else if (!rsMesas.text(QStringLiteral("imagen")).isEmpty())
        color = rsMesas.isNull(QStringLiteral("Color")) ? QStringLiteral("16777215")
                                                        : rsMesas.text(QStringLiteral("Color"));
    else
        color = rsMesas.text(QStringLiteral("Color"));
    // A colour the database garbled is drawn white rather than stopping the preview.
    if (!color.isEmpty() && VbColor::parse(color) < 0)
        color.clear();
    const QString numero = rsMesas.text(QStringLiteral("NumMesa"));
    const bool colocado = ColocarElemento(m_f,
                                          QStringLiteral("imgMesa"),
                                          ctl("frMesas"),
                                          true,
                                          true,
                                          m_topUltimaMesa,
                                          m_leftUltimaMesa,
                                          true,
                                          color,
                                          QStringLiteral("lblMesaImagen"),
                                          QStringLiteral("Mesa ") + numero,
                                          QString(),
                                          QStringLiteral("16777215"),
                                          numero);
    if (!colocado) {
        // The frame is full: the rest would never fit.
        terminar();
        return;
    }
    trap.run([&] {
        // The new button is the array's highest index: it takes the first button's picture and the
        // same room for the widest number, and its position becomes the anchor for the next one.
        auto *nuevo = qobject_cast<QAbstractButton *>(
            ctl("imgMesa", m_f.ubound(QStringLiteral("imgMesa"))));
        auto *b0 = qobject_cast<QAbstractButton *>(boton0);
        nuevo->setIcon(b0->icon());
        ajustarIcono(nuevo, m_numeroMasAncho);
        const QRect r = Form::twipsGeometry(nuevo);
        m_topUltimaMesa = r.top();
        m_leftUltimaMesa = r.left();
    });
    // Moved on even when the run above failed, so a failing table is skipped instead of being
    // tried on every tick.
    ++m_contadorMesas;
    rsMesas.moveNext();
    trap.logIfPending(donde("  252"));
}

// ---------------------------------------------------------------------------------------------
// Modes and the record page's buttons

bool PaginaSalones::modoCambios() const
{
    // Change mode is the Aceptar button visible with the fields enabled, as ModoCambiosSalones
    // leaves them.
    return !ctl("cmd_aceptarSalones")->isHidden() && ctl("Frame2")->isEnabled();
}

bool PaginaSalones::marcaEliminar() const
{
    // A visible warning marks the pending Aceptar as a deletion rather than a save.
    return !ctl("lblEliminar")->isHidden();
}

void PaginaSalones::ModoNavegacionSalones()
{
    ErrorTrap trap;
    // Each control in its own run, so one that fails does not keep the others from changing.
    for (const char *n : {"cmd_modificar",
                          "cmdEliminarSalon",
                          "cmd_SalirSalones",
                          "cmdSalir",
                          "cmd_ayudaSalonBarra"})
        trap.run([&] { ctl(n)->show(); });
    for (const char *n : {"cmd_aceptarSalones", "cmd_cancelarSalones"})
        trap.run([&] { ctl(n)->hide(); });
    // The fields become read-only while browsing.
    trap.run([&] { ctl("Frame2")->setEnabled(false); });
    trap.logIfPending(donde("  222"));
}

void PaginaSalones::ModoCambiosSalones()
{
    ErrorTrap trap;
    for (const char *n : {"cmd_modificar",
                          "cmdEliminarSalon",
                          "cmd_SalirSalones",
                          "cmdSalir",
                          "cmd_ayudaSalonBarra"})
        trap.run([&] { ctl(n)->hide(); });
    for (const char *n : {"cmd_aceptarSalones", "cmd_cancelarSalones"})
        trap.run([&] { ctl(n)->show(); });
    // Stopped so the preview does not keep growing while the fields are being typed.
    trap.run([&] { m_f.timer(QStringLiteral("timerMesa"))->stop(); });
    trap.run([&] { ctl("Frame2")->setEnabled(true); });
    trap.run([&] { caja("txtNombreSalon")->setFocus(Qt::OtherFocusReason); });
    trap.logIfPending(donde("  231"));
}

void PaginaSalones::LimpiarDatos()
{
    ErrorTrap trap;
    // A new record starts active.
    trap.run([&] { m_f.ctl<QCheckBox>(QStringLiteral("chk_SalonActivo"))->setChecked(true); });
    for (const char *n : {"txtNombreSalon", "txtCapacidad", "txt_CapacidadMesas", "txt_recargo"})
        trap.run([&] { caja(n)->clear(); });
    trap.run([&] { ctl("lblEliminar")->hide(); });
    trap.logIfPending(donde("  232"));
}

void PaginaSalones::volverANavegar()
{
    // The buttons and fields back to browsing, the operation dropped and the deletion mark hidden,
    // so nothing pending applies to the next record.
    ModoNavegacionSalones();
    m_operacion = Ninguna;
    ctl("lblEliminar")->hide();
}

void PaginaSalones::cmd_SalirSalones_Click()
{
    // Back to the selection page without reading the panel again.
    ErrorTrap trap;
    trap.run([&] { limpiarVista(); });
    // The look chooser belongs to the room just saved: leaving the record closes it, and its
    // tables keep the look they have. Every new record and every other room is reached from
    // the selection page, so none finds it open.
    trap.run([&] { cerrarSelector(); });
    trap.run([&] {
        ctl("frSeleccioneSalon")->show();
        ctl("frSeleccioneSalon")->raise();
    });
    trap.logIfPending(donde("  225"));
}

void PaginaSalones::cmd_cancelarSalones_Click()
{
    cmd_SalirSalones_Click();
    // Nothing abandoned here may act on the next record chosen.
    volverANavegar();
}

void PaginaSalones::cmdSalir_Click()
{
    // Unlike the button it covers, the panel is read again before going back.
    MostrarPanelSalones();
    cmd_SalirSalones_Click();
}

void PaginaSalones::Command2_Click()
{
    // Closes the rooms and bars frame and returns to the rest of the configuration screen.
    ctl("fr_DatosSalones")->hide();
}

void PaginaSalones::Command5_Click()
{
    // The order matters: change mode first, then the emptied fields, then the operation that makes
    // Aceptar insert.
    ModoCambiosSalones();
    LimpiarDatos();
    m_operacion = Nuevo;
    ctl("frSeleccioneSalon")->hide();
}

bool PaginaSalones::sinVentasAbiertas(bool eliminar)
{
    const std::optional<qlonglong> codigo = codigoMostrado();
    if (!codigo || !HayVentasAbiertas(Conexion(), *codigo))
        return true;
    if (EliminarVentasPreguntado(eliminar))
        EliminarVentasAbiertas(Conexion(), *codigo);
    return false;
}

bool PaginaSalones::EliminarVentasPreguntado(bool eliminar)
{
    const QString texto
        = eliminar
              ? QStringLiteral("El salon tiene ventas sin cerrar para poder eliminarlo antes tiene "
                               "que terminar las ventas. ¿Desea eliminar las ventas no cerradas?")
              : QStringLiteral(
                  "El salon tiene ventas sin cerrar para poder modificarlo antes tiene "
                  "que terminar las ventas. ¿Desea eliminar las ventas no cerradas?");
    const QString titulo = eliminar ? QStringLiteral("Eliminacion de Salon")
                                    : QStringLiteral("Modificacion de Salon");
    // True when the user answers yes.
    return Platform::current().dialogs().question(texto, titulo, &m_f);
}

std::optional<bool> PaginaSalones::VentasAlGuardar(bool eliminar)
{
    const std::optional<qlonglong> codigo = codigoMostrado();
    if (!codigo)
        return false;
    // The look-up is the save's first statement: the loss that cuts it loses the save, and the
    // page, which it changed nothing of, stays as it was for "Aceptar" again.
    bool hay = false;
    if (!GuardarYMostrar(
            m_f,
            donde("_cmd_aceptarSalones_Click"),
            [&] { hay = HayVentasAbiertas(Conexion(), *codigo); },
            [] {}))
        return std::nullopt;
    if (!hay)
        return false;
    if (!EliminarVentasPreguntado(eliminar))
        return std::nullopt;
    return true;
}

// Needs a record shown and, once any open sales are dealt with, enters change mode with Aceptar
// meaning an update.
void PaginaSalones::cmd_modificar_Click()
{
    if (!codigoMostrado() || !sinVentasAbiertas(false))
        return;
    ErrorTrap trap;
    trap.run([&] { ModoCambiosSalones(); });
    m_operacion = Cambio;
    trap.logIfPending(donde("  229"));
}

// Like Modificar, but the visible warning makes Aceptar deactivate the room instead of saving it.
void PaginaSalones::cmdEliminarSalon_Click()
{
    if (!codigoMostrado() || !sinVentasAbiertas(true))
        return;
    ErrorTrap trap;
    trap.run([&] { ctl("lblEliminar")->show(); });
    trap.run([&] { ModoCambiosSalones(); });
    m_operacion = Cambio;
    trap.logIfPending(donde("  229"));
}

void PaginaSalones::bt_antpelab_Click()
{
    // The new value goes through ponerPosicion, so it stops at 0: from 0 the arrow is hidden
    // anyway.
    ponerPosicion(posicion() - 1);
}

void PaginaSalones::bt_sigpelab_Click()
{
    // No upper limit is applied: 4 becomes 5.
    ponerPosicion(posicion() + 1);
}

bool PaginaSalones::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, e);
    auto *box = qobject_cast<QLineEdit *>(watched);
    auto *k = static_cast<QKeyEvent *>(e);
    const QString texto = k->text();
    // Keys are turned into character codes before filtering: Backspace is 8, Return and Enter are
    // 13, a printable key its own character.
    int codigo = 0;
    if (k->key() == Qt::Key_Backspace)
        codigo = 8;
    else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        codigo = 13;
    else if (texto.size() == 1 && texto.at(0).isPrint())
        codigo = texto.at(0).unicode();
    else
        return QObject::eventFilter(watched, e); // moving and erasing keys are no characters
    int queda = 0;
    const QString nombre = box->objectName();
    // The capacity box takes digits and Backspace only: a letter or Enter is swallowed there.
    if (nombre == QLatin1String("txtCapacidad")) {
        queda = (codigo >= '0' && codigo <= '9') || codigo == 8 ? codigo : 0;
    } else {
        // The other two boxes follow FiltrarTeclaNumerica: 0 drops the key, the same code lets it
        // through, any other code is typed instead of it.
        queda = FiltrarTeclaNumerica(codigo, box);
    }
    if (queda == 0)
        return true;
    if (queda != codigo) {
        // The replacement goes in at the cursor and the original key is consumed.
        box->insert(QString(QChar(queda)));
        return true;
    }
    return QObject::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Saving and deleting

bool PaginaSalones::HayVentasAbiertas(Connection &c, qlonglong codigo)
{
    // Open sales are the header rows of the temporary invoices whose sale zone is the room's code.
    return !c.query(QStringLiteral("select numero from cabecera_factura_temp where zona_venta = ?"),
                    {codigo})
                .isEmpty();
}

void PaginaSalones::EliminarVentasAbiertas(Connection &c, qlonglong codigo)
{
    // Details are deleted before their headers, in one transaction committed only after both
    // statements.
    Transaction t(c);
    c.execute(QStringLiteral("delete from detalle_factura_temp where num_factura in "
                             "(select numero from cabecera_factura_temp where zona_venta = ?)"),
              {codigo});
    c.execute(QStringLiteral("delete from cabecera_factura_temp where zona_venta = ?"), {codigo});
    t.commit();
}

qlonglong PaginaSalones::SiguienteCodigoSalon(Connection &c)
{
    // The highest code other than 100, plus one; 1 when there is none.
    const std::optional<qlonglong> m = CodigoMaximoBloqueado(
        c, QStringLiteral("salones"), QStringLiteral(" where codigo <> 100"));
    const qlonglong n = m ? *m + 1 : 1;
    // 100 is the reserved room.
    return n == 100 ? 101 : n;
}

void PaginaSalones::AjustarMesas(Connection &c, qlonglong salon, int mesas)
{
    // Plain tables only: the designer's other pieces keep their rows and their numbers.
    const Recordset tablas = c.query(QStringLiteral("select codigo, NumMesa, tipoMesa from mesas "
                                                    "where salon = ? order by NumMesa, codigo"),
                                     {salon});
    QList<qlonglong> planas;
    QSet<qlonglong> numerosOcupados;
    qlonglong ultimaMesa = 0;
    // Every number in the room is marked taken, but only rows with a non-null tipoMesa of 0 are
    // counted as tables.
    for (int i = 0; i < tablas.RecordCount(); ++i) {
        const QVector<QVariant> &fila = tablas.row(i);
        const qlonglong numero = fila.at(1).toLongLong();
        numerosOcupados.insert(numero);
        // As the count the record page shows and the preview select them.
        if (!fila.at(2).isNull() && fila.at(2).toLongLong() == 0) {
            planas << fila.at(0).toLongLong();
            ultimaMesa = qMax(ultimaMesa, numero);
        }
    }
    const int hay = int(planas.size());
    // Example: tables 1, 2 and 3 with a piece numbered 4, asking for 5: the new numbers are 5 and
    // 6, since 4 is taken.
    if (mesas > hay) {
        const std::optional<qlonglong> m = CodigoMaximoBloqueado(c, QStringLiteral("mesas"));
        // New codes follow the highest code of all tables, 1 when there is none, and go up by one
        // per row.
        qlonglong codigo = m ? *m + 1 : 1;
        // After the highest table; a number a piece of the room holds is skipped.
        qlonglong numero = ultimaMesa;
        for (int i = 0; i < mesas - hay; ++i) {
            do
                ++numero;
            while (numerosOcupados.contains(numero));
            c.execute(
                QStringLiteral("insert into mesas (codigo, NumMesa, imagen, capacidad, salon, "
                               "tipoMesa) values (?, ?, ?, ?, ?, ?)"),
                {codigo++, numero, kImagenMesaNueva, 4, salon, 0});
        }
    } else if (mesas < hay) {
        // The surplus goes from the highest number down.
        for (int i = hay - 1; i >= mesas; --i)
            c.execute(QStringLiteral("delete from mesas where codigo = ?"), {planas.at(i)});
    }
}

void PaginaSalones::cmd_aceptarSalones_Click()
{
    Connection &c = Conexion();
    // Two branches: the deletion marked by Eliminar, or the save of a new or changed record.
    if (marcaEliminar()) {
        const std::optional<qlonglong> codigo = codigoMostrado();
        // A sale may have been opened on the room since "Eliminar"; the user agreeing, it goes
        // with the room, in one transaction.
        const std::optional<bool> borrarVentas = VentasAlGuardar(true);
        if (!borrarVentas)
            return;
        // Should the loss hide whether it was deleted, the database tells: a room still listed
        // stays on the record page, marked for deletion, for "Aceptar" again.
        const QString lugar = donde("_cmd_aceptarSalones_Click");
        bool borrado = false;
        // With no record shown nothing is written and the page simply goes back to the selection
        // page.
        if (codigo
            && !GuardarYMostrar(
                m_f,
                lugar,
                [&] {
                    Transaction t(c);
                    if (*borrarVentas)
                        EliminarVentasAbiertas(c, *codigo);
                    // The room is not deleted but marked inactive, which takes it off the panel.
                    c.execute(QStringLiteral("update salones set activo = 0 where codigo = ?"),
                              {*codigo});
                    t.commit();
                },
                [&] {
                    // Used after a loss: deleted means no active row of that code remains.
                    borrado = c.scalar(QStringLiteral("select count(*) from salones where "
                                                      "codigo = ? and activo = ?"),
                                       {*codigo, -1})
                                  .toInt()
                              == 0;
                    LeerPanelSalones();
                })
            && !borrado)
            return;
        // The selection page without the room, read again should the loss cut its reading.
        DesenlaceToque::Mostrar(m_f, lugar, [&] { MostrarPanelSalones(); });
        cmd_SalirSalones_Click();
        volverANavegar();
        return;
    }

    // The count is read as the leading whole number of the box: "12x" is 12.
    const int mesas = numeroInicial(caja("txt_CapacidadMesas")->text());
    // Rooms need at least one table; bars ignore the box.
    if (m_esSalon && mesas <= 0) {
        Platform::current().dialogs().message(
            QStringLiteral("Indique un numero de mesas mayor que 0 para el salon"),
            QString(),
            Dialogs::Icon::Information,
            &m_f);
        caja("txt_CapacidadMesas")->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString recargoTexto = caja("txt_recargo")->text().trimmed();
    const std::optional<double> recargo
        = recargoTexto.isEmpty() ? std::optional<double>(0)
                                 : Platform::current().formats().toBoxNumber(recargoTexto);
    if (!recargo) {
        Platform::current().dialogs().message(QStringLiteral("El recargo debe ser un numero"),
                                              QString(),
                                              Dialogs::Icon::Information,
                                              &m_f);
        caja("txt_recargo")->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The name is checked before the save; a refusal leaves the page as it is.
    if (!TextosGuardables({caja("txtNombreSalon")->text()}, &m_f))
        return;
    // A sale may have been opened on the room since "Modificar"; the user agreeing, it goes in
    // the save's transaction.
    const std::optional<bool> borrarVentas
        = m_operacion == Cambio ? VentasAlGuardar(false) : std::optional<bool>(false);
    if (!borrarVentas)
        return;
    // Should the loss hide the save's fate, the list and the record are read again: a record
    // stored as it was typed shows as after a save; one that is not stays as typed, for
    // "Aceptar" again.
    const QString lugar = donde("_cmd_aceptarSalones_Click");
    if (GuardarYMostrar(
            m_f,
            lugar,
            [&] { GuardarSalon(mesas, *recargo, *borrarVentas); },
            [&] {
                LeerPanelSalones();
                if (GuardadoComoSeEscribio())
                    MostrarGuardado();
            }))
        DesenlaceToque::Mostrar(m_f, lugar, [&] { MostrarGuardado(); });
}

bool PaginaSalones::GuardadoComoSeEscribio() const
{
    const SalonEscrito &e = m_escrito;
    // No code means no attempt reached its commit, so nothing counts as stored.
    if (!e.codigo)
        return false;
    Connection &c = Conexion();
    const Recordset rs = c.query(
        QStringLiteral("select nombre, capacidad, Recargo, activo, barra, posicion from salones "
                       "where codigo = ?"),
        {*e.codigo});
    if (rs.isEmpty() || rs.text(QStringLiteral("nombre")) != e.nombre
        || rs.integer(QStringLiteral("capacidad"), 0) != e.capacidad
        || !qFuzzyCompare(1 + rs.number(QStringLiteral("Recargo"), 0), 1 + e.recargo)
        || rs.integer(QStringLiteral("activo"), 0) != e.activo
        || rs.integer(QStringLiteral("barra"), 0) != e.barra
        || rs.integer(QStringLiteral("posicion"), 0) != e.posicion)
        return false;
    // For a room the plain tables must also number what was asked; bars have none to count.
    return !m_esSalon
           || c.scalar(
                   QStringLiteral("select count(*) from mesas where salon = ? and tipoMesa = 0"),
                   {*e.codigo})
                      .toInt()
                  == e.mesas;
}

void PaginaSalones::MostrarGuardado()
{
    Connection &c = Conexion();
    // The code written by the save, so a new record shows its new code.
    caja("txtCodigo")->setText(QString::number(m_escrito.codigo.value_or(0)));
    // The box was just filled from a number, so it always reads back.
    const qlonglong codigo = *codigoMostrado();
    if (!m_esSalon) {
        // Bars are found again in the list of every active bar and loaded from there.
        rsBarras = c.query(
            QStringLiteral("select * from salones where barra = ? and activo = ? order by codigo"),
            {-1, -1});
        rsBarras.find(QStringLiteral("codigo"), codigo);
        cargarBarra();
        volverANavegar();
        return;
    }
    // A saved room opens the look chooser; it hides the selection label, so the preview below
    // shows the stored look, not a choice.
    SeleccionarTipoMesa();
    rsSalones = c.query(QStringLiteral("select * from salones where codigo = ?"), {codigo});
    volverANavegar();
    // The tables just made show at once.
    cargarSalon();
}

void PaginaSalones::GuardarSalon(int mesas, double recargo, bool borrarVentas)
{
    Connection &c = Conexion();
    const QString nombre = caja("txtNombreSalon")->text();
    const QString capacidadTexto = caja("txtCapacidad")->text().trimmed();
    // An empty capacity saves 1; otherwise its leading whole number.
    const QVariant capacidad = capacidadTexto.isEmpty() ? 1 : numeroInicial(capacidadTexto);
    // Checked is stored as -1, unchecked as 0.
    const int activo = m_f.ctl<QCheckBox>(QStringLiteral("chk_SalonActivo"))->isChecked() ? -1 : 0;
    const int barra = m_esSalon ? 0 : -1;
    const int pos = posicion();

    // Two computers saving at once: the second one waits for the first one's codes, and a
    // table code taken in between makes the whole save start again.
    for (int intento = 1;; ++intento) {
        try {
            Transaction t(c);
            qlonglong codigo = 0;
            // Emptied at the start of each attempt, so a failed one leaves nothing that
            // GuardadoComoSeEscribio could match.
            m_escrito = {};
            if (m_operacion == Nuevo) {
                // The room's number takes the same value as its code.
                codigo = SiguienteCodigoSalon(c);
                c.execute(QStringLiteral("insert into salones (codigo, NumSalon, nombre, imagen, "
                                         "capacidad, Recargo, activo, barra, posicion) "
                                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {codigo,
                           codigo,
                           nombre,
                           m_imagenSalon,
                           capacidad,
                           recargo,
                           activo,
                           barra,
                           pos});
            } else {
                // A change writes over the record shown; the sales, when agreed to, go in the same
                // transaction.
                codigo = codigoMostrado().value_or(0);
                if (borrarVentas)
                    EliminarVentasAbiertas(c, codigo);
                c.execute(
                    QStringLiteral("update salones set nombre = ?, imagen = ?, capacidad = ?, "
                                   "Recargo = ?, activo = ?, barra = ?, posicion = ? "
                                   "where codigo = ?"),
                    {nombre, m_imagenSalon, capacidad, recargo, activo, barra, pos, codigo});
            }
            // Only rooms get their tables adjusted to the count asked for.
            if (m_esSalon)
                AjustarMesas(c, codigo, mesas);
            // Filled before the commit, so a commit cut by a loss can still be checked against the
            // database.
            m_escrito = {codigo, nombre, capacidad.toInt(), recargo, activo, barra, pos, mesas};
            t.commit();
            return;
        } catch (const DbError &e) {
            // Only a key clash is tried again, and only up to kIntentosGuardarCodigo attempts; any
            // other failure, or the last attempt's, goes to the caller.
            if (intento >= kIntentosGuardarCodigo || !c.dialect().isKeyClash(e.message()))
                throw;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The look chooser

void PaginaSalones::SeleccionarTipoMesa()
{
    // Hidden so that no choice is pending when the chooser opens.
    ctl("lblSeleccion")->hide();
    QWidget *selector = ctl("fr_ImgColor");
    const QRect datos = Form::twipsGeometry(ctl("Frame2"));
    const QRect r = Form::twipsGeometry(selector);
    // Placed at the fields' top-left corner, at its own size, so it covers them.
    Form::setTwipsGeometry(selector, QRect(datos.topLeft(), r.size()));
    selector->show();
    selector->raise();
    // The selection page stays above the chooser, so when it shows again it covers it.
    ctl("frSeleccioneSalon")->raise();
}

void PaginaSalones::imgMesaTipo_Click(int indice)
{
    m_tipoSeleccion = 0;
    auto *seleccion = m_f.ctl<QLabel>(QStringLiteral("lblSeleccion"));
    // Examples: button 3 reads "Imagen 3" and selects "mesa12.gif"; button 11 reads "Color
    // Aleatorio" and keeps the picture chosen before.
    seleccion->setText(QStringLiteral("Ha selecionado: Imagen ") + QString::number(indice));
    if (indice <= 10) {
        m_imagenMesa = archivoTipoMesa(indice);
    } else {
        m_tipoSeleccion = 1;
        seleccion->setText(QStringLiteral("Ha selecionado: Color Aleatorio"));
    }
    // The picture is copied into the pictures folder now, so the name stored by GuardarImgColor
    // finds its file there.
    if (esNombreDeArchivo(m_imagenMesa))
        cargarDeFotos(m_imagenMesa);
    seleccion->show();
    // Only the preview takes the look: the boxes keep what they show, a change being typed
    // among it.
    ErrorTrap trap;
    trap.run([&] { crearMesa(); });
    trap.logIfPending(donde("  260"));
}

void PaginaSalones::cmd_AceptarTipoMesa_Click()
{
    // Without a choice the tables keep the look they have. Should the loss hide whether the
    // look was stored, the tables tell: a look not stored leaves the chooser with the choice,
    // for its "Aceptar" again.
    bool guardado = false;
    // Only a pending choice is stored; the chooser stays open only when the write failed and the
    // tables do not show the choice.
    if (!ctl("lblSeleccion")->isHidden()
        && !GuardarYMostrar(
            m_f,
            donde("_cmd_AceptarTipoMesa_Click"),
            [&] { GuardarImgColor(); },
            [&] { guardado = AspectoGuardado(); })
        && !guardado)
        return;
    cerrarSelector();
}

void PaginaSalones::cerrarSelector()
{
    ctl("lblSeleccion")->hide();
    ctl("fr_ImgColor")->hide();
}

bool PaginaSalones::AspectoGuardado() const
{
    const std::optional<qlonglong> codigo = codigoMostrado();
    // With no record shown there is nothing to store, so the choice counts as stored.
    if (!codigo)
        return true;
    const Recordset rs = Conexion().query(
        QStringLiteral("select imagen, Color from mesas where salon = ? order by codigo"),
        {*codigo});
    const bool imagen = m_tipoSeleccion == 0;
    // Every row must hold what GuardarImgColor writes: the picture with an empty colour, or an
    // empty picture with palette entry k mod 10, so with 12 rows the eleventh must hold entry 0.
    for (int k = 0; k < rs.RecordCount(); ++k) {
        const QVector<QVariant> &fila = rs.row(k);
        if (FieldValue::text(fila.at(0)) != (imagen ? m_imagenMesa : QString())
            || FieldValue::text(fila.at(1)) != (imagen ? QString() : coloresMesa().at(k % 10)))
            return false;
    }
    return true;
}

void PaginaSalones::GuardarImgColor()
{
    const std::optional<qlonglong> codigo = codigoMostrado();
    // No record shown: nothing is written.
    if (!codigo)
        return;
    Connection &c = Conexion();
    Transaction t(c);
    // In the preview's order, so each table keeps the colour it was shown with.
    const Recordset rs = c.query(
        QStringLiteral("select codigo from mesas where salon = ? order by codigo"), {*codigo});
    // Every row of the room is written, the designer's pieces included, as the chooser's preview
    // shows them; the whole look goes in one transaction.
    for (int k = 0; k < rs.RecordCount(); ++k) {
        const bool imagen = m_tipoSeleccion == 0;
        c.execute(QStringLiteral("update mesas set imagen = ?, Color = ? where codigo = ?"),
                  {imagen ? m_imagenMesa : QString(),
                   imagen ? QString() : coloresMesa().at(k % 10),
                   rs.row(k).at(0)});
    }
    t.commit();
}
