/*
 * The customer maintenance screen. It builds its controls from a design table, opens a customer
 * model and a list of customers, and shows one customer's record in the boxes. The user can
 * browse, sort, search, add, change and delete customers, and when the screen was opened by a
 * call, Salir writes the answer. m_modelo holds the record set and its current row, m_lista feeds
 * the List2 grid, ponerFicha fills the boxes and ficha reads them back. CambiosActivos decides
 * whether a change in a box starts editing, and it is cleared around every fill done by code.
 * Bloqueo_Botones switches between browsing (the button bar) and editing (Aceptar/Cancelar with
 * the on-screen keyboard).
 */
#include "frmClientes.h"

#include "ArranqueClientes.h"
#include "CargaGrid.h"
#include "CargaPantalla.h"
#include "Colorear.h"
#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "Fonts.h"
#include "GlobalesClientes.h"
#include "GridView.h"
#include "ListaClientes.h"
#include "OnScreenKeyboard.h"
#include "Pictures.h"
#include "Platform.h"
#include "Proporcion.h"
#include "Regional.h"
#include "StorableText.h"
#include "Utilidades.h"
#include "VbColor.h"
#include "frmBuscar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kFormularioFicha = QStringLiteral("frmClientes");
// The back colour teclaPulsada paints on the box the on-screen keyboard last typed into. It
// replaces the focus colour that eventFilter set on that box.
constexpr qint64 kAmarillo = 0xFFFF;

// The record boxes and how many characters each takes.
struct CajaFicha
{
    const char *nombre;
    // The maximum length the constructor sets on the box. A value of 0 sets no limit, which
    // applies to the two boxes that are only shown and never typed in.
    int largo;
};
// The order of this table is also the order cajasFicha returns, so it sets the order of the
// keyboard's targets and of the change hooks.
constexpr CajaFicha kCajasFicha[] = {
    {"txtTlfFijo", 13},
    {"txtTlfMovil", 13},
    {"txtNombre", 30},
    {"txtApellidos", 50},
    {"txtDireccion", 100},
    {"txtNum", 8},
    {"txtPiso", 8},
    {"txtPuerta", 8},
    {"txtPoblacion", 30},
    {"txtNif", 15},
    {"txtProvincia", 30},
    {"txtCP", 8},
    {"txtEmail", 30},
    {"txtAtendido", 0},
    {"txtUltimaVisita", 0},
};

// Boxes where the on-screen keyboard passes only the keys '0' to '9'. Their key filter returns 0
// for any other key.
bool cajaSoloDigitos(const QString &nombre)
{
    return nombre == QLatin1String("txtNum") || nombre == QLatin1String("txtTlfFijo")
           || nombre == QLatin1String("txtTlfMovil");
}

// Boxes where eventFilter checks each key from the physical keyboard with textoNumerico.
bool cajaTelefono(const QString &nombre)
{
    return nombre == QLatin1String("txtTlfFijo") || nombre == QLatin1String("txtTlfMovil");
}

// The program's logo: a customer's bust.
QPixmap dibujoLogoPrograma(const QSize &tam)
{
    // Every size is a fraction of tam. For 100x100 the head is a circle at (32,8) of side 36, and
    // the shoulders are a curve from (10,95) to (90,95) whose control points sit at height 50.
    QPixmap pm(tam);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = tam.width(), h = tam.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 160));
    p.drawEllipse(QRectF(w * 0.32, h * 0.08, w * 0.36, h * 0.36));
    QPainterPath hombros;
    hombros.moveTo(w * 0.1, h * 0.95);
    hombros.cubicTo(w * 0.1, h * 0.5, w * 0.9, h * 0.5, w * 0.9, h * 0.95);
    hombros.closeSubpath();
    p.drawPath(hombros);
    return pm;
}

// The help button: a question mark in a circle.
QPixmap dibujoAyuda(const QSize &boton)
{
    // The picture's side is the button's smaller side less 12, but never below 8. A 70x76 button
    // gives 58, and the text then gets a pixel size of 38 (two thirds, never below 6).
    const int lado = qMax(8, qMin(boton.width(), boton.height()) - 12);
    QPixmap pm(lado, lado);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 160));
    p.drawEllipse(QRectF(1, 1, lado - 2, lado - 2));
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(qMax(6, lado * 2 / 3));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

} // namespace

frmClientes::frmClientes(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = kFormularioFicha;
    diseno.caption = QStringLiteral("Mantenimiento de Clientes");
    diseno.width = Proporcion::AnchoDisenoClientes;
    diseno.height = Proporcion::AltoDisenoClientes;
    // It fills what the window manager leaves free, so it has no frame of its own to run past
    // it; the scaling places it there.
    diseno.borderless = true;
    // The window is not centred: Form_Load's sixth step moves it to the top-left corner of the
    // available screen area.
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    const FontSpec rotulo{verdana, 9.75};
    const FontSpec texto{verdana, 12, true};
    const FontSpec telefono{verdana, 18, true};
    const FontSpec barra{verdana, 8.25};
    const unsigned transparente = ControlFlag::Transparent;
    const unsigned oculto = ControlFlag::Hidden;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "Image1", .kind = ControlKind::Image, .left = 450, .top = 135, .width = 705, .height = 705},
        {.name = "lblTitulo", .kind = ControlKind::Label, .caption = "CLIENTES", .left = 1275, .top = 255,
         .width = 3600, .height = 480, .font = {verdana, 18, true}, .flags = transparente},
        {.name = "Frame1", .kind = ControlKind::Frame, .left = 0, .top = 855, .width = 15330, .height = 8205,
         .flags = ControlFlag::NoBorder},
        // The customer list and its sort buttons.
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame1", .caption = "Lista de clientes",
         .left = 1545, .top = 90, .width = 5310, .height = 405, .font = {verdana, 15.75},
         .flags = transparente | ControlFlag::Centred},
        {.name = "List2", .kind = ControlKind::Grid, .container = "Frame1", .left = 195, .top = 555,
         .width = 8955, .height = 5085, .toolTip = "Lista de clientes",
         .columns = {{.name = "telefono"}, {.name = "movil"}, {.name = "nombre"}, {.name = "ingreso"},
                     {.name = "codigo"}, {.name = "cif"}}},
        {.name = "cmdOrdenarNom", .kind = ControlKind::CommandButton, .container = "Frame1",
         .caption = "Ordenar X Nombre", .left = 195, .top = 5640, .width = 2655, .height = 525, .font = rotulo},
        {.name = "cmdOrdenarAlta", .kind = ControlKind::CommandButton, .container = "Frame1",
         .caption = "Ordenar X Fecha de Alta", .left = 3390, .top = 5640, .width = 2655, .height = 525,
         .font = rotulo},
        {.name = "cmdOrdenarCod", .kind = ControlKind::CommandButton, .container = "Frame1",
         .caption = "Ordenar X Telefono", .left = 6495, .top = 5640, .width = 2655, .height = 525, .font = rotulo},

        // The record.
        {.name = "lb_tel1_c", .kind = ControlKind::Label, .container = "Frame1", .caption = "Tel. Fijo",
         .left = 9210, .top = 765, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtTlfFijo", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 600,
         .width = 2430, .height = 570, .font = telefono, .flags = ControlFlag::Centred},
        {.name = "lb_tel2_c", .kind = ControlKind::Label, .container = "Frame1", .caption = "Tel. Móvil",
         .left = 12735, .top = 300, .width = 2430, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtTlfMovil", .kind = ControlKind::TextBox, .container = "Frame1", .left = 12735, .top = 600,
         .width = 2430, .height = 570, .font = telefono, .flags = ControlFlag::Centred},
        {.name = "lb_nombre_c", .kind = ControlKind::Label, .container = "Frame1", .caption = "Nombre",
         .left = 9210, .top = 1455, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtNombre", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 1380,
         .width = 4605, .height = 405, .font = texto},
        {.name = "Label27", .kind = ControlKind::Label, .container = "Frame1", .caption = "*", .left = 14925,
         .top = 1380, .width = 240, .height = 330, .font = {verdana, 12, true}, .flags = transparente},
        {.name = "lb_apellidos_c", .kind = ControlKind::Label, .container = "Frame1", .caption = "Apellidos",
         .left = 9210, .top = 1950, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtApellidos", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 1875,
         .width = 4905, .height = 405, .font = texto},
        {.name = "lb_direccion", .kind = ControlKind::Label, .container = "Frame1", .caption = "Dirección",
         .left = 9210, .top = 2445, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtDireccion", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 2370,
         .width = 4905, .height = 405, .font = texto},
        {.name = "lb_cp", .kind = ControlKind::Label, .container = "Frame1", .caption = "Numero", .left = 9210,
         .top = 2940, .width = 1020, .height = 285, .font = rotulo, .flags = transparente, .index = 1},
        {.name = "txtNum", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 2865,
         .width = 975, .height = 405, .font = texto},
        {.name = "lb_cp", .kind = ControlKind::Label, .container = "Frame1", .caption = "Piso", .left = 11325,
         .top = 2940, .width = 615, .height = 285, .font = rotulo, .flags = transparente, .index = 2},
        {.name = "txtPiso", .kind = ControlKind::TextBox, .container = "Frame1", .left = 11970, .top = 2865,
         .width = 975, .height = 405, .font = texto},
        {.name = "lb_cp", .kind = ControlKind::Label, .container = "Frame1", .caption = "Puerta", .left = 13035,
         .top = 2940, .width = 1020, .height = 285, .font = rotulo, .flags = transparente, .index = 3},
        {.name = "txtPuerta", .kind = ControlKind::TextBox, .container = "Frame1", .left = 14085, .top = 2865,
         .width = 1080, .height = 405, .font = texto},
        {.name = "lb_poblacion", .kind = ControlKind::Label, .container = "Frame1", .caption = "Población",
         .left = 9210, .top = 3435, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtPoblacion", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 3360,
         .width = 2400, .height = 405, .font = texto},
        {.name = "lb_nif_c", .kind = ControlKind::Label, .container = "Frame1", .caption = "DNI", .left = 12750,
         .top = 3435, .width = 600, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtNif", .kind = ControlKind::TextBox, .container = "Frame1", .left = 13380, .top = 3360,
         .width = 1785, .height = 405, .font = texto},
        {.name = "lb_provincia", .kind = ControlKind::Label, .container = "Frame1", .caption = "Provincia",
         .left = 9210, .top = 3930, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtProvincia", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 3855,
         .width = 2400, .height = 405, .font = texto},
        {.name = "lb_cp", .kind = ControlKind::Label, .container = "Frame1", .caption = "C. P.", .left = 12750,
         .top = 3930, .width = 675, .height = 285, .font = rotulo, .flags = transparente, .index = 0},
        {.name = "txtCP", .kind = ControlKind::TextBox, .container = "Frame1", .left = 13380, .top = 3855,
         .width = 1785, .height = 405, .font = texto},
        {.name = "lb_email", .kind = ControlKind::Label, .container = "Frame1", .caption = "E-mail:", .left = 9210,
         .top = 4425, .width = 1020, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtEmail", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10260, .top = 4350,
         .width = 4905, .height = 405, .font = texto},
        {.name = "lb_aten", .kind = ControlKind::Label, .container = "Frame1", .caption = "Atendido por",
         .left = 9210, .top = 5040, .width = 1635, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtAtendido", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10905, .top = 4965,
         .width = 4260, .height = 405, .font = texto},
        {.name = "lb_ult_c", .kind = ControlKind::Label, .container = "Frame1", .caption = "Ultima Visita:",
         .left = 9210, .top = 5610, .width = 1635, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtUltimaVisita", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10905,
         .top = 5535, .width = 4260, .height = 405, .font = texto},

        // Hidden holders of the code and the discount.
        {.name = "lblCod", .kind = ControlKind::Label, .container = "Frame1", .caption = "1", .left = 9210,
         .top = 6045, .width = 600, .height = 285, .flags = oculto},
        {.name = "txtCodigo", .kind = ControlKind::TextBox, .container = "Frame1", .left = 9870, .top = 6045,
         .width = 600, .height = 285, .flags = oculto},
        {.name = "MaskEdBox1", .kind = ControlKind::TextBox, .container = "Frame1", .left = 10530, .top = 6045,
         .width = 600, .height = 285, .flags = oculto},

        // Aceptar / Cancelar and the deletion question, where the sort buttons are.
        {.name = "fm_boton", .kind = ControlKind::Frame, .container = "Frame1", .left = 195, .top = 5640,
         .width = 8955, .height = 1200, .flags = ControlFlag::NoBorder | oculto},
        {.name = "Label9", .kind = ControlKind::Label, .container = "fm_boton",
         .caption = "¿Confirma que desea eliminar el siguiente registro?", .left = 60, .top = 30, .width = 8835,
         .height = 420, .font = {verdana, 11.25, true}, .flags = transparente | ControlFlag::Centred | oculto},
        {.name = "cmdCancelar", .kind = ControlKind::CommandButton, .container = "fm_boton", .caption = "Cancelar",
         .left = 1755, .top = 480, .width = 2460, .height = 660, .font = {verdana, 12, true}},
        {.name = "cmdAceptar", .kind = ControlKind::CommandButton, .container = "fm_boton", .caption = "Aceptar",
         .left = 4740, .top = 480, .width = 2460, .height = 660, .font = {verdana, 12, true}},

        // The bar of buttons.
        {.name = "fr_Pie", .kind = ControlKind::Frame, .left = 0, .top = 9060, .width = 15330, .height = 1995,
         .flags = ControlFlag::NoBorder},
        {.name = "frm_botones", .kind = ControlKind::Frame, .container = "fr_Pie", .left = 0, .top = 0,
         .width = 15330, .height = 1380, .flags = ControlFlag::NoBorder},
        {.name = "cmd_ayuda", .kind = ControlKind::CommandButton, .container = "frm_botones", .left = 45,
         .top = 75, .width = 1035, .height = 1140, .toolTip = "Ayuda"},
        {.name = "cmdPrimero", .kind = ControlKind::CommandButton, .container = "frm_botones",
         .caption = "Primero", .left = 1215, .top = 60, .width = 1035, .height = 1140, .font = barra},
        {.name = "cmdAnterior", .kind = ControlKind::CommandButton, .container = "frm_botones",
         .caption = "Anterior", .left = 2280, .top = 60, .width = 1035, .height = 1140, .font = barra},
        {.name = "cmdSiguiente", .kind = ControlKind::CommandButton, .container = "frm_botones",
         .caption = "Siguiente", .left = 3345, .top = 60, .width = 1035, .height = 1140, .font = barra},
        {.name = "cmdUltimo", .kind = ControlKind::CommandButton, .container = "frm_botones",
         .caption = "Ultimo", .left = 4410, .top = 60, .width = 1035, .height = 1140, .font = barra},
        {.name = "frBotonera", .kind = ControlKind::Frame, .container = "frm_botones", .left = 6900, .top = 0,
         .width = 5595, .height = 1380, .flags = ControlFlag::NoBorder},
        {.name = "Command3", .kind = ControlKind::CommandButton, .container = "frBotonera",
         .caption = "Modificar", .left = 60, .top = 45, .width = 1275, .height = 1140, .font = barra},
        {.name = "cmdNuevo", .kind = ControlKind::CommandButton, .container = "frBotonera",
         .caption = "Nuevo Cliente", .left = 1365, .top = 45, .width = 1275, .height = 1140, .font = barra},
        {.name = "cmdBuscar", .kind = ControlKind::CommandButton, .container = "frBotonera",
         .caption = "Buscar", .left = 2670, .top = 45, .width = 1275, .height = 1140, .font = barra},
        {.name = "cmdEliminar", .kind = ControlKind::CommandButton, .container = "frBotonera",
         .caption = "Eliminar", .left = 3975, .top = 45, .width = 1275, .height = 1140, .font = barra},
        {.name = "Command16", .kind = ControlKind::CommandButton, .container = "frm_botones", .left = 13005,
         .top = 45, .width = 2160, .height = 1140, .font = barra, .toolTip = "Salir"},

        // The on-screen keyboard, placed at load.
        {.name = "fr_teclas", .kind = ControlKind::Frame, .left = 0, .top = 7910, .width = 15270, .height = 2595,
         .flags = ControlFlag::NoBorder | oculto},
    };
    // The keys are appended as controls of fr_teclas, inside the given rectangle. build creates
    // them together with the rest of the table.
    c += OnScreenKeyboard::fullLayout(QStringLiteral("fr_teclas"), QRect(120, 60, 15030, 2475),
                                      {verdana, 12, true});
    // clang-format on
    build(diseno, c);

    // Both pictures are drawn by code from the sizes of their controls, not loaded from files.
    Pictures::setPicture(control(QStringLiteral("Image1")), dibujoLogoPrograma);
    Pictures::setPicture(control(QStringLiteral("cmd_ayuda")), dibujoAyuda);
    // Salir ends the program.
    Pictures::setPicture(control(QStringLiteral("Command16")),
                         Pictures::exitPicture(QStringLiteral("Salir del programa")));
    // Enter belongs to the boxes, never to a focused button.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w))
            b->setAutoDefault(false);

    // txtAtendido and txtUltimaVisita have a largo of 0, so they keep the default length.
    for (const CajaFicha &cf : kCajasFicha)
        if (cf.largo > 0)
            caja(cf.nombre)->setMaxLength(cf.largo);
    // txtAtendido stays enabled but cannot be typed in or take the focus, while txtUltimaVisita is
    // disabled outright. Bloqueo_Botones never changes either of them.
    caja("txtAtendido")->setReadOnly(true);
    caja("txtAtendido")->setFocusPolicy(Qt::NoFocus);
    caja("txtUltimaVisita")->setReadOnly(true);
    caja("txtUltimaVisita")->setEnabled(false);

    // The keyboard has this form as its parent.
    m_teclado = new OnScreenKeyboard(this);
    QList<QWidget *> objetivos;
    // Only editable boxes become keyboard targets. Each target also gets this form as its event
    // filter, for the focus colours and for the check on phone keys.
    for (QLineEdit *e : cajasFicha()) {
        const QString nombre = e->objectName();
        if (nombre == QLatin1String("txtAtendido") || nombre == QLatin1String("txtUltimaVisita"))
            continue;
        objetivos << e;
        e->installEventFilter(this);
        // The key filter returns the key unchanged or 0. For example, '7' passes as '7', while 'a'
        // becomes 0.
        if (cajaSoloDigitos(nombre))
            m_teclado->setKeyFilter(e, [](int codigo, QWidget *) {
                return codigo >= '0' && codigo <= '9' ? codigo : 0;
            });
    }
    m_teclado->setTargets(objetivos);
    // Every key pressed on the on-screen keyboard then goes through teclaPulsada.
    on(m_teclado,
       &OnScreenKeyboard::keyPressed,
       QStringLiteral("bt_letra_Click"),
       &frmClientes::teclaPulsada);

    // Every change to a box, txtUltimaVisita included, can start editing. Code that fills the
    // boxes clears CambiosActivos first, so that only typing starts an edit.
    for (QLineEdit *e : cajasFicha()) {
        const QString nombre = e->objectName();
        if (nombre == QLatin1String("txtAtendido"))
            continue;
        onChange(nombre, [this] {
            if (CambiosActivos)
                IniciarModificacion();
        });
    }
    // Enter in the name box moves the focus to the surname box.
    on(QStringLiteral("txtNombre"),
       &QLineEdit::returnPressed,
       QStringLiteral("txtNombre_KeyPress"),
       [this] { caja("txtApellidos")->setFocus(); });

    // The numbers are the movements mover understands: 1 first, 2 previous, 3 next and 4 last.
    onClick(QStringLiteral("cmdPrimero"), [this] { MoverRegistro(false, 1); });
    onClick(QStringLiteral("cmdAnterior"), [this] { MoverRegistro(false, 2); });
    onClick(QStringLiteral("cmdSiguiente"), [this] { MoverRegistro(false, 3); });
    onClick(QStringLiteral("cmdUltimo"), [this] { MoverRegistro(false, 4); });
    onClick(QStringLiteral("Command3"), &frmClientes::IniciarModificacion);
    onClick(QStringLiteral("cmdNuevo"), &frmClientes::NuevoCliente);
    onClick(QStringLiteral("cmdEliminar"), &frmClientes::cmdEliminar_Click);
    onClick(QStringLiteral("cmdAceptar"), &frmClientes::cmdAceptar_Click);
    onClick(QStringLiteral("cmdCancelar"), &frmClientes::cmdCancelar_Click);
    onClick(QStringLiteral("Command16"), &frmClientes::Salir);
    onClick(QStringLiteral("cmd_ayuda"), [] { AbrirAyuda(QStringLiteral("a_clientes.html")); });
    onClick(QStringLiteral("cmdBuscar"), &frmClientes::cmdBuscar_Click);
    onClick(QStringLiteral("cmdOrdenarNom"), [this] { ordenar(TablaClientes::Nombre); });
    onClick(QStringLiteral("cmdOrdenarAlta"), [this] { ordenar(TablaClientes::FechaAlta); });
    // Despite its name, cmdOrdenarCod sorts by the phone column, as its caption says.
    onClick(QStringLiteral("cmdOrdenarCod"), [this] { ordenar(TablaClientes::Telefono); });
    on(QStringLiteral("List2"),
       &GridView::rowClicked,
       QStringLiteral("List2_Click"),
       &frmClientes::List2_Click);
}

frmClientes::~frmClientes() = default;

QLineEdit *frmClientes::caja(const char *nombre) const
{
    return ctl<QLineEdit>(QLatin1String(nombre));
}

QList<QLineEdit *> frmClientes::cajasFicha() const
{
    QList<QLineEdit *> cajas;
    for (const CajaFicha &cf : kCajasFicha)
        cajas << caja(cf.nombre);
    return cajas;
}

void frmClientes::Form_Load()
{
    const GlobalesClientes &g = VariablesClientes();
    // Both flags are reset, so a load starts with no call answered yet and with box changes
    // ignored until the first move turns them on.
    CambiosActivos = false;
    m_llamadaAplicada = false;
    m_lista.reset();
    // The model gets the connection, the current employee and a function that gives today's date
    // from the platform clock.
    m_modelo = std::make_unique<ModeloClientes>(
        Conexion(), g.EmpleadoActual, [] { return Platform::current().clock().today(); });
    CargaPantalla carga(*this, {g.IdColor, g.Idioma, g.EmpleadoActual});
    // 1, 2. The customer list and the record set.
    carga.paso([&] { m_modelo->Abrir(); });
    // 3. The screen opens on the second customer.
    carga.paso([&] { MoverRegistro(false, 3); });
    // 4.
    carga.paso([&] { colorearme(); });
    // 5.
    carga.paso([&] { CargaInicial(); });
    // 6.
    carga.paso([&] {
        // ModificarTamaños fills these values through its reference parameters, but nothing here
        // reads them afterwards.
        double anchoNuevo = 0, altoNuevo = 0, anchoAnt = 0, altoAnt = 0;
        ProporcionClientes().ModificarTamaños(
            Conexion(), *this, anchoNuevo, altoNuevo, anchoAnt, altoAnt);
        move(Platform::current().availableGeometry().topLeft());
    });
    carga.paso([&] {
        const Proporcion &p = ProporcionClientes();
        auto *grid = ctl<GridView>(QStringLiteral("List2"));
        // The grid's font is scaled by the mean of the two ratios. For example, ratios of 1.2 and
        // 0.8 give 1.0.
        CargaGrid::AjustarFuente(*grid, (p.ProporcionAncho() + p.ProporcionAlto()) / 2);
        EntradaCliente fecha;
        // A sample date whose day and month both have two digits gives the text the date column is
        // widened to fit. The DNI column is widened to CargaGrid's sample DNI text.
        fecha.ingreso = QDate(2000, 12, 31);
        CargaGrid::EnsancharColumnas(
            *grid,
            {{TablaClientes::FechaAlta, TablaClientes::textoDe(fecha, TablaClientes::FechaAlta)},
             {TablaClientes::Dni, CargaGrid::MuestraDni()}},
            TablaClientes::Nombre);
    });
    // 7.
    carga.restricciones();
    // The rights are read after the restrictions step, and Bloqueo_Botones below depends on the
    // m_puede flags set here.
    carga.paso([&] { aplicarDerechos(); });
    // 8, 9.
    carga.paso([&] { colocarpaneles(); });
    carga.traduccion();
    // The screen starts in browse mode.
    Bloqueo_Botones(0);
}

void frmClientes::InicializarList2()
{
    auto *grid = ctl<GridView>(QStringLiteral("List2"));
    // The model is set on the grid only when it is a different object, so calling this again
    // leaves the grid's current model in place.
    if (grid->model() != m_lista.get())
        grid->setModel(m_lista.get());
    // Each column has a "width/alignment" pair, in the same order as the captions. CodCliente gets
    // width 0.
    CargaGrid::InicializarGrid(
        *grid,
        QStringLiteral("Telefono;Movil;Nombre del Cliente;Fecha Alta;CodCliente;Dni"),
        QStringLiteral("1300/centrado;1300/centrado;4000/Izquierda;1000/Centrado;0/Derecha;"
                       "1300/Centrado"));
}

void frmClientes::CargaInicial()
{
    // A new list is built each time from the model's table, replacing any earlier one.
    m_lista = std::make_unique<ListaClientes>(m_modelo->tabla());
    InicializarList2();
    m_lista->setColorMostrarTodos(VbColor::toQColor(m_colorFoco));
    m_lista->CargaInicial();
    // When the first row is the "show all" row, the current cell is placed on it, in the name
    // column.
    if (m_lista->esMostrarTodos(0)) {
        auto *grid = ctl<GridView>(QStringLiteral("List2"));
        grid->setCurrentIndex(m_lista->index(0, TablaClientes::Nombre));
    }
}

void frmClientes::ordenar(int columna)
{
    // Before CargaInicial there is no list, and sorting does nothing.
    if (m_lista)
        m_lista->Ordenar(columna);
}

// A click on the "show all" row loads every customer into the list instead of showing one. Rows
// whose code is 0 or less are ignored.
void frmClientes::List2_Click(int fila)
{
    if (!m_lista)
        return;
    if (m_lista->esMostrarTodos(fila)) {
        m_lista->CargarTodos();
        return;
    }
    const qint64 codigo = m_lista->codigoDeFila(fila);
    if (codigo <= 0)
        return;
    // Showing another customer would drop what is being typed (and a save would then write
    // it over the one shown): in edit mode the record stays until Aceptar or Cancelar.
    if (modoEdicion()) {
        Platform::current().dialogs().information(
            QStringLiteral("Acepte o cancele los cambios antes de elegir otro cliente."),
            QStringLiteral("Clientes"),
            this);
        return;
    }
    IrACodigo(codigo);
}

void frmClientes::cmdBuscar_Click()
{
    // The search screen writes the chosen code into resultado_Bus through its reference, so "-1"
    // stays there when nothing is chosen.
    resultado_Bus = QStringLiteral("-1");
    {
        // The inner scope destroys the search screen before the record moves.
        frmBuscar buscar(resultado_Bus, this);
        buscar.showModal();
    }
    bool ok = false;
    // Examples of how the result is read: "-1" parses to -1, which is not above -1, so nothing
    // moves; " 42" moves to customer 42; text that is not a number leaves ok false.
    const qint64 codigo = resultado_Bus.trimmed().toLongLong(&ok);
    if (ok && codigo > -1)
        IrACodigo(codigo);
}

void frmClientes::Form_Activate()
{
    // The call mode applies once: coming back from another screen starts nothing again.
    if (m_llamadaAplicada || !m_modelo)
        return;
    m_llamadaAplicada = true;
    const GlobalesClientes &g = VariablesClientes();
    // A call for a new customer opens a blank record only if the employee may add customers. A
    // call to modify moves to the called code, and a code that does not parse is ignored.
    if (g.LlamadaNuevoCliente) {
        if (m_puedeNuevo)
            NuevoCliente();
    } else if (g.LlamadaModificarCliente) {
        bool ok = false;
        const qint64 codigo = g.CodigoClienteLlamada.trimmed().toLongLong(&ok);
        if (ok)
            IrACodigo(codigo);
    }
}

void frmClientes::Form_Unload(bool &cancel)
{
    // The close is never cancelled.
    Q_UNUSED(cancel)
    // Closing the screen by its close box ends the program without answering a call.
    Platform &platform = Platform::current();
    // endProgram is called only if the platform does not already report that the program is
    // ending.
    if (!platform.ending())
        platform.endProgram(0);
}

void frmClientes::colorearme()
{
    const GlobalesClientes &g = VariablesClientes();
    // The general colour scheme is applied first. The two lines below then give txtAtendido the
    // back colour of Frame1 and give frBotonera the back colour of frm_botones.
    Colorear::Colorear(*this, g.IdColor, Conexion());
    QWidget *atendido = caja("txtAtendido");
    Form::applyColours(atendido,
                       ControlKind::TextBox,
                       Form::foreColour(atendido),
                       Form::backColour(control(QStringLiteral("Frame1"))),
                       Form::colourFlags(atendido));
    QWidget *botonera = control(QStringLiteral("frBotonera"));
    Form::applyColours(botonera,
                       ControlKind::Frame,
                       Form::foreColour(botonera),
                       Form::backColour(control(QStringLiteral("frm_botones"))),
                       Form::colourFlags(botonera));
    // The focus colour comes from the stored scheme. The normal colour is read back from txtNombre
    // after colouring, so losing the focus restores the scheme's colour.
    m_colorFoco = VbColor::parse(Colorear::ColorFoco(Conexion(), g.IdColor));
    m_colorNormal = Form::backColour(caja("txtNombre"));
}

void frmClientes::colocarpaneles()
{
    QWidget *teclado = control(QStringLiteral("fr_teclas"));
    // The keyboard is pinned 550 units above the bottom of the form. For example, a form 11000
    // high and a keyboard 2595 high give a top of 7855.
    const QRect t = Form::twipsGeometry(teclado);
    Form::setTwipsGeometry(
        teclado, QRect(0, twipsGeometry().height() - t.height() - 550, t.width(), t.height()));
    // The sort buttons' place (the list's first button stands at 195,5640 at design).
    QWidget *botones = control(QStringLiteral("fm_boton"));
    const QRect b = Form::twipsGeometry(botones);
    // fm_boton takes the scaled position of the sort buttons. For example, a width ratio of 1.5
    // gives qRound(292.5) = 293, and a height ratio of 0.8 gives 4512.
    Form::setTwipsGeometry(botones,
                           QRect(qRound(195 * ProporcionClientes().ProporcionAncho()),
                                 qRound(5640 * ProporcionClientes().ProporcionAlto()),
                                 b.width(),
                                 b.height()));
}

void frmClientes::aplicarDerechos()
{
    // The three rights are read once per load. Bloqueo_Botones and Form_Activate also use them.
    m_puedeNuevo = m_modelo->Permitido(DerechoCliente::Nuevo);
    m_puedeModificar = m_modelo->Permitido(DerechoCliente::Modificar);
    m_puedeEliminar = m_modelo->Permitido(DerechoCliente::Eliminar);
    // Nobody known on this terminal: the restrictions of no employee apply, so the guarded
    // buttons go here.
    if (!m_puedeNuevo)
        control(QStringLiteral("cmdNuevo"))->setEnabled(false);
    if (!m_puedeModificar)
        control(QStringLiteral("Command3"))->setEnabled(false);
    if (!m_puedeEliminar)
        control(QStringLiteral("cmdEliminar"))->setEnabled(false);
}

void frmClientes::Bloqueo_Botones(int modo)
{
    // Mode 1 is editing, and any other value is browsing.
    const bool edicion = modo == 1;
    control(QStringLiteral("frm_botones"))->setVisible(!edicion);
    control(QStringLiteral("fm_boton"))->setVisible(edicion);
    QWidget *teclado = control(QStringLiteral("fr_teclas"));
    teclado->setVisible(edicion);
    // The keyboard overlaps the button bar's area, so it is raised to show above it.
    if (edicion)
        teclado->raise();
    // An employee who may not change customers (or not add them, while adding one) reads them.
    const bool escribe = m_modelo && m_modelo->AltaEnCurso ? m_puedeNuevo : m_puedeModificar;
    // Read-only is set in both modes. The two info boxes keep the state the constructor gave them.
    for (QLineEdit *e : cajasFicha()) {
        const QString nombre = e->objectName();
        if (nombre != QLatin1String("txtAtendido") && nombre != QLatin1String("txtUltimaVisita"))
            e->setReadOnly(!escribe);
    }
}

bool frmClientes::modoEdicion() const
{
    // This reads fm_boton's visibility relative to the form, so the answer holds even while the
    // form itself is hidden.
    return control(QStringLiteral("fm_boton"))->isVisibleTo(const_cast<frmClientes *>(this));
}

void frmClientes::pintar(QLineEdit *e, qint64 color)
{
    // Only the back colour changes; the fore colour and flags are read back and kept.
    Form::applyColours(e, ControlKind::TextBox, Form::foreColour(e), color, Form::colourFlags(e));
}

FichaCliente frmClientes::ficha() const
{
    FichaCliente f;
    // The code comes from the hidden label lblCod, not from txtCodigo.
    f.Codigo = ctl<QLabel>(QStringLiteral("lblCod"))->text();
    f.Nombre = caja("txtNombre")->text();
    f.Apellidos = caja("txtApellidos")->text();
    f.CIF = caja("txtNif")->text();
    f.Telefono = caja("txtTlfFijo")->text();
    // The mobile phone is carried in the record's Fax field, and ponerFicha puts it back there.
    f.Fax = caja("txtTlfMovil")->text();
    f.Direccion = caja("txtDireccion")->text();
    f.numero = caja("txtNum")->text();
    f.piso = caja("txtPiso")->text();
    f.puerta = caja("txtPuerta")->text();
    f.Poblacion = caja("txtPoblacion")->text();
    f.Provincia = caja("txtProvincia")->text();
    f.codigo_postal = caja("txtCP")->text();
    f.E_mail = caja("txtEmail")->text();
    f.Descuento = caja("MaskEdBox1")->text();
    f.Atendido = caja("txtAtendido")->text();
    f.UltimaVisita = caja("txtUltimaVisita")->text();
    return f;
}

void frmClientes::ponerFicha(const FichaCliente &f)
{
    ctl<QLabel>(QStringLiteral("lblCod"))->setText(f.Codigo);
    caja("txtNombre")->setText(f.Nombre);
    caja("txtApellidos")->setText(f.Apellidos);
    caja("txtNif")->setText(f.CIF);
    caja("txtTlfFijo")->setText(f.Telefono);
    caja("txtTlfMovil")->setText(f.Fax);
    caja("txtDireccion")->setText(f.Direccion);
    caja("txtNum")->setText(f.numero);
    caja("txtPiso")->setText(f.piso);
    caja("txtPuerta")->setText(f.puerta);
    caja("txtPoblacion")->setText(f.Poblacion);
    caja("txtProvincia")->setText(f.Provincia);
    caja("txtCP")->setText(f.codigo_postal);
    caja("txtEmail")->setText(f.E_mail);
    caja("MaskEdBox1")->setText(f.Descuento);
    caja("txtAtendido")->setText(f.Atendido);
    caja("txtUltimaVisita")->setText(f.UltimaVisita);
}

void frmClientes::MostrarCliente()
{
    // The code now in lblCod is passed to the model, and the record that comes back fills the
    // boxes.
    const FichaCliente f = m_modelo->MostrarCliente(ctl<QLabel>(QStringLiteral("lblCod"))->text());
    ponerFicha(f);
    caja("txtCodigo")->clear();
    // CodigoActual follows the shown record only when the model has a current row.
    if (m_modelo->hayFilaActual())
        m_modelo->CodigoActual = f.Codigo;
}

void frmClientes::LimpiarFicha()
{
    // The model builds the empty record from the code now shown.
    ponerFicha(ModeloClientes::LimpiarFicha(ctl<QLabel>(QStringLiteral("lblCod"))->text()));
    caja("txtCodigo")->clear();
}

void frmClientes::moverYMostrar(const std::function<bool()> &paso)
{
    // A code that is not a number reads as 0, and the recovery below then skips the move back.
    const qint64 mostrado = ctl<QLabel>(QStringLiteral("lblCod"))->text().trimmed().toLongLong();
    QList<std::pair<QWidget *, bool>> flechas;
    for (const char *nombre : {"cmdPrimero", "cmdAnterior", "cmdSiguiente", "cmdUltimo"}) {
        QWidget *w = control(QLatin1String(nombre));
        flechas.append({w, w->isHidden()});
    }
    // The code shown, the arrows' hidden states and CambiosActivos are saved, so that a failure
    // can put the screen and the model back as they were.
    const bool cambios = CambiosActivos;
    try {
        const bool mostrar = paso();
        // The boxes are filled with CambiosActivos off, so the fill does not start an edit.
        // Afterwards the flag is set to true rather than restored.
        CambiosActivos = false;
        if (mostrar)
            MostrarCliente();
        CambiosActivos = true;
    } catch (...) {
        // On any exception the model returns to the customer shown and the arrows and flag are
        // restored. The exception is then rethrown to the caller.
        if (mostrado > 0)
            m_modelo->IrACodigo(mostrado);
        for (const auto &[w, oculto] : flechas)
            w->setHidden(oculto);
        CambiosActivos = cambios;
        throw;
    }
}

void frmClientes::MoverRegistro(bool sinMostrar, int movimiento)
{
    moverYMostrar([&] {
        mover(movimiento);
        // With sinMostrar set, the model moves but the boxes keep the previous record.
        return !sinMostrar;
    });
}

void frmClientes::mover(int movimiento)
{
    const auto ver = [this](const char *nombre, bool visible) {
        control(QLatin1String(nombre))->setVisible(visible);
    };
    const auto oculto
        = [this](const char *nombre) { return control(QLatin1String(nombre))->isHidden(); };
    // With an empty record set nothing moves and the arrows stay as they are.
    if (m_modelo->RecordCount() > 0) {
        switch (movimiento) {
        case 1:
            m_modelo->moveFirst();
            ver("cmdPrimero", false);
            ver("cmdAnterior", false);
            // The hidden state of the "last" arrow stands for the pair, and both arrows are shown
            // again together.
            if (oculto("cmdUltimo")) {
                ver("cmdUltimo", true);
                ver("cmdSiguiente", true);
            }
            break;
        case 2: {
            const bool dentro = m_modelo->movePrevious();
            if (oculto("cmdUltimo")) {
                ver("cmdUltimo", true);
                ver("cmdSiguiente", true);
            }
            // When movePrevious returns false, the "first" and "previous" arrows are hidden.
            if (!dentro) {
                ver("cmdPrimero", false);
                ver("cmdAnterior", false);
            }
            break;
        }
        case 3: {
            const bool dentro = m_modelo->moveNext();
            if (oculto("cmdPrimero")) {
                ver("cmdPrimero", true);
                ver("cmdAnterior", true);
            }
            // When moveNext returns false, the "last" and "next" arrows are hidden. For example,
            // next from the last customer hides them.
            if (!dentro) {
                ver("cmdUltimo", false);
                ver("cmdSiguiente", false);
            }
            break;
        }
        case 4:
            m_modelo->moveLast();
            ver("cmdUltimo", false);
            ver("cmdSiguiente", false);
            if (oculto("cmdAnterior")) {
                ver("cmdAnterior", true);
                ver("cmdPrimero", true);
            }
            break;
        // Unknown movement codes neither move nor change the arrows.
        default:
            break;
        }
    }
}

void frmClientes::IrACodigo(qint64 codigo)
{
    // The boxes are filled only when the model's IrACodigo returns true.
    moverYMostrar([&] { return m_modelo->IrACodigo(codigo); });
}

void frmClientes::mostrarPregunta(bool mostrar)
{
    // Label9's visibility tells Aceptar and Cancelar that they answer the deletion question rather
    // than a save.
    control(QStringLiteral("Label9"))->setVisible(mostrar);
}

bool frmClientes::preguntaVisible() const
{
    return !control(QStringLiteral("Label9"))->isHidden();
}

void frmClientes::NuevoCliente()
{
    mostrarPregunta(false);
    // Changes are turned off so that clearing the boxes and setting the code does not call
    // IniciarModificacion. The flag stays off until Aceptar or Cancelar.
    CambiosActivos = false;
    LimpiarFicha();
    const QString codigo = m_modelo->NuevoCodigoCliente();
    ctl<QLabel>(QStringLiteral("lblCod"))->setText(codigo);
    caja("txtCodigo")->setText(codigo);
    // AltaEnCurso must be set before Bloqueo_Botones, so that the boxes become writable under the
    // right to add.
    m_modelo->AltaEnCurso = true;
    Bloqueo_Botones(1);
    caja("txtTlfFijo")->setFocus();
}

void frmClientes::IniciarModificacion()
{
    // The change hooks call this on every keystroke while CambiosActivos is on. Repeated calls set
    // the same mode and the same code again.
    if (!CambiosActivos)
        return;
    mostrarPregunta(false);
    if (m_modelo->RecordCount() == 0) {
        // An empty file: the first change starts a new customer.
        NuevoCliente();
        return;
    }
    Bloqueo_Botones(1);
    // The code of the row being changed is kept in CodigoActual.
    m_modelo->CodigoActual = QString::number(m_modelo->codigoFilaActual());
}

bool frmClientes::GuardarCliente()
{
    Dialogs &dialogos = Platform::current().dialogs();
    const QString mantenimiento = QStringLiteral("Mantenimiento");
    // What was typed is taken before the write, so it can be compared and shown again after a lost
    // connection.
    const FichaCliente tecleada = ficha();
    const bool alta = m_modelo->AltaEnCurso;
    const qint64 anterior = m_modelo->codigoFilaActual();
    const QString donde = QStringLiteral("frmClientes_GuardarCliente");
    ModeloClientes::Respuesta r;
    // Lost under the write: undone whole, made when the loss met the reads after its commit, or
    // perhaps made when its confirmation was cut.
    const quint64 cambios = Conexion().changesMade();
    bool quizaHecho = false;
    // What was typed stays to be saved again, unless the database is found to hold it.
    bool seguirEditando = alta;
    // The first function writes, and the second recovers after a lost connection. seguirEditando
    // starts as alta, and the second function may replace it.
    const bool escrito = GuardarYMostrar(
        *this,
        donde,
        [&] {
            r = m_modelo->GuardarCliente(tecleada);
            // Only a failure with the connection lost is turned into a DbError. commitCut records
            // whether the commit's confirmation was the part cut off.
            if (r.resultado == ModeloClientes::Resultado::Fallo && ConexionPerdida()) {
                quizaHecho = Conexion().commitCut();
                throw DbError(r.detalle);
            }
        },
        [&] {
            quizaHecho = quizaHecho || Conexion().changesMade() != cambios;
            seguirEditando = MostrarTrasPerdida(tecleada, alta, anterior, quizaHecho);
        });
    // With no write reported, the answer is whether to stay in edit mode.
    if (!escrito)
        return seguirEditando;
    switch (r.resultado) {
    case ModeloClientes::Resultado::Hecho:
        // Saved: shown as stored, read again should the loss meet the reading.
        DesenlaceToque::Mostrar(*this, donde, [this] {
            CambiosActivos = false;
            MostrarCliente();
        });
        return false;
    case ModeloClientes::Resultado::CodigoExiste:
        dialogos.information(QStringLiteral("Ese código ya existe"), mantenimiento, this);
        return false;
    case ModeloClientes::Resultado::FaltaNombre:
        dialogos.information(
            QStringLiteral("Rellene los campos que estén marcados con *."), mantenimiento, this);
        return false;
    case ModeloClientes::Resultado::CaracteresNoPermitidos:
        dialogos.error(
            QStringLiteral(
                "Esta utilizando caracteres no permitidos ('|', '='), revise los datos."),
            QStringLiteral("Caracteres no permitidos"),
            this);
        return false;
    case ModeloClientes::Resultado::TextoNoGuardable:
        dialogos.error(unstorableTextMessage(), QStringLiteral("Caracteres no permitidos"), this);
        return false;
    case ModeloClientes::Resultado::SinPermiso:
        dialogos.information(
            QStringLiteral("No tiene permiso para guardar este cliente."), mantenimiento, this);
        return false;
    case ModeloClientes::Resultado::YaNoExiste:
        dialogos.information(
            QStringLiteral("El cliente ya no existe: lo han eliminado desde otro puesto."),
            mantenimiento,
            this);
        // The record set is read again and the first customer is shown.
        m_modelo->Requery();
        MoverRegistro(false, 1);
        return false;
    case ModeloClientes::Resultado::TieneVentas:
    case ModeloClientes::Resultado::Fallo:
        // The typed values stay in the boxes, so the user can try again.
        dialogos.error(QStringLiteral("No se ha podido guardar el cliente.\n\n%1")
                           .arg(ExplicarFallo(r.detalle)),
                       mantenimiento,
                       this);
        return false;
    }
    return false;
}

bool frmClientes::MostrarTrasPerdida(const FichaCliente &tecleada,
                                     bool alta,
                                     qint64 anterior,
                                     bool quizaHecho)
{
    // A code that is not a number reads as 0.
    const qint64 codigo = tecleada.Codigo.trimmed().toLongLong();
    // The model is reopened before looking for the typed code, so the search sees the database as
    // it now stands.
    m_modelo->Abrir();
    const bool guardado = m_modelo->IrACodigo(codigo);
    // Not stored (undone whole, or a new customer the database does not hold): the boxes as
    // typed, to be saved again; a new customer's record set back on the customer shown before,
    // for a Cancelar.
    if (!quizaHecho || (alta && !guardado)) {
        if (alta && anterior > 0)
            m_modelo->IrACodigo(anterior);
        return true;
    }
    // A new customer found in the database ends the adding, and its code becomes the current one.
    if (alta) {
        m_modelo->AltaEnCurso = false;
        m_modelo->CodigoActual = QString::number(codigo);
    }
    // A changed customer deleted meanwhile on another terminal: the first one.
    if (!guardado)
        mover(1);
    // The boxes are filled with changes off, and the list's selection is moved to the row now
    // current.
    CambiosActivos = false;
    MostrarCliente();
    CambiosActivos = true;
    elegirEnLista(m_modelo->codigoFilaActual());
    return false;
}

void frmClientes::elegirEnLista(qint64 codigo)
{
    auto *grid = ctl<GridView>(QStringLiteral("List2"));
    // With no list, or with a code not in it, both the selection and the current cell are cleared.
    const int fila = m_lista ? m_lista->filaDeCodigo(codigo) : -1;
    if (fila < 0) {
        grid->clearSelection();
        grid->selectionModel()->clearCurrentIndex();
        return;
    }
    // The row is chosen by its name cell and scrolled into view.
    const QModelIndex celda = m_lista->index(fila, TablaClientes::Nombre);
    grid->setCurrentIndex(celda);
    grid->selectRow(fila);
    grid->scrollTo(celda);
}

void frmClientes::Borrar_Datos()
{
    Dialogs &dialogos = Platform::current().dialogs();
    const QString donde = QStringLiteral("frmClientes_Borrar_Datos");
    // The code to delete is the one shown in lblCod.
    const qint64 codigo = ctl<QLabel>(QStringLiteral("lblCod"))->text().trimmed().toLongLong();
    ModeloClientes::Respuesta r;
    const bool escrito = GuardarYMostrar(
        *this,
        donde,
        [&] {
            r = m_modelo->Borrar_Datos(codigo);
            // As in GuardarCliente, only a failure with the connection lost goes to the recovery
            // function.
            if (r.resultado == ModeloClientes::Resultado::Fallo && ConexionPerdida())
                throw DbError(r.detalle);
        },
        [&] {
            // Deleted, the first customer is shown, as after any deletion; still there, he is.
            m_modelo->Abrir();
            // In recovery the model is reopened and tries to return to the code. The fill and the
            // list selection follow whatever row is then current.
            m_modelo->IrACodigo(codigo);
            CambiosActivos = false;
            MostrarCliente();
            CambiosActivos = true;
            elegirEnLista(m_modelo->codigoFilaActual());
        });
    if (!escrito)
        return;
    switch (r.resultado) {
    case ModeloClientes::Resultado::Hecho:
        break;
    case ModeloClientes::Resultado::TieneVentas:
        dialogos.information(QStringLiteral("El cliente tiene ventas activas, para poder borrarlo "
                                            "antes tiene que cerrar sus ventas activas."),
                             QStringLiteral("Clientes"),
                             this);
        return;
    case ModeloClientes::Resultado::SinPermiso:
        dialogos.information(QStringLiteral("No tiene permiso para eliminar clientes."),
                             QStringLiteral("Clientes"),
                             this);
        return;
    // Any other result, Fallo included, shows the failure explained by ExplicarFallo.
    default:
        dialogos.error(QStringLiteral("No se ha podido eliminar el cliente.\n\n%1")
                           .arg(ExplicarFallo(r.detalle)),
                       QStringLiteral("Clientes"),
                       this);
        return;
    }
    // Deleted: the first customer shown, read again should the loss meet the reading.
    DesenlaceToque::Mostrar(*this, donde, [this] {
        CambiosActivos = false;
        MostrarCliente();
        CambiosActivos = true;
    });
}

void frmClientes::cmdEliminar_Click()
{
    // Deletion uses the edit-mode layout: Label9 asks the question and Aceptar or Cancelar answers
    // it.
    mostrarPregunta(true);
    Bloqueo_Botones(1);
}

void frmClientes::cmdAceptar_Click()
{
    // When the question is showing, Aceptar deletes and always returns to browsing.
    if (preguntaVisible()) {
        BorradoConfirmado = 1;
        mostrarPregunta(false);
        Borrar_Datos();
        Bloqueo_Botones(0);
        return;
    }
    // A save leaves changes on, and edit mode stays only when GuardarCliente asks for it.
    const bool seguirEditando = GuardarCliente();
    CambiosActivos = true;
    Bloqueo_Botones(seguirEditando ? 1 : 0);
}

void frmClientes::cmdCancelar_Click()
{
    if (preguntaVisible()) {
        BorradoConfirmado = 0;
        mostrarPregunta(false);
    } else if (m_modelo->Cancelar_Datos()) {
        CambiosActivos = false;
        MostrarCliente();
    }
    // Either way, changes are turned on and the screen returns to browsing.
    CambiosActivos = true;
    Bloqueo_Botones(0);
}

void frmClientes::teclaPulsada(int codigo)
{
    Q_UNUSED(codigo)
    auto *e = qobject_cast<QLineEdit *>(m_teclado->lastBox());
    if (!e)
        return;
    pintar(e, kAmarillo);
    // A lone comma is no value.
    if (e->text() == QLatin1String(","))
        e->clear();
}

void frmClientes::Salir()
{
    const GlobalesClientes &g = VariablesClientes();
    QString indice;
    // The answer is written only when the program was started by a call to add or modify.
    // Otherwise indice stays empty.
    if (g.LlamadaNuevoCliente)
        indice = LlamadaClientes::NuevoCliente;
    else if (g.LlamadaModificarCliente)
        indice = LlamadaClientes::ModificarCliente;
    if (!indice.isEmpty()) {
        // A failure while writing the answer is logged and the program still ends.
        ErrorTrap trap;
        trap.run([&] {
            EscribirRespuestaLlamada(
                Conexion(), indice, ctl<QLabel>(QStringLiteral("lblCod"))->text());
        });
        trap.logIfPending(QStringLiteral("frmClientes_Command16_Click"));
    }
    Platform::current().endProgram(0);
}

bool frmClientes::eventFilter(QObject *watched, QEvent *e)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Anything that is not a line edit goes straight to Form's handling.
    if (!box)
        return Form::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        // Each handler runs under guard with a name built from the box's name.
        guard(box->objectName() + QStringLiteral("_GotFocus"), [&] {
            pintar(box, m_colorFoco);
            // After the click that gave the focus has placed the caret.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        });
        break;
    case QEvent::FocusOut:
        guard(box->objectName() + QStringLiteral("_LostFocus"),
              [&] { pintar(box, m_colorNormal); });
        break;
    case QEvent::KeyPress:
        if (cajaTelefono(box->objectName())) {
            auto *tecla = static_cast<QKeyEvent *>(e);
            const QString t = tecla->text();
            // Keys without a character (arrows, tab, delete) keep their meaning.
            if (t.size() == 1 && (t.at(0).unicode() >= 32 || t.at(0).unicode() == 8)) {
                const int codigo = tecla->key() == Qt::Key_Backspace ? 8 : t.at(0).unicode();
                // textoNumerico gets the key and the box's current text. A result of 0 swallows
                // the key, so the box never sees it.
                if (textoNumerico(codigo, box->text(), 0) == 0)
                    return true;
            }
        }
        break;
    default:
        break;
    }
    return Form::eventFilter(watched, e);
}
