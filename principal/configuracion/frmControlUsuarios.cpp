/*
 * Builds and runs the form that sets how the program asks for passwords: switches kept for this
 * computer or for all, the management password, a link to per-employee permissions and a row of
 * tiles for the active employees. The constructor lays out every control from specs, gives the
 * buttons their drawings and connects each click. Form_Load clears any password state, warns when
 * there are no active employees, then colours the form, paints the switches from the database,
 * hides the password panel and builds the tiles, in that order. Each switch handler saves through
 * GuardarYMostrar and repaints only after a save that succeeds; when it fails,
 * MostrarInterruptores rereads what is stored. The password panel uses m_pideClaveActual and
 * m_claveComprobada to decide whether the current password must be typed before a new one is
 * saved, while eventFilter limits what the two boxes accept.
 */
#include "frmControlUsuarios.h"

#include "AjustesGuardados.h"
#include "CargaPrincipal.h"
#include "Claves.h"
#include "ColocarElemento.h"
#include "Colorear.h"
#include "Conexion.h"
#include "Connection.h"
#include "ErrorTrap.h"
#include "Fonts.h"
#include "Gerencia.h"
#include "Globales.h"
#include "Login.h"
#include "OnScreenKeyboard.h"
#include "Pictures.h"
#include "Platform.h"
#include "Programas.h"
#include "Utilidades.h"
#include "VbColor.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

// The layout's name, also the start of each logged error place, such as "frmControlUsuarios  257".
const QString kFormularioUsuarios = QStringLiteral("frmControlUsuarios");
// Title of the messages shown by the switch handlers.
const QString kTitulo = QStringLiteral("Permisos de usuario");
// The switch for changing employee at the till is on while relaciones_fijas has a row with this
// index, and off while it has none.
const QString kCambioEmpleado = QStringLiteral("PidePWDCambioEmpleado");
// The till's rights that the management password guards: delete a sale, discount at the
// end of a sale, change a line already sent to the kitchen and charged.
constexpr int kEntradasGerencia[] = {22, 109, 110};

// Square drawings as high as their buttons allow.
Pictures::Drawing cuadrado(void (*dibujo)(QPainter &, qreal))
{
    // Each drawing is built for the size of its button: the side is the button's shorter side
    // minus 12, never below 8. For a 63x53 button the side is 41; for a 15x15 button it would be
    // 3, so 8 is used.
    return [dibujo](const QSize &boton) {
        const int s = qMax(8, qMin(boton.width(), boton.height()) - 12);
        QPixmap pm(s, s);
        // A transparent fill lets the button's own background show around the drawing.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Every drawing function places its shapes as fractions of the side it receives, so one
        // function serves any button size.
        dibujo(p, s);
        return pm;
    };
}

// A padlock: an arched shackle on a gold body with a keyhole. The pen is a tenth of the side, but
// at least 2 pixels.
void candado(QPainter &p, qreal s)
{
    const QColor metal(0x55, 0x5F, 0x6B);
    p.setPen(QPen(metal, qMax<qreal>(2, s / 10)));
    p.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
    // ellipse as the shackle.
    p.drawArc(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.5), 0, 180 * 16);
    // The two legs join the ends of the arc to the body, which starts at 0.42 of the side.
    p.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.45));
    p.drawLine(QPointF(s * 0.72, s * 0.33), QPointF(s * 0.72, s * 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD4, 0xA0, 0x17));
    p.drawRoundedRect(QRectF(s * 0.15, s * 0.42, s * 0.7, s * 0.5), s * 0.06, s * 0.06);
    p.setBrush(metal);
    p.drawEllipse(QRectF(s * 0.44, s * 0.55, s * 0.12, s * 0.12));
    p.drawRect(QRectF(s * 0.475, s * 0.62, s * 0.05, s * 0.16));
}

// A key: a round head, a shaft and two teeth of different lengths, in gold with a darker outline.
void llave(QPainter &p, qreal s)
{
    const QColor oro(0xD4, 0xA0, 0x17);
    p.setPen(QPen(oro.darker(150), qMax<qreal>(1, s / 30)));
    p.setBrush(oro);
    const QRectF cabeza(s * 0.06, s * 0.30, s * 0.40, s * 0.40);
    QPainterPath forma;
    forma.addEllipse(cabeza);
    forma.addRect(QRectF(s * 0.42, s * 0.45, s * 0.52, s * 0.10));
    forma.addRect(QRectF(s * 0.76, s * 0.55, s * 0.07, s * 0.14));
    forma.addRect(QRectF(s * 0.87, s * 0.55, s * 0.07, s * 0.10));
    // WindingFill followed by simplified() merges the overlapping head, shaft and teeth into one
    // outline, so the pen does not draw lines where they overlap.
    forma.setFillRule(Qt::WindingFill);
    p.drawPath(forma.simplified());
    p.setBrush(Qt::white);
    // The hole is a white disc inset by 0.12 of the side on each edge of the head.
    p.drawEllipse(cabeza.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
}

// Two figures side by side, blue at 0.04 and green at 0.50 of the side, each with a round head
// over a half-ellipse for the body.
void personas(QPainter &p, qreal s)
{
    p.setPen(Qt::NoPen);
    const auto persona = [&](qreal x, const QColor &c) {
        p.setBrush(c);
        p.drawEllipse(QRectF(x + s * 0.1, s * 0.12, s * 0.24, s * 0.24));
        p.drawPie(QRectF(x, s * 0.42, s * 0.44, s * 0.6), 0, 180 * 16);
    };
    persona(s * 0.04, QColor(0x3A, 0x7B, 0xC8));
    persona(s * 0.50, QColor(0x2E, 0x9D, 0x4B));
}

// A blue disc with a white question mark centred in the square.
void ayuda(QPainter &p, qreal s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x7B, 0xC8));
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    // The mark is 60% of the side in pixels, with 6 as the floor for very small buttons.
    f.setPixelSize(qMax(6, int(s * 0.6)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

// The spec list is built in order: the header and title, the rows of the table, the exit and help
// buttons, the employee tiles, the password panel and its keypad. Everything else in the
// constructor needs the controls that build() creates.
frmControlUsuarios::frmControlUsuarios(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = kFormularioUsuarios;
    diseno.caption = QStringLiteral("CONFIGURACIÓN DE PERMISOS DE USUARIOS");
    // Sizes and positions in these specs use the same units that twipsGeometry and
    // setTwipsGeometry work with later.
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    // Only its exit button closes it.
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    const FontSpec fila{verdana, 9.75};
    const FontSpec interruptor{verdana, 9.75, true};
    const FontSpec panel{verdana, 12, true};
    const FontSpec tecla{verdana, 12};
    const FontSpec teclaEspecial{verdana, 12, false, true};
    const FontSpec nota{verdana, 8.25};
    // Shorthands for the flag sets that most controls share.
    const unsigned grafico = ControlFlag::Graphical;
    const unsigned rotulo = ControlFlag::Transparent | ControlFlag::WordWrap;
    const unsigned oculto = ControlFlag::Hidden;
    const unsigned plano = ControlFlag::NoBorder;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "frcabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15360, .height = 11280,
         .flags = plano},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "frcabecera", .left = 1245, .top = 885,
         .width = 12960, .height = 7710, .flags = plano},
        {.name = "lb_titulo", .kind = ControlKind::Label, .container = "Frame1",
         .caption = "CONFIGURACIÓN DE PERMISOS DE USUARIOS", .left = 2220, .top = 555, .width = 9330, .height = 435,
         .font = {verdana, 18, true}, .flags = rotulo | ControlFlag::Centred},
        {.name = "Frame2", .kind = ControlKind::Frame, .container = "Frame1", .left = 150, .top = 105, .width = 1665,
         .height = 1470, .flags = plano},
        {.name = "Image1", .kind = ControlKind::Image, .container = "Frame2", .left = 0, .top = 0, .width = 1665,
         .height = 1470},
    };
    // The six rows: icon button, caption button and, for a switch, "Activado" and "Desactivado".
    struct Fila
    {
        // Top of the row's icon and caption buttons, both 795 high.
        int top;
        const char *icono;
        const char *boton;
        const char *rotulo;
        const char *activado;
        const char *desactivado;
        // Top of the switch pair, which is 540 high and sits lower in the row than its buttons,
        // for example 2100 against 1980 in the first row.
        int topInterruptor;
    };
    // The rows with null switch names are the password change row and the permissions row, which
    // only have an icon and a caption.
    const Fila filas[] = {
        {1980, "cmd_ObservacionesTicket", "lbl_ObservacionesTicket", "Pedir contraseña al entrar",
         "cmdActivarContraseñaEntrar", "cmdDesactivarContraseñaEntrar", 2100},
        {2745, "cmd_EmpleadoFijo", "lblEmpleadoFijo",
         "Pedir contraseña para las modificaciones / eliminaciones /\ndescuentos de ventas ya cobradas ...\n"
         "(Para todos los empleados)",
         "cmdActivarContraseñaDireccion", "cmdDesactivarContraseñaDireccion", 2895},
        {3510, "Command11", "Command10", "Pedir contraseña para Cambiar\nde Empleado en Caja", "Command9",
         "Command8", 3660},
        {4275, "cmdCambiaContraseñaDireccion", "Label43", "Cambiar contraseña de direccion", nullptr, nullptr, 0},
        {5040, "cmdPermisos", "Label70", "Asignar permisos a cada empleado", nullptr, nullptr, 0},
        {5805, "cmd_CierreCaja", "lblCierreDeCaja", "Pedir contraseña en la apertura de\ncajetin de monedas",
         "cmdActivarContraseñaCajetin", "cmdDesactivarContraseñaCajetin", 5940},
    };
    // The icon button always goes at left 1245 and the caption button at 2160, 5925 wide, both at
    // the row's top.
    for (const Fila &f : filas) {
        c.append({.name = QString::fromUtf8(f.icono), .kind = ControlKind::CommandButton, .container = "Frame1",
                  .left = 1245, .top = f.top, .width = 945, .height = 795, .flags = grafico});
        c.append({.name = QString::fromUtf8(f.boton), .kind = ControlKind::CommandButton, .container = "Frame1",
                  .caption = QString::fromUtf8(f.rotulo), .left = 2160, .top = f.top, .width = 5925, .height = 795,
                  .font = fila, .flags = grafico});
        // Rows without a switch stop here, with two controls instead of four.
        if (!f.activado)
            continue;
        // "Activado" at left 8040 and "Desactivado" at 9885; the click wiring below uses these
        // names.
        c.append({.name = QString::fromUtf8(f.activado), .kind = ControlKind::CommandButton, .container = "Frame1",
                  .caption = "Activado", .left = 8040, .top = f.topInterruptor, .width = 1875, .height = 540,
                  .font = interruptor, .flags = grafico});
        c.append({.name = QString::fromUtf8(f.desactivado), .kind = ControlKind::CommandButton,
                  .container = "Frame1", .caption = "Desactivado", .left = 9885, .top = f.topInterruptor,
                  .width = 1875, .height = 540, .font = interruptor, .flags = grafico});
    }
    // Everything after the rows: the help and exit buttons, the employee area with its index-0
    // templates, and the password panel with its notes.
    c += QVector<ControlSpec>{
        {.name = "cmdAyuda", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 60, .top = 6705,
         .width = 1785, .height = 975, .flags = grafico},
        {.name = "Command5", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 1815, .top = 6705,
         .width = 11100, .height = 975, .backColor = VbColor::Blanco, .flags = grafico},

        // The active employees, as tiles.
        {.name = "frEmpleados", .kind = ControlKind::Frame, .container = "frcabecera", .left = 1245, .top = 8640,
         .width = 12960, .height = 2580, .flags = plano},
        // The tiles' area: the labels of its last row hang below it, inside the frame.
        {.name = "shpempleados", .kind = ControlKind::Shape, .container = "frEmpleados", .left = 0, .top = 0,
         .width = 12960, .height = 2120, .flags = plano},
        {.name = "picEmpleados", .kind = ControlKind::PictureBox, .container = "frEmpleados", .left = 120,
         .top = 100, .width = 1400, .height = 700, .flags = oculto, .index = 0},
        {.name = "imgEmpleado", .kind = ControlKind::Image, .container = "frEmpleados", .left = 120, .top = 100,
         .width = 1400, .height = 700, .flags = oculto, .index = 0},
        {.name = "lblEmpleadoImagen", .kind = ControlKind::Label, .container = "frEmpleados", .left = 120,
         .top = 820, .width = 1400, .height = 400, .font = {verdana, 6.75},
         .flags = rotulo | ControlFlag::Centred | oculto, .index = 0},

        // The management password, over the main panel while it is set.
        {.name = "frClaveGerencia", .kind = ControlKind::Frame, .container = "frcabecera", .left = 472, .top = 885,
         .width = 14415, .height = 9945, .flags = plano | oculto},
        {.name = "Command3", .kind = ControlKind::CommandButton, .container = "frClaveGerencia",
         .caption = "Director", .left = 2640, .top = 45, .width = 4905, .height = 690, .font = panel,
         .flags = grafico},
        {.name = "Command4", .kind = ControlKind::CommandButton, .container = "frClaveGerencia",
         .caption = "Encargado", .left = 7515, .top = 45, .width = 4905, .height = 690, .font = panel,
         .flags = grafico},
        {.name = "Frame5", .kind = ControlKind::Frame, .container = "frClaveGerencia", .left = 2655, .top = 735,
         .width = 9765, .height = 3375, .flags = plano},
        {.name = "Label1", .kind = ControlKind::Label, .container = "Frame5", .left = 1275, .top = 75,
         .width = 7260, .height = 1290, .font = {verdana, 21.75, true}, .flags = rotulo | ControlFlag::Centred},
        {.name = "Label2", .kind = ControlKind::Label, .container = "Frame5", .caption = "Ingrese contraseña",
         .left = 1605, .top = 1605, .width = 2760, .height = 375, .font = interruptor, .flags = rotulo},
        {.name = "txtClave1", .kind = ControlKind::TextBox, .container = "Frame5", .left = 4455, .top = 1410,
         .width = 3375, .height = 750, .font = {verdana, 27.75, true}, .flags = ControlFlag::Password},
        {.name = "Label3", .kind = ControlKind::Label, .container = "Frame5", .caption = "Confirme contraseña",
         .left = 1620, .top = 2505, .width = 2760, .height = 375, .font = interruptor, .flags = rotulo},
        {.name = "txtClave2", .kind = ControlKind::TextBox, .container = "Frame5", .left = 4470, .top = 2310,
         .width = 3375, .height = 750, .font = {verdana, 27.75, true}, .flags = ControlFlag::Password},
        {.name = "cmdCancelarClaveGerencia", .kind = ControlKind::CommandButton, .container = "frClaveGerencia",
         .caption = "Cancelar", .left = 2640, .top = 4110, .width = 4905, .height = 1065, .font = panel,
         .flags = grafico},
        {.name = "cmdGrabarClaveGerencia", .kind = ControlKind::CommandButton, .container = "frClaveGerencia",
         .caption = "Aceptar", .left = 7515, .top = 4110, .width = 4905, .height = 1065, .font = panel,
         .flags = grafico},
        {.name = "cmdModificarClaveGerencia", .kind = ControlKind::CommandButton, .container = "frClaveGerencia",
         .caption = "Cambiar Contraseña", .left = 7515, .top = 4110, .width = 4905, .height = 1065, .font = panel,
         .flags = grafico | oculto},
        {.name = "Frame6", .kind = ControlKind::Frame, .container = "frClaveGerencia", .left = 45, .top = 5235,
         .width = 14325, .height = 1785, .flags = plano},
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame6",
         .caption = "Nota 1: Recuerde que con esta clave tendra acceso a todas las opciones del programa que le "
                    "recomendamos que sean claves diferentes a las que utilizan sus empleados.",
         .left = 120, .top = 60, .width = 14085, .height = 420, .font = nota, .flags = rotulo},
        {.name = "Label5", .kind = ControlKind::Label, .container = "Frame6",
         .caption = "Nota 2: Si usted activa la opcion de pedir contraseña para las modificaciones / eliminaciones "
                    "/ descuentos en el proceso de venta aumentaremos nuestra seguridad ya que el programa nos "
                    "pedira la contraseña de gerencia al realizar estas operaciones. Solo active esta opcion si "
                    "verdaderamente crea que es necesario.",
         .left = 120, .top = 510, .width = 14085, .height = 630, .font = nota, .flags = rotulo},
        {.name = "Label6", .kind = ControlKind::Label, .container = "Frame6",
         .caption = "Nota 3: Su contraseña necesariamente tendra que se una combinacion de numeros, le "
                    "recomendamos que sea entre 4 y 8 caracteres numericos.",
         .left = 120, .top = 1170, .width = 14085, .height = 420, .font = nota, .flags = rotulo},

        // The keypad: each key's index is the character it types.
        {.name = "fr_teclas", .kind = ControlKind::Frame, .container = "frClaveGerencia", .left = 5160,
         .top = 7050, .width = 5475, .height = 2655, .flags = plano | oculto},
        {.name = "shp_borde", .kind = ControlKind::Shape, .container = "fr_teclas", .left = 120, .top = 90,
         .width = 3705, .height = 2490},
    };
    // The keypad's 3x3 block puts 7 8 9 at the top. Each key sits at left 225 + col*885 and top
    // 195 + row*795, so '5' (row 1, col 1) is at 1110, 990. Each key's index is the character code
    // of its caption.
    const char teclas[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
    for (int f = 0; f < 3; ++f)
        for (int col = 0; col < 3; ++col)
            c.append({.name = "bt_letra", .kind = ControlKind::CommandButton, .container = "fr_teclas",
                      .caption = QString(QLatin1Char(teclas[f][col])), .left = 225 + col * 885,
                      .top = 195 + f * 795, .width = 850, .height = 700, .font = tecla,
                      .index = teclas[f][col]});
    // '0' spans two key heights (1500). The erase and OK keys carry OnScreenKeyboard's own indices
    // rather than a character.
    c += QVector<ControlSpec>{
        {.name = "bt_letra", .kind = ControlKind::CommandButton, .container = "fr_teclas", .caption = "0",
         .left = 2880, .top = 195, .width = 855, .height = 1500, .font = tecla, .index = '0'},
        {.name = "bt_letra", .kind = ControlKind::CommandButton, .container = "fr_teclas", .caption = ",",
         .left = 2880, .top = 1785, .width = 850, .height = 700, .font = tecla, .index = ','},
        {.name = "bt_letra", .kind = ControlKind::CommandButton, .container = "fr_teclas", .caption = "BORRAR",
         .left = 3975, .top = 225, .width = 1320, .height = 705, .font = teclaEspecial,
         .index = OnScreenKeyboard::Erase},
        {.name = "bt_letra", .kind = ControlKind::CommandButton, .container = "fr_teclas", .caption = "OK",
         .left = 3990, .top = 1110, .width = 1290, .height = 1425, .font = teclaEspecial,
         .index = OnScreenKeyboard::Enter},
    };
    // clang-format on
    build(diseno, c);

    // The header image and the icons of the four rows that have a switch get the padlock; the
    // password, permissions and help rows each get their own drawing.
    Pictures::setPicture(control(QStringLiteral("Image1")), cuadrado(candado));
    for (const char *nombre :
         {"cmd_ObservacionesTicket", "cmd_EmpleadoFijo", "Command11", "cmd_CierreCaja"})
        Pictures::setPicture(control(QString::fromUtf8(nombre)), cuadrado(candado));
    Pictures::setPicture(control(QStringLiteral("cmdCambiaContraseñaDireccion")), cuadrado(llave));
    Pictures::setPicture(control(QStringLiteral("cmdPermisos")), cuadrado(personas));
    Pictures::setPicture(control(QStringLiteral("cmdAyuda")), cuadrado(ayuda));
    // The exit button's drawing comes from Pictures, with "Salir" passed to it.
    Pictures::setPicture(control(QStringLiteral("Command5")),
                         Pictures::exitPicture(QStringLiteral("Salir")));

    // Clearing autoDefault and default keeps every push button from acting as the default button
    // that Qt presses on Enter.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    // Both password boxes take at most Gerencia::LongitudMaxima characters and have no context
    // menu, so text cannot be pasted through a menu. The filter handles their focus colours and
    // which keys they accept.
    for (QLineEdit *caja : {txtClave1(), txtClave2()}) {
        caja->setMaxLength(Gerencia::LongitudMaxima);
        caja->setContextMenuPolicy(Qt::NoContextMenu);
        caja->installEventFilter(this);
    }

    // The keypad types into whichever of the two boxes was touched last. With replaceSelection on,
    // the first key after a box gets focus (where all its text is selected) replaces the whole
    // content.
    m_teclado = new OnScreenKeyboard(this);
    m_teclado->setTargets({txtClave1(), txtClave2()});
    m_teclado->setReplaceSelection(true);

    // Connects one switch stored for this computer: both buttons call interruptorEquipo with the
    // same column and button names and differ only in the value.
    const auto equipo
        = [this](const QString &columna, const char *activado, const char *desactivado) {
              onClick(QString::fromUtf8(activado),
                      [=, this] { interruptorEquipo(columna, activado, desactivado, true); });
              onClick(QString::fromUtf8(desactivado),
                      [=, this] { interruptorEquipo(columna, activado, desactivado, false); });
          };
    // The column names are fixed text, the only values interruptorEquipo ever puts into its SQL.
    equipo(QStringLiteral("pedircontraseña"),
           "cmdActivarContraseñaEntrar",
           "cmdDesactivarContraseñaEntrar");
    equipo(QStringLiteral("PedirContraseñaCajetin"),
           "cmdActivarContraseñaCajetin",
           "cmdDesactivarContraseñaCajetin");
    // The management switch goes through interruptorGerencia, which also rewrites every employee's
    // rights.
    onClick(QStringLiteral("cmdActivarContraseñaDireccion"), [this] { interruptorGerencia(true); });
    onClick(QStringLiteral("cmdDesactivarContraseñaDireccion"),
            [this] { interruptorGerencia(false); });
    onClick(QStringLiteral("Command9"), [this] { interruptorCambioEmpleado(true); });
    onClick(QStringLiteral("Command8"), [this] { interruptorCambioEmpleado(false); });
    // The icon and the caption of a row lead to the same handler.
    onClick(QStringLiteral("Label43"), &frmControlUsuarios::abrirPanelClave);
    onClick(QStringLiteral("cmdCambiaContraseñaDireccion"), &frmControlUsuarios::abrirPanelClave);
    onClick(QStringLiteral("Label70"), &frmControlUsuarios::EjecutarPermisos);
    onClick(QStringLiteral("cmdPermisos"), &frmControlUsuarios::EjecutarPermisos);
    onClick(QStringLiteral("cmdAyuda"), &frmControlUsuarios::cmdAyuda_Click);
    // Exit only unloads the form; there is no other path out, as the keyboard cannot close it.
    onClick(QStringLiteral("Command5"), [this] { unload(); });
    onClick(QStringLiteral("cmdModificarClaveGerencia"),
            &frmControlUsuarios::cmdModificarClaveGerencia_Click);
    onClick(QStringLiteral("cmdGrabarClaveGerencia"),
            &frmControlUsuarios::cmdGrabarClaveGerencia_Click);
    onClick(QStringLiteral("cmdCancelarClaveGerencia"), &frmControlUsuarios::cerrarPanelClave);
    // "Encargado" closes the password panel and opens the permissions program.
    onClick(QStringLiteral("Command4"), &frmControlUsuarios::Command4_Click);
}

// Looks the box up by name on each call, with no stored pointer.
QLineEdit *frmControlUsuarios::txtClave1() const
{
    return ctl<QLineEdit>(QStringLiteral("txtClave1"));
}

QLineEdit *frmControlUsuarios::txtClave2() const
{
    return ctl<QLineEdit>(QStringLiteral("txtClave2"));
}

// The box the keypad last targeted. It is null after load and after the panel opens or closes, and
// also when that widget is not a QLineEdit.
QLineEdit *frmControlUsuarios::cajaActiva() const
{
    return qobject_cast<QLineEdit *>(m_teclado->lastBox());
}

// ---------------------------------------------------------------------------------------------
// Load

void frmControlUsuarios::Form_Load()
{
    // Nothing typed in an earlier opening is kept, and no box takes keys until touched.
    m_teclado->setLastBox(nullptr);
    // m_pideClaveActual false means the first box holds a new password; m_claveComprobada false
    // means the current password has not been checked in this opening.
    m_pideClaveActual = false;
    m_claveComprobada = false;
    txtClave1()->clear();
    txtClave2()->clear();

    // A failed query here is only logged under the tag below. An empty list only shows a message,
    // and loading continues either way.
    ErrorTrap empleados;
    empleados.run([&] {
        const Recordset rs = Conexion().query(
            QStringLiteral("select codigo from empleados where baja = ?"), {false});
        if (rs.isEmpty())
            Platform::current().dialogs().message(
                QStringLiteral("No hay empleados"), QString(), Dialogs::Icon::Critical, this);
    });
    empleados.logIfPending(kFormularioUsuarios + QStringLiteral("  257"));

    // The steps run in order. Colouring comes first so that colorNormal reads the scheme's colour,
    // and so that the switches painted next keep their green and white on top of the scheme.
    CargaPantalla carga(*this, DatosCargaPrincipal());
    carga.escalado();
    carga.paso([&] { ColorearMe(); });
    carga.paso([&] { CargarDatosPermisosEmpleados(); });
    carga.paso([&] { colocarpaneles(); });
    carga.paso([&] { crearEmpleados(); });
    carga.terminar();
}

void frmControlUsuarios::ColorearMe()
{
    const GlobalesPrincipal &g = Globales();
    Colorear::Colorear(*this, g.IdColor, Conexion());
    // Both colours are kept as text. pintarCaja skips an empty one and parses the other with
    // VbColor::parse, so the focus colour is applied on FocusIn and the box's coloured background
    // comes back on FocusOut.
    colorFocoClave = Colorear::ColorFoco(Conexion(), g.IdColor);
    colorNormal = QString::number(Form::backColour(txtClave2()));
}

// Paints all four switches. The entry switch and the coin drawer switch come from this computer's
// opciones row, found by Identificador1. The management switch comes from the global value, and
// the employee-change switch comes from the presence of its row in relaciones_fijas.
void frmControlUsuarios::CargarDatosPermisosEmpleados()
{
    const GlobalesPrincipal &g = Globales();
    const Recordset rs = Conexion().query(
        QStringLiteral(
            "select pedircontraseña, PedirContraseñaCajetin from opciones where identificador = ?"),
        {g.Identificador1});
    // Without this computer's row the two switches keep the scheme's colour.
    if (!rs.isEmpty()) {
        pintarInterruptor("cmdActivarContraseñaEntrar",
                          "cmdDesactivarContraseñaEntrar",
                          AjustesGuardados::Activo(rs.value(QStringLiteral("pedircontraseña"))));
        pintarInterruptor(
            "cmdActivarContraseñaCajetin",
            "cmdDesactivarContraseñaCajetin",
            AjustesGuardados::Activo(rs.value(QStringLiteral("PedirContraseñaCajetin"))));
    }
    // Uses the value in memory, which MostrarInterruptores refreshes from valores_fijos before
    // calling here.
    pintarInterruptor(
        "cmdActivarContraseñaDireccion", "cmdDesactivarContraseñaDireccion", g.PedirClaveGerencia);
    // On when at least one relaciones_fijas row has that index, off when there are none.
    const bool pideCambio
        = !Conexion()
               .query(QStringLiteral("select indice from relaciones_fijas where indice = ?"),
                      {kCambioEmpleado})
               .isEmpty();
    pintarInterruptor("Command9", "Command8", pideCambio);
}

// Passed to each save as the callable for a failed save. It rereads the shared flag into the
// globals, then repaints every switch from what is stored.
void frmControlUsuarios::MostrarInterruptores()
{
    // The management switch as stored now, not as this program found it at its start.
    const Recordset rs
        = Conexion().query(QStringLiteral("select pedirClaveGerencia from valores_fijos"));
    // With no row in valores_fijos the switch counts as off; otherwise the value of the row read
    // first is used.
    Globales().PedirClaveGerencia
        = !rs.isEmpty() && AjustesGuardados::Activo(rs.value(QStringLiteral("pedirClaveGerencia")));
    CargarDatosPermisosEmpleados();
}

// Centres the password panel across the form and aligns it with the top of the main panel. With a
// form 15360 wide and a panel 14415 wide, left is 945 / 2 = 472 in integer division. The panel and
// the keypad start hidden.
void frmControlUsuarios::colocarpaneles()
{
    QWidget *panel = control(QStringLiteral("frClaveGerencia"));
    const QRect principal = twipsGeometry(control(QStringLiteral("Frame1")));
    const QRect forma = twipsGeometry(control(QStringLiteral("frcabecera")));
    QRect r = twipsGeometry(panel);
    r.moveTo((forma.width() - r.width()) / 2, principal.top());
    setTwipsGeometry(panel, r);
    panel->hide();
    mostrarTeclado(false);
}

void frmControlUsuarios::mostrarTeclado(bool mostrar)
{
    control(QStringLiteral("fr_teclas"))->setVisible(mostrar);
}

// Rebuilds the tiles from nothing: every element above index 0 in the three arrays is unloaded
// first, so loading again does not add tiles twice. Element 0 stays hidden as a template.
void frmControlUsuarios::crearEmpleados()
{
    const QString fotos = QStringLiteral("imgEmpleado");
    const QString colores = QStringLiteral("picEmpleados");
    const QString etiquetas = QStringLiteral("lblEmpleadoImagen");
    for (const QString &arreglo : {fotos, colores, etiquetas})
        for (const int i : elementIndices(arreglo))
            if (i > 0)
                unloadElement(arreglo, i);

    // Only active employees, by code. An employee with a photo gets a photo tile, and one without
    // gets a colour tile.
    Recordset rs = Conexion().query(
        QStringLiteral("select codigo, nombre, apellidos, color, foto from empleados "
                       "where baja = ? order by codigo"),
        {false});
    QWidget *area = control(QStringLiteral("shpempleados"));
    const QRect primero = twipsGeometry(control(colores, 0));
    // The first tile goes where element 0 stands.
    int arriba = primero.top();
    // The start is one tile width plus 200 to the left of element 0: with left 120 and width 1400
    // that is 120 - 1400 - 200 = -1480.
    int izquierda = primero.left() - primero.width() - 200;
    for (; !rs.eof(); rs.moveNext()) {
        const QString foto = rs.text(QStringLiteral("foto"));
        const bool conFoto = !foto.isEmpty();
        const QString arreglo = conFoto ? fotos : colores;
        // A null colour becomes an empty string; otherwise it is the colour's integer in decimal.
        const QString color = rs.isNull(QStringLiteral("color"))
                                  ? QString()
                                  : QString::number(rs.value(QStringLiteral("color")).toLongLong());
        // Trimming removes the space left when the first name or the surname is empty.
        const QString nombre = (rs.text(QStringLiteral("nombre")) + QLatin1Char(' ')
                                + rs.text(QStringLiteral("apellidos")))
                                   .trimmed();
        // Every tile adds one label, so the label count before placing is the index at which the
        // new element is read back below.
        const int n = int(elementIndices(etiquetas).size());
        // A false result ends the loop, and the remaining employees get no tile.
        if (!ColocarElemento(*this,
                             arreglo,
                             area,
                             true,
                             false,
                             arriba,
                             izquierda,
                             !conFoto,
                             color,
                             etiquetas,
                             nombre,
                             conFoto ? Globales().RutaFotos + foto : QString(),
                             QString(),
                             QString()))
            break;
        // The next tile is placed from the position of the tile just placed.
        const QRect t = twipsGeometry(control(arreglo, n));
        arriba = t.top();
        izquierda = t.left();
    }
}

// ---------------------------------------------------------------------------------------------
// Switches

void frmControlUsuarios::pintarInterruptor(const char *activado,
                                           const char *desactivado,
                                           bool encendido)
{
    // Changes only the background, keeping the button's text colour and colour flags.
    const auto pintar = [this](const char *nombre, qint64 color) {
        QWidget *w = control(QString::fromUtf8(nombre));
        Form::applyColours(w, kindOf(w), Form::foreColour(w), color, Form::colourFlags(w));
    };
    // On: "Activado" green and "Desactivado" white; off: the reverse.
    pintar(activado, encendido ? VbColor::Verde : VbColor::Blanco);
    pintar(desactivado, encendido ? VbColor::Blanco : VbColor::Verde);
}

void frmControlUsuarios::mensaje(const QString &texto, const QString &titulo, bool critico)
{
    Platform::current().dialogs().message(
        texto, titulo, critico ? Dialogs::Icon::Critical : Dialogs::Icon::Information, this);
}

// Writes -1 for on and 0 for off into the given column of this computer's opciones row. The pair
// is repainted only after an update that changed at least one row.
void frmControlUsuarios::interruptorEquipo(const QString &columna,
                                           const char *activado,
                                           const char *desactivado,
                                           bool encendido)
{
    int filas = 0;
    // The column is one of the two names above, never outside text.
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmControlUsuarios_interruptorEquipo"),
            [&] {
                filas = Conexion().execute(
                    QStringLiteral("update opciones set %1 = ? where identificador = ?")
                        .arg(columna),
                    {encendido ? -1 : 0, Globales().Identificador1});
            },
            [this] { MostrarInterruptores(); }))
        return;
    // Zero rows means opciones has no row for Identificador1. Nothing is inserted, the switch
    // keeps its colours and the user is told.
    if (filas <= 0) {
        mensaje(QStringLiteral("Este ordenador no tiene todavía su configuración en la base de "
                               "datos, así que este ajuste no se puede guardar para él."),
                kTitulo,
                false);
        return;
    }
    pintarInterruptor(activado, desactivado, encendido);
}

// Nothing is saved unless the user confirms.
void frmControlUsuarios::interruptorGerencia(bool encendido)
{
    if (!Platform::current().dialogs().question(
            QStringLiteral("Este ajuste se aplica a todos los empleados, también a los dados de "
                           "baja, y sustituye lo que se haya puesto a cada empleado en los "
                           "permisos \"Borrar venta\", \"Descuento al finalizar venta\" y "
                           "\"Modificar linea de venta (enviada a cocina y ya cobrada)\".\n\n"
                           "¿Desea continuar?"),
            kTitulo,
            this))
        return;

    // The switch and the rights of every employee change together or not at all.
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmControlUsuarios_interruptorGerencia"),
            [&] {
                Connection &c = Conexion();
                Transaction t(c);
                const int valor = encendido ? -1 : 0;
                // Updates every row of valores_fijos; when none was changed, a row is inserted, so
                // the flag is stored even in an empty table.
                if (c.execute(QStringLiteral("update valores_fijos set pedirClaveGerencia = ?"),
                              {valor})
                    <= 0)
                    c.execute(
                        QStringLiteral("insert into valores_fijos (pedirClaveGerencia) values (?)"),
                        {valor});
                // Removes the three rights from every employee. When the switch is on, each
                // employee gets all three again, with tienda "Tienda", including employees who
                // have left. Five employees give 15 rows sent in one executeMany. When it is off,
                // no rows remain for these rights.
                for (const int entrada : kEntradasGerencia)
                    c.execute(
                        QStringLiteral("delete from empleadosatributos where codatributo = ?"),
                        {entrada});
                if (encendido) {
                    QList<QVariantList> filas;
                    Recordset rs = c.query(QStringLiteral("select codigo from empleados"));
                    for (; !rs.eof(); rs.moveNext())
                        for (const int entrada : kEntradasGerencia)
                            filas.append({rs.value(QStringLiteral("codigo")),
                                          entrada,
                                          QStringLiteral("Tienda")});
                    // With no employees there is nothing to insert, so executeMany is not called.
                    if (!filas.isEmpty())
                        c.executeMany(QStringLiteral("insert into empleadosatributos (codempleado, "
                                                     "codatributo, tienda) values (?, ?, ?)"),
                                      filas);
                }
                t.commit();
            },
            [this] { MostrarInterruptores(); }))
        return;
    // The global value changes only after the save has succeeded, so it never shows a value the
    // database refused.
    Globales().PedirClaveGerencia = encendido;
    pintarInterruptor(
        "cmdActivarContraseñaDireccion", "cmdDesactivarContraseñaDireccion", encendido);
}

// Deleting before inserting leaves exactly one row when the switch is on, whatever was stored
// before, and none when it is off.
void frmControlUsuarios::interruptorCambioEmpleado(bool encendido)
{
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmControlUsuarios_interruptorCambioEmpleado"),
            [&] {
                Connection &c = Conexion();
                Transaction t(c);
                c.execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                          {kCambioEmpleado});
                if (encendido)
                    c.execute(QStringLiteral("insert into relaciones_fijas (indice) values (?)"),
                              {kCambioEmpleado});
                t.commit();
            },
            [this] { MostrarInterruptores(); }))
        return;
    pintarInterruptor("Command9", "Command8", encendido);
}

// ---------------------------------------------------------------------------------------------
// Management password

void frmControlUsuarios::pintarCaja(QLineEdit *caja, const QString &color)
{
    // An empty colour leaves the box as it is.
    if (color.isEmpty())
        return;
    Form::applyColours(caja,
                       ControlKind::TextBox,
                       Form::foreColour(caja),
                       VbColor::parse(color),
                       Form::colourFlags(caja));
}

// Prepares the panel from what is stored. With no password the title asks for a new one and
// "Aceptar" saves it; with one, "Cambiar Contraseña" is shown instead and may ask for the current
// password first.
void frmControlUsuarios::abrirPanelClave()
{
    // Read as stored now: another computer may have set one since the start.
    const bool hayClave = !Login::ClaveGerencia(Conexion()).isEmpty();
    txtClave1()->clear();
    txtClave2()->clear();
    m_claveComprobada = false;
    ctl<QLabel>(QStringLiteral("Label1"))
        ->setText(hayClave ? QStringLiteral("Cambiar la contraseña de Direccion")
                           : QStringLiteral("Ingrese la contraseña de Direccion"));
    control(QStringLiteral("cmdGrabarClaveGerencia"))->setVisible(!hayClave);
    control(QStringLiteral("cmdModificarClaveGerencia"))->setVisible(hayClave);
    // Management mode may replace it outright; anybody else proves they know it first.
    pedirClaveActual(hayClave && Globales().EmpleadoActual != 0);
    control(QStringLiteral("frClaveGerencia"))->show();
    mostrarTeclado(true);
    // No box takes keypad input until the user touches one.
    m_teclado->setLastBox(nullptr);
}

// Hides the panel and keypad and clears every typed value and check flag, so nothing carries over
// to the next opening.
void frmControlUsuarios::cerrarPanelClave()
{
    control(QStringLiteral("frClaveGerencia"))->hide();
    mostrarTeclado(false);
    txtClave1()->clear();
    txtClave2()->clear();
    m_claveComprobada = false;
    pedirClaveActual(false);
    m_teclado->setLastBox(nullptr);
}

// When the current password is asked, only the first box shows, labelled for it; the confirmation
// box and its label are hidden until a new password is typed.
void frmControlUsuarios::pedirClaveActual(bool pedir)
{
    m_pideClaveActual = pedir;
    ctl<QLabel>(QStringLiteral("Label2"))
        ->setText(pedir ? QStringLiteral("Contraseña actual")
                        : QStringLiteral("Ingrese contraseña"));
    control(QStringLiteral("Label3"))->setVisible(!pedir);
    txtClave2()->setVisible(!pedir);
}

// When the current password is asked, this checks the wait due to earlier failures, then compares
// the typed text with the stored password. The box is cleared before comparing, so a failed
// attempt leaves nothing typed. A failure is recorded, while a success clears the count and marks
// the password as checked. In every case the panel then moves on to two empty boxes and "Aceptar".
void frmControlUsuarios::cmdModificarClaveGerencia_Click()
{
    if (m_pideClaveActual) {
        // The same count as the login's management mode: one password, one wait.
        const QString clave = Claves::DeGerencia();
        if (const int espera = Claves::SegundosDeEspera(Conexion(), clave); espera > 0) {
            mensaje(Claves::TextoEspera(espera), QStringLiteral("Clave de Gerencia"));
            return;
        }
        const QString tecleada = txtClave1()->text();
        txtClave1()->clear();
        if (!Claves::Coinciden(tecleada, Login::ClaveGerencia(Conexion()))) {
            Claves::AnotarFallo(Conexion(), clave);
            mensaje(QStringLiteral("Clave de gerencia errónea."),
                    QStringLiteral("Clave de Gerencia"));
            return;
        }
        Claves::OlvidarFallos(Conexion(), clave);
        m_claveComprobada = true;
        pedirClaveActual(false);
    }
    txtClave1()->clear();
    txtClave2()->clear();
    control(QStringLiteral("cmdModificarClaveGerencia"))->hide();
    control(QStringLiteral("cmdGrabarClaveGerencia"))->show();
}

void frmControlUsuarios::cmdGrabarClaveGerencia_Click()
{
    // Both boxes must hold the same text before any other check.
    if (txtClave1()->text() != txtClave2()->text()) {
        mensaje(QStringLiteral("La contraseña de la primera caja no es igual a la de la segunda"));
        return;
    }
    // The panel closes only when the save returns true; otherwise it stays open with what was
    // typed.
    if (GrabarClaveGerencia(txtClave1()->text()))
        cerrarPanelClave();
}

bool frmControlUsuarios::GrabarClaveGerencia(const QString &clave)
{
    // A non-empty reason from Gerencia::MotivoRechazo rejects the password and is shown as it
    // comes.
    if (const QString motivo = Gerencia::MotivoRechazo(clave); !motivo.isEmpty()) {
        mensaje(motivo);
        return false;
    }
    // Outside management mode a stored password is replaced only by who typed it, also one
    // that another computer set while the panel was open: looked for as the save's first step.
    // Should the connection go with the save, the panel closes only when the database holds
    // the password typed; otherwise it stays as typed, to be saved again.
    const bool comprobar = Globales().EmpleadoActual != 0 && !m_claveComprobada;
    bool yaHay = false;
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmControlUsuarios_GrabarClaveGerencia"),
            [&] {
                // The check runs only outside management mode and before the current password has
                // been verified. A password found at that moment means nothing is written.
                yaHay = comprobar && !Login::ClaveGerencia(Conexion()).isEmpty();
                if (!yaHay)
                    Gerencia::GrabarClaveGerencia(Conexion(), clave);
            },
            [&] {
                if (Claves::Coinciden(clave, Login::ClaveGerencia(Conexion())))
                    cerrarPanelClave();
            }))
        return false;
    // A password appeared since the panel opened: the panel goes back to asking for the current
    // one, and false keeps it open.
    if (yaHay) {
        control(QStringLiteral("cmdGrabarClaveGerencia"))->hide();
        control(QStringLiteral("cmdModificarClaveGerencia"))->show();
        pedirClaveActual(true);
        txtClave1()->clear();
        txtClave2()->clear();
        mensaje(QStringLiteral("Ya hay una contraseña de Direccion: escriba primero la actual."),
                QStringLiteral("Clave de Gerencia"));
        return false;
    }
    return true;
}

// Closes the password panel before opening the permissions program, so the panel is not left open
// in front of the form.
void frmControlUsuarios::Command4_Click()
{
    cerrarPanelClave();
    EjecutarPermisos();
}

void frmControlUsuarios::EjecutarPermisos()
{
    // Closed first when it runs, within the platform's bound; the user is told otherwise.
    CerrarYEjecutarPrograma(QStringLiteral("Arquindel"), this);
}

// Any failure opening the help page is logged under this form's tag.
void frmControlUsuarios::cmdAyuda_Click()
{
    ErrorTrap trap;
    trap.run([] { AbrirAyuda(QStringLiteral("A_ControlUsuarios.html")); });
    trap.logIfPending(kFormularioUsuarios + QStringLiteral("  201"));
}

// Only the two password boxes are handled here; every other object goes straight to Form's filter.
bool frmControlUsuarios::eventFilter(QObject *watched, QEvent *e)
{
    auto *caja = qobject_cast<QLineEdit *>(watched);
    if (!caja || (caja != txtClave1() && caja != txtClave2()))
        return Form::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        // Each handler runs under guard with a name made of the box's name and the event, such as
        // "txtClave1_GotFocus".
        guard(caja->objectName() + QStringLiteral("_GotFocus"), [&] {
            pintarCaja(caja, colorFocoClave);
            caja->selectAll();
            // Again after the click that gave the focus has placed the caret.
            QTimer::singleShot(0, caja, [caja] {
                if (caja->hasFocus())
                    caja->selectAll();
            });
        });
        break;
    case QEvent::FocusOut:
        guard(caja->objectName() + QStringLiteral("_LostFocus"),
              [&] { pintarCaja(caja, colorNormal); });
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(e);
        // Digits and the erase key; nothing pasted. The current password, asked before a
        // change, is typed as it was stored.
        if (k->matches(QKeySequence::Paste))
            return true;
        // While the current password is asked, the first box takes any character.
        if (m_pideClaveActual && caja == txtClave1())
            break;
        const QString t = k->text();
        // Printable characters that are not digits are swallowed. "a" is blocked and "7" passes;
        // Backspace and the arrow keys have no printable text, so they still work.
        if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit())
            return true;
        break;
    }
    default:
        break;
    }
    // Keys that are allowed and all other events go on to Form's filter.
    return Form::eventFilter(watched, e);
}
