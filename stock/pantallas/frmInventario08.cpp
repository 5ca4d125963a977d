/*
 * A screen for counting one product at a time. It is built from its own controls plus the shared
 * product-search panel, and reacts when the panel chooses or drops a line by showing or clearing
 * the product's name and warehouse stock. Aceptar validates the typed units, confirms that the
 * product can be found, asks for confirmation and posts an inventory movement through
 * RegistroStock. The single instance hangs under the stock menu. Each opening clears the panel and
 * searches again; each activation shows the panel.
 */
#include "frmInventario08.h"

#include "CargaPantalla.h"
#include "Conexion.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "RegistroStock.h"
#include "Utilidades.h"
#include "frmAviso.h"
#include "frmMenu.h"
#include "frmRegularizacionStock.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// A QPointer, so once the form is destroyed this reads as null and the next call to Inventario08
// builds a fresh screen.
QPointer<frmInventario08> g_inventario;

// Both the label reset and the figure display start from this prefix, so the label never keeps a
// number from an earlier product.
const QString kStockAlmacen = QStringLiteral("Stock Almacen: ");

// Used for the two input checks in Aceptar; the posting results go through AvisarResultadoRegistro
// instead.
void mensaje(QWidget *parent, const QString &texto)
{
    Platform::current().dialogs().message(
        texto, QStringLiteral("Stock"), Dialogs::Icon::Information, parent);
}

} // namespace

frmInventario08 &Inventario08()
{
    // Also true after the earlier instance was destroyed along with the stock menu, not only on
    // the first call.
    if (!g_inventario)
        g_inventario = new frmInventario08(MenuStock());
    return *g_inventario;
}

frmInventario08::frmInventario08(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmInventario08");
    diseno.caption = QStringLiteral("Stock");
    diseno.width = 15360;
    diseno.height = 11280;
    diseno.backColor = 0xE0E0E0;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    const unsigned boton = ControlFlag::Graphical;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "lbl_titulo", .kind = ControlKind::Label, .caption = "INVENTARIO DE PRODUCTOS", .left = 4335,
         .top = 195, .width = 6700, .height = 420, .font = {verdana, 15.75}, .flags = ControlFlag::Transparent},
    };
    // The search panel's controls join this list so the single build call below creates them
    // together with this form's own controls.
    c += PanelBusquedaProducto::diseno(1005, 8325);
    c += {
        {.name = "frBotones", .kind = ControlKind::Frame, .left = 9675, .top = 1005, .width = 5610, .height = 5670,
         .flags = ControlFlag::NoBorder},
        {.name = "lblNombreProducto", .kind = ControlKind::Label, .container = "frBotones", .left = 135, .top = 165,
         .width = 5340, .height = 390, .font = {verdana, 14.25}, .foreColor = 0x000080,
         .flags = ControlFlag::Transparent},
        {.name = "lblStockActual", .kind = ControlKind::Label, .container = "frBotones", .caption = "Stock Almacen: ",
         .left = 180, .top = 630, .width = 5280, .height = 390, .font = {verdana, 14.25},
         .flags = ControlFlag::Transparent | ControlFlag::Centred},
        {.name = "Frame2", .kind = ControlKind::Frame, .container = "frBotones", .left = 1260, .top = 1230,
         .width = 3195, .height = 1125, .flags = ControlFlag::NoBorder},
        {.name = "Label1", .kind = ControlKind::Label, .container = "Frame2", .caption = "Unidades a inventariar:",
         .left = 90, .top = 90, .width = 3015, .height = 300, .font = {verdana, 9.75, true},
         .flags = texto | ControlFlag::Centred, .index = 0},
        {.name = "Text_Unidades", .kind = ControlKind::TextBox, .container = "Frame2", .left = 165, .top = 480,
         .width = 2850, .height = 525, .font = {verdana, 20.25, true}, .backColor = 0x00FFFF,
         .flags = ControlFlag::NoBorder | ControlFlag::Centred},
        {.name = "Label4", .kind = ControlKind::Label, .container = "frBotones", .caption = "Observaciones del conteo",
         .left = 165, .top = 2445, .width = 5280, .height = 300, .font = {verdana, 9.75}, .flags = texto},
        {.name = "Text5", .kind = ControlKind::TextBox, .container = "frBotones", .left = 165, .top = 2790,
         .width = 5355, .height = 345, .font = {verdana, 9.75}, .flags = ControlFlag::NoBorder},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "frBotones", .left = 75, .top = 3180,
         .width = 5475, .height = 2430, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
        {.name = "Label2", .kind = ControlKind::Label, .container = "Frame1",
         .caption = "Al realizar el inventario de forma automatica se pondra a cero la cantidad que tiene en "
                    "cocina y barra.",
         .left = 120, .top = 120, .width = 5235, .height = 900, .font = {verdana, 9},
         .flags = texto | ControlFlag::Centred},
        {.name = "Label3", .kind = ControlKind::Label, .container = "Frame1",
         .caption = "Recuerde que los movimientos a cocina y a barra el programa los realiza de forma automatica "
                    "en el momento de la venta con los productos elaborados y productos genericos.",
         .left = 120, .top = 1080, .width = 5235, .height = 1230, .font = {verdana, 9},
         .flags = texto | ControlFlag::Centred},
        {.name = "cmd_ayuda", .kind = ControlKind::CommandButton, .left = 9825, .top = 6840, .width = 1035,
         .height = 1110, .flags = boton, .toolTip = "Ayuda"},
        {.name = "btnAceptar", .kind = ControlKind::CommandButton, .caption = "Aceptar", .left = 11535, .top = 6840,
         .width = 1800, .height = 1110, .font = {verdana, 9.75, true}, .flags = boton},
        {.name = "btnSalir", .kind = ControlKind::CommandButton, .left = 13305, .top = 6840, .width = 1830,
         .height = 1110, .flags = boton},
    };
    // clang-format on
    build(diseno, c);

    OpcionesPanelBusqueda opciones;
    // Read each time the panel asks, so a change to the global decimals setting applies without
    // rebuilding the screen.
    opciones.decimales = [] { return GlobalesDeStock().NumeroDecimales; };
    // Enter in the panel posts exactly as the Aceptar button does.
    opciones.enter = [this] { btnAceptar_Click(); };
    opciones.lineaElegida
        = [this](const QString &codigo, const QString &nombre) { elegirLinea(codigo, nombre); };
    // When the panel drops its line, the name is emptied and the stock label goes back to the bare
    // prefix.
    opciones.lineaSoltada = [this] {
        ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
        ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(kStockAlmacen);
    };
    m_panel = new PanelBusquedaProducto(this, std::move(opciones));
    // The shared helper sets the help, accept and exit pictures. This form has no BtnBusClie, so
    // the exit picture lands on btnSalir.
    frmRegularizacionStock::ponerDibujos(*this, control(QStringLiteral("btnAceptar")));
    onClick(QStringLiteral("btnAceptar"), &frmInventario08::btnAceptar_Click);
    onClick(QStringLiteral("cmd_ayuda"),
            [] { AbrirAyuda(QStringLiteral("a_inventariostock.html")); });
    onClick(QStringLiteral("btnSalir"), [this] { unload(); });
}

void frmInventario08::obtenerStock(const QString &codigo, double &stock, double &stockinterno)
{
    // Both outputs are zeroed first, so a missing product or a null column leaves 0 rather than
    // whatever the caller passed in.
    stock = 0;
    stockinterno = 0;
    const Recordset rs = Conexion().query(
        QStringLiteral("select stock, stockconsumointerno from Productos where Codigo = ?"),
        {codigo});
    if (rs.isEmpty())
        return;
    // Each column is checked on its own: a null kitchen and bar figure does not stop the warehouse
    // figure from being read.
    if (!rs.isNull(QStringLiteral("stock")))
        stock = RedondearStock(rs.value(QStringLiteral("stock")).toDouble());
    if (!rs.isNull(QStringLiteral("stockconsumointerno")))
        stockinterno = RedondearStock(rs.value(QStringLiteral("stockconsumointerno")).toDouble());
}

void frmInventario08::Form_Load()
{
    CargaPantalla carga(*this, DatosCargaStock());
    carga.colores().traduccion().escalado();
    // The whole screen.
    carga.paso([this] { move(0, 0); });
    // A fresh opening: empty boxes and no line chosen from the last time it was open.
    carga.paso([this] {
        m_panel->limpiarcajas();
        m_panel->quitarSeleccion();
    });
    // The search runs after the boxes are emptied, so it does not use filter text left over from
    // the last opening.
    carga.paso([this] { m_panel->Buscar(); });
    carga.terminar();
}

void frmInventario08::Form_Activate()
{
    // Only shows the panel; unlike the regularization screen, the search is not repeated on every
    // activation.
    m_panel->Mostrar();
}

void frmInventario08::elegirLinea(const QString &codigo, const QString &nombre)
{
    // The product shows with its own figure or not at all.
    auto *nombreProducto = ctl<QLabel>(QStringLiteral("lblNombreProducto"));
    auto *stockActual = ctl<QLabel>(QStringLiteral("lblStockActual"));
    nombreProducto->clear();
    stockActual->setText(kStockAlmacen);
    double stock = 0;
    double interno = 0;
    // The kitchen and bar figure is read here but not shown; only the warehouse stock reaches the
    // label.
    obtenerStock(codigo, stock, interno);
    nombreProducto->setText(RecortarNombre(nombre, 30));
    stockActual->setText(kStockAlmacen + Platform::current().formats().text(stock));
    // Focus moves to the units box so the count can be typed straight after choosing the product.
    m_panel->Text_Unidades()->setFocus(Qt::OtherFocusReason);
}

void frmInventario08::btnAceptar_Click()
{
    QLineEdit *unidades = m_panel->Text_Unidades();
    // The checks run in order: empty units, no product chosen, a number that does not parse, a
    // product RegistroStock cannot find, and then the confirmation. The first one that fails stops
    // the method.
    if (unidades->text().isEmpty()) {
        mensaje(this, QStringLiteral("Es necesario indicar la cantidad en almacen."));
        return;
    }
    const QString codigo = m_panel->codigoElegido();
    if (codigo.isEmpty()) {
        mensaje(this, QStringLiteral("Primero debe seleccionar un producto"));
        return;
    }
    // Any valid number passes. There is no comparison against the stock shown, unlike
    // regularization mode 0.
    const std::optional<double> q = Formats::toTypedDecimal(unidades->text());
    if (!q) {
        AvisarResultadoRegistro({EstadoRegistro::CantidadNoValida}, {}, this);
        return;
    }
    RegistroStock registro(Conexion(), GlobalesDeStock().CodigoTienda);
    bool existe = false;
    // If ComprobarRegistro returns false, the method stops and nothing is posted.
    if (!ComprobarRegistro(*this, QStringLiteral("frmInventario08_Aceptar"), [&] {
            existe = registro.BuscarProducto(codigo, TipoMovimiento::Inventario).has_value();
        }))
        return;
    if (!existe) {
        AvisarResultadoRegistro({EstadoRegistro::ProductoNoEncontrado}, {}, this);
        return;
    }
    // The confirmation shows the units as typed rather than the parsed value, and covers the
    // result list together with the frBotones panel.
    PreguntaAviso pregunta{
        .linea1 = QStringLiteral("ESTA HACIENDO UN INVENTARIO DE PRODUCTO"),
        .linea2 = RecortarNombre(m_panel->nombreElegido(), 20),
        .linea3 = QStringLiteral("CANTIDAD = ") + unidades->text(),
        .COLORFondo = QString(),
        .lugar = frmRegularizacionStock::lugarAviso(*this, QStringLiteral("frBotones"))};
    if (!PreguntarAviso(pregunta, this))
        return;
    // The name is taken before posting because the callback below needs it to show the product
    // again.
    const QString nombre = m_panel->nombreElegido();
    // The count's remark is kept with it. Perhaps counted: the product's stock as the database
    // holds it.
    if (!AvisarResultadoRegistro(
            registro.Registrar(MovimientoStock::inventario(codigo, *q, m_panel->Text5()->text())),
            QStringLiteral("frmInventario08_Aceptar"),
            this,
            [this, codigo, nombre] { elegirLinea(codigo, nombre); }))
        return;
    // After a successful posting the units box and the stock figure are cleared, but the product
    // name stays on screen.
    unidades->clear();
    ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(kStockAlmacen);
}
