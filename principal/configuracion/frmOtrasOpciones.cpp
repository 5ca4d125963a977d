/*
 * Builds the other-options screen from a table of control specs and wires each control to a
 * handler that reads or toggles one setting in the database and repaints its caption. Twelve
 * tiles, each a picture button with a caption label, share one event filter: it shows a help text
 * on hover or on a press held past a timer, and makes a caption click run its button's action. The
 * cash-drawer frame pairs port options with rows of byte boxes; ProbarFila and cmdUsb_Click send a
 * trial opening through ProbarYGuardar and store the sequence unless the send failed. Every store
 * goes through GuardarYMostrar or GuardarTecleado, each given a callback that redisplays what the
 * database holds. Form_Load clears the chosen port and help text, then fills the switches, invoice
 * width and saved sequence.
 */
#include "frmOtrasOpciones.h"

#include "CargaPrincipal.h"
#include "Colorear.h"
#include "Conexion.h"
#include "Connection.h"
#include "Controles.h"
#include "Fabricante.h"
#include "Fonts.h"
#include "Globales.h"
#include "GuardarTecleado.h"
#include "Horarios.h"
#include "OnScreenKeyboard.h"
#include "OpcionesPorTipoPrograma.h"
#include "Pictures.h"
#include "Platform.h"
#include "PortWriter.h"
#include "Printers.h"
#include "Programas.h"
#include "Regional.h"
#include "Semillas.h"
#include "Utilidades.h"
#include "VbColor.h"
#include "frmopciones1024.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

using AperturaCajon::TipoPuerto;

namespace {

// Object name given to the design spec; the form is built under this name.
const QString kFormularioOtrasOpciones = QStringLiteral("frmOtrasOpciones");

// Fill of the two bands behind the editable serial and parallel rows, given in the same numeric
// colour form as the other design colours.
constexpr qint64 kAmarillo = 0x00FFFF;

// Switch texts that the Mostrar methods extend with a status suffix. kEmpleadoFijo is also the
// first tile's design caption, so changing it changes both.
const char *const kEmpleadoFijo = "Solo un empleado en caja";
const char *const kFacturacion
    = "Permitir a los empleados ver la facturacion total en el Cierre de Caja";
const char *const kCompartir = "Compartir ventas entre varios Terminales";

// Title of the drawer's "saved" notice and of its error notices.
const QString kTituloCajon = QStringLiteral("Conf. Cajetin");

// A mobile phone in white, its screen and button, on the tile's square.
void dibujarMovil(QPainter &p, const QRectF &r)
{
    // The phone is 62% of the square's height and 56% of that wide; on a 66-pixel square that
    // gives about 40.9 by 22.9 pixels, centred on the square.
    const qreal alto = r.height() * 0.62;
    const QRectF telefono(
        r.center().x() - alto * 0.28, r.center().y() - alto / 2, alto * 0.56, alto);
    // The outline scales with the phone but never gets thinner than 1.5 pixels, so it still shows
    // on small tiles.
    p.setPen(QPen(Qt::white, qMax<qreal>(1.5, alto / 14)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(telefono, telefono.width() * 0.18, telefono.width() * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The screen is inset by 16% of the phone's width on each side and covers 60% of its height,
    // starting 14% down.
    const qreal borde = telefono.width() * 0.16;
    p.drawRect(QRectF(telefono.left() + borde,
                      telefono.top() + telefono.height() * 0.14,
                      telefono.width() - 2 * borde,
                      telefono.height() * 0.6));
    // The home button is a dot of radius 8% of the phone's width, 12% of the height above the
    // bottom edge.
    p.drawEllipse(QPointF(telefono.center().x(), telefono.bottom() - telefono.height() * 0.12),
                  telefono.width() * 0.08,
                  telefono.width() * 0.08);
}

// A tile's picture: a rounded square of the tile's colour with its sign; a tile without a sign
// (the export to a mobile device) shows a mobile phone.
Pictures::Drawing dibujoMosaico(QColor color, QString signo)
{
    // The drawing is a callable that takes the button's size, so the picture is redrawn at
    // whatever size the button has. Colour and sign are captured by value, so the lambda does not
    // depend on the table entry that supplied them.
    return [color, signo](const QSize &boton) {
        // Six pixels of margin on each side, but never smaller than 8 by 8. A 80×80 button gives a
        // 68×68 pixmap and a 66×66 drawing square.
        const QSize size = boton - QSize(12, 12);
        QPixmap pm(size.expandedTo(QSize(8, 8)));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(1, 1, pm.width() - 2, pm.height() - 2);
        QPainterPath fondo;
        fondo.addRoundedRect(r, r.width() * 0.18, r.height() * 0.18);
        p.fillPath(fondo, color);
        if (signo.isEmpty()) {
            dibujarMovil(p, r);
            return pm;
        }
        QFont f = Fonts::font(QStringLiteral("Verdana"));
        f.setBold(true);
        // Signs of three or more characters get 30% of the square's height, shorter ones 45%, with
        // a floor of 6 pixels. On a 66-pixel square "31" gets int(29.7) = 29 pixels. The size
        // counts UTF-16 units, so "€" counts as one.
        f.setPixelSize(qMax(6, int(r.height() * (signo.size() > 2 ? 0.3 : 0.45))));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, signo);
        return pm;
    };
}

// The tiles: picture button, caption (a clickable label), sign and colour of the picture.
struct DisenoMosaico
{
    // Object name of the picture button; it is also the key of m_accionDe and the value stored in
    // m_botonDe for its caption.
    const char *boton;
    // Object name of the caption label; it is the key by which m_botonDe finds the button.
    const char *rotulo;
    // Design text of the caption. Switch tiles have it replaced at load by ponerInterruptor.
    const char *caption;
    // Grid column; the constructor places the button at left = 60 + columna × 4800.
    int columna;
    // Grid row; the constructor places the button at top = 60 + fila × 900.
    int fila;
    // Text drawn on the tile. An empty sign draws the phone instead.
    const char *signo;
    // Fill of the rounded square, as an RGB value.
    QRgb color;
    // Both button and caption are built hidden; for Command5/Command4 the Form_Load step shows
    // them again.
    bool oculto;
};
// clang-format off
const DisenoMosaico kMosaicos[] = {
    {"cmd_EmpleadoFijo", "lblEmpleadoFijo", kEmpleadoFijo, 0, 0, "1", 0x2E7D32, false},
    {"cmd_CierreCaja", "lblCierreDeCaja", "Permitir a los empleados ver la facturacion total", 0, 1, "€", 0x1565C0, false},
    {"cmd_EnviarInformes", "Label37", "Enviar informe de ventas por E-Mail", 0, 2, "@", 0x6A1B9A, false},
    {"Command7", "Command6", "Diseño de ticket", 0, 3, "T", 0x00838F, false},
    {"cmd_AperturaCajon", "lbl_AperturaCajon", "Configuracion de la Apertura Automatica del cajon de monedas", 0, 4, "$", 0xEF6C00, false},
    {"Boton_SM6", "Label44", "Horario de atencion al publico", 1, 0, "h", 0x283593, false},
    {"Boton_SM5", "Label9", "Horario de cocina", 1, 1, "h", 0xAD1457, false},
    {"Boton_SM4", "Label10", "Cierre de año", 1, 2, "31", 0xC62828, false},
    {"Command3", "Command2", "Aumento de Impuestos", 1, 3, "%", 0x4E342E, false},
    {"Boton_SM3", "Label20", "Exportar Datos al dispositivo Movil (Android)", 2, 0, "", 0x558B2F, false},
    {"Command5", "Command4", "Compartir ventas entre varios Terminales (No Activado)", 2, 1, "⇄", 0x0277BD, true},
    {"cmd_Facturas", "lbl_Facturas", "Modulo Control de Ventas", 2, 2, "F", 0x37474F, false},
};
// clang-format on

// The help texts, by the key the tiles name.
QHash<QString, QString> textosAyuda()
{
    // Separates the two paragraphs of the "compartir" text, which the read-only viewer shows as a
    // blank line.
    const QString crlf = QStringLiteral("\r\n");
    return {
        {QStringLiteral("empleado"),
         QStringLiteral(
             "Al activar esta opcion el empleado que inicie caja sera el empleado que realice "
             "todas las ventas, lo que conseguimos con esto es ahorrarnos un paso en el proceso "
             "de venta (si tiene desactivada esta opcion por cada comanda/venta nueva el programa "
             "nos pedira el empleado que le atiende).")},
        {QStringLiteral("facturacion"),
         QStringLiteral("Si activamos esta opcion los empleados podran ver la facturacion total "
                        "del dia al realizar el cierre de caja, si no la activamos los empleados "
                        "no tendran esa informacion.")},
        {QStringLiteral("informes"),
         QStringLiteral(
             "Esta opcion solo la utilizaremos si su ordenador tiene conexion a internet y con "
             "ello podremos recibir los cierres de ventas que se hagan cada dia, esto esta "
             "dirigido para los dueños, directores, responsables que les permitira saber las "
             "ventas de cada dia.")},
        {QStringLiteral("cajon"),
         QStringLiteral("En esta opcion podra configurar si lo desea la secuencia de apertura del "
                        "cajon de monedas.")},
        {QStringLiteral("apertura"),
         QStringLiteral("Esta opcion es muy importante para realizar los cierres de caja ya que "
                        "en muchas ocasiones los cierres se realizan al dia siguiente de la "
                        "apertura ejemplo: Apertura = 11:00 mañana, Cierre = 01:00 madrugada + un "
                        "dia")},
        {QStringLiteral("cocina"),
         QStringLiteral(
             "Para que este software de forma correcta es recomendable que le indiquemos el "
             "horario de trabajo de la COCINA, con esto conseguiremos que el programa nos "
             "advierta cuando la cocina este apunto de cerrar.")},
        {QStringLiteral("cierre"),
         QStringLiteral(
             "Con esta opcion realizamos el cierre del año anterior, mejorando el rendimiento y "
             "la optimizacion de la base de datos, para aquellas empresas que tienen muchos "
             "movimientos diarios.")},
        {QStringLiteral("compartir"),
         QStringLiteral(
             "Si activamos esta opcion podremos compartir nuestras ventas de un terminal a otro. "
             "Le recomendamos que utilice esta opcion en caso de que los camareros, meseros, "
             "empleados, garzones solo lo utilicen para tomar nota de los pedidos pero el cobro "
             "se realiza desde otro terminal.")
             + crlf + crlf
             + QStringLiteral(
                 "Si desactivamos esta opcion nos permitira realizar ventas en cada terminal y "
                 "solo cobrarlas en el terminal donde se realizo, el camarero sera el responsable "
                 "de las ventas y del cobro de las mismas, siendo necesario realizar el cierre de "
                 "caja por terminal y turno.")},
        {QStringLiteral("facturas"),
         QStringLiteral("Este modulo es externo y no esta incluido en el estandar de esta "
                        "aplicacion, si desea recibir informacion sobre este modulo mandenos un "
                        "correo a ")
             + CorreoFabricante(QStringLiteral("ventas"))
             + QStringLiteral(" o llamenos a nuestro numero de atencion telefonica.")},
        {QStringLiteral("android"),
         QStringLiteral("En la version actual no esta activada esta opcion para mayor informacion ")
             + CorreoFabricante(QStringLiteral("soporte"))},
    };
}

// Which help text each control shows (the Android caption shows none).
// clang-format off
const std::pair<const char *, const char *> kAyudas[] = {
    {"cmd_EmpleadoFijo", "empleado"}, {"lblEmpleadoFijo", "empleado"},
    {"cmd_CierreCaja", "facturacion"}, {"lblCierreDeCaja", "facturacion"},
    {"cmd_EnviarInformes", "informes"}, {"Label37", "informes"},
    {"cmd_AperturaCajon", "cajon"}, {"lbl_AperturaCajon", "cajon"},
    {"Boton_SM6", "apertura"}, {"Label44", "apertura"},
    {"Boton_SM5", "cocina"}, {"Label9", "cocina"},
    {"Boton_SM4", "cierre"}, {"Label10", "cierre"},
    {"Command5", "compartir"}, {"Command4", "compartir"},
    {"cmd_Facturas", "facturas"}, {"lbl_Facturas", "facturas"},
    {"Boton_SM3", "android"},
};
// clang-format on

} // namespace

// Builds every control from specs, draws the tile pictures and connects handlers. BaseEnOtroEquipo
// is given a lambda, so BaseDatosEnOtroEquipo is only consulted where Boton_SM4_Click calls it.
frmOtrasOpciones::frmOtrasOpciones(frmopciones1024 &opciones, QWidget *parent)
    : Form(parent)
    , BaseEnOtroEquipo([] { return BaseDatosEnOtroEquipo(); })
    , m_opciones(opciones)
{
    // The form has no border or taskbar entry and cannot be closed from the keyboard, so
    // cmd_SalirOtrasOpciones and the launchers that call unload are the ways out.
    FormSpec diseno;
    diseno.name = kFormularioOtrasOpciones;
    diseno.caption = QStringLiteral("OTRAS OPCIONES");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.closableByKeyboard = false;

    // Shared fonts: bold 8.25 for buttons and captions, 9.75 for text, bold 9.75 for titles.
    const QString verdana = QStringLiteral("Verdana");
    const FontSpec letraBoton{verdana, 8.25, true};
    const FontSpec rotuloMosaico{verdana, 8.25, true};
    const FontSpec letraTexto{verdana, 9.75};
    const FontSpec titulo{verdana, 9.75, true};
    // Short names for the flags, combined below with | as each control needs.
    const unsigned transparente = ControlFlag::Transparent;
    const unsigned oculto = ControlFlag::Hidden;
    const unsigned grafico = ControlFlag::Graphical;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "fr_SeparacionH1", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 120, .height = 120,
         .flags = ControlFlag::NoBorder | oculto},
        {.name = "lb_titulo", .kind = ControlKind::Label, .caption = "CONFIGURACIÓN", .left = 240, .top = 120,
         .width = 14880, .height = 615, .font = {verdana, 24, true}, .flags = transparente | ControlFlag::Centred},
        {.name = "Shape1", .kind = ControlKind::Shape, .left = 240, .top = 840, .width = 14880, .height = 7020,
         .backColor = VbColor::Blanco},
        {.name = "fr_OtrasOpciones", .kind = ControlKind::Frame, .left = 360, .top = 900, .width = 14640,
         .height = 6900, .flags = ControlFlag::NoBorder},
        {.name = "shp_logo", .kind = ControlKind::Shape, .container = "fr_OtrasOpciones", .left = 5220, .top = 60,
         .width = 4200, .height = 480, .flags = ControlFlag::NoBorder, .index = 4},
        {.name = "Label4", .kind = ControlKind::Label, .container = "fr_OtrasOpciones", .caption = "OTRAS OPCIONES",
         .left = 5220, .top = 120, .width = 4200, .height = 360, .font = {verdana, 12, true},
         .flags = transparente | ControlFlag::Centred, .index = 0},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "fr_OtrasOpciones", .left = 120, .top = 660,
         .width = 14400, .height = 6180, .flags = ControlFlag::NoBorder},
    };
    // clang-format on
    for (const DisenoMosaico &m : kMosaicos) {
        // For example Boton_SM4 (column 1, row 2) lands at left 4860 and top 1860, and its caption
        // at left 5700.
        const int left = 60 + m.columna * 4800;
        const int top = 60 + m.fila * 900;
        // The tile's hidden flag goes to both the button and the caption, so a hidden tile leaves
        // an empty slot.
        unsigned flags = m.oculto ? oculto : 0u;
        c.append({.name = QLatin1String(m.boton),
                  .kind = ControlKind::CommandButton,
                  .container = QStringLiteral("Frame1"),
                  .left = left,
                  .top = top,
                  .width = 780,
                  .height = 780,
                  .backColor = VbColor::Blanco,
                  .flags = flags | grafico});
        // The caption sits 840 to the right of its 780-square button, at the same top and height,
        // so the pair reads as one tile.
        c.append({.name = QLatin1String(m.rotulo),
                  .kind = ControlKind::Label,
                  .container = QStringLiteral("Frame1"),
                  .caption = QString::fromUtf8(m.caption),
                  .left = left + 840,
                  .top = top,
                  .width = 3840,
                  .height = 780,
                  .font = rotuloMosaico,
                  .flags = flags | ControlFlag::Centred});
    }
    // The toolTip of each width option carries this text; optA4 has a space added at the end.
    const QString ayudaFactura = QStringLiteral(
        "Para modificar el alto de la factura solo tiene que ir a las propiedades de su impresora "
        "(preferencias de impresion - papel) modificar el alto segun el tipo de hoja que tenga.");
    // clang-format off
    c += QVector<ControlSpec>{
        {.name = "frFormatoFactura", .kind = ControlKind::Frame, .container = "Frame1",
         .caption = "Formato de Factura (ancho)", .left = 60, .top = 4620, .width = 4680, .height = 1440,
         .font = titulo},
        {.name = "optA4", .kind = ControlKind::OptionButton, .container = "frFormatoFactura",
         .caption = "Ancho A4 (21 cm)", .left = 240, .top = 330, .width = 4200, .height = 330, .font = letraTexto,
         .toolTip = ayudaFactura + QStringLiteral(" ")},
        {.name = "opt10cm", .kind = ControlKind::OptionButton, .container = "frFormatoFactura",
         .caption = "Ancho 10 cm", .left = 240, .top = 690, .width = 4200, .height = 330, .font = letraTexto,
         .toolTip = ayudaFactura},
        {.name = "opt14cm", .kind = ControlKind::OptionButton, .container = "frFormatoFactura",
         .caption = "Ancho A5 (14 cm)", .left = 240, .top = 1050, .width = 4200, .height = 330, .font = letraTexto,
         .toolTip = ayudaFactura},
        {.name = "txt_VisorAyuda", .kind = ControlKind::TextBox, .container = "Frame1", .left = 4860, .top = 3720,
         .width = 4680, .height = 2340, .font = letraTexto, .flags = ControlFlag::Multiline},
        {.name = "cmd_SalirOtrasOpciones", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 12360,
         .top = 4860, .width = 1980, .height = 1200, .backColor = VbColor::Blanco, .flags = grafico},

        // The hours dialog, over the right-hand column when it opens.
        {.name = "frHorario", .kind = ControlKind::Frame, .container = "fr_OtrasOpciones", .left = 9780,
         .top = 720, .width = 4680, .height = 2700, .flags = oculto},
        {.name = "Label38", .kind = ControlKind::Label, .container = "frHorario", .left = 120, .top = 120,
         .width = 4440, .height = 360, .font = titulo, .flags = transparente | ControlFlag::Centred},
        {.name = "lblDesde", .kind = ControlKind::Label, .container = "frHorario", .caption = "Desde:",
         .left = 240, .top = 690, .width = 1200, .height = 330, .font = titulo, .flags = transparente},
        {.name = "txtDesde", .kind = ControlKind::ComboBox, .container = "frHorario", .left = 1440, .top = 630,
         .width = 2280, .height = 420, .font = letraTexto},
        {.name = "lblHasta", .kind = ControlKind::Label, .container = "frHorario", .caption = "Hasta:",
         .left = 240, .top = 1290, .width = 1200, .height = 330, .font = titulo, .flags = transparente},
        {.name = "txtHasta", .kind = ControlKind::ComboBox, .container = "frHorario", .left = 1440, .top = 1230,
         .width = 2280, .height = 420, .font = letraTexto},
        {.name = "cmdHorario", .kind = ControlKind::CommandButton, .container = "frHorario", .caption = "Aceptar",
         .left = 240, .top = 1920, .width = 2040, .height = 600, .font = letraBoton, .index = 0},
        {.name = "cmdHorario", .kind = ControlKind::CommandButton, .container = "frHorario", .caption = "Cancelar",
         .left = 2400, .top = 1920, .width = 2040, .height = 600, .font = letraBoton, .index = 1},

        // The cash drawer, over the working area when its tile opens it.
        {.name = "frAperturaCajon", .kind = ControlKind::Frame, .left = 240, .top = 90, .width = 14880,
         .height = 7770, .flags = oculto},
        {.name = "lblTituloCajon", .kind = ControlKind::Label, .container = "frAperturaCajon",
         .caption = "CONFIGURACION DE APERTURA DE CAJON", .left = 120, .top = 90, .width = 12840, .height = 420,
         .font = {verdana, 12, true}, .flags = transparente | ControlFlag::Centred},
        {.name = "cmd_SalirCajon", .kind = ControlKind::CommandButton, .container = "frAperturaCajon",
         .left = 13140, .top = 6420, .width = 1620, .height = 1200, .backColor = VbColor::Blanco, .flags = grafico},
        {.name = "frAP", .kind = ControlKind::Frame, .container = "frAperturaCajon", .left = 120, .top = 600,
         .width = 12900, .height = 7080, .flags = ControlFlag::NoBorder},
        {.name = "lblExplicacion", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Si conoce que tipo de conexion tiene su impresora de tickets seleccione la que le corresponde "
                    "en caso contrario pruebe cada uno de ellos hasta confirmar cual es el que abre.",
         .left = 120, .top = 60, .width = 12660, .height = 600, .font = letraTexto, .flags = transparente},
        {.name = "lblSerie", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Para impresoras salida serie:", .left = 120, .top = 720, .width = 6000, .height = 330,
         .font = titulo, .flags = transparente},
        {.name = "lblParalelo", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Para impresoras conexion paralela:", .left = 120, .top = 2580, .width = 6000,
         .height = 330, .font = titulo, .flags = transparente},
        {.name = "lblComandos", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Para impresoras con comandos adicionales: (serie, paralelo, usb)", .left = 120, .top = 4410,
         .width = 12660, .height = 330, .font = titulo, .flags = transparente},
        {.name = "lblSecuencia", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Secuencia de apertura:", .left = 1560, .top = 1140, .width = 2280, .height = 330,
         .font = letraTexto, .flags = transparente, .index = 0},
        {.name = "lblSecuencia", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Secuencia de apertura:", .left = 1560, .top = 3000, .width = 2280, .height = 330,
         .font = letraTexto, .flags = transparente, .index = 1},
        // The user's own sequences lie on a yellow band.
        {.name = "shpPropia", .kind = ControlKind::Shape, .container = "frAP", .left = 3900, .top = 2040,
         .width = 8940, .height = 450, .backColor = kAmarillo, .flags = ControlFlag::NoBorder, .index = 0},
        {.name = "shpPropia", .kind = ControlKind::Shape, .container = "frAP", .left = 3900, .top = 3900,
         .width = 8940, .height = 450, .backColor = kAmarillo, .flags = ControlFlag::NoBorder, .index = 1},
        {.name = "lblComandosAdicionales", .kind = ControlKind::Label, .container = "frAP",
         .caption = "¿Que son comandos adicionales? Despues de instalar los drivers de la impresora en "
                    "propiedades de la misma encontramos una pestaña de comandos adicionales / desde aqui "
                    "marcaremos la opcion de apertura de cajon (Open Draw1 o Open Draw2).",
         .left = 120, .top = 5340, .width = 12660, .height = 840, .font = {verdana, 8.25}, .flags = transparente},
        {.name = "lblUsbEstandar", .kind = ControlKind::Label, .container = "frAP",
         .caption = "Apertura estandar para impresoras USB", .left = 3960, .top = 6420, .width = 6300,
         .height = 330, .font = titulo, .flags = transparente},
        {.name = "cmdUsb", .kind = ControlKind::CommandButton, .container = "frAP", .caption = "Probar / Guardar",
         .left = 10440, .top = 6330, .width = 2340, .height = 450, .font = letraBoton},
    };
    // clang-format on
    // The port options, one group.
    struct Opcion
    {
        // Object name of the port option button.
        const char *nombre;
        const char *caption;
        // Top of the option, aligned with the rows of boxes that use that port.
        int top;
    };
    // COM 1 to 4 sit beside the serial rows, LPT1 and LPT2 beside the parallel ones, and USB
    // beside the USB row. All seven share frAP, so they form a single exclusive group.
    const Opcion puertosCajon[] = {{"opt_Com1", "COM 1", 1080},
                                   {"opt_Com2", "COM 2", 1440},
                                   {"opt_Com3", "COM 3", 1800},
                                   {"opt_Com4", "COM 4", 2160},
                                   {"opt_LPT1", "LPT1", 2940},
                                   {"opt_LPT2", "LPT2", 3300},
                                   {"opt_USB", "USB", 4800}};
    // Each option is 1260 wide at left 240, which leaves room for the boxes that start at 3960.
    for (const Opcion &o : puertosCajon)
        c.append({.name = QLatin1String(o.nombre),
                  .kind = ControlKind::OptionButton,
                  .container = QStringLiteral("frAP"),
                  .caption = QLatin1String(o.caption),
                  .left = 240,
                  .top = o.top,
                  .width = 1260,
                  .height = 330,
                  .font = letraTexto});
    // The eight rows: boxes "CHR$ [  ]" and the row's button.
    struct Fila
    {
        // Object name of the row's "Probar / Guardar" button; ProbarFila is bound to it.
        const char *boton;
        // Object names of the row's boxes, left to right. They are also the order of the bytes
        // sent and of the fields stored.
        std::initializer_list<const char *> cajas;
        // Starting texts of the boxes. An empty initializer leaves every pointer null, which gives
        // empty boxes.
        const char *valores[5];
        // Whether the row is meant to be typed into. The constructor sets rows 0, 1, 3 and 4
        // read-only by index rather than by this field.
        bool editable;
        int top;
        // The kind of port the row's sequence is sent through; ProbarFila checks that a matching
        // option is chosen.
        TipoPuerto puerto;
    };
    // clang-format off
    const Fila filas[] = {
        {"cmdProbar", {"Text1", "Text2", "Text3", "Text4", "Text5"}, {"27", "112", "0", "9", "9"}, false, 1080, TipoPuerto::Serie},
        {"cmdProbar2", {"Text6", "Text7", "Text8", "Text9", "Text10"}, {"27", "7", "50", "30", "28"}, false, 1560, TipoPuerto::Serie},
        {"cmdProbar3", {"Text11", "Text12", "Text13", "Text14", "Text15"}, {}, true, 2040, TipoPuerto::Serie},
        {"CmdProbar4", {"Text30", "Text29", "Text28"}, {"27", "112", "48"}, false, 2940, TipoPuerto::Paralelo},
        {"CmdProbar5", {"Text25", "Text24", "Text23", "Text22", "Text21"}, {"27", "7", "50", "30", "28"}, false, 3420, TipoPuerto::Paralelo},
        {"CmdProbar6", {"Text20", "Text19", "Text18", "Text17", "Text16"}, {}, true, 3900, TipoPuerto::Paralelo},
        {"cmdUsbSecuencia", {"Text33", "Text32", "Text31", "Text27", "Text26"}, {"27", "112", "0", "50", "250"}, true, 4800, TipoPuerto::Usb},
    };
    // clang-format on
    int chr = 0;
    // m_filas keeps the order of this table: 0–2 serial, 3–5 parallel, 6 USB. The constructor and
    // CargarSecuenciaGuardada address rows 2, 5 and 6 and rows 0, 1, 3 and 4 by these positions,
    // so reordering the table changes which rows are filled and which are locked.
    for (const Fila &f : filas) {
        // The row's button name, its box names and its port type are kept for ProbarFila. The
        // names are filled in as the boxes are made.
        FilaCajon fila{f.boton, {}, f.puerto};
        int i = 0;
        for (const char *caja : f.cajas) {
            // Each box pair takes 1260: a 600-wide "CHR$" label, then a 600-wide box, so the fifth
            // pair starts at 3960 + 4 × 1260 = 9000.
            const int left = 3960 + i * 1260;
            // The labels form one indexed group across all rows. Six rows of five and one row of
            // three give indices 0 to 32.
            c.append({.name = QStringLiteral("lblChr"),
                      .kind = ControlKind::Label,
                      .container = QStringLiteral("frAP"),
                      .caption = QStringLiteral("CHR$"),
                      .left = left,
                      .top = f.top + 60,
                      .width = 600,
                      .height = 330,
                      .font = letraTexto,
                      .flags = transparente,
                      .index = chr++});
            // The box's starting text comes from the row's values; rows with no values start
            // empty.
            c.append({.name = QLatin1String(caja),
                      .kind = ControlKind::TextBox,
                      .container = QStringLiteral("frAP"),
                      .caption = QLatin1String(f.valores[i]),
                      .left = left + 600,
                      .top = f.top,
                      .width = 600,
                      .height = 390,
                      .font = letraTexto,
                      .flags = ControlFlag::Centred});
            // Recorded in the same order the boxes are built, so box i of the row is byte i of the
            // sequence.
            fila.cajas << QLatin1String(caja);
            ++i;
        }
        // The button is 60 taller than the 390-high boxes and starts 30 higher, which centres it
        // on the row.
        c.append({.name = QLatin1String(f.boton),
                  .kind = ControlKind::CommandButton,
                  .container = QStringLiteral("frAP"),
                  .caption = QStringLiteral("Probar / Guardar"),
                  .left = 10440,
                  .top = f.top - 30,
                  .width = 2340,
                  .height = 450,
                  .font = letraBoton});
        // Appended after its boxes, so the entry holds all of the row's box names.
        m_filas << fila;
    }
    // The notice shown instead of the panel when the terminal has no ticket printer.
    // clang-format off
    c += QVector<ControlSpec>{
        {.name = "frMensaje", .kind = ControlKind::Frame, .container = "frAperturaCajon", .left = 120, .top = 600,
         .width = 12900, .height = 7080, .flags = ControlFlag::NoBorder | oculto},
        {.name = "lblMensaje", .kind = ControlKind::Label, .container = "frMensaje",
         .caption = "Antes de configurar la apertura de cajon tiene que configurar una impresora para este "
                    "terminal de venta.",
         .left = 240, .top = 240, .width = 12420, .height = 720, .font = {verdana, 12, true},
         .flags = transparente, .index = 0},
        {.name = "lblMensaje", .kind = ControlKind::Label, .container = "frMensaje",
         .caption = "Pasos a seguir para solucionar el problema", .left = 240, .top = 1200, .width = 12420,
         .height = 360, .font = titulo, .flags = transparente, .index = 1},
        {.name = "lblMensaje", .kind = ControlKind::Label, .container = "frMensaje",
         .caption = "1.- Desde la pantalla de menu de opciones haga click en el icono CAJA.", .left = 240,
         .top = 1740, .width = 12420, .height = 360, .font = letraTexto, .flags = transparente, .index = 2},
        {.name = "lblMensaje", .kind = ControlKind::Label, .container = "frMensaje",
         .caption = "2.- Desde esta nueva ventana busque el boton OPCIONES.", .left = 240, .top = 2220,
         .width = 12420, .height = 360, .font = letraTexto, .flags = transparente, .index = 3},
        {.name = "lblMensaje", .kind = ControlKind::Label, .container = "frMensaje",
         .caption = "3.- Luego haremos un click en IMPRESORAS PARA ESTE TERMINAL DE VENTA y seleccionaremos la "
                    "impresora que utilizaremos en este terminal.",
         .left = 240, .top = 2700, .width = 12420, .height = 600, .font = letraTexto, .flags = transparente, .index = 4},
        {.name = "lblMensaje", .kind = ControlKind::Label, .container = "frMensaje",
         .caption = "4.- Regrese a esta opcion del programa y configure la apertura del cajon de monedas.",
         .left = 240, .top = 3420, .width = 12420, .height = 360, .font = letraTexto, .flags = transparente,
         .index = 5},
        {.name = "Boton_SM10", .kind = ControlKind::CommandButton, .container = "frMensaje", .left = 240,
         .top = 4200, .width = 1620, .height = 1200, .backColor = VbColor::Blanco, .flags = grafico},

        // The keyboard along the bottom; no box of this screen takes its keys.
        {.name = "fr_teclas", .kind = ControlKind::Frame, .left = 240, .top = 7950, .width = 14880,
         .height = 3300, .flags = ControlFlag::NoBorder},
    };
    // clang-format on
    for (const ControlSpec &tecla : OnScreenKeyboard::fullLayout(
             QStringLiteral("fr_teclas"), QRect(60, 60, 14760, 3180), {verdana, 11.25, true})) {
        // Letters, Ñ, digits, the comma, blank, erase and OK only.
        const int k = tecla.index;
        // The keyboard's own indices are character codes; these four are left out of the layout.
        if (k == '-' || k == '_' || k == '@' || k == '.')
            continue;
        c.append(tecla);
    }
    // Creates the controls from the spec list. Every lookup by name below needs this to have run
    // first.
    build(diseno, c);

    // Each tile button gets a drawing in its table colour and sign; Boton_SM3's empty sign gives
    // the phone.
    for (const DisenoMosaico &m : kMosaicos)
        Pictures::setPicture(control(QLatin1String(m.boton)),
                             dibujoMosaico(QColor(m.color), QString::fromUtf8(m.signo)));
    for (const char *salir : {"cmd_SalirOtrasOpciones", "cmd_SalirCajon", "Boton_SM10"})
        Pictures::setPicture(control(QLatin1String(salir)),
                             Pictures::exitPicture(QStringLiteral("Salir")));
    // Turned off on every push button of the form, the keyboard keys and the drawer buttons
    // included.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w))
            b->setAutoDefault(false);

    // No box of this screen takes the keys: they do nothing, and never take the focus.
    for (int codigo : elementIndices(QStringLiteral("bt_letra")))
        control(QStringLiteral("bt_letra"), codigo)->setFocusPolicy(Qt::NoFocus);
    // Chosen at design; the chosen port is set by a choice only.
    ctl<QRadioButton>(QStringLiteral("opt_Com1"))->setChecked(true);

    // The help viewer only shows texts set by mostrarAyuda. Being read-only keeps a typed key from
    // changing the shown text.
    auto *visor = ctl<QPlainTextEdit>(QStringLiteral("txt_VisorAyuda"));
    visor->setReadOnly(true);
    visor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Tiles: the caption does what the picture does; either shows the tile's help text.
    const auto mosaico
        = [this](const char *boton, const char *rotulo, std::function<void()> accion) {
              // A button click runs the action through onClick. The two maps let the event filter
              // run the same action from the caption: m_botonDe goes from caption to button, and
              // m_accionDe from button to action.
              onClick(QLatin1String(boton), accion);
              m_botonDe.insert(QLatin1String(rotulo), QLatin1String(boton));
              m_accionDe.insert(QLatin1String(boton), std::move(accion));
          };
    mosaico("cmd_EmpleadoFijo", "lblEmpleadoFijo", [this] { cmd_EmpleadoFijo_Click(); });
    mosaico("cmd_CierreCaja", "lblCierreDeCaja", [this] { cmd_CierreCaja_Click(); });
    mosaico("cmd_EnviarInformes", "Label37", [this] { cmd_EnviarInformes_Click(); });
    mosaico("Command7", "Command6", [this] { Command7_Click(); });
    mosaico("cmd_AperturaCajon", "lbl_AperturaCajon", [this] { cmd_AperturaCajon_Click(); });
    // Both hours tiles open the same dialog. The type passed decides which hours are read, which
    // title shows and which hours are stored.
    mosaico("Boton_SM6", "Label44", [this] { AbrirHorario(Horarios::Apertura); });
    mosaico("Boton_SM5", "Label9", [this] { AbrirHorario(Horarios::Cocina); });
    mosaico("Boton_SM4", "Label10", [this] { Boton_SM4_Click(); });
    mosaico("Command3", "Command2", [this] { Command3_Click(); });
    // The Android export is not available: it does nothing.
    mosaico("Boton_SM3", "Label20", [] {});
    // Toggled only when no sale is open; see ModificarCompartirVentasRed.
    mosaico("Command5", "Command4", [this] { ModificarCompartirVentasRed(); });
    mosaico("cmd_Facturas", "lbl_Facturas", [this] { cmd_Facturas_Click(); });

    // Keys of the texts are the second members of kAyudas. A key with no text would give an empty
    // help.
    const QHash<QString, QString> textos = textosAyuda();
    // Controls with no entry here, such as Label20, Command6 or Command2, show nothing on hover:
    // the viewer keeps the previous text.
    for (const auto &[nombre, clave] : kAyudas)
        m_ayudaDe.insert(QLatin1String(nombre), textos.value(QLatin1String(clave)));
    // Buttons and captions both go through eventFilter. Captions also get the hand cursor, since a
    // click on them runs the tile's action.
    for (const DisenoMosaico &m : kMosaicos) {
        control(QLatin1String(m.boton))->installEventFilter(this);
        // A caption stands in the middle of its button.
        ctl<QLabel>(QLatin1String(m.rotulo))->setAlignment(Qt::AlignCenter);
        QWidget *rotulo = control(QLatin1String(m.rotulo));
        rotulo->installEventFilter(this);
        rotulo->setCursor(Qt::PointingHandCursor);
    }
    // A single-shot timer that starts on a left press of a tile and stops on release. If it fires
    // first, the help of the pressed control is shown instead of its action.
    m_mantener = new QTimer(this);
    m_mantener->setObjectName(QStringLiteral("tmrAyuda"));
    m_mantener->setSingleShot(true);
    m_mantener->setInterval(kMantenerMs);
    connect(m_mantener, &QTimer::timeout, this, [this] {
        guard(QStringLiteral("tmrAyuda_Timer"), [this] { ayudaPorPulsacion(); });
    });

    // Leaves the screen; with no border, this is the only close on the form itself.
    onClick(QStringLiteral("cmd_SalirOtrasOpciones"), [this] { unload(); });

    // Invoice width.
    onClick(QStringLiteral("optA4"), [this] { GuardarFormatoFactura(QStringLiteral("A4")); });
    // Each width option stores its own width text, which MostrarFormatoFactura then matches
    // exactly.
    onClick(QStringLiteral("opt10cm"), [this] { GuardarFormatoFactura(QStringLiteral("10cm")); });
    onClick(QStringLiteral("opt14cm"), [this] { GuardarFormatoFactura(QStringLiteral("14cm")); });

    // Cash drawer.
    const std::pair<const char *, const char *> puertos[] = {{"opt_Com1", "COM1:"},
                                                             {"opt_Com2", "COM2:"},
                                                             {"opt_Com3", "COM3:"},
                                                             {"opt_Com4", "COM4:"},
                                                             {"opt_LPT1", "LPT1:"},
                                                             {"opt_LPT2", "LPT2:"},
                                                             {"opt_USB", "USB"}};
    // The chosen port is kept as text in the form ProbarFila stores: "COM1:" to "COM4:", "LPT1:",
    // "LPT2:" or "USB".
    for (const auto &[opcion, puerto] : puertos) {
        const QString nombrePuerto = QLatin1String(puerto);
        on(QLatin1String(opcion),
           &QRadioButton::toggled,
           QLatin1String(opcion) + QStringLiteral("_Click"),
           [this, nombrePuerto](bool marcado) {
               // Only the option being checked writes the port; the option being unchecked in the
               // same group leaves it alone.
               if (marcado)
                   m_puertoSeleccionado = nombrePuerto;
           });
    }
    // The row is captured by value, so each button keeps its own box names and port type.
    for (const FilaCajon &fila : std::as_const(m_filas)) {
        onClick(QLatin1String(fila.boton), [this, fila] { ProbarFila(fila); });
        for (const QString &caja : fila.cajas)
            ctl<QLineEdit>(caja)->setMaxLength(3);
    }
    // The boxes of the own sequences take digits and one decimal mark.
    for (int i : {2, 5})
        for (const QString &caja : std::as_const(m_filas[i].cajas))
            control(caja)->installEventFilter(this);
    // The four fixed rows keep their design bytes: they can be sent and stored but not changed.
    for (int i : {0, 1, 3, 4})
        for (const QString &caja : std::as_const(m_filas[i].cajas))
            ctl<QLineEdit>(caja)->setReadOnly(true);
    // The standard USB line has no boxes of its own; see cmdUsb_Click.
    onClick(QStringLiteral("cmdUsb"), [this] { cmdUsb_Click(); });
    // Both exits only hide the drawer frame; anything typed in the boxes stays until the next
    // Form_Load or a saved sequence is loaded.
    onClick(QStringLiteral("cmd_SalirCajon"), [this] { OcultarCajon(); });
    onClick(QStringLiteral("Boton_SM10"), [this] { OcultarCajon(); });

    // Hours.
    QStringList horas;
    // Offers "01:00" to "24:00" in whole hours; "00:00" is not in the list but can be typed.
    for (int h = 1; h <= 24; ++h)
        horas << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
    // Editable without insertion, so typed hours never enter the list. Validation happens only in
    // cmdHorario_Click.
    for (const char *nombre : {"txtDesde", "txtHasta"}) {
        auto *combo = ctl<QComboBox>(QLatin1String(nombre));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(horas);
        // No hour is chosen until CargarHorarios writes the stored ones.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        // Eight characters allow forms longer than HH:MM, such as "012:30", to be typed and then
        // refused by cmdHorario_Click.
        combo->lineEdit()->setMaxLength(8);
    }
    // Index 0 is Aceptar and index 1 is Cancelar; cmdHorario_Click branches on it.
    for (int i : {0, 1})
        on(QStringLiteral("cmdHorario"),
           i,
           &QAbstractButton::clicked,
           QStringLiteral("cmdHorario_Click"),
           [this, i] { cmdHorario_Click(i); });
}

// ---------------------------------------------------------------------------------------------
// Load

void frmOtrasOpciones::Form_Load()
{
    // Reads the globals once; the colour id and program type below come from here.
    const GlobalesPrincipal &g = Globales();
    // Cleared on each opening. Until a port option changes state, or CargarDatosApertura matches
    // the stored port, no port is chosen for ProbarFila.
    m_puertoSeleccionado.clear();
    // A hold that was under way when the form last closed does not carry into this opening.
    m_ayudaPorPulsacion = false;
    ctl<QPlainTextEdit>(QStringLiteral("txt_VisorAyuda"))->clear();
    // The load steps run in the order written. Colours and caption colours come before the scaling
    // step, data before the translation step, and the invoice width, shared-sales and
    // invoices-module steps after it.
    CargaPantalla carga(*this, DatosCargaPrincipal());
    carga.colores();
    carga.paso([&] { PintarRotulos(); });
    carga.paso([&] {
        // The logo band behind "OTRAS OPCIONES" is element 4 of shp_logo. Its back colour becomes
        // the scheme's focus colour, and its fore colour and flags are kept.
        QWidget *logo = control(QStringLiteral("shp_logo"), 4);
        applyColours(logo,
                     ControlKind::Shape,
                     foreColour(logo),
                     VbColor::parse(Colorear::ColorFoco(Conexion(), g.IdColor)),
                     colourFlags(logo));
    });
    carga.paso([&] { ColorearPaneles(); });
    carga.escalado();
    carga.paso([&] { PantallaInicial(); });
    // These three steps fill the switches and the saved drawer sequence from the database before
    // the program-type step may hide controls.
    carga.paso([&] { MostrarFacturacionTotal(); });
    carga.paso([&] { MostrarEmpleadoFijo(); });
    carga.paso([&] { CargarSecuenciaGuardada(); });
    // Runs before the translation step, so controls it hides are hidden before the captions are
    // translated.
    carga.paso([&] { OpcionesPorTipoPrograma(*this, g.TipoPrograma); });
    carga.traduccion();
    carga.paso([&] { MostrarFormatoFactura(); });
    // Command4 and Command5 are built hidden and are shown here on every load, then
    // MostrarCompartirEnREd sets their caption.
    carga.paso([&] {
        control(QStringLiteral("Command4"))->show();
        control(QStringLiteral("Command5"))->show();
        MostrarCompartirEnREd();
    });
    carga.paso([&] {
        QWidget *boton = control(QStringLiteral("cmd_Facturas"));
        QWidget *rotulo = control(QStringLiteral("lbl_Facturas"));
        // Hidden first, so the invoices tile only shows when the module is on for this computer's
        // Opciones row.
        boton->hide();
        rotulo->hide();
        if (ModuloFacturaActivo()) {
            boton->show();
            rotulo->show();
        }
    });
    // Ends the load sequence begun by CargaPantalla.
    carga.terminar();
}

// Every opening starts with the drawer frame hidden, even if it was left open.
void frmOtrasOpciones::PantallaInicial()
{
    control(QStringLiteral("frAperturaCajon"))->hide();
}

// The hours dialog takes the back colour of the hidden separator frame fr_SeparacionH1, so it
// follows whatever colour the load steps gave that frame.
void frmOtrasOpciones::ColorearPaneles()
{
    QWidget *separador = control(QStringLiteral("fr_SeparacionH1"));
    QWidget *horario = control(QStringLiteral("frHorario"));
    applyColours(horario,
                 ControlKind::Frame,
                 foreColour(horario),
                 backColour(separador),
                 colourFlags(horario));
}

// The captions of the tiles are buttons to the user: the scheme's button colour.
void frmOtrasOpciones::PintarRotulos()
{
    // The scheme is one text with fields split by '|'; the field at Colorear::Boton is the button
    // colour.
    const QStringList colores
        = Colorear::ObtenerColor(Conexion(), Globales().IdColor).split(QLatin1Char('|'));
    // With too few fields the captions keep their design colours.
    if (colores.size() <= Colorear::Boton)
        return;
    const qint64 fondo = VbColor::parse(colores.at(Colorear::Boton));
    // Every caption is painted, hidden ones included, keeping each one's fore colour and flags.
    for (const DisenoMosaico &m : kMosaicos) {
        QWidget *w = control(QLatin1String(m.rotulo));
        applyColours(w, ControlKind::Label, foreColour(w), fondo, colourFlags(w));
    }
}

// Sets a switch caption's text and shows its state by background: green when on, white when off.
void frmOtrasOpciones::ponerInterruptor(const char *rotulo, const QString &texto, bool activado)
{
    QWidget *w = control(QLatin1String(rotulo));
    PonerCaptionControl(*this, w, texto);
    // Black on both, so the caption reads on green and on white.
    applyColours(
        w, ControlKind::Label, 0, activado ? VbColor::Verde : VbColor::Blanco, colourFlags(w));
}

// ---------------------------------------------------------------------------------------------
// Help texts

void frmOtrasOpciones::mostrarAyuda(const QString &nombre)
{
    // Only controls listed in kAyudas have a text. Others return here and leave the viewer showing
    // what it had.
    const auto it = m_ayudaDe.constFind(nombre);
    if (it == m_ayudaDe.constEnd())
        return;
    ctl<QPlainTextEdit>(QStringLiteral("txt_VisorAyuda"))->setPlainText(*it);
}

// Runs when the hold timer fires; m_pulsado is the control pressed and is null once the press has
// ended.
void frmOtrasOpciones::ayudaPorPulsacion()
{
    QWidget *w = m_pulsado;
    if (!w)
        return;
    // Read on release: a set flag means this press showed help and must not run the tile's action.
    m_ayudaPorPulsacion = true;
    // The press that showed the help presses nothing when it ends.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setDown(false);
    mostrarAyuda(w->objectName());
}

bool frmOtrasOpciones::eventFilter(QObject *watched, QEvent *e)
{
    // Only widgets are handled here; anything else goes straight to the base filter.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return Form::eventFilter(watched, e);
    const QString nombre = w->objectName();

    // The own-sequence boxes take digits and one decimal mark.
    if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(w)) {
        // Only the own-sequence boxes have this filter as line edits, so this branch sees keys for
        // rows 2 and 5.
        auto *ke = static_cast<QKeyEvent *>(e);
        const QString t = ke->text();
        // Keys with no text, the arrow, delete and tab keys, go on untouched so the user can move
        // and erase.
        if (t.isEmpty() || ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right
            || ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Tab
            || ke->key() == Qt::Key_Backtab)
            return Form::eventFilter(watched, e);
        // Backspace is passed as code 8, any other key as its first character.
        // FiltrarTeclaNumerica answers 0 to drop the key, the same code to let it through, or
        // another code to put in instead.
        const int codigo = ke->key() == Qt::Key_Backspace ? 8 : t.at(0).unicode();
        int resultado = 0;
        guard(nombre + QStringLiteral("_KeyPress"),
              [&] { resultado = FiltrarTeclaNumerica(codigo, w); });
        // A replacement code is inserted here and the original key is swallowed.
        if (resultado != 0 && resultado != codigo) {
            // The other decimal mark, typed as the computer's own.
            qobject_cast<QLineEdit *>(w)->insert(QString(QChar(char16_t(resultado))));
            return true;
        }
        // A kept key goes on (false); a dropped one is swallowed (true).
        return resultado == 0;
    }

    // A caption is a key of m_botonDe; a button is a key of m_accionDe. Anything else is not a
    // tile.
    const bool rotulo = m_botonDe.contains(nombre);
    const bool mosaico = rotulo || m_accionDe.contains(nombre);
    if (!mosaico)
        return Form::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::Enter:
        // Hovering over a tile shows its help; tiles without a text leave the viewer as it was.
        guard(nombre + QStringLiteral("_MouseMove"), [&] { mostrarAyuda(nombre); });
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            // Only a left press starts a hold. Any other press still returns rotulo, so captions
            // swallow it while buttons go on.
            m_pulsado = w;
            m_ayudaPorPulsacion = false;
            m_mantener->start();
        }
        // Buttons get their press so they show down; captions consume it because the release runs
        // their action here.
        return rotulo;
    case QEvent::MouseButtonRelease: {
        // Any release ends the hold, so a timer that has not fired yet will not show help.
        m_mantener->stop();
        const bool ayuda = m_ayudaPorPulsacion;
        const bool mismo = m_pulsado == w;
        m_pulsado = nullptr;
        m_ayudaPorPulsacion = false;
        // Buttons handle their own release and click. If the hold showed help, the button's down
        // state is cleared again so the release does not click it.
        if (!rotulo) {
            // A button released up does not click; the release still ends its press.
            if (ayuda)
                if (auto *b = qobject_cast<QAbstractButton *>(w))
                    b->setDown(false);
            return false;
        }
        const auto *me = static_cast<QMouseEvent *>(e);
        // The caption acts like a button: only a left release over the same caption that was
        // pressed, inside its rect, and with no help shown in between. A press on one caption and
        // release on another does nothing.
        if (!ayuda && mismo && me->button() == Qt::LeftButton
            && w->rect().contains(me->position().toPoint())) {
            // A caption presses its tile's picture button, under the button's handler.
            const QString boton = m_botonDe.value(nombre);
            const auto accion = m_accionDe.value(boton);
            // Guarded under the button's click name, so an error is handled as if the picture
            // button had been clicked.
            guard(boton + QStringLiteral("_Click"), [&] { accion(); });
        }
        // Every release on a caption is consumed, acted on or not.
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Double clicks on a caption are swallowed, so a quick second click does not run the
        // action a second time through this event.
        return rotulo;
    default:
        break;
    }
    return Form::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Till and sales options

void frmOtrasOpciones::MostrarFacturacionTotal()
{
    // The flag is read from valores_fijos without a condition; the first row returned sets the
    // switch.
    const Recordset rs
        = Conexion().query(QStringLiteral("select verfacturaciontotal from valores_fijos"));
    // Without a row the caption keeps its current text and colour.
    if (rs.isEmpty())
        return;
    // Null counts as off; any non-zero number counts as on.
    const bool activado = !rs.isNull(QStringLiteral("verfacturaciontotal"))
                          && rs.integer(QStringLiteral("verfacturaciontotal")) != 0;
    ponerInterruptor(
        "lblCierreDeCaja",
        QLatin1String(kFacturacion)
            + (activado ? QStringLiteral(" (Activado)") : QStringLiteral(" (Desactivado)")),
        activado);
}

void frmOtrasOpciones::MostrarEmpleadoFijo()
{
    // The switch belongs to this computer's Entradas row, chosen by Identificador1.
    const Recordset rs = Conexion().query(
        QStringLiteral("select empleadocajafijo from entradas where identificador = ?"),
        {Globales().Identificador1});
    if (rs.isEmpty())
        return;
    // A null column is shown as "N", which is off.
    const QString valor = rs.isNull(QStringLiteral("empleadocajafijo"))
                              ? QStringLiteral("N")
                              : rs.text(QStringLiteral("empleadocajafijo"));
    // Exact: the tills read "S" and "N" only.
    if (valor == QLatin1String("S"))
        ponerInterruptor(
            "lblEmpleadoFijo", QLatin1String(kEmpleadoFijo) + QStringLiteral(" (Activado)"), true);
    else if (valor == QLatin1String("N"))
        ponerInterruptor("lblEmpleadoFijo",
                         QLatin1String(kEmpleadoFijo) + QStringLiteral(" (Desactivado)"),
                         false);
}

// Toggles the single-employee switch on this computer's Entradas row and repaints it. Null or "N"
// becomes "S", "S" becomes "N", and any other value is left alone and nothing is shown.
void frmOtrasOpciones::cmd_EmpleadoFijo_Click()
{
    const QString id = Globales().Identificador1;
    // Set inside the save; false means no Entradas row matched, and the user is told after the
    // save returns.
    bool fila = false;
    // Stays empty when nothing was written, either because there was no row or the value was
    // unknown.
    QString nuevo;
    // Should the connection go with the answer, the switch shows what the database holds: a
    // second touch then turns it the way the user sees.
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmOtrasOpciones_cmd_EmpleadoFijo_Click"),
            [&] {
                Connection &c = Conexion();
                Transaction t(c);
                const Recordset rs = c.query(
                    QStringLiteral("select empleadocajafijo from entradas where identificador = ?"),
                    {id});
                fila = !rs.isEmpty();
                if (fila) {
                    const bool nulo = rs.isNull(QStringLiteral("empleadocajafijo"));
                    const QString valor
                        = nulo ? QString() : rs.text(QStringLiteral("empleadocajafijo"));
                    // A value the tills do not know is left to whoever wrote it.
                    if (nulo || valor == QLatin1String("N"))
                        nuevo = QStringLiteral("S");
                    else if (valor == QLatin1String("S"))
                        nuevo = QStringLiteral("N");
                }
                // Commits only when a value was written; otherwise the transaction is left
                // uncommitted.
                if (!nuevo.isEmpty()) {
                    c.execute(
                        QStringLiteral(
                            "update entradas set empleadocajafijo = ? where identificador = ?"),
                        {nuevo, id});
                    t.commit();
                }
            },
            [this] { MostrarEmpleadoFijo(); }))
        return;
    // Reached only when the save returned true, so this is the outcome of the read, not of the
    // connection.
    if (!fila) {
        Platform::current().dialogs().message(
            QStringLiteral("No se encuentra la configuracion de este equipo (tabla Entradas). "
                           "La opcion no se ha guardado."),
            QLatin1String(kEmpleadoFijo),
            Dialogs::Icon::Critical,
            this);
        return;
    }
    if (nuevo.isEmpty())
        return;
    // The caption is set from the written value, without reading it back.
    const bool activado = nuevo == QLatin1String("S");
    ponerInterruptor(
        "lblEmpleadoFijo",
        QLatin1String(kEmpleadoFijo)
            + (activado ? QStringLiteral(" (Activado)") : QStringLiteral(" (Desactivado)")),
        activado);
}

// Toggles the total-billing switch of valores_fijos: off or null becomes -1, on becomes 0.
void frmOtrasOpciones::cmd_CierreCaja_Click()
{
    // Empty when valores_fijos has no rows; it then leads to the error notice.
    std::optional<bool> activado;
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmOtrasOpciones_cmd_CierreCaja_Click"),
            [&] {
                Connection &c = Conexion();
                Transaction t(c);
                const Recordset rs
                    = c.query(QStringLiteral("select verfacturaciontotal from valores_fijos"));
                if (!rs.isEmpty()) {
                    // Off when null or 0. For example null gives antes = false, -1 is stored and
                    // the switch shows Activado.
                    const bool antes = !rs.isNull(QStringLiteral("verfacturaciontotal"))
                                       && rs.integer(QStringLiteral("verfacturaciontotal")) != 0;
                    // The single row (every row: the tills read the first).
                    c.execute(QStringLiteral("update valores_fijos set verfacturaciontotal = ?"),
                              {antes ? 0 : -1});
                    t.commit();
                    activado = !antes;
                }
            },
            [this] { MostrarFacturacionTotal(); }))
        return;
    if (!activado) {
        Platform::current().dialogs().message(
            QStringLiteral("No se encuentran los valores generales de la base de datos "
                           "(tabla VALORES_FIJOS). La opcion no se ha guardado."),
            QStringLiteral("Cierre de Caja"),
            Dialogs::Icon::Critical,
            this);
        return;
    }
    ponerInterruptor(
        "lblCierreDeCaja",
        QLatin1String(kFacturacion)
            + (*activado ? QStringLiteral(" (Activado)") : QStringLiteral(" (Desactivado)")),
        *activado);
}

// The shared-sales switch lives in relaciones_fijas under the index "CompartirVentasRed"; only the
// exact text "SI" is on.
void frmOtrasOpciones::MostrarCompartirEnREd()
{
    const Recordset rs
        = Conexion().query(QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                           {QStringLiteral("CompartirVentasRed")});
    // With no row, the caption keeps its design text.
    if (rs.isEmpty())
        return;
    const bool activado = !rs.isNull(QStringLiteral("datoa"))
                          && rs.text(QStringLiteral("datoa")) == QLatin1String("SI");
    ponerInterruptor(
        "Command4",
        QLatin1String(kCompartir)
            + (activado ? QStringLiteral(" (Activado)") : QStringLiteral(" (NO Activado)")),
        activado);
}

// Any row in cabecera_factura_temp counts as an open sale.
bool frmOtrasOpciones::HayVentasAbiertas()
{
    return Conexion()
               .scalar(QStringLiteral("select count(*) from cabecera_factura_temp"))
               .toLongLong()
           > 0;
}

// Toggles shared sales only when no sale is open, creating the row if it is missing.
void frmOtrasOpciones::ModificarCompartirVentasRed()
{
    const QString indice = QStringLiteral("CompartirVentasRed");
    bool abiertas = false;
    bool activado = false;
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmOtrasOpciones_ModificarCompartirVentasRed"),
            [&] {
                Connection &c = Conexion();
                // The guard and the change in one transaction.
                Transaction t(c);
                // Checked inside the same transaction as the change; when sales are open it
                // returns without writing or committing.
                abiertas = HayVentasAbiertas();
                if (abiertas)
                    return;
                Recordset rs
                    = c.query(QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                              {indice});
                // The row is made off before the toggle, so a missing row ends up as "SI".
                if (rs.isEmpty()) {
                    // The row the schema upgrade would have made, off.
                    InsertarFilaRelacion(c, FilaRelacionFija(indice));
                    rs = c.query(
                        QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                        {indice});
                }
                // Anything but exactly "SI", null included, counts as off, so the toggle writes
                // "SI".
                const bool antes = !rs.isNull(QStringLiteral("datoa"))
                                   && rs.text(QStringLiteral("datoa")) == QLatin1String("SI");
                c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                          {antes ? QStringLiteral("NO") : QStringLiteral("SI"), indice});
                t.commit();
                activado = !antes;
            },
            [this] { MostrarCompartirEnREd(); }))
        return;
    // Open sales leave the switch untouched and tell the user why.
    if (abiertas) {
        Platform::current().dialogs().message(
            QStringLiteral("El programa detecta que tiene ventas sin cerrar para realizar esta "
                           "accion antes tiene que terminar las ventas."),
            QStringLiteral("Modificacion de Salon"),
            Dialogs::Icon::Information,
            this);
        return;
    }
    ponerInterruptor(
        "Command4",
        QLatin1String(kCompartir)
            + (activado ? QStringLiteral(" (Activado)") : QStringLiteral(" (NO Activado)")),
        activado);
}

// Reflects the stored invoice width in the three options; an unknown or empty width leaves all
// three unchecked.
void frmOtrasOpciones::MostrarFormatoFactura()
{
    const QString formato = ObtenerFormatoFactura();
    const char *opcion = formato == QLatin1String("A4")     ? "optA4"
                         : formato == QLatin1String("10cm") ? "opt10cm"
                         : formato == QLatin1String("14cm") ? "opt14cm"
                                                            : nullptr;
    // None chosen for a width the tills do not know.
    auto *a4 = ctl<QRadioButton>(QStringLiteral("optA4"));
    auto *cm10 = ctl<QRadioButton>(QStringLiteral("opt10cm"));
    auto *cm14 = ctl<QRadioButton>(QStringLiteral("opt14cm"));
    // Auto-exclusive options cannot be all unchecked, so exclusivity is lifted while the states
    // are set and then put back.
    for (QRadioButton *b : {a4, cm10, cm14})
        b->setAutoExclusive(false);
    for (QRadioButton *b : {a4, cm10, cm14})
        b->setChecked(opcion && b->objectName() == QLatin1String(opcion));
    for (QRadioButton *b : {a4, cm10, cm14})
        b->setAutoExclusive(true);
}

// Stores the chosen width under the "FormatoFactura" index, creating the row if the update found
// none.
void frmOtrasOpciones::GuardarFormatoFactura(const QString &formato)
{
    const QString indice = QStringLiteral("FormatoFactura");
    // The chosen width is the database's, also when the connection went with the answer.
    GuardarYMostrar(
        *this,
        QStringLiteral("frmOtrasOpciones_GuardarFormatoFactura"),
        [&] {
            Connection &c = Conexion();
            Transaction t(c);
            // execute returns the number of rows changed; 0 means there is no row for this index
            // yet.
            if (c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                          {formato, indice})
                == 0) {
                // The row the schema upgrade would have made, with the width chosen.
                FilaRelacion fila = FilaRelacionFija(indice);
                fila.datoA = formato;
                InsertarFilaRelacion(c, fila);
            }
            t.commit();
        },
        [this] { MostrarFormatoFactura(); });
}

// ---------------------------------------------------------------------------------------------
// Launchers

bool frmOtrasOpciones::ModuloFacturaActivo()
{
    // Reads the invoices-module flag from this computer's Opciones row; a missing row, null or 0
    // all count as off.
    const Recordset rs = Conexion().query(
        QStringLiteral("select modulo_factura from opciones where identificador = ?"),
        {Globales().Identificador1});
    return !rs.isEmpty() && !rs.isNull(QStringLiteral("modulo_factura"))
           && rs.integer(QStringLiteral("modulo_factura")) != 0;
}

// Launches the year-end program and closes this screen, but only when the database is on this
// computer.
void frmOtrasOpciones::Boton_SM4_Click()
{
    const QString titulo = QStringLiteral("Cierre de Año");
    // Evaluated here, through the callable given in the constructor.
    if (BaseEnOtroEquipo()) {
        Platform::current().dialogs().message(
            QStringLiteral("El programa detecta que esta accediendo a una base de datos de otro "
                           "equipo, esta opcion solo esta activa para el equipo servidor."),
            titulo,
            Dialogs::Icon::Information,
            this);
        return;
    }
    if (!EjecutarPrograma(QStringLiteral("esmortib.exe"))) {
        // Ending the program would leave the user with neither.
        Platform::current().dialogs().message(
            QStringLiteral("No se ha podido iniciar el programa de cierre de año. El programa "
                           "sigue abierto."),
            titulo,
            Dialogs::Icon::Critical,
            this);
        return;
    }
    // Tells the owning options screen to close as well; it is set only after the launch succeeded.
    m_opciones.CierraMe = true;
    unload();
}

// These launchers start a program and leave the screen open whatever the result.
void frmOtrasOpciones::Command3_Click()
{
    EjecutarPrograma(QStringLiteral("Fortulavi.exe"));
}

void frmOtrasOpciones::Command7_Click()
{
    // Unlike the other launchers this one goes through CerrarYEjecutarPrograma, which is given
    // this form.
    CerrarYEjecutarPrograma(QStringLiteral("morvaldi"), this);
}

void frmOtrasOpciones::cmd_EnviarInformes_Click()
{
    EjecutarPrograma(QStringLiteral("Jadmirest.exe"));
}

void frmOtrasOpciones::cmd_Facturas_Click()
{
    EjecutarPrograma(QStringLiteral("Nolquera.exe"));
}

// ---------------------------------------------------------------------------------------------
// Cash drawer

AperturaCajon::ImpresoraTickets frmOtrasOpciones::LeerImpresoraTickets()
{
    // This terminal's ticket printer, found by its terminal name. Both drawer loaders and
    // ProbarYGuardar read it.
    return AperturaCajon::LeerImpresoraTickets(Conexion(), Globales().NombreTerminal);
}

// Checking the option runs its toggled handler, which sets m_puertoSeleccionado, but only if the
// option was not already checked.
void frmOtrasOpciones::seleccionarPuerto(const QString &opcion)
{
    // Through the option's own handler, as a touch would.
    ctl<QRadioButton>(opcion)->setChecked(true);
}

// Selects the port option and fills the editable row of that port kind with the stored sequence.
void frmOtrasOpciones::CargarSecuenciaGuardada()
{
    const AperturaCajon::ImpresoraTickets t = LeerImpresoraTickets();
    if (!t.existe)
        return;
    // Matched without case and by substring, so "usb" anywhere wins before "com" or "lpt".
    const QString puerto = t.puerto.toLower();
    int fila = -1;
    if (puerto.contains(QLatin1String("usb"))) {
        seleccionarPuerto(QStringLiteral("opt_USB"));
        // USB sequences go to row 6, serial ones to row 2 and parallel ones to row 5, the rows the
        // user can edit.
        fila = 6;
    } else if (puerto.contains(QLatin1String("com"))) {
        // The first digit from 1 to 4 found in the port picks the option, so "com3:" selects
        // opt_Com3. A port with none of them keeps the current choice.
        for (const char *n : {"1", "2", "3", "4"})
            if (puerto.contains(QLatin1String(n))) {
                seleccionarPuerto(QStringLiteral("opt_Com") + QLatin1String(n));
                break;
            }
        fila = 2;
    } else if (puerto.contains(QLatin1String("lpt"))) {
        if (puerto.contains(QLatin1Char('1')))
            seleccionarPuerto(QStringLiteral("opt_LPT1"));
        else if (puerto.contains(QLatin1Char('2')))
            seleccionarPuerto(QStringLiteral("opt_LPT2"));
        fila = 5;
    } else {
        // A port of another kind leaves the options and the boxes untouched.
        return;
    }
    if (t.secuencia.isEmpty())
        return;
    // Fields split on '|' fill the boxes in order, up to five and up to the row's box count. For
    // example "10|20|30" fills the first three boxes and leaves the other two as they were.
    const QStringList campos = t.secuencia.split(QLatin1Char('|'));
    const QStringList &cajas = m_filas.at(fila).cajas;
    for (int i = 0; i < qMin(5, int(campos.size())) && i < cajas.size(); ++i)
        ctl<QLineEdit>(cajas.at(i))->setText(campos.at(i));
}

// Opens the drawer frame over the working area and loads its state.
void frmOtrasOpciones::cmd_AperturaCajon_Click()
{
    QWidget *cajon = control(QStringLiteral("frAperturaCajon"));
    cajon->show();
    cajon->raise();
    CargarDatosApertura();
}

void frmOtrasOpciones::CargarDatosApertura()
{
    // Read on each opening, so a printer added elsewhere shows up without reopening the screen.
    const AperturaCajon::ImpresoraTickets t = LeerImpresoraTickets();
    QWidget *panel = control(QStringLiteral("frAP"));
    QWidget *mensaje = control(QStringLiteral("frMensaje"));
    // One way out at a time: the notice has its own button, which closes the frame as well.
    QWidget *salir = control(QStringLiteral("cmd_SalirCajon"));
    // Without a ticket printer, the notice and its own exit replace the panel and cmd_SalirCajon.
    if (!t.existe) {
        panel->hide();
        salir->hide();
        mensaje->show();
        mensaje->raise();
        return;
    }
    const std::pair<const char *, const char *> exactos[] = {{"COM1:", "opt_Com1"},
                                                             {"COM2:", "opt_Com2"},
                                                             {"COM3:", "opt_Com3"},
                                                             {"COM4:", "opt_Com4"},
                                                             {"LPT1:", "opt_LPT1"},
                                                             {"LPT2:", "opt_LPT2"},
                                                             {"USB", "opt_USB"}};
    // Only exact port texts are matched here. The port text is also set directly, because checking
    // an option that is already checked emits no toggled and would leave m_puertoSeleccionado
    // empty.
    for (const auto &[puerto, opcion] : exactos)
        if (t.puerto == QLatin1String(puerto)) {
            seleccionarPuerto(QLatin1String(opcion));
            m_puertoSeleccionado = QLatin1String(puerto);
        }
    // An empty stored port with the design choice COM 1 still checked gives "COM1:", for the same
    // reason.
    if (t.puerto.isEmpty() && ctl<QRadioButton>(QStringLiteral("opt_Com1"))->isChecked())
        m_puertoSeleccionado = QStringLiteral("COM1:");
    mensaje->hide();
    panel->show();
    salir->show();
    // With several ticket printers the user is warned which code the drawer settings apply to.
    if (t.cuantas > 1)
        Platform::current().dialogs().message(
            QStringLiteral("Este terminal tiene %1 impresoras de tickets. La apertura del cajon "
                           "se configura en la de codigo %2.")
                .arg(t.cuantas)
                .arg(t.codigo),
            QStringLiteral("Configuracion Apertura Cajetin"),
            Dialogs::Icon::Warning,
            this);
}

void frmOtrasOpciones::OcultarCajon()
{
    control(QStringLiteral("frAperturaCajon"))->hide();
}

// Drawer notices are information notices, or critical ones when error is set.
void frmOtrasOpciones::avisoCajon(const QString &texto, const QString &titulo, bool error)
{
    Platform::current().dialogs().message(
        texto, titulo, error ? Dialogs::Icon::Critical : Dialogs::Icon::Information, this);
}

// The USB save and the port saves word the missing-printer notice differently.
void frmOtrasOpciones::avisoSinImpresora(bool usb)
{
    avisoCajon(
        usb ? QStringLiteral("Antes de configurar la apertura de cajon tiene que dar "
                             "de alta una impresora de tickets desde configuracion.")
            : QStringLiteral("Tiene que dar de alta una impresora de tickets en este terminal"),
        usb ? QStringLiteral("Configuracion cajetin")
            : QStringLiteral("Configuracion Apertura Cajetin"),
        false);
}

// An empty result means the bytes were sent; port and printer errors come back as their text, and
// other exceptions go on to the caller.
QString
frmOtrasOpciones::enviarCajon(TipoPuerto tipo, const QString &impresora, const QByteArray &bytes)
{
    try {
        AperturaCajon::Enviar(tipo, m_puertoSeleccionado, impresora, bytes);
        return {};
    } catch (const PortError &e) {
        return e.text();
    } catch (const PrinterError &e) {
        return e.text();
    }
}

// Checks that the chosen port matches the row's kind, builds the bytes from the boxes, and hands
// them to ProbarYGuardar.
void frmOtrasOpciones::ProbarFila(const FilaCajon &fila)
{
    const auto marcado = [this](const char *opcion) {
        return ctl<QRadioButton>(QLatin1String(opcion))->isChecked();
    };
    switch (fila.puerto) {
    case TipoPuerto::Serie:
        // A serial row needs one of COM 1 to 4; any other choice stops here with a notice and
        // nothing is sent.
        if (!(marcado("opt_Com1") || marcado("opt_Com2") || marcado("opt_Com3")
              || marcado("opt_Com4"))) {
            avisoCajon(
                QStringLiteral("Para guardar esta opcion debe seleccionar un tipo de puerto serie"),
                QString(),
                false);
            return;
        }
        break;
    case TipoPuerto::Paralelo:
        if (!(marcado("opt_LPT1") || marcado("opt_LPT2"))) {
            avisoCajon(QStringLiteral(
                           "Para guardar esta opcion debe seleccionar un tipo de puerto paralelo"),
                       QString(),
                       false);
            return;
        }
        break;
    case TipoPuerto::Usb:
        if (!marcado("opt_USB")) {
            avisoCajon(QStringLiteral("Para guardar esta opcion debe seleccionar el puerto USB"),
                       QString(),
                       false);
            return;
        }
        break;
    }
    // Texts are taken from the boxes as typed, read-only rows included.
    QStringList textos;
    for (const QString &caja : fila.cajas)
        textos << ctl<QLineEdit>(caja)->text();
    // An empty result means at least one box was refused; the notice says each must be a number
    // from 0 to 255.
    const QByteArray bytes = AperturaCajon::TramaApertura(textos);
    if (bytes.isEmpty()) {
        avisoCajon(QStringLiteral("Cada casilla de la secuencia debe tener un numero entre 0 y "
                                  "255. No se ha enviado ni guardado nada."),
                   kTituloCajon,
                   true);
        return;
    }
    // The stored sequence is the box texts joined by '|'; three boxes holding 10, 20 and 30 store
    // "10|20|30". The port is the chosen one at this moment.
    ProbarYGuardar(
        fila.puerto,
        [&](const AperturaCajon::ImpresoraTickets &) { return bytes; },
        m_puertoSeleccionado,
        textos.join(QLatin1Char('|')),
        AperturaCajon::TipoGuardado(fila.puerto));
}

// Sends a trial opening and stores the sequence in one guarded save, then tells the user the
// outcome.
void frmOtrasOpciones::ProbarYGuardar(
    TipoPuerto tipo,
    const std::function<std::optional<QByteArray>(const AperturaCajon::ImpresoraTickets &)> &trama,
    const QString &puerto,
    const QString &secuencia,
    const QString &tipoGuardado)
{
    enum class Fin { Guardada, SinImpresora, SinEnviar };
    // Stays SinImpresora unless a send fails or the store succeeds, so a store that returns false
    // is reported as a missing printer.
    Fin fin = Fin::SinImpresora;
    QString fallo;
    const QString terminal = Globales().NombreTerminal;
    // One save from the printer's reading to the store: a loss at any of its statements leaves
    // the frame as the user left it, unless the sequence may have been stored; then it shows
    // the stored one.
    if (!GuardarTecleado(
            *this,
            QStringLiteral("frmOtrasOpciones_GuardarSecuencia"),
            [&] {
                // The printer is read inside the save, so what is sent goes to the printer present
                // now.
                const AperturaCajon::ImpresoraTickets t = LeerImpresoraTickets();
                if (!t.existe)
                    return;
                // A trama without a value sends nothing and goes straight to the store.
                if (const std::optional<QByteArray> bytes = trama(t)) {
                    fallo = enviarCajon(tipo, t.impresora, *bytes);
                    // A failed send stops before the store, so the stored sequence stays the
                    // previous one.
                    if (!fallo.isEmpty()) {
                        fin = Fin::SinEnviar;
                        return;
                    }
                }
                // Stored under this terminal with the given port, sequence and type text; Guardada
                // only when the store reports success.
                if (AperturaCajon::GuardarSecuencia(
                        Conexion(), terminal, puerto, secuencia, tipoGuardado))
                    fin = Fin::Guardada;
            },
            [this] { CargarSecuenciaGuardada(); }))
        return;
    switch (fin) {
    case Fin::Guardada:
        avisoCajon(QStringLiteral("Su secuencia ha sido guardada"), kTituloCajon, false);
        break;
    case Fin::SinImpresora:
        avisoSinImpresora(tipo == TipoPuerto::Usb);
        break;
    case Fin::SinEnviar:
        avisoCajon(fallo + QStringLiteral("\nNo se ha guardado la secuencia."), kTituloCajon, true);
        break;
    }
}

// Stores the standard USB opening: port "USB", an empty sequence and type "usb". The bytes sent
// come from LineaUsbEstandar for the printer's font value.
void frmOtrasOpciones::cmdUsb_Click()
{
    if (!ctl<QRadioButton>(QStringLiteral("opt_USB"))->isChecked()) {
        avisoCajon(QStringLiteral("Para guardar esta opcion debe seleccionar un puerto USB"),
                   QString(),
                   false);
        return;
    }
    // A printer without a name in the system prints nothing; its row is stored all the same.
    ProbarYGuardar(
        TipoPuerto::Usb,
        [](const AperturaCajon::ImpresoraTickets &t) -> std::optional<QByteArray> {
            if (t.impresora.isEmpty())
                return std::nullopt;
            return AperturaCajon::LineaUsbEstandar(t.fuente);
        },
        QStringLiteral("USB"),
        QString(),
        QStringLiteral("usb"));
}

// ---------------------------------------------------------------------------------------------
// Opening and kitchen hours

void frmOtrasOpciones::AbrirHorario(int tipo)
{
    // Shows the hours dialog for the given type, filled with this computer's stored hours.
    QWidget *horario = control(QStringLiteral("frHorario"));
    QWidget *panel = control(QStringLiteral("fr_OtrasOpciones"));
    // Over the right-hand column of tiles.
    horario->move(control(QStringLiteral("Boton_SM3"))->mapTo(panel, QPoint(0, 0)));
    // Kept for the Aceptar step, which stores the hours under the type the dialog was opened for.
    m_tipoHorario = tipo;
    // Boxes keep the last hours shown when no row is found, possibly those of the other type.
    CargarHorarios();
    PonerCaptionControl(*this, control(QStringLiteral("Label38")), Horarios::Titulo(tipo));
    horario->show();
    horario->raise();
    auto *desde = ctl<QComboBox>(QStringLiteral("txtDesde"));
    // Focus goes to the "Desde" box with its text selected, so typing replaces it.
    desde->setFocus(Qt::OtherFocusReason);
    desde->lineEdit()->selectAll();
}

void frmOtrasOpciones::CargarHorarios()
{
    // Without this computer's row the boxes keep what they show.
    const std::optional<Horarios::Rango> rango
        = Horarios::LeerHorario(Conexion(), Globales().Identificador1, m_tipoHorario);
    if (!rango)
        return;
    ctl<QComboBox>(QStringLiteral("txtDesde"))->setEditText(rango->desde);
    ctl<QComboBox>(QStringLiteral("txtHasta"))->setEditText(rango->hasta);
}

// Index 1 only hides the dialog. Index 0 checks both hours, stores them in normal form, and hides
// the dialog once stored.
void frmOtrasOpciones::cmdHorario_Click(int indice)
{
    QWidget *horario = control(QStringLiteral("frHorario"));
    if (indice != 0) {
        horario->hide();
        return;
    }
    auto *cajaDesde = ctl<QComboBox>(QStringLiteral("txtDesde"));
    auto *cajaHasta = ctl<QComboBox>(QStringLiteral("txtHasta"));
    // Shows the notice and puts the focus back on the box at fault with its text selected, so the
    // user can type again.
    const auto refusar = [this](QComboBox *caja, const QString &texto) {
        Platform::current().dialogs().message(
            texto, QStringLiteral("Hora valida"), Dialogs::Icon::Critical, this);
        caja->setFocus(Qt::OtherFocusReason);
        caja->lineEdit()->selectAll();
    };
    // Form is checked first, "Desde" before "Hasta"; a refused form keeps the dialog open.
    if (!Horarios::EsFormatoHora(cajaDesde->currentText())) {
        refusar(cajaDesde, QStringLiteral("La hora desde no es valida, recuerde HH:MM"));
        return;
    }
    if (!Horarios::EsFormatoHora(cajaHasta->currentText())) {
        refusar(cajaHasta, QStringLiteral("La hora hasta no es valida, recuerde HH:MM"));
        return;
    }
    // A text of the right form with a long hour ("012:30") is refused too, but the dialog
    // closes on it, keeping what was typed.
    if (!Horarios::EsHoraValida(cajaDesde->currentText())
        || !Horarios::EsHoraValida(cajaHasta->currentText())) {
        Platform::current().dialogs().message(
            QStringLiteral("Ingrese una hora valida"), QString(), Dialogs::Icon::Critical, this);
        horario->hide();
        return;
    }
    // Converted to the stored form and written back into both boxes before saving, so the boxes
    // show what is stored.
    const QString desde = Horarios::HoraGuardada(cajaDesde->currentText());
    const QString hasta = Horarios::HoraGuardada(cajaHasta->currentText());
    cajaHasta->setEditText(hasta);
    cajaDesde->setEditText(desde);
    bool guardado = false;
    // Not stored, the dialog stays with the hours typed, to be accepted again. Should the
    // connection go with the answer, the boxes show the hours the database holds.
    if (!GuardarTecleado(
            *this,
            QStringLiteral("frmOtrasOpciones_cmdHorario_Click"),
            [&] {
                guardado = Horarios::GuardarHorario(
                    Conexion(), Globales().Identificador1, m_tipoHorario, desde, hasta);
            },
            [this] { CargarHorarios(); }))
        return;
    // No matching Entradas row: the dialog stays open with the hours typed.
    if (!guardado) {
        Platform::current().dialogs().message(
            QStringLiteral("No se encuentra la configuracion de este equipo (tabla Entradas). "
                           "El horario no se ha guardado."),
            Horarios::Titulo(m_tipoHorario),
            Dialogs::Icon::Critical,
            this);
        return;
    }
    // Hidden only when the hours were stored.
    horario->hide();
}
