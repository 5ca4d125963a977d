/*
 * Builds and runs the Stock main menu from a twip layout: a title, a left panel with the brand and
 * three edition pictures, a right panel with one picture button and one caption button per
 * Entradas row, help and exit buttons, and a hidden password frame. The constructor builds the
 * controls and wires their clicks. Form_Load then runs ordered steps through CargaPantalla and
 * ends by filling the screen and wrapping captions, which need the final texts and sizes. Every
 * entry click goes through clickEntrada, which looks the entry up in the same table. The menu
 * under construction is kept in a guarded pointer that MenuStock() hands out.
 */
#include "frmMenu.h"

#include "CargaPantalla.h"
#include "Colorear.h"
#include "Conexion.h"
#include "DibujosStock.h"
#include "FRMALMACENINTERNO.h"
#include "Fabricante.h"
#include "Fonts.h"
#include "GlobalesStock.h"
#include "MtoVersiones.h"
#include "Pictures.h"
#include "Platform.h"
#include "Programas.h"
#include "Utilidades.h"
#include "frmDevProveedor.h"
#include "frmEntradaStock.h"
#include "frmInventario08.h"
#include "frmListado.h"
#include "frmRegularizacionStock.h"
#include "frmlistadoMovimientos.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

// Guarded pointer: once the menu is destroyed it reads as null, so MenuStock() returns nullptr
// instead of a dangling address.
QPointer<frmMenu> g_menuActual;

// Program name handed to CerrarYEjecutarPrograma and CerrarPrograma.
const QString kYastrino = QStringLiteral("Yastrino");
constexpr qint64 AzulOscuro = 0x800000;
// Twips. Each picture button is this wide and sits AnchoDibujo + 60 left of its caption button:
// for left 1290 it starts at 1290 - 1035 - 60 = 195.
constexpr int AnchoDibujo = 1035;
constexpr int AltoEntrada = 915;

// An edition picture: a coloured band with the edition's words.
Pictures::Drawing dibujoEdicion(QColor color, const QString &texto)
{
    // Captures the colour and words by value and paints at whatever size it is asked for, so the
    // band can be redrawn after the panels are stretched.
    return [color, texto](const QSize &tam) {
        // expandedTo keeps the pixmap at least 1x1, so a zero-sized control still gets something
        // to paint on.
        QPixmap pm(tam.expandedTo(QSize(1, 1)));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(pm.rect()).adjusted(2, 2, -2, -2), 8, 8);
        QFont f = Fonts::font(QStringLiteral("Verdana"));
        f.setBold(true);
        // The font's pixel size is a quarter of the height, at least 8: a band 100 pixels high
        // gets 25-pixel text.
        f.setPixelSize(qMax(8, tam.height() / 4));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter | Qt::TextWordWrap, texto);
        return pm;
    };
}

// A menu button's picture, as large as its button lets it be; every picture comes out the same
// size on buttons of one size.
Pictures::Drawing dibujoMenu(const QString &nombre)
{
    return [nombre](const QSize &tam) {
        // The side is three quarters of the shorter side, at least 8: a 70x61 button gets a 45x45
        // picture (61 * 3 / 4 in integer division).
        const int lado = qMax(8, qMin(tam.width(), tam.height()) * 3 / 4);
        return DibujosStock::boton(nombre, QSize(lado, lado));
    };
}

} // namespace

frmMenu *MenuStock()
{
    return g_menuActual.data();
}

// Built once, on first call, and shared by construction, picture setting, loading and click
// dispatch. left and top are the caption button's twips inside Frame3: two columns at 1290 and
// 4995, with rows about 885 apart.
const QList<frmMenu::Entrada> &frmMenu::Entradas()
{
    // clang-format off
    static const QList<Entrada> entradas = {
        {"lblPedidos", "btnPedidos", "Pedidos a Proveedores", 1290, 1215},
        {"lblEntrada", "btnEntrada", "Entrada de Stock", 1290, 2100},
        {"lblregularizacion", "btnregularizacion", "Regularización de Stock", 1290, 2985},
        {"lblmermas", "cmdMermas", "Mermas / Consumos", 1290, 3870},
        {"lb_listado", "bt_listado", "Listado", 1290, 4755},
        {"lblCompras", "btnCompras", "Ver Movimientos", 4995, 1215},
        {"LbCitas", "BtCitas", "Consumo Interno", 4995, 2085},
        {"lbl_inventario", "btnInventario", "Inventario", 4995, 2970},
        {"lbl_proveedor", "btnDevolucionProveedor", "Devolucion Proveedor", 4995, 3855},
        {"lblproductos", "btnproductos", "Productos Bajo Minimo", 4995, 4740},
    };
    // clang-format on
    return entradas;
}

frmMenu::frmMenu(QWidget *parent)
    : Form(parent)
{
    // Set before anything else, so MenuStock() returns this menu from the moment construction
    // starts.
    g_menuActual = this;
    FormSpec diseno;
    diseno.name = QStringLiteral("frmMenu");
    diseno.caption = QStringLiteral("Stock");
    // Design size in twips; ocuparPantalla later stretches the panels to the real window.
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.backColor = ColorFondo;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    // The program ends through its exit button only.
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    const unsigned centrado = texto | ControlFlag::Centred;
    const unsigned boton = ControlFlag::Graphical;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "lb_titulo", .kind = ControlKind::Label, .left = 180, .top = 135, .width = 9585, .height = 480,
         .font = {verdana, 18}, .foreColor = AzulOscuro, .flags = texto},
        {.name = "Frame1", .kind = ControlKind::Frame, .left = 180, .top = 960, .width = 4005, .height = 7065,
         .backColor = 0xE0E0E0, .flags = ControlFlag::NoBorder},
        {.name = "Frame2", .kind = ControlKind::Frame, .container = "Frame1", .left = 120, .top = 120,
         .width = 3765, .height = 4815, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
        {.name = "imgLogo", .kind = ControlKind::Image, .container = "Frame2", .left = 1065, .top = 240,
         .width = 1635, .height = 1635},
        {.name = "lblMarca", .kind = ControlKind::Label, .container = "Frame2", .caption = "STOCK",
         .left = 120, .top = 2100, .width = 3525, .height = 600, .font = {verdana, 18, true},
         .foreColor = AzulOscuro, .flags = centrado, .index = 1},
        {.name = "lblMarca", .kind = ControlKind::Label, .container = "Frame2",
         .caption = "Almacén, pedidos y consumo interno", .left = 120, .top = 2820, .width = 3525, .height = 600,
         .font = {verdana, 9.75}, .flags = centrado, .index = 2},
        {.name = "lblMarca", .kind = ControlKind::Label, .container = "Frame2", .left = 120, .top = 3840,
         .width = 3525, .height = 600, .font = {verdana, 8.25}, .flags = centrado, .index = 3},
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame1", .caption = "GESTION DE HOSTELERIA",
         .left = 375, .top = 5115, .width = 3255, .height = 600, .font = {verdana, 9.75, true}, .flags = centrado},
        {.name = "Image1", .kind = ControlKind::Image, .container = "Frame1", .left = 45, .top = 5820,
         .width = 3900, .height = 1185},
        {.name = "Image2", .kind = ControlKind::Image, .container = "Frame1", .left = 45, .top = 5820,
         .width = 3900, .height = 1185, .flags = ControlFlag::Hidden},
        {.name = "Image4", .kind = ControlKind::Image, .container = "Frame1", .left = 45, .top = 5820,
         .width = 3900, .height = 1185, .flags = ControlFlag::Hidden},
        {.name = "Frame3", .kind = ControlKind::Frame, .left = 4290, .top = 945, .width = 7815, .height = 7080,
         .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
        {.name = "Titulos", .kind = ControlKind::Label, .container = "Frame3",
         .caption = "PEDIDOS A PROVEEDOR, STOCK Y CONSUMO INTERNO", .left = 240, .top = 105, .width = 7335,
         .height = 1005, .font = {verdana, 18, true}, .foreColor = AzulOscuro, .flags = centrado},
    };
    // Each entry adds its picture button, then its caption button, both in Frame3 with the same
    // top and height, so a row lines up.
    for (const Entrada &e : Entradas()) {
        c.append({.name = QLatin1String(e.dibujo), .kind = ControlKind::CommandButton, .container = "Frame3",
                  .left = e.left - AnchoDibujo - 60, .top = e.top, .width = AnchoDibujo, .height = AltoEntrada,
                  .backColor = 0xFFFFFF, .flags = boton});
        c.append({.name = QLatin1String(e.boton), .kind = ControlKind::CommandButton, .container = "Frame3",
                  .caption = QString::fromUtf8(e.caption), .left = e.left, .top = e.top, .width = 2505,
                  .height = AltoEntrada, .font = {verdana, 9.75, true}, .backColor = 0xFFFFFF, .flags = boton});
    }
    // Controls after the entries: help, exit, the hidden password frame, and the small transparent
    // Label6 at the window's top left corner that opens it.
    c += {
        {.name = "Bt_Ayuda", .kind = ControlKind::CommandButton, .container = "Frame3", .left = 285, .top = 6000,
         .width = AnchoDibujo, .height = AltoEntrada, .backColor = 0xFFFFFF, .flags = boton, .toolTip = "Ayuda"},
        {.name = "BtSalir", .kind = ControlKind::CommandButton, .container = "Frame3", .left = 4005, .top = 6015,
         .width = 3435, .height = AltoEntrada, .backColor = 0xFFFFFF, .flags = boton},
        // Kept inside the window, so that its buttons can be seen and touched.
        {.name = "frContraseñaVersion", .kind = ControlKind::Frame, .caption = "Contraseña", .left = 11130,
         .top = 75, .width = 4185, .height = 1200, .flags = ControlFlag::Hidden},
        {.name = "txtContraseña", .kind = ControlKind::TextBox, .container = "frContraseñaVersion", .left = 420,
         .top = 345, .width = 2190, .height = 300, .flags = ControlFlag::Password},
        {.name = "Command1", .kind = ControlKind::CommandButton, .container = "frContraseñaVersion", .caption = "ok",
         .left = 2655, .top = 315, .width = 495, .height = 390},
        {.name = "Command2", .kind = ControlKind::CommandButton, .container = "frContraseñaVersion",
         .caption = "Salir", .left = 3465, .top = 315, .width = 555, .height = 390},
        {.name = "Label6", .kind = ControlKind::Label, .left = 0, .top = 0, .width = 405, .height = 360,
         .flags = ControlFlag::Transparent},
    };
    // build creates every control from the specs; the ctl and control lookups below need it done
    // first.
    build(diseno, c);
    // clang-format on

    for (const Entrada &e : Entradas()) {
        // Both buttons of an entry pass their own name to clickEntrada, which finds the row by
        // either one.
        for (const char *nombre : {e.boton, e.dibujo}) {
            const QString n = QString::fromLatin1(nombre);
            ctl<QPushButton>(n)->setAutoDefault(false);
            onClick(n, [this, n] { clickEntrada(n); });
        }
    }
    for (const char *nombre : {"Bt_Ayuda", "BtSalir", "Command1", "Command2"})
        ctl<QPushButton>(QString::fromLatin1(nombre))->setAutoDefault(false);
    onClick(QStringLiteral("Bt_Ayuda"), &frmMenu::Bt_Ayuda_Click);
    onClick(QStringLiteral("BtSalir"), &frmMenu::BtSalir_Click);
    onClick(QStringLiteral("Command1"), &frmMenu::Command1_Click);
    onClick(QStringLiteral("Command2"), &frmMenu::Command2_Click);
    // Label6 gets no onClick; its press and release are caught in eventFilter to detect a click.
    control(QStringLiteral("Label6"))->installEventFilter(this);
    ponerDibujos();
}

// Entry and help pictures are drawn by control name through DibujosStock. All three edition images
// get bands, and ponerEdicion leaves one of them visible.
void frmMenu::ponerDibujos()
{
    for (const Entrada &e : Entradas()) {
        const QString nombre = QString::fromLatin1(e.dibujo);
        Pictures::setPicture(control(nombre), dibujoMenu(nombre));
    }
    Pictures::setPicture(control(QStringLiteral("Bt_Ayuda")),
                         dibujoMenu(QStringLiteral("Bt_Ayuda")));
    Pictures::setPicture(control(QStringLiteral("BtSalir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    Pictures::setPicture(control(QStringLiteral("imgLogo")), DibujosStock::almacen);
    Pictures::setPicture(control(QStringLiteral("Image1")),
                         dibujoEdicion(QColor(0x8b, 0x2e, 0x2e), QStringLiteral("Restaurante")));
    Pictures::setPicture(control(QStringLiteral("Image2")),
                         dibujoEdicion(QColor(0x2e, 0x3b, 0x8b), QStringLiteral("Bar de copas")));
    Pictures::setPicture(control(QStringLiteral("Image4")),
                         dibujoEdicion(QColor(0x2e, 0x6b, 0x3b), QStringLiteral("Hostelería")));
}

// The steps run in this order: edition images stacked, title, captions, colours, focus colours,
// edition, translation, scaling and restrictions, then the final layout, which needs the scaled
// sizes and the restricted state.
void frmMenu::Form_Load()
{
    GlobalesStock &g = GlobalesDeStock();
    CargaPantalla carga(*this, DatosCargaStock());
    carga.paso([this] {
        // Image2 and Image4 take Image1's top left corner and keep their own sizes, so whichever
        // edition image is shown appears in one place.
        const QRect lugar = twipsGeometry(control(QStringLiteral("Image1")));
        for (const char *nombre : {"Image2", "Image4"}) {
            QWidget *w = control(QString::fromLatin1(nombre));
            setTwipsGeometry(w, QRect(lugar.topLeft(), twipsGeometry(w).size()));
        }
    });
    // Reset so that the next Form_Activate records the window's top again.
    g.YMenu = 0;
    carga.paso([this] {
        // The first Opciones row's nombre becomes the title; with no row, the title keeps the
        // design's empty caption.
        const Recordset rs = Conexion().query(QStringLiteral("Select nombre from Opciones"));
        if (!rs.isEmpty())
            ctl<QLabel>(QStringLiteral("lb_titulo"))->setText(rs.text(QStringLiteral("nombre")));
    });
    carga.paso([this] {
        // Replaces the table caption of the LbCitas entry at load, before translation and
        // wrapping.
        ctl<QPushButton>(QStringLiteral("LbCitas"))
            ->setText(QStringLiteral("Traspasos y movimientos de cocina"));
        ctl<QLabel>(QStringLiteral("lblMarca"), 3)->setText(WebFabricante());
    });
    carga.colores();
    carga.paso([this, &g] {
        // The focus colour comes from Colorear for the stored IdColor; the normal colour is the
        // password box's back colour, kept as decimal text.
        g.ColorFocoCajas = Colorear::ColorFoco(Conexion(), g.IdColor);
        g.ColorNormalCajas
            = QString::number(Form::backColour(control(QStringLiteral("txtContraseña"))));
    });
    carga.paso([this] { ponerEdicion(); });
    // Restrictions may disable caption buttons, and the next step reads that state.
    carga.traduccion().escalado().restricciones();
    carga.paso([this] {
        // The program's main window: the top left corner of the screen.
        move(0, 0);
        // Runs after scaling, so it stretches the scaled geometry.
        ocuparPantalla();
        // A restricted entry's picture goes with its caption button.
        for (const Entrada &e : Entradas())
            control(QString::fromLatin1(e.dibujo))
                ->setEnabled(control(QString::fromLatin1(e.boton))->isEnabled());
        ajustarCaptions();
    });
}

// The design leaves the right fifth and the lower third of the window empty; the menu's title
// and panels spread over the whole screen instead, keeping their design proportions to each
// other and the design margin at the right and bottom edges.
void frmMenu::ocuparPantalla()
{
    // The three top-level panels: everything inside them is stretched, and everything else keeps
    // its place.
    const QStringList paneles{
        QStringLiteral("lb_titulo"), QStringLiteral("Frame1"), QStringLiteral("Frame3")};
    // Bounding rectangle of the three panels, in twips.
    QRect usado;
    for (const QString &n : paneles)
        usado |= twipsGeometry(control(n));
    const QRect ventana = twipsGeometry();
    // The margin is Frame1's left edge, 180 twips in the design.
    const int margen = twipsGeometry(control(QStringLiteral("Frame1"))).left();
    // With no panel area, or with panels wholly above the window, there is nothing to stretch.
    if (usado.isEmpty() || usado.top() + usado.height() <= 0)
        return;
    // The margin left of the panels is kept at the right edge and at the bottom.
    const double fx = double(ventana.width()) / (usado.left() + usado.width() + margen);
    // With the design's twips, the panels reach 12105 at the right and 8025 at the bottom. In a
    // 15360 x 11460 window, fx = 15360 / (12105 + 180) ≈ 1.25 and fy = (11460 - 180 * 1.25) / 8025
    // = 1.4, so the right and bottom gaps both become about 225.
    const double fy = (ventana.height() - margen * fx) / (usado.top() + usado.height());
    // A window too small for the margin gives a factor of zero or below, and the layout is left as
    // it is.
    if (fx <= 0 || fy <= 0)
        return;
    // Rounds to the nearest twip.
    const auto por = [](int twips, double f) { return int(std::lround(twips * f)); };
    // The panels and everything in them; the hidden password box keeps its place.
    for (QWidget *w : controls()) {
        // Walks up to the form's direct child, so a nested control is stretched only if it lies
        // inside one of the panels. Each rectangle is relative to its parent, so scaling every
        // level by the same factors keeps children in place within their grown parents.
        const QWidget *panel = w;
        while (panel->parentWidget() && panel->parentWidget() != this)
            panel = panel->parentWidget();
        if (!paneles.contains(panel->objectName()))
            continue;
        const QRect t = twipsGeometry(w);
        setTwipsGeometry(
            w, QRect(por(t.left(), fx), por(t.top(), fy), por(t.width(), fx), por(t.height(), fy)));
        // Pictures are drawing functions, so each is painted again at its new size.
        Pictures::redraw(w);
    }
}

// Only one of the three edition images ends up visible, and Label4's design caption is always
// replaced.
void frmMenu::ponerEdicion()
{
    const QString tipo = GlobalesDeStock().TipoPrograma;
    QString titulo = QStringLiteral("GESTION DE RESTAURANTES");
    QString imagen = QStringLiteral("Image4");
    // RESTAURANTE shows Image1 under the restaurant title, COPAS shows Image2 under the bar title,
    // and any other type, empty included, shows Image4 under the restaurant title.
    if (tipo == QLatin1String("RESTAURANTE")) {
        imagen = QStringLiteral("Image1");
    } else if (tipo == QLatin1String("COPAS")) {
        titulo = QStringLiteral("GESTION DE BARES DE COPAS");
        imagen = QStringLiteral("Image2");
    }
    ctl<QLabel>(QStringLiteral("Label4"))->setText(titulo);
    for (const char *nombre : {"Image1", "Image2", "Image4"})
        control(QString::fromLatin1(nombre))->setVisible(imagen == QLatin1String(nombre));
}

// Greedy wrap for each caption button: a word joins the current line if the joined text fits,
// otherwise it starts a new line. A single word wider than the button stays alone on its line.
void frmMenu::ajustarCaptions()
{
    for (const Entrada &e : Entradas()) {
        auto *b = ctl<QPushButton>(QString::fromLatin1(e.boton));
        // simplified() folds earlier line breaks into spaces, so wrapping again starts from the
        // plain words; an empty caption stays empty.
        const QStringList palabras = b->text().simplified().split(QLatin1Char(' '));
        // The usable width is the button's width less 8 pixels.
        const int ancho = b->width() - 8;
        const QFontMetrics fm = b->fontMetrics();
        QStringList lineas;
        // For Productos Bajo Minimo, if Productos Bajo fits, the caption becomes Productos Bajo
        // above Minimo.
        for (const QString &p : palabras) {
            if (!lineas.isEmpty()
                && fm.horizontalAdvance(lineas.last() + QLatin1Char(' ') + p) <= ancho)
                lineas.last() += QLatin1Char(' ') + p;
            else
                lineas << p;
        }
        b->setText(lineas.join(QLatin1Char('\n')));
    }
}

// Twips of the window. The top is stored only while YMenu is 0, which Form_Load sets; the left is
// stored on every activation.
void frmMenu::Form_Activate()
{
    GlobalesStock &g = GlobalesDeStock();
    const QRect lugar = twipsGeometry();
    if (g.YMenu == 0)
        g.YMenu = lugar.top();
    g.XMenu = lugar.left();
}

// Only Label6 is handled here; every other watched object and event goes on to Form.
bool frmMenu::eventFilter(QObject *watched, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->objectName() != QLatin1String("Label6"))
        return Form::eventFilter(watched, e);
    // The press is remembered and swallowed, and the release decides.
    if (e->type() == QEvent::MouseButtonPress) {
        m_pulsado = w;
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(e);
        // A click needs the press on this same label, the left button, and a release inside its
        // rectangle; a press dragged off and released outside does nothing.
        const bool click = m_pulsado == w && me->button() == Qt::LeftButton
                           && w->rect().contains(me->position().toPoint());
        m_pulsado = nullptr;
        if (click)
            guard(QStringLiteral("Label6_Click"), [this] { Label6_Click(); });
        return true;
    }
    return Form::eventFilter(watched, e);
}

void frmMenu::clickEntrada(const QString &control_)
{
    const Entrada *entrada = nullptr;
    // Checks both names of each row; the names are unique in the table, so at most one row
    // matches.
    for (const Entrada &e : Entradas())
        if (control_ == QLatin1String(e.boton) || control_ == QLatin1String(e.dibujo))
            entrada = &e;
    // Unknown names, and entries whose caption button is disabled, do nothing.
    if (!entrada || !control(QString::fromLatin1(entrada->boton))->isEnabled())
        return;
    const QString boton = QString::fromLatin1(entrada->boton);
    if (boton == QLatin1String("lblPedidos"))
        lblPedidos_Click();
    else if (boton == QLatin1String("LbCitas"))
        MostrarAlmacenInterno(this);
    else if (boton == QLatin1String("lb_listado"))
        MostrarListado(false, this);
    else if (boton == QLatin1String("lblproductos"))
        MostrarListado(true, this);
    else if (boton == QLatin1String("lblEntrada"))
        lblEntrada_Click();
    else if (boton == QLatin1String("lblregularizacion") || boton == QLatin1String("lblmermas")) {
        frmRegularizacionStock &f = RegularizacionStock();
        // Each opening starts from the mode it is given, also over an open screen.
        if (f.isLoaded())
            f.unload();
        // Mode 0 for regularización and 2 for mermas; one screen serves both.
        f.modo = boton == QLatin1String("lblregularizacion") ? 0 : 2;
        f.Busqueda = false;
        f.showModeless();
    } else if (boton == QLatin1String("lbl_inventario"))
        Inventario08().showModeless();
    else if (boton == QLatin1String("lbl_proveedor"))
        DevProveedor().showModeless();
    else if (boton == QLatin1String("lblCompras"))
        MostrarListadoMovimientos(this);
    // The movement screens and listings open from here as they join the program.
}

// The QPointer reads null once the screen is destroyed, and a new one is then made.
void frmMenu::lblEntrada_Click()
{
    // One screen for the whole run: a later opening finds the supplier chosen last.
    if (!m_entradaStock)
        m_entradaStock = new frmEntradaStock(this);
    m_entradaStock->showModeless();
}

void frmMenu::lblPedidos_Click()
{
    // A copy that runs is closed and a fresh one started.
    CerrarYEjecutarPrograma(kYastrino, this);
}

void frmMenu::Bt_Ayuda_Click()
{
    AbrirAyuda(QStringLiteral("a_stock.html"));
}

void frmMenu::BtSalir_Click()
{
    // The purchase-orders program goes with Stock; Stock ends even when it would not close
    // (the user has been told).
    CerrarPrograma(kYastrino, this);
    Platform::current().endProgram(0);
}

// Shows the password frame; any text typed earlier is left as it was.
void frmMenu::Label6_Click()
{
    control(QStringLiteral("frContraseñaVersion"))->show();
}

void frmMenu::Command1_Click()
{
    // The layout version editor is for management: management mode, or the management
    // password (VALORES_FIJOS.ClaveGerencia, compared exactly).
    const GlobalesStock &g = GlobalesDeStock();
    // EmpleadoActual 0 passes without a password.
    bool gerencia = g.EmpleadoActual == 0;
    if (!gerencia) {
        const QString escrita = ctl<QLineEdit>(QStringLiteral("txtContraseña"))->text();
        const Recordset rs
            = Conexion().query(QStringLiteral("Select ClaveGerencia from VALORES_FIJOS"));
        const QString clave = rs.isEmpty() ? QString() : rs.text(QStringLiteral("ClaveGerencia"));
        // A missing row or an empty ClaveGerencia turns every typed password away.
        gerencia = !clave.isEmpty() && escrita == clave;
    }
    // A wrong password leaves the frame open with its text.
    if (!gerencia)
        return;
    control(QStringLiteral("frContraseñaVersion"))->hide();
    // An editor closed by "salir" starts afresh; an open one comes to the front.
    if (m_versiones && !m_versiones->isLoaded())
        delete m_versiones.data();
    if (!m_versiones)
        m_versiones = new MtoVersiones(this);
    m_versiones->showModeless();
}

// Closes the frame without clearing the typed text.
void frmMenu::Command2_Click()
{
    control(QStringLiteral("frContraseñaVersion"))->hide();
}
