/*
 * Builds and runs the main menu. The design has two columns of entries, built from kEntradas; each
 * entry is a button with a caption label. A click on either one reaches clickEntrada, which
 * dispatches on the entry's Tipo. Each launch holds an Ocupado mark so that clicks made meanwhile
 * are dropped. MoverBoton flies the chosen button off screen with Timer2 or Timer3 while spinning
 * the event loop, then puts it back. Form_Load fills the texts, applies colours and scaling, and
 * starts the notice banner; Salir takes the daily copy, closes the connection and ends the
 * program.
 */
#include "Index21024.h"

#include "AjustesGuardados.h"
#include "Avisos.h"
#include "CargaPrincipal.h"
#include "ColocarElemento.h"
#include "Colorear.h"
#include "Conexion.h"
#include "CopiaBaseDatos.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "FRMABOUT.h"
#include "Fabricante.h"
#include "Globales.h"
#include "MenuDibujos.h"
#include "ModificarTamanos.h"
#include "OpcionesPorTipoPrograma.h"
#include "PedidosMoviles.h"
#include "Permisos.h"
#include "Pictures.h"
#include "Platform.h"
#include "ProgramControl.h"
#include "Programas.h"
#include "TraducirFormulario.h"
#include "Utilidades.h"
#include "Ventanas.h"
#include "Version.h"
#include "frmAceptarActualizaciones.h"
#include "frmCierrePedidoMovil.h"
#include "frmClave1024.h"
#include "frmConexionODBC.h"
#include "frmMenuEntradas.h"
#include "frmopciones1024.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cmath>

// The entries of the two columns: button, caption label, what the entry does.
struct Index21024::Entrada
{
    // Decides what clickEntrada does with the entry; only Programa entries use programa and
    // archivo.
    enum Tipo { Programa, Caja, Configuracion, AcercaDe, MenuEntradas, NivelAcceso };
    // Object name of the entry's button, and the key that entradaDe matches.
    const char *boton;
    // Object name of the caption label; a click on it runs the same entry as its button.
    const char *etiqueta;
    // Caption and tooltip of the label, read as UTF-8 when the design is built.
    const char *caption;
    const char *tooltip;
    int columna; // 0 left, 1 right
    int top;     // the button's top in twips
    Tipo tipo;
    const char *programa = ""; // the name the program controller knows
    const char *archivo = "";  // the file started from the program folder
};

namespace {

using Entrada = Index21024::Entrada;

// "stock" is our own Stock program, whose file carries a capital letter.
// clang-format off
const std::array<Entrada, 12> kEntradas = {{
    {"cmd_Proveedores", "lbl_Proveedores", "Proveedores", "Proveedores", 0, 1395, Entrada::Programa,
     "Sadwinel", "Sadwinel.exe"},
    {"cmd_Productos", "lbl_Productos", "Productos", "Productos", 0, 2505, Entrada::Programa,
     "Vintaruc", "Vintaruc.exe"},
    {"cmd_Familias", "lbl_Familias", "Familias", "Familias de productos", 0, 3615, Entrada::Programa,
     "Dorquesa", "Dorquesa.exe"},
    {"cmd_Empleados", "lbl_Empleados", "Empleados", "Empleados", 0, 4695, Entrada::Programa,
     "Zoracund", "Zoracund.exe"},
    {"cmd_Clientes", "lbl_Clientes", "Clientes", "Clientes", 0, 5805, Entrada::Programa,
     "Clientes", "Clientes.exe"},
    {"cmdMenuEntradas", "lblMenuEntradas", "Entradas / Ropero", "Caja (Terminal de venta)", 0, 6915,
     Entrada::MenuEntradas},
    {"cmd_Caja", "lbl_caja", "Caja", "Caja (Terminal de venta)", 1, 1395, Entrada::Caja},
    {"cmd_Stock", "lbl_Stock", "Stock", "Stock", 1, 2490, Entrada::Programa, "stock", "Stock.exe"},
    {"cmd_Configuracion", "lbl_Configuracion", "Configuración", "Configuracion", 1, 3600,
     Entrada::Configuracion},
    {"cmd_listados", "lbl_Listados", "Listados", "Listados", 1, 4680, Entrada::Programa,
     "wembrisa", "wembrisa.exe"},
    {"cmd_AcercaDe", "lbl_AcercaDe", "Acerca de ...", "", 1, 5790, Entrada::AcercaDe},
    {"Command3", "Label2", "Nivel Acceso", "", 1, 6900, Entrada::NivelAcceso},
}};
// clang-format on

const Entrada *entradaDe(const QString &control)
{
    // Matches the button name or the label name case-insensitively, so a label's events resolve to
    // its button's entry; the first match in table order wins.
    for (const Entrada &e : kEntradas)
        if (control.compare(QLatin1String(e.boton), Qt::CaseInsensitive) == 0
            || control.compare(QLatin1String(e.etiqueta), Qt::CaseInsensitive) == 0)
            return &e;
    // Frames, the animation switch and other controls are not entries.
    return nullptr;
}

// The labels that shake their button when the pointer passes over them: the ten entries of
// the launch pattern.
bool tiembla(const Entrada &e)
{
    return e.tipo != Entrada::MenuEntradas && e.tipo != Entrada::NivelAcceso;
}

// These editions are compared with Globales().TipoPrograma after PantallaInicial has removed its
// line breaks.
const QString kRestaurante = QStringLiteral("RESTAURANTE");
const QString kCopas = QStringLiteral("COPAS");
const QString kFastFood = QStringLiteral("FASTFOOD");
// Program name of the till test; appending ".exe" gives its file. It is also what tillDe returns
// for any till type other than 1 or 2.
const QString kPruebaCaja = QStringLiteral("Ximortel");

// The till test program is a program the user works in (a printer and drawer test), so the
// wait for it is long; after it the launch ends without the till.
constexpr int kLimitePruebaCajaMs = 30 * 60 * 1000;

// The design's 1 ms flight timers ticked at the system timer's pace, about 15 ms.
constexpr int kPasoVueloMs = 15;

// Opened by Command12, the download button of the mobile-connection help frame.
const QString kDescargaFramework
    = QStringLiteral("https://www.microsoft.com/es-es/download/details.aspx?id=17718");

} // namespace

// Marks a launch in progress. When it ends, input that was held back meanwhile is delivered
// while the mark is still there, so a click made during the launch starts nothing afterwards.
class Index21024::Ocupado
{
public:
    explicit Ocupado(Index21024 &menu)
        : m_menu(menu)
    {
        // While this is true, clickEntrada ignores every entry.
        m_menu.m_ocupado = true;
    }
    ~Ocupado()
    {
        // Clicks held back during the launch are processed here while m_ocupado is still true, so
        // clickEntrada drops them; clearing the flag first would run them.
        QCoreApplication::processEvents();
        m_menu.m_ocupado = false;
    }

private:
    // A reference to the menu; each Ocupado lives inside one of the menu's handlers.
    Index21024 &m_menu;
};

Index21024::Index21024(QWidget *parent)
    : Form(parent)
{
    // Fixed controls come first, then one label and one button per kEntradas row, then the bottom
    // controls and the timers; the event wiring follows build.
    FormSpec diseno;
    diseno.name = QStringLiteral("Index21024");
    diseno.width = 15360;
    diseno.height = 11280;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned frame = ControlFlag::NoBorder;
    const unsigned texto = ControlFlag::Transparent;
    const QString marco = QStringLiteral("Frame1");

    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "Frame1", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15360, .height = 11280,
         .flags = frame},
        // Header.
        {.name = "lb_titulo", .kind = ControlKind::Label, .container = marco, .left = 180, .top = 150,
         .width = 11085, .height = 615, .font = {verdana, 24, true}, .flags = texto},
        {.name = "fr_info", .kind = ControlKind::Frame, .container = marco, .left = 30, .top = 885, .width = 5850,
         .height = 300, .flags = frame},
        {.name = "lblVersion", .kind = ControlKind::Label, .container = "fr_info", .left = 60, .top = 15,
         .width = 5730, .height = 270, .font = {verdana, 11.25, true}, .flags = texto},
        {.name = "lbl_opcion", .kind = ControlKind::Label, .container = marco, .caption = "Seleccione su opción",
         .left = 6120, .top = 870, .width = 3420, .height = 300, .font = {verdana, 12}, .flags = texto},
        {.name = "Bandera", .kind = ControlKind::Image, .container = marco, .left = 9645, .top = 885, .width = 375,
         .height = 255},
        {.name = "Frame21", .kind = ControlKind::Frame, .container = marco, .left = 10065, .top = 915, .width = 270,
         .height = 210, .flags = frame},
        {.name = "Frame22", .kind = ControlKind::Frame, .container = marco, .left = 10380, .top = 915, .width = 270,
         .height = 210, .flags = frame},
        {.name = "Frame23", .kind = ControlKind::Frame, .container = marco, .left = 10695, .top = 915, .width = 270,
         .height = 210, .flags = frame},
        {.name = "Frame24", .kind = ControlKind::Frame, .container = marco, .left = 11010, .top = 915, .width = 270,
         .height = 210, .flags = frame},
        {.name = "Frame25", .kind = ControlKind::Frame, .container = marco, .left = 11325, .top = 915, .width = 270,
         .height = 210, .flags = frame},
        {.name = "lblAnimaciones", .kind = ControlKind::Label, .container = "Frame25", .caption = "~", .left = 0,
         .top = 0, .width = 270, .height = 210, .font = {verdana, 8.25, true},
         .flags = texto | ControlFlag::Centred, .toolTip = "Quitar Movimiento"},
        {.name = "Line1", .kind = ControlKind::Line, .container = marco, .left = 0, .top = 1170, .width = 15360,
         .height = 15},
        // Left panel.
        {.name = "fr_Titulos_3", .kind = ControlKind::Frame, .container = marco, .left = 30, .top = 1215,
         .width = 4050, .height = 6030, .flags = frame},
        {.name = "frLogo", .kind = ControlKind::Frame, .container = "fr_Titulos_3", .left = 300, .top = 270,
         .width = 3405, .height = 2250, .flags = frame},
        {.name = "imgLogo", .kind = ControlKind::Image, .container = "frLogo", .left = 0, .top = 0, .width = 3405,
         .height = 2250},
        {.name = "picImagen", .kind = ControlKind::PictureBox, .container = "frLogo", .left = 0, .top = 0,
         .width = 3390, .height = 1260, .flags = ControlFlag::Hidden},
        {.name = "Label3", .kind = ControlKind::Label, .container = "fr_Titulos_3", .left = 75, .top = 5745,
         .width = 3930, .height = 270, .font = {verdana, 9}, .flags = texto | ControlFlag::Centred},
        {.name = "Frame6", .kind = ControlKind::Frame, .container = marco, .left = 45, .top = 7260, .width = 4035,
         .height = 1050, .flags = frame},
        {.name = "cmdAyuda", .kind = ControlKind::CommandButton, .container = "Frame6", .left = 45, .top = 45,
         .width = 1920, .height = 945, .flags = ControlFlag::Graphical, .toolTip = "Ayuda"},
        {.name = "lbl_Salir", .kind = ControlKind::CommandButton, .container = "Frame6", .left = 1905, .top = 45,
         .width = 2055, .height = 945, .flags = ControlFlag::Graphical},
        {.name = "cmd_Asistencia", .kind = ControlKind::CommandButton, .container = marco,
         .caption = "Sugerencias y Asistencia", .left = 45, .top = 8340, .width = 4035, .height = 330,
         .flags = ControlFlag::Hidden},
        // Backgrounds of the button columns and the frames of their caption labels.
        {.name = "Frame2", .kind = ControlKind::Frame, .container = marco, .left = 4110, .top = 1215, .width = 1755,
         .height = 7110, .flags = frame},
        {.name = "Frame3", .kind = ControlKind::Frame, .container = marco, .left = 9975, .top = 1215, .width = 1755,
         .height = 7110, .flags = frame},
        {.name = "Frame4", .kind = ControlKind::Frame, .container = marco, .left = 5880, .top = 1215, .width = 4080,
         .height = 7110, .flags = frame},
        {.name = "Frame5", .kind = ControlKind::Frame, .container = marco, .left = 11745, .top = 1215, .width = 3510,
         .height = 7110, .flags = frame},
    };
    for (const Entrada &e : kEntradas) {
        const bool izquierda = e.columna == 0;
        // Labels sit in Frame4 or Frame5, whose top is 1215, so e.top - 1215 makes the button's
        // top relative to the frame and +360 drops the caption lower; for Proveedores, 1395 - 1215
        // + 360 = 540.
        c.append({.name = QLatin1String(e.etiqueta), .kind = ControlKind::Label,
                  .container = izquierda ? QStringLiteral("Frame4") : QStringLiteral("Frame5"),
                  .caption = QString::fromUtf8(e.caption), .left = 120, .top = e.top - 1215 + 360,
                  .width = izquierda ? 3900 : 3360, .height = 420, .font = {verdana, 15.75, true}, .flags = texto,
                  .toolTip = QString::fromUtf8(e.tooltip)});
    }
    // The buttons come after the frames so that a flying button passes over everything.
    for (const Entrada &e : kEntradas)
        c.append({.name = QLatin1String(e.boton), .kind = ControlKind::CommandButton, .container = marco,
                  .left = e.columna == 0 ? 4455 : 10365, .top = e.top, .width = 1020, .height = 1140,
                  .flags = ControlFlag::Graphical});
    // Every timer here is created disabled except tmrComprobacion, which ticks every 10 s from the
    // start.
    c += QVector<ControlSpec>{
        // Bottom.
        {.name = "Image3", .kind = ControlKind::Image, .container = marco, .left = 0, .top = 9285, .width = 9525,
         .height = 705},
        {.name = "Frame8", .kind = ControlKind::Frame, .container = marco, .left = 0, .top = 9990, .width = 15345,
         .height = 1110, .flags = frame},
        {.name = "Frame9", .kind = ControlKind::Frame, .container = "Frame8", .left = 5865, .top = 0, .width = 4920,
         .height = 1110, .flags = frame},
        {.name = "lblFabricante", .kind = ControlKind::Label, .container = "Frame9", .caption = NombreFabricante(),
         .left = 0, .top = 240, .width = 4920, .height = 660, .font = {verdana, 26.25},
         .flags = texto | ControlFlag::Centred},
        {.name = "cmdConexionREd", .kind = ControlKind::CommandButton, .container = "Frame8",
         .caption = "Ayuda para conectar varios terminales en red", .left = 0, .top = 510, .width = 5910,
         .height = 600, .font = {verdana, 9.75, true}, .flags = ControlFlag::Graphical},
        {.name = "frinfoTipoProg", .kind = ControlKind::Frame, .container = "Frame8", .left = 10785, .top = 0,
         .width = 4560, .height = 1110, .flags = frame},
        {.name = "lbl_TipoPrograma", .kind = ControlKind::Label, .container = "frinfoTipoProg", .left = 45,
         .top = 165, .width = 4470, .height = 705, .font = {verdana, 26.25}, .flags = texto},
        // Notice banner.
        {.name = "lblBanner", .kind = ControlKind::Label, .container = marco, .left = 45, .top = 8700,
         .width = 9510, .height = 255, .font = {verdana, 9.75}, .flags = texto | ControlFlag::Hidden},
        // Mobile-order connection.
        {.name = "Command10", .kind = ControlKind::CommandButton, .container = marco,
         .caption = "Conexion con Dispositivo Movil / Android", .left = 0, .top = 9240, .width = 5910,
         .height = 750, .font = {verdana, 9.75, true}, .flags = ControlFlag::Graphical},
        {.name = "cmdMostrarAyudaConexion", .kind = ControlKind::CommandButton, .container = marco, .left = 5880,
         .top = 9660, .width = 435, .height = 330, .flags = ControlFlag::Graphical | ControlFlag::Hidden},
        {.name = "cmdCierreMovil", .kind = ControlKind::CommandButton, .container = marco,
         .caption = "Solucitud de Cierre de Venta", .left = 9900, .top = 7860, .width = 4935, .height = 450,
         .font = {verdana, 9.75, true}, .flags = ControlFlag::Graphical | ControlFlag::Hidden},
        {.name = "Frame26", .kind = ControlKind::Frame, .container = marco, .left = 6360, .top = 7920,
         .width = 4560, .height = 2085, .backColor = 0x0000C0C0, .flags = ControlFlag::Hidden},
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame26",
         .caption = "Si no le funciona el modulo de conexión con dispositivo movil es extrictamente necesario tener "
                    "instalado el FrameWork 4.0 de Microsoft, consulte el siguiente enlace para descargarlo. "
                    "(Cualquier problema con la instalacion consulte con su técnico)",
         .left = 120, .top = 90, .width = 4320, .height = 1380, .font = {verdana, 8.25},
         .flags = texto | ControlFlag::WordWrap},
        {.name = "Command12", .kind = ControlKind::CommandButton, .container = "Frame26", .caption = "Descargar",
         .left = 120, .top = 1530, .width = 2100, .height = 435, .flags = ControlFlag::Graphical},
        {.name = "Command13", .kind = ControlKind::CommandButton, .container = "Frame26", .caption = "Cerrar",
         .left = 2340, .top = 1530, .width = 2100, .height = 435, .flags = ControlFlag::Graphical},
        // Update consent.
        {.name = "Command9", .kind = ControlKind::CommandButton, .container = marco, .left = 14835, .top = 8340,
         .width = 435, .height = 330, .flags = ControlFlag::Graphical},
        {.name = "cmdActiva", .kind = ControlKind::CommandButton, .container = marco,
         .caption = "Activar Actualizacion Automatica", .left = 9900, .top = 8340, .width = 4935, .height = 330,
         .font = {verdana, 8.25, true}, .flags = ControlFlag::Graphical | ControlFlag::Hidden},
        // Timers.
        {.name = "Timer1", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 100},
        {.name = "Timer2", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = kPasoVueloMs},
        {.name = "Timer3", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = kPasoVueloMs},
        {.name = "tmrComprobacion", .kind = ControlKind::Timer, .interval = 10000},
        {.name = "tmrBanner", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 120},
        {.name = "tmrConsultaPedidosAndroid", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled,
         .interval = 30000},
    };
    // clang-format on
    build(diseno, c);

    // The banner shows the part of its text that fits, on one line, blanks included.
    auto *banner = ctl<QLabel>(QStringLiteral("lblBanner"));
    banner->setWordWrap(false);
    // Plain text keeps a notice's characters from being read as rich text.
    banner->setTextFormat(Qt::PlainText);
    for (const Entrada &e : kEntradas)
        ctl<QLabel>(QLatin1String(e.etiqueta))->setWordWrap(false);
    ponerDibujos();
    // A touch screen: no focus frame on the buttons.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w))
            b->setFocusPolicy(Qt::NoFocus);

    // Clicks on labels and frames, shakes, and the double clicks that must not run an entry
    // twice.
    for (const Entrada &e : kEntradas) {
        QWidget *etiqueta = control(QLatin1String(e.etiqueta));
        // The filter turns a press and release on a label into its button's entry (see
        // eventFilter).
        etiqueta->installEventFilter(this);
        etiqueta->setCursor(Qt::PointingHandCursor);
        // Without mouse tracking, a label receives moves only while a mouse button is held, so
        // only the shaking entries track the pointer.
        if (tiembla(e))
            etiqueta->setMouseTracking(true);
        // Buttons are filtered only for the double click; their presses and releases pass through
        // unchanged.
        control(QLatin1String(e.boton))->installEventFilter(this);
        const QString nombre = QLatin1String(e.boton);
        // The name is captured by value because the lambda outlives this loop iteration.
        onClick(nombre, [this, nombre] { clickEntrada(nombre); });
    }
    // The four colour swatches and the animation switch get their clicks through eventFilter,
    // since frames and labels emit no click signal.
    for (const char *n : {"Frame21", "Frame22", "Frame23", "Frame24", "lblAnimaciones"})
        control(QLatin1String(n))->installEventFilter(this);

    // Wraps onClick to take a C string; reloj below does the same for onTimer.
    const auto boton = [this](const char *nombre, void (Index21024::*handler)()) {
        onClick(QLatin1String(nombre), handler);
    };
    boton("cmdAyuda", &Index21024::cmdAyuda_Click);
    boton("lbl_Salir", &Index21024::lbl_Salir_Click);
    boton("cmdConexionREd", &Index21024::cmdConexionREd_Click);
    boton("Command10", &Index21024::Command10_Click);
    boton("Command12", &Index21024::Command12_Click);
    boton("Command9", &Index21024::Command9_Click);
    boton("cmdActiva", &Index21024::cmdActiva_Click);
    boton("cmdCierreMovil", &Index21024::cmdCierreMovil_Click);
    // The help frame Frame26 is shown and hidden directly, with no handler method.
    onClick(QStringLiteral("cmdMostrarAyudaConexion"),
            [this] { control(QStringLiteral("Frame26"))->show(); });
    onClick(QStringLiteral("Command13"), [this] { control(QStringLiteral("Frame26"))->hide(); });

    const auto reloj = [this](const char *nombre, void (Index21024::*handler)()) {
        onTimer(QLatin1String(nombre), handler);
    };
    reloj("Timer1", &Index21024::Timer1_Timer);
    reloj("Timer2", &Index21024::Timer2_Timer);
    reloj("Timer3", &Index21024::Timer3_Timer);
    reloj("tmrComprobacion", &Index21024::tmrComprobacion_Timer);
    reloj("tmrBanner", &Index21024::tmrBanner_Timer);
    reloj("tmrConsultaPedidosAndroid", &Index21024::tmrConsultaPedidosAndroid_Timer);
}

Index21024::~Index21024() = default;

void Index21024::ponerDibujos()
{
    const auto dibujo = [this](const QString &nombre) {
        Pictures::setPicture(control(nombre), [nombre](const QSize &boton) {
            // The style's frame takes a few pixels; a small button keeps as much as it can.
            const int margen = qBound(4, qMin(boton.width(), boton.height()) / 8, 10);
            return MenuDibujos::boton(nombre, boton - QSize(margen, margen));
        });
    };
    for (const Entrada &e : kEntradas)
        dibujo(QLatin1String(e.boton));
    for (const char *n : {"cmdAyuda", "lbl_Salir", "cmdMostrarAyudaConexion", "Command9"})
        dibujo(QLatin1String(n));
    Pictures::setPicture(control(QStringLiteral("imgLogo")), MenuDibujos::logoFabricante);
    Pictures::setPicture(control(QStringLiteral("Image3")), MenuDibujos::franja);
}

// ---------------------------------------------------------------------------------------------
// Load and activation

void Index21024::Form_Load()
{
    // Steps run in the order they are added, so texts and visibility are set before colours,
    // scaling and restrictions apply to them.
    CargaPantalla carga(*this, DatosCargaPrincipal());
    carga.paso([&] { PantallaInicial(); });
    carga.paso([&] { ColorearMe(); });
    // The pictures are drawn again for the new sizes as part of the scaling.
    carga.escalado().paso([&] {
        // After scaling, the form is pinned to the screen's top-left and the strip is stretched;
        // ajustarFranja needs the scale factors that scaling has set.
        move(0, 0);
        ajustarFranja();
    });
    carga.restricciones();
    // Started last because its callback writes lblBanner and starts tmrBanner on the finished
    // form.
    carga.paso([&] { IniciarBanner(); });
    carga.terminar();
}

// The scaling places the strip but keeps its design size; it spans its design share of the
// screen's width and sits on the bottom bar at every screen size.
void Index21024::ajustarFranja()
{
    QWidget *franja = control(QStringLiteral("Image3"));
    const std::optional<ControlSpec> diseno = designOf(franja);
    // A control with no design record keeps the place scaling gave it.
    if (!diseno)
        return;
    // Design size times the scale factors; for example, a design width of 9525 twips with
    // ProporcionAncho 1.25 becomes lround(11906.25) = 11906.
    QRect r(0,
            0,
            int(std::lround(diseno->width * ProporcionAncho)),
            int(std::lround(diseno->height * ProporcionAlto)));
    // Keeps the strip's current left edge and puts its bottom edge on Frame8's top.
    r.moveTo(twipsGeometry(franja).left(),
             twipsGeometry(control(QStringLiteral("Frame8"))).top() - r.height());
    setTwipsGeometry(franja, r);
    Pictures::redraw(franja);
}

void Index21024::PantallaInicial()
{
    GlobalesPrincipal &g = Globales();
    // ErrorTrap collects the failures of the wrapped steps so that the remaining steps still run;
    // any trapped failure is rethrown at the end.
    ErrorTrap trap;
    const auto paso = [&](auto &&f) { trap.run(f); };

    paso([&] { MostrarBandera(ctl<QLabel>(QStringLiteral("Bandera"))); });
    const VersionPrograma v = VersionPrograma::actual();
    // The version line uses the edition lower-cased, before its line breaks are removed.
    ctl<QLabel>(QStringLiteral("lblVersion"))
        ->setText(QStringLiteral("Merlux ") + g.TipoPrograma.toLower()
                  + QStringLiteral(" Version: ")
                  + QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
    // From here on the edition has no line break in it, for every test of the run.
    g.TipoPrograma.remove(QStringLiteral("\r\n"));
    ctl<QLabel>(QStringLiteral("lblAnimaciones"))
        ->setText(g.AnimacionesActivas ? QStringLiteral("~") : QStringLiteral("-"));

    QWidget *cmdEntradas = control(QStringLiteral("cmdMenuEntradas"));
    auto *lblEntradas = ctl<QLabel>(QStringLiteral("lblMenuEntradas"));
    auto *edicion = ctl<QLabel>(QStringLiteral("lbl_TipoPrograma"));
    // Both are hidden first. Only Copas and Restaurante show them again, and Restaurante renames
    // the label.
    cmdEntradas->hide();
    lblEntradas->hide();
    if (g.TipoPrograma == kCopas) {
        edicion->setText(QStringLiteral("Copas"));
        cmdEntradas->show();
        lblEntradas->show();
    } else if (g.TipoPrograma == kRestaurante) {
        edicion->setText(QStringLiteral("Restaurante"));
        lblEntradas->setText(QStringLiteral("Ropero"));
        cmdEntradas->show();
        lblEntradas->show();
    } else if (g.TipoPrograma == kFastFood) {
        edicion->setText(QStringLiteral("Comida Rapida"));
    } else {
        // Another shop type shows its own name.
        edicion->setText(g.TipoPrograma.left(1).toUpper() + g.TipoPrograma.mid(1).toLower());
    }
    ctl<QLabel>(QStringLiteral("lb_titulo"))->setText(g.NombreEmpresa);

    // The strip sits on the bottom bar.
    QWidget *franja = control(QStringLiteral("Image3"));
    QRect r = twipsGeometry(franja);
    // Same placement as ajustarFranja, but at design size, because scaling has not run yet.
    r.moveTop(twipsGeometry(control(QStringLiteral("Frame8"))).top() - r.height());
    setTwipsGeometry(franja, r);

    // The business's own logo over the maker's, when it has one that can be read.
    auto *logo = ctl<QLabel>(QStringLiteral("picImagen"));
    logo->hide();
    if (!g.RutaLogo.isEmpty()) {
        QPixmap imagen;
        // A path that cannot be loaded leaves the maker's logo showing.
        if (imagen.load(g.RutaLogo)) {
            logo->setPixmap(imagen);
            logo->show();
        }
    }

    ContarEntradaFormulario(*this, int(g.UsuarioActivo));
    // Translation is skipped for the language the design is written in.
    if (g.Idioma != QLatin1String("CASTELLANO"))
        paso([&] { TraducirFormulario(*this); });
    ctl<QLabel>(QStringLiteral("Label3"))
        ->setText(QStringLiteral("Ultima Actualización: ") + g.FechaActualizacion);
    paso([&] { MostrarControlesPedidosMoviles(); });

    // A trapped failure reaches the load as a single DbError after every step has had its turn.
    if (trap.pending())
        throw DbError(trap.description());
}

void Index21024::MostrarControlesPedidosMoviles()
{
    QWidget *conector = control(QStringLiteral("Command10"));
    // Only the Restaurante edition shows the mobile connector; the other editions hide Command10
    // and leave the help button hidden as designed.
    if (Globales().TipoPrograma != kRestaurante) {
        conector->hide();
        return;
    }
    conector->show();
    control(QStringLiteral("cmdMostrarAyudaConexion"))->show();
    // The kitchen-order checker runs on the server, and only with the new ticket design.
    if (ComprobarDiseñoOnOff(Conexion()) && !BaseDatosEnOtroEquipo())
        EjecutarPrograma(QStringLiteral("Taldrevin.exe"));
}

void Index21024::IniciarBanner()
{
    QString serie;
    ErrorTrap trap;
    // A failure reading the series leaves it empty, and the remote read goes ahead with that empty
    // series.
    trap.run([&] { serie = ObtenerSerieAzure(Conexion(), Globales().IdentificadorTerminal); });
    // The notices lie on a remote server: read them off the interface thread, so that the
    // menu never waits on the network.
    LeerMensajeAzEnSegundoPlano(serie, this, [this](const QString &mensaje) {
        // With no notice, the banner stays hidden and its timer stays stopped.
        if (mensaje.isEmpty())
            return;
        // strText holds the full rotating text; tmrBanner turns strText, not the label's text.
        strText = TextoInicialBanner(mensaje);
        auto *banner = ctl<QLabel>(QStringLiteral("lblBanner"));
        banner->setText(strText);
        banner->show();
        // Raised over the sibling controls whose area it overlaps.
        banner->raise();
        timer(QStringLiteral("tmrBanner"))->start();
    });
}

bool Index21024::BaseDatosEnOtroEquipo() const
{
    // Member wrapper that calls the free function of the same name.
    return ::BaseDatosEnOtroEquipo();
}

void Index21024::Form_Activate()
{
    ErrorTrap trap;
    // Re-enables the labels that the configuration and about handlers disable while their screens
    // are open.
    for (const char *n : {"lbl_AcercaDe", "cmd_AcercaDe", "cmd_Configuracion", "lbl_Configuracion"})
        trap.run([&] { control(QLatin1String(n))->setEnabled(true); });
    trap.run([&] { ComprobarAccesoCaja(); });
    // Failures are written to the log under this name and are not shown.
    trap.logIfPending(QStringLiteral("Index21024_Activate"));
}

bool Index21024::event(QEvent *e)
{
    // Form::event runs first; the isLoaded test keeps activations that arrive before the load from
    // running the activation code.
    const bool r = Form::event(e);
    // The menu is activated again when a modeless screen shown from it (the about box) goes.
    if (e->type() == QEvent::WindowActivate && isLoaded())
        activate();
    return r;
}

void Index21024::ComprobarAccesoCaja()
{
    const GlobalesPrincipal &g = Globales();
    // Till access is tested only with PermisoAccesoCaja set and a non-negative active user.
    if (!PermisoAccesoCaja || g.UsuarioActivo < 0)
        return;
    const Recordset rs
        = Conexion().query(QStringLiteral("Select AccesoACaja from empleados where codigo = ?"),
                           {qlonglong(g.UsuarioActivo)});
    // An employee with a nonzero AccesoACaja goes straight to the till on each activation of the
    // menu.
    if (!rs.isEmpty() && rs.integer(QStringLiteral("AccesoACaja")) != 0)
        cmd_Caja_Click();
}

// ---------------------------------------------------------------------------------------------
// Pointer and clicks

bool Index21024::eventFilter(QObject *watched, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return Form::eventFilter(watched, e);
    const QString nombre = w->objectName();
    const Entrada *entrada = entradaDe(nombre);
    // Buttons keep their own press handling; the filter builds clicks only for labels and frames.
    const bool esBoton = qobject_cast<QPushButton *>(w) != nullptr;

    switch (e->type()) {
    case QEvent::MouseButtonDblClick:
        // The first click of a double click has run the entry already; the second one must
        // neither press the button again nor run the entry a second time.
        return entrada != nullptr;
    case QEvent::MouseMove:
        // Only the caption labels of shaking entries start a shake; returning false lets the move
        // continue to the label.
        if (entrada && !esBoton && tiembla(*entrada))
            guard(QStringLiteral("Temblar"),
                  [&] { Temblar(control(QLatin1String(entrada->boton))); });
        return false;
    case QEvent::MouseButtonPress:
        if (esBoton)
            return false;
        // Only a left press is remembered, but every press on a non-button is consumed.
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            m_pulsado = w;
        return true;
    case QEvent::MouseButtonRelease: {
        if (esBoton)
            return false;
        const auto *me = static_cast<QMouseEvent *>(e);
        // A click needs the press and the release on the same widget, with the left button, and
        // the release inside it; a press on a label that is dragged off it does nothing.
        const bool click = m_pulsado == w && me->button() == Qt::LeftButton
                           && w->rect().contains(me->position().toPoint());
        m_pulsado = nullptr;
        if (!click)
            return true;
        // A caption label runs its button's entry, under the button's handler.
        if (entrada)
            guard(QLatin1String(entrada->boton) + QStringLiteral("_Click"),
                  [&] { clickEntrada(nombre); });
        else if (nombre == QLatin1String("lblAnimaciones"))
            guard(QStringLiteral("lblAnimaciones_Click"), [&] { lblAnimaciones_Click(); });
        else if (nombre.startsWith(QLatin1String("Frame2")))
            guard(QStringLiteral("Frame2x_Click"), [&] { Frame2x_Click(nombre.right(1).toInt()); });
        return true;
    }
    default:
        return Form::eventFilter(watched, e);
    }
}

void Index21024::clickEntrada(const QString &control)
{
    const Entrada *e = entradaDe(control);
    // Entries are dropped while a launch holds Ocupado, including clicks delivered by Ocupado's
    // own destructor.
    if (!e || m_ocupado)
        return;
    switch (e->tipo) {
    case Entrada::Programa:
        lanzarPrograma(*e);
        break;
    case Entrada::Caja:
        cmd_Caja_Click();
        break;
    case Entrada::Configuracion:
        cmd_Configuracion_Click();
        break;
    case Entrada::AcercaDe:
        cmd_AcercaDe_Click();
        break;
    case Entrada::MenuEntradas:
        cmdMenuEntradas_Click();
        break;
    case Entrada::NivelAcceso:
        Command3_Click();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Launching

bool Index21024::cerrarYLanzar(const QString &programa, const QString &archivo)
{
    // The new program starts only when CerrarPrograma reports the old instance closed; on false
    // nothing is started.
    if (!CerrarPrograma(programa, this))
        return false;
    EjecutarPrograma(archivo);
    return true;
}

void Index21024::lanzarPrograma(const Entrada &e)
{
    Ocupado ocupado(*this);
    // The button that flew last time is put back before this one flies.
    colocarBotonAnterior();
    MoverBoton(control(QLatin1String(e.boton)));
    // For the listings entry, the marker file in the program folder is removed first. If it exists
    // but cannot be deleted, the exception ends the launch before any program is closed.
    if (e.programa == QLatin1String("wembrisa")) {
        const QString marca = QDir(Platform::current().programFolder())
                                  .filePath(QStringLiteral("AbreDesdeCaja.txt"));
        if (QFile::exists(marca) && !QFile::remove(marca))
            throw std::runtime_error(
                QStringLiteral("No se puede borrar %1").arg(marca).toStdString());
    }
    CerrarProgramas();
    // The result is not checked; a refusal to close simply leaves the program unstarted.
    cerrarYLanzar(QLatin1String(e.programa), QLatin1String(e.archivo));
}

void Index21024::cmd_Caja_Click()
{
    Ocupado ocupado(*this);
    colocarBotonAnterior();
    MoverBoton(control(QStringLiteral("cmd_Caja")));
    CerrarProgramas();

    // Types 1 and 2 select the two tills; any other value maps to the till test program.
    const auto tillDe = [](int tipo) -> QString {
        switch (tipo) {
        case 1:
            return QStringLiteral("Brodmix");
        case 2:
            return QStringLiteral("Felunda");
        default:
            return kPruebaCaja;
        }
    };
    const QString identificador1 = Globales().Identificador1;
    int tipo = ObtenerTipoCaja(identificador1);
    if (tipo == 0) {
        // First till opening on this computer: the till test program chooses the till. The
        // menu stays alive meanwhile; afterwards the till of the kind now stored is started.
        Conexion().execute(
            QStringLiteral("update relaciones_fijas set daton = 1 where indice = ? and datoa = ?"),
            {QStringLiteral("TipoCaja"), identificador1});
        EjecutarPrograma(kPruebaCaja + QStringLiteral(".exe"));
        // If the test is still running when the time limit expires, the launch ends with a
        // warning.
        if (!esperarPruebaCaja())
            return;
        tipo = ObtenerTipoCaja(identificador1);
        // A type that is still neither 1 nor 2 after the test starts no till.
        if (tipo != 1 && tipo != 2)
            return;
    }
    const QString till = tillDe(tipo);
    cerrarYLanzar(till, till + QStringLiteral(".exe"));
}

bool Index21024::esperarPruebaCaja()
{
    Platform &platform = Platform::current();
    ProgramControl &control = platform.programControl();
    // The limit is 30 minutes, which is 1,800,000 ms.
    const QDeadlineTimer limite(kLimitePruebaCajaMs);
    while (control.ProgramaActivo(kPruebaCaja)) {
        if (limite.hasExpired()) {
            platform.dialogs().message(
                QStringLiteral("El programa %1 sigue abierto. Ciérrelo y vuelva a intentarlo.")
                    .arg(kPruebaCaja),
                {},
                Dialogs::Icon::Warning,
                this);
            return false;
        }
        // A local loop quit after 150 ms keeps the interface responsive while ProgramaActivo is
        // polled about every 150 ms.
        QEventLoop espera;
        QTimer::singleShot(150, &espera, &QEventLoop::quit);
        espera.exec();
    }
    return true;
}

void Index21024::cmd_Configuracion_Click()
{
    {
        // The inner block ends the Ocupado mark and the options screen before CierraMe is tested,
        // so held clicks are flushed while the menu is still marked busy.
        Ocupado ocupado(*this);
        colocarBotonAnterior();
        MoverBoton(control(QStringLiteral("cmd_Configuracion")));
        // Failures inside the options screen are swallowed.
        ErrorTrap ignorar;
        ignorar.run([&] {
            control(QStringLiteral("lbl_Configuracion"))->setEnabled(false);
            frmopciones1024 opciones(*this, this);
            opciones.iUser = Globales().UsuarioActivo;
            opciones.showModal();
        });
    }
    // If CierraMe is set while the options screen is open, the menu leaves without the exit
    // button's extra steps.
    if (CierraMe) {
        Salir(false);
        return;
    }
    update();
}

void Index21024::cmd_AcercaDe_Click()
{
    Ocupado ocupado(*this);
    colocarBotonAnterior();
    MoverBoton(control(QStringLiteral("cmd_AcercaDe")));
    control(QStringLiteral("lbl_AcercaDe"))->setEnabled(false);
    // The box is created once, as a child of the menu, and the same object is shown again on later
    // clicks.
    if (!m_acercaDe)
        m_acercaDe = new FRMABOUT(this);
    m_acercaDe->showModeless();
    update();
}

void Index21024::cmdMenuEntradas_Click()
{
    // A disabled label blocks this entry even when the click comes from its button.
    if (!control(QStringLiteral("lblMenuEntradas"))->isEnabled())
        return;
    Ocupado ocupado(*this);
    const QString &edicion = Globales().TipoPrograma;
    // Restaurante starts an external program, Copas opens the entries menu in this process, and
    // other editions do nothing.
    if (edicion == kRestaurante) {
        cerrarYLanzar(QStringLiteral("Dunkarel"), QStringLiteral("Dunkarel.exe"));
    } else if (edicion == kCopas) {
        frmMenuEntradas entradas(this);
        entradas.showModal();
    }
}

void Index21024::Command3_Click()
{
    Ocupado ocupado(*this);
    frmClave1024 clave(this);
    clave.load();
    const QRect menu = twipsGeometry();
    // The password screen takes the menu's full size in twips.
    clave.setTwipsSize(menu.width(), menu.height());
    clave.showModal();
    // After the screen closes, the current employee's permissions are applied to this form again.
    Permisos().AplicarRestricciones(Conexion(), *this, Globales().EmpleadoActual);
}

void Index21024::cmdAyuda_Click()
{
    AbrirAyuda(QStringLiteral("A_Principal.html"));
}

void Index21024::cmdConexionREd_Click()
{
    frmConexionODBC ayuda(this);
    ayuda.showModal();
}

// ---------------------------------------------------------------------------------------------
// Leaving

void Index21024::CopiaDiaria()
{
    Platform &platform = Platform::current();
    QString motivo;
    bool copiada = false;
    try {
        Connection &c = Conexion();
        // The file name carries the day of the month, so the copies cycle monthly; on the 7th the
        // target is fotos/hosteleria7 followed by the extension.
        const QString destino = QDir(platform.programFolder())
                                    .filePath(QStringLiteral("fotos/hosteleria%1%2")
                                                  .arg(platform.clock().today().day())
                                                  .arg(ExtensionCopia(c)));
        copiada = CopiarBaseDatos(c, destino, &motivo);
    } catch (const DbError &e) {
        motivo = e.message();
    } catch (const std::exception &e) {
        motivo = QString::fromLocal8Bit(e.what());
    }
    // A failed copy is only logged, and leaving continues.
    if (!copiada)
        GrabarError(QStringLiteral("Index21024_CopiaDiaria"), motivo);
}

void Index21024::Salir(bool botonSalida)
{
    // The copy is taken through the open connection (the engine's own online copy), then the
    // connection is closed.
    CopiaDiaria();
    // The slot may hold no connection, in which case nothing is closed.
    if (auto &conexion = ConexionSlot())
        conexion->close();
    CerrarProgramas();
    // Only the exit button stops mobile orders (Restaurante edition) and starts the follow-up
    // program.
    if (botonSalida) {
        if (Globales().TipoPrograma == kRestaurante)
            CerrarPedidosAndroid();
        EjecutarPrograma(QStringLiteral("Isquaren.exe"));
    }
    Platform::current().endProgram(0);
}

void Index21024::lbl_Salir_Click()
{
    control(QStringLiteral("lbl_Salir"))->setEnabled(false);
    // The disabled button is painted before the copy, which can take a while, so it looks disabled
    // during the wait.
    QCoreApplication::processEvents();
    Salir(true);
}

// ---------------------------------------------------------------------------------------------
// Animations

void Index21024::Temblar(QWidget *boton)
{
    // No shake happens with animations off or while another shake is running.
    if (!Globales().AnimacionesActivas || timer(QStringLiteral("Timer1"))->isActive())
        return;
    BotonTiembla = boton;
    // terminarTemblor restores this origin if the shake is cut short.
    m_origenTiembla = twipsGeometry(boton);
    SentidoTiembla = true;
    PasosTiembla = 0;
    timer(QStringLiteral("Timer1"))->start();
}

void Index21024::Timer1_Timer()
{
    // Ten ticks alternate +50 and -50 twips, starting with +50; five pairs bring the button back
    // to where it started.
    if (PasosTiembla > 9) {
        PasosTiembla = 0;
        timer(QStringLiteral("Timer1"))->stop();
        return;
    }
    if (BotonTiembla) {
        QRect r = twipsGeometry(BotonTiembla);
        r.translate(SentidoTiembla ? 50 : -50, 0);
        setTwipsGeometry(BotonTiembla, r);
    }
    SentidoTiembla = !SentidoTiembla;
    ++PasosTiembla;
}

void Index21024::terminarTemblor()
{
    QTimer *t = timer(QStringLiteral("Timer1"));
    if (!t->isActive())
        return;
    t->stop();
    PasosTiembla = 0;
    // A shake stopped midway can leave the button 50 twips off, so the stored origin is restored.
    if (BotonTiembla)
        setTwipsGeometry(BotonTiembla, m_origenTiembla);
}

void Index21024::MoverBoton(QWidget *boton)
{
    // A button that is shaking starts its flight from its own place.
    terminarTemblor();
    BotonAnterior = boton;
    const QRect r = twipsGeometry(boton);
    TopAnterior = r.top();
    LeftAnterior = r.left();
    if (Globales().AnimacionesActivas) {
        boton->raise();
        // Buttons left of 8990 scaled twips fly up and to the right with Timer3; the others fly up
        // and to the left with Timer2.
        QTimer *vuelo = r.left() < 8990 * ProporcionAncho ? timer(QStringLiteral("Timer3"))
                                                          : timer(QStringLiteral("Timer2"));
        vuelo->start();
        // The loop blocks here until the flight timer stops itself; the caller's Ocupado mark
        // keeps new entries from starting meanwhile.
        while (vuelo->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The button is put back at its starting place once the flight ends or is skipped.
    setTwipsGeometry(boton, QRect(LeftAnterior, TopAnterior, r.width(), r.height()));
}

void Index21024::colocarBotonAnterior()
{
    if (!BotonAnterior)
        return;
    QRect r = twipsGeometry(BotonAnterior);
    r.moveTo(LeftAnterior, TopAnterior);
    setTwipsGeometry(BotonAnterior, r);
}

void Index21024::Timer2_Timer()
{
    if (!BotonAnterior) {
        timer(QStringLiteral("Timer2"))->stop();
        return;
    }
    const QRect r = twipsGeometry(BotonAnterior).translated(-40, -100);
    setTwipsGeometry(BotonAnterior, r);
    // Stops once the top passes -1000 twips. From an unscaled top of 1395 that takes 24 ticks of
    // 100 twips, about 360 ms at 15 ms per tick.
    if (r.top() < -1000)
        timer(QStringLiteral("Timer2"))->stop();
}

void Index21024::Timer3_Timer()
{
    if (!BotonAnterior) {
        timer(QStringLiteral("Timer3"))->stop();
        return;
    }
    // Mirror of Timer2_Timer for the left column: the same rise, but drifting right.
    const QRect r = twipsGeometry(BotonAnterior).translated(40, -100);
    setTwipsGeometry(BotonAnterior, r);
    if (r.top() < -1000)
        timer(QStringLiteral("Timer3"))->stop();
}

void Index21024::lblAnimaciones_Click()
{
    auto *interruptor = ctl<QLabel>(QStringLiteral("lblAnimaciones"));
    // The switch shows "~" when animations are on, so any other text means turn them on.
    const bool activar = interruptor->text() != QLatin1String("~");
    bool hecho = false;
    // This computer's setting only. The switch shows what the database holds, also when the
    // connection went with the answer.
    CambioSuelto(
        *this,
        QStringLiteral("Index21024_lblAnimaciones_Click"),
        [&] {
            Conexion().execute(
                QStringLiteral("update opciones set animacioncaja = ? where identificador = ?"),
                {activar ? -1 : 0, Globales().Identificador1});
            hecho = true;
        },
        [&] {
            const GlobalesPrincipal &g = Globales();
            // After a successful update the new value is used; otherwise the stored value is read
            // back.
            const bool activas = hecho ? activar
                                       : AjustesGuardados::LeerAnimaciones(
                                           Conexion(), g.Identificador1, g.IdentificadorTerminal);
            interruptor->setText(activas ? QStringLiteral("~") : QStringLiteral("-"));
            Globales().AnimacionesActivas = activas;
        });
}

// ---------------------------------------------------------------------------------------------
// Colours

void Index21024::ColorearMe()
{
    Colorear::Colorear(*this, Globales().IdColor, Conexion());
    const auto fondo = [this](const char *nombre, qint64 color) {
        QWidget *w = control(QLatin1String(nombre));
        Form::applyColours(w, kindOf(w), Form::foreColour(w), color, Form::colourFlags(w));
    };
    // Both button-column backgrounds take Frame9's colour after the scheme has been applied.
    const qint64 barra = Form::backColour(control(QStringLiteral("Frame9")));
    fondo("Frame2", barra);
    fondo("Frame3", barra);
    fondo("frinfoTipoProg", Form::backColour(control(QStringLiteral("Frame8"))));
    QWidget *interruptor = control(QStringLiteral("lblAnimaciones"));
    // The switch's text is forced to black.
    Form::applyColours(interruptor,
                       ControlKind::Label,
                       0x000000,
                       Form::backColour(interruptor),
                       Form::colourFlags(interruptor));
    // The swatches keep these fixed colours whatever IdColor is.
    fondo("Frame21", 0xCDE7D2);
    fondo("Frame22", 0xE3D9C6);
    fondo("Frame23", 0xD6D3CD);
    fondo("Frame24", 0x808080);
    fondo("Frame25", 0xFFFFFF);
    colorearConsentimiento();
}

void Index21024::colorearConsentimiento()
{
    // One colour when BuscarActualizaciones is set, another otherwise, on both consent buttons.
    const qint64 color = Globales().BuscarActualizaciones ? 0xC0FFC0 : 0xC0C0FF;
    for (const char *n : {"Command9", "cmdActiva"}) {
        QWidget *w = control(QLatin1String(n));
        Form::applyColours(
            w, ControlKind::CommandButton, Form::foreColour(w), color, Form::colourFlags(w));
    }
}

void Index21024::Frame2x_Click(int idColor)
{
    // Stored in the run's globals, so screens loaded later through DatosCargaPrincipal use this
    // scheme too.
    Globales().IdColor = idColor;
    ColorearMe();
}

// ---------------------------------------------------------------------------------------------
// Timers

void Index21024::tmrComprobacion_Timer()
{
    const QString titulo = QStringLiteral("quendral");
    // Every 10 s, a window of that program that is still open gets closed.
    if (SigueAbierto(titulo))
        CerrarVentana(titulo);
}

void Index21024::tmrBanner_Timer()
{
    // For example, "ab " becomes "b a".
    strText = RotarTextoBanner(strText);
    ctl<QLabel>(QStringLiteral("lblBanner"))->setText(strText);
}

void Index21024::tmrConsultaPedidosAndroid_Timer()
{
    // The button is hidden on each poll; pending requests open the screen directly.
    control(QStringLiteral("cmdCierreMovil"))->hide();
    if (frmCierrePedidoMovil::HayPeticiones())
        mostrarCierrePedidos();
}

void Index21024::mostrarCierrePedidos()
{
    frmCierrePedidoMovil peticiones(this);
    peticiones.showModal();
}

void Index21024::cmdCierreMovil_Click()
{
    control(QStringLiteral("cmdCierreMovil"))->hide();
    mostrarCierrePedidos();
}

// ---------------------------------------------------------------------------------------------
// Mobile-order connection and update consent

void Index21024::Command10_Click()
{
    Dialogs &dialogs = Platform::current().dialogs();
    // The connector needs the new ticket design and a database on this computer.
    if (!ComprobarDiseñoOnOff(Conexion())) {
        dialogs.information(
            QStringList{QStringLiteral("1.- Configure su impresora de tickets "),
                        QStringLiteral("2.- Para utilizar la conexion con android necesita usar "
                                       "el diseño de ticket nuevo "),
                        QStringLiteral(" vaya a configuracion / otras opciones / diseño de ticket")}
                .join(QLatin1Char('\n')),
            QStringLiteral("Importante"),
            this);
        return;
    }
    if (BaseDatosEnOtroEquipo()) {
        dialogs.message(
            QStringLiteral(
                "Esta opcion solo esta disponible desde el servidor (PC donde tiene la base "
                "de datos)"),
            {},
            Dialogs::Icon::None,
            this);
        return;
    }
    EjecutarPrograma(QStringLiteral("Vesquinol.exe"));
}

void Index21024::Command12_Click()
{
    AbrirDocumento(kDescargaFramework);
}

void Index21024::Command9_Click()
{
    control(QStringLiteral("cmdActiva"))->show();
}

void Index21024::cmdActiva_Click()
{
    {
        // Scoped so the screen is gone before the colours are refreshed from a
        // BuscarActualizaciones it may have changed.
        frmAceptarActualizaciones consentimiento(this);
        consentimiento.showModal();
    }
    colorearConsentimiento();
    control(QStringLiteral("cmdActiva"))->hide();
}
