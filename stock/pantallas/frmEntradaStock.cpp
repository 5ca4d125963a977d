/*
 * This is a goods-in screen for supplier orders. It opens on a choice panel. "With an order" hides
 * that panel and reveals the supplier tiles, which are paged, and the grids of pending or closed
 * orders. "Without an order" hands over to the regularisation screen in direct-entry mode.
 * Clicking an order loads its lines into the details grid. Clicking a pending order's line opens a
 * quantity panel with an on-screen keypad. Saving confirms through PreguntarAviso, posts the entry
 * through RegistroStock, and updates the line's received units and the total cost. verCerrados,
 * proveedorSeleccionado, m_pedidoActual, m_filaActual and m_cajaActiva carry the state between
 * these steps.
 */
#include "frmEntradaStock.h"

#include "frmRegularizacionStock.h"

#include "CargaPantalla.h"
#include "ColocarElemento.h"
#include "Conexion.h"
#include "Connection.h"
#include "Dialect.h"
#include "DibujosStock.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "GridModel.h"
#include "GridView.h"
#include "ModificarTamanos.h"
#include "PanelBusquedaProducto.h"
#include "Pictures.h"
#include "Platform.h"
#include "Recordset.h"
#include "Regional.h"
#include "RegistroStock.h"
#include "Utilidades.h"
#include "VbColor.h"
#include "frmAviso.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

// The form name, used both as the design's name and as the name the screen is known by.
const QString kForm = QStringLiteral("frmEntradaStock");
const QString kTituloDetalles = QStringLiteral("DETALLES DEL PEDIDO");
// The order state that means closed. Pending orders are all others, including those with a null or
// empty state.
const QString kEstadoCerrado = QStringLiteral("2");
// The place name under which every check and result of an entry is reported.
const QString kDondeEntrada = QStringLiteral("frmEntradaStock_btnAceptar");
constexpr qint64 RojoClaro = 0xC0C0FF;  // ordered, nothing in yet
constexpr qint64 VerdeClaro = 0xC0FFC0; // something received
constexpr qint64 GrisCabecera = 0xE0E0E0;
// The back colour of the first tile on every page and of tile 0 in the design.
constexpr qint64 AzulMosaico = 0xFF0000;
// There are ten keypad keys, digits 0 to 9, each at its own index of btnNumericoCantidad.
constexpr int NumeroTeclas = 10;

// Colours of the tiles after the first, by the number of tiles already on the page.
const qint64 kColoresMosaico[]
    = {0x808080, 0xC0, 0x40C0, 0xC0C0, 0xC000, 0xC0C000, 0xC00000, 0xC000C0};

// clang-format off
const QVector<GridColumn> kColumnasPendientes = {
    {"cod", "Nro.Pedido", 1000, Qt::AlignHCenter},
    {"fecha", "Fecha Pedido", 1500, Qt::AlignHCenter},
    {"nombre", "Proveedor", 4000, Qt::AlignHCenter},
    {"total", "Total Pedido", 1500, Qt::AlignHCenter},
    {"proveedor", "Proveedor", 0, Qt::AlignLeft, {}, true},
};
// Closed orders have no supplier columns; the chosen supplier filters this list instead.
const QVector<GridColumn> kColumnasCerrados = {
    {"cod", "Numero Pedido", 2500, Qt::AlignHCenter},
    {"fecha", "Fecha Pedido", 2500, Qt::AlignHCenter},
    {"total", "Importe Total Pedido", 2500, Qt::AlignHCenter},
};
// Cells are addressed by column name. The hidden producto column carries the code used for
// posting, and entrada and coste feed the total cost.
const QVector<GridColumn> kColumnasDetalles = {
    {"nombre", "Producto", 5650, Qt::AlignLeft},
    {"unidades", "Uds. Pedidas", 1500, Qt::AlignHCenter},
    {"importe", "Importe", 1500, Qt::AlignHCenter, "#,##0.00"},
    {"entrada", "Entrada", 1500, Qt::AlignHCenter},
    {"coste", "coste unitario", 1500, Qt::AlignHCenter},
    {"producto", "codprod", 0, Qt::AlignHCenter, {}, true},
};
// clang-format on

// The design widths at the screen's scale: scaling leaves a grid's columns alone.
void anchosColumnas(GridView *g)
{
    // Without a known proportion, the design widths are used as they are. For example, a
    // proportion of 1.25 turns a 4000-twip column into 5000 twips.
    const double proporcion = ProporcionAncho > 0 ? ProporcionAncho : 1.0;
    const QVector<GridColumn> &columnas = g->gridModel()->columns();
    for (int i = 0; i < columnas.size(); ++i)
        g->setColumnWidthTwips(i, int(std::lround(columnas.at(i).width * proporcion)));
}

void colorCabecera(GridView *g, qint64 fondo)
{
    // Every header colouring also re-applies the scaled widths. The loaders call this after each
    // clear, so each reload ends with the scaled widths.
    anchosColumnas(g);
    // The captions in the rows' letter size as scaled, so they fit the scaled columns.
    g->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: black; font-weight: normal; font-size: "
                       "%1pt; background-color: %2; }")
            .arg(g->font().pointSizeF())
            .arg(VbColor::toQColor(fondo).name()));
}

// Null cells count as 0 in the sums and comparisons below.
double valorOCero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

// The constructor builds the whole layout from one table, then wires the clicks, the keypad keys
// and the event filters. Colours, scaling and positions are left to Form_Load.
frmEntradaStock::frmEntradaStock(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = kForm;
    diseno.caption = QStringLiteral("Entrada de Stock");
    diseno.width = 15360;
    diseno.height = 11430;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    const unsigned centrado = texto | ControlFlag::Centred;
    const unsigned marco = ControlFlag::NoBorder;
    const unsigned boton = ControlFlag::Graphical;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15360, .height = 600, .flags = marco},
        {.name = "lblTitulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "ENTRADA DE STOCK",
         .left = 180, .top = 90, .width = 9000, .height = 420, .font = {verdana, 15.75, true}, .flags = texto},

        {.name = "panelProveedor", .kind = ControlKind::Frame, .left = 15, .top = 630, .width = 15225, .height = 2760, .flags = marco},
        {.name = "Label1", .kind = ControlKind::Label, .container = "panelProveedor", .caption = "Seleccione el Proveedor",
         .left = 75, .top = 30, .width = 6000, .height = 375, .font = {verdana, 14.25}, .flags = texto},
        {.name = "cmdTodosProveedores", .kind = ControlKind::CommandButton, .container = "panelProveedor",
         .caption = "Todos los proveedores", .left = 11250, .top = 15, .width = 3750, .height = 375,
         .font = {verdana, 9, true}, .flags = ControlFlag::Hidden},
        {.name = "shpProveedores", .kind = ControlKind::Shape, .container = "panelProveedor", .left = 75, .top = 405,
         .width = 14925, .height = 2280},
        {.name = "picProveedor", .kind = ControlKind::PictureBox, .container = "panelProveedor", .left = 765, .top = 510,
         .width = 1215, .height = 1080, .backColor = AzulMosaico, .flags = marco, .index = 0},
        {.name = "lblProveedorImagen", .kind = ControlKind::Label, .container = "panelProveedor", .left = 765,
         .top = 1590, .width = 1215, .height = 660, .font = {verdana, 8.25}, .flags = centrado, .index = 0},
        {.name = "pic_AtrasProveedor", .kind = ControlKind::Image, .container = "panelProveedor", .left = 120,
         .top = 2340, .width = 465, .height = 285},
        {.name = "lbl_AtrasProveedor", .kind = ControlKind::Label, .container = "panelProveedor", .left = 15,
         .top = 2280, .width = 700, .height = 420, .flags = ControlFlag::Transparent},
        {.name = "pic_SiguienteProveedor", .kind = ControlKind::Image, .container = "panelProveedor", .left = 14415,
         .top = 2340, .width = 465, .height = 285},
        {.name = "lbl_SiguienteProveedor", .kind = ControlKind::Label, .container = "panelProveedor", .left = 14310,
         .top = 2280, .width = 700, .height = 420, .flags = ControlFlag::Transparent},

        {.name = "frPedidos", .kind = ControlKind::Frame, .left = 30, .top = 3435, .width = 15225, .height = 6465, .flags = marco},
        {.name = "lblNombreProveedor", .kind = ControlKind::Label, .container = "frPedidos", .left = 45, .top = 45,
         .width = 15135, .height = 375, .font = {verdana, 15.75}, .flags = centrado},
        {.name = "cmdPendientes", .kind = ControlKind::CommandButton, .container = "frPedidos",
         .caption = "PEDIDOS PENDIENTES DE ENTREGA", .left = 30, .top = 510, .width = 7215, .height = 765,
         .font = {verdana, 15.75}},
        {.name = "cmdCerrados", .kind = ControlKind::CommandButton, .container = "frPedidos",
         .caption = "VER PEDIDOS CERRADOS / ENTREGADOS", .left = 7245, .top = 510, .width = 7950, .height = 765,
         .font = {verdana, 15.75}},
        {.name = "grid_pedidosGen", .kind = ControlKind::Grid, .container = "frPedidos", .left = 3195, .top = 1305,
         .width = 8160, .height = 4695, .font = {verdana, 9}, .columns = kColumnasPendientes},
        {.name = "grid_Pedidos", .kind = ControlKind::Grid, .container = "frPedidos", .left = 3195, .top = 1305,
         .width = 8160, .height = 4695, .font = {verdana, 9}, .flags = ControlFlag::Hidden,
         .columns = kColumnasCerrados},
        {.name = "Label5", .kind = ControlKind::Label, .container = "frPedidos",
         .caption = "Para ver los detalles haga un click sobre el pedido", .left = 3195, .top = 6060,
         .width = 8160, .height = 300, .font = {verdana, 8.25}, .flags = centrado},

        {.name = "frDetalles", .kind = ControlKind::Frame, .left = 45, .top = 3435, .width = 15225, .height = 6435,
         .flags = marco | ControlFlag::Hidden},
        {.name = "Label3", .kind = ControlKind::Label, .container = "frDetalles", .caption = kTituloDetalles,
         .left = 45, .top = 45, .width = 15135, .height = 375, .font = {verdana, 12, true}, .flags = centrado},
        {.name = "Label2", .kind = ControlKind::Label, .container = "frDetalles",
         .caption = "Para realizar una entrada de un producto haga click sobre el producto", .left = 195,
         .top = 450, .width = 11850, .height = 300, .font = {verdana, 8.25}, .flags = texto},
        {.name = "grid_DetallesPedido", .kind = ControlKind::Grid, .container = "frDetalles", .left = 195, .top = 780,
         .width = 11850, .height = 5130, .font = {"Tahoma", 9, true}, .columns = kColumnasDetalles},
        {.name = "Label10", .kind = ControlKind::Label, .container = "frDetalles", .caption = "Coste total:",
         .left = 12300, .top = 780, .width = 2800, .height = 450, .font = {verdana, 14.25}, .foreColor = 0xFFFFFF,
         .flags = texto},
        {.name = "lblCosteTotal", .kind = ControlKind::Label, .container = "frDetalles", .left = 12300, .top = 1260,
         .width = 2800, .height = 600, .font = {verdana, 20.25}, .foreColor = 0xFFFFFF,
         .flags = ControlFlag::Transparent | ControlFlag::RightAligned},
        {.name = "cmd_DejarPedidoAbierto", .kind = ControlKind::CommandButton, .container = "frDetalles",
         .caption = "Dejar Pedido Abierto", .left = 12300, .top = 4095, .width = 2800, .height = 1215,
         .font = {verdana, 9.75, true}, .flags = boton},
        {.name = "shpLeyenda", .kind = ControlKind::Shape, .container = "frDetalles", .left = 195, .top = 6015,
         .width = 300, .height = 300, .backColor = RojoClaro, .index = 0},
        {.name = "lblLeyenda", .kind = ControlKind::Label, .container = "frDetalles", .caption = "Productos Pedidos",
         .left = 555, .top = 6015, .width = 2500, .height = 300, .font = {verdana, 8.25}, .flags = texto, .index = 0},
        {.name = "shpLeyenda", .kind = ControlKind::Shape, .container = "frDetalles", .left = 3200, .top = 6015,
         .width = 300, .height = 300, .backColor = VerdeClaro, .index = 1},
        {.name = "lblLeyenda", .kind = ControlKind::Label, .container = "frDetalles", .caption = "Productos con entrada",
         .left = 3560, .top = 6015, .width = 3000, .height = 300, .font = {verdana, 8.25}, .flags = texto, .index = 1},

        // The choice panel covers the supplier and orders panels until an order is asked for.
        {.name = "frPrincipal", .kind = ControlKind::Frame, .left = 15, .top = 630, .width = 15285, .height = 9240,
         .flags = marco},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "frPrincipal", .left = 1590, .top = 1095,
         .width = 12060, .height = 6735, .flags = marco},
        {.name = "lblPregunta", .kind = ControlKind::Label, .container = "Frame1",
         .caption = "¿Como desea realizar la entrada del producto?", .left = 240, .top = 900, .width = 11580,
         .height = 1200, .font = {verdana, 18, true}, .foreColor = 0xFFFFFF, .flags = centrado},
        {.name = "lblPPrev", .kind = ControlKind::CommandButton, .container = "Frame1", .caption = "Con pedido previo",
         .left = 1860, .top = 2595, .width = 8580, .height = 1215, .font = {verdana, 18, true}},
        {.name = "lblsinPed", .kind = ControlKind::CommandButton, .container = "Frame1", .caption = "Sin pedido previo",
         .left = 1860, .top = 3780, .width = 8580, .height = 1215, .font = {verdana, 18, true}},

        {.name = "cmd_cerrarPedido", .kind = ControlKind::CommandButton, .caption = "Cerrar Pedido", .left = 30,
         .top = 10020, .width = 3600, .height = 1215, .font = {verdana, 14.25, true}, .flags = ControlFlag::Hidden},
        {.name = "cmd_ayuda", .kind = ControlKind::CommandButton, .left = 12240, .top = 10020, .width = 1215,
         .height = 1215, .flags = boton, .toolTip = "Ayuda"},
        {.name = "cmd_salir", .kind = ControlKind::CommandButton, .left = 13560, .top = 10020, .width = 1680,
         .height = 1215, .flags = boton},

        {.name = "fraCantidad", .kind = ControlKind::Frame, .left = 240, .top = 4500, .width = 12555, .height = 4440,
         .backColor = 0xE0E0E0, .flags = ControlFlag::Hidden},
        {.name = "lblUdMinCompra", .kind = ControlKind::Label, .container = "fraCantidad",
         .caption = "Unidades de Entrada", .left = 330, .top = 345, .width = 2100, .height = 600,
         .font = {verdana, 9.75, true}, .flags = texto},
        {.name = "txtEntrada", .kind = ControlKind::TextBox, .container = "fraCantidad", .left = 2505, .top = 150,
         .width = 1995, .height = 915, .font = {verdana, 36}, .flags = ControlFlag::Centred},
        {.name = "lblUnidadPedir", .kind = ControlKind::Label, .container = "fraCantidad", .caption = "Nuevo Coste",
         .left = 4650, .top = 345, .width = 1450, .height = 600, .font = {verdana, 9.75, true}, .flags = texto},
        {.name = "txtCoste", .kind = ControlKind::TextBox, .container = "fraCantidad", .left = 6150, .top = 150,
         .width = 1995, .height = 1005, .font = {verdana, 36}, .flags = ControlFlag::Centred},
        {.name = "Label4", .kind = ControlKind::Label, .container = "fraCantidad",
         .caption = "Observaciones del detalle del pedido", .left = 315, .top = 1170, .width = 7830, .height = 225,
         .font = {verdana, 8.25}, .flags = texto},
        {.name = "txtObservaciones", .kind = ControlKind::TextBox, .container = "fraCantidad", .left = 315,
         .top = 1395, .width = 7830, .height = 1380, .font = {verdana, 9.75}, .flags = ControlFlag::Multiline},
        {.name = "btnAceptar", .kind = ControlKind::CommandButton, .container = "fraCantidad",
         .caption = "Guardar Entrada", .left = 315, .top = 3015, .width = 7800, .height = 1140,
         .font = {verdana, 14.25, true}, .flags = boton},
        {.name = "btnCancelar", .kind = ControlKind::CommandButton, .container = "fraCantidad", .left = 8070,
         .top = 3015, .width = 4200, .height = 1140, .flags = boton, .toolTip = "Cancelar"},
        {.name = "Frame2", .kind = ControlKind::Frame, .container = "fraCantidad", .left = 8595, .top = 120,
         .width = 3690, .height = 2685, .flags = marco},
        {.name = "cmd_BorrarCantidad", .kind = ControlKind::CommandButton, .container = "Frame2", .caption = "Borrar",
         .left = 2730, .top = 1785, .width = 930, .height = 870, .font = {verdana, 9, true}},
    };
    // 7 8 9 / 4 5 6 / 1 2 3, and a tall 0 beside the top two rows.
    for (int d = 0; d < NumeroTeclas; ++d) {
        // For digits 1 to 9, the column is (d-1)%3 and the row is 2-(d-1)/3, so 7 lands at column
        // 0, row 0 and 1 at column 0, row 2. The 0 key takes column 3 at 1755 high, and Borrar
        // sits below it at left 2730, top 1785.
        const int columna = d == 0 ? 3 : (d - 1) % 3;
        const int fila = d == 0 ? 0 : 2 - (d - 1) / 3;
        c.append({.name = "btnNumericoCantidad", .kind = ControlKind::CommandButton, .container = "Frame2",
                  .caption = QString::number(d), .left = 30 + columna * 900, .top = 15 + fila * 885,
                  .width = columna == 3 ? 930 : 870, .height = d == 0 ? 1755 : 870,
                  .font = {verdana, 20.25, true}, .index = d});
    }
    build(diseno, c);
    // clang-format on

    onClick(QStringLiteral("lblPPrev"), &frmEntradaStock::lblPPrev_Click);
    onClick(QStringLiteral("lblsinPed"), &frmEntradaStock::lblsinPed_Click);
    onClick(QStringLiteral("cmdPendientes"), &frmEntradaStock::cmdPendientes_Click);
    onClick(QStringLiteral("cmdCerrados"), &frmEntradaStock::cmdCerrados_Click);
    onClick(QStringLiteral("cmdTodosProveedores"), &frmEntradaStock::cmdTodosProveedores_Click);
    on(QStringLiteral("grid_pedidosGen"),
       &GridView::rowClicked,
       QStringLiteral("grid_pedidosGen_Click"),
       &frmEntradaStock::grid_pedidosGen_Click);
    on(QStringLiteral("grid_Pedidos"),
       &GridView::rowClicked,
       QStringLiteral("grid_Pedidos_Click"),
       &frmEntradaStock::grid_Pedidos_Click);
    on(QStringLiteral("grid_DetallesPedido"),
       &GridView::rowClicked,
       QStringLiteral("grid_DetallesPedido_Click"),
       &frmEntradaStock::grid_DetallesPedido_Click);
    for (int d = 0; d < NumeroTeclas; ++d) {
        auto *tecla = ctl<QPushButton>(QStringLiteral("btnNumericoCantidad"), d);
        // The keypad types into the box that had the focus, so it never takes it.
        tecla->setFocusPolicy(Qt::NoFocus);
        on(QStringLiteral("btnNumericoCantidad"),
           d,
           &QAbstractButton::clicked,
           QStringLiteral("btnNumericoCantidad_Click"),
           [this, d] { teclaNumerica(d); });
    }
    ctl<QPushButton>(QStringLiteral("cmd_BorrarCantidad"))->setFocusPolicy(Qt::NoFocus);
    onClick(QStringLiteral("cmd_BorrarCantidad"), &frmEntradaStock::cmd_BorrarCantidad_Click);
    onClick(QStringLiteral("btnAceptar"), &frmEntradaStock::btnAceptar_Click);
    onClick(QStringLiteral("btnCancelar"), &frmEntradaStock::cerrarPanelCantidad);
    onClick(QStringLiteral("cmd_cerrarPedido"), &frmEntradaStock::cmd_cerrarPedido_Click);
    onClick(QStringLiteral("cmd_DejarPedidoAbierto"),
            &frmEntradaStock::cmd_DejarPedidoAbierto_Click);
    onClick(QStringLiteral("cmd_ayuda"), &frmEntradaStock::cmd_ayuda_Click);
    onClick(QStringLiteral("cmd_salir"), &frmEntradaStock::cmd_salir_Click);
    // No button is auto-default, so no button becomes a default that Enter would press. Enter is
    // handled only by filtrarTecla for the two boxes.
    for (const QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(const_cast<QWidget *>(w)))
            b->setAutoDefault(false);
    // Both entry boxes are filtered: on focus, for their colours and to become the keypad target;
    // on keys, for Enter and numeric input.
    for (const char *nombre : {"txtEntrada", "txtCoste"})
        control(QString::fromLatin1(nombre))->installEventFilter(this);
    // The arrows are images and labels, not buttons, so their clicks are built from mouse events
    // in eventFilter.
    for (const char *nombre : {"pic_AtrasProveedor",
                               "lbl_AtrasProveedor",
                               "pic_SiguienteProveedor",
                               "lbl_SiguienteProveedor"})
        control(QString::fromLatin1(nombre))->installEventFilter(this);
    // Tile 0 and its label come from the design and are filtered here. Tiles added for a page get
    // their filters in crearProveedores.
    control(QStringLiteral("picProveedor"), 0)->installEventFilter(this);
    control(QStringLiteral("lblProveedorImagen"), 0)->installEventFilter(this);

    Pictures::setPicture(control(QStringLiteral("pic_AtrasProveedor")),
                         DibujosStock::estandar(QStyle::SP_ArrowLeft));
    Pictures::setPicture(control(QStringLiteral("pic_SiguienteProveedor")),
                         DibujosStock::estandar(QStyle::SP_ArrowRight));
    Pictures::setPicture(control(QStringLiteral("btnAceptar")),
                         DibujosStock::estandar(QStyle::SP_DialogSaveButton));
    Pictures::setPicture(control(QStringLiteral("btnCancelar")),
                         DibujosStock::estandar(QStyle::SP_DialogCancelButton));
    Pictures::setPicture(control(QStringLiteral("cmd_ayuda")),
                         DibujosStock::estandar(QStyle::SP_DialogHelpButton));
    Pictures::setPicture(control(QStringLiteral("cmd_salir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
}

GridView *frmEntradaStock::grid(const char *nombre) const
{
    return ctl<GridView>(QString::fromLatin1(nombre));
}

void frmEntradaStock::Form_Load()
{
    // The object outlives its closings: each opening starts on the choice panel.
    m_pedidoActual = 0;
    // -1 means no line is chosen; btnAceptar_Click checks m_filaActual against the row range.
    m_filaActual = -1;
    // The keypad has no target until a box takes focus, and teclaNumerica does nothing until then.
    m_cajaActiva = nullptr;
    control(QStringLiteral("fraCantidad"))->hide();
    control(QStringLiteral("frDetalles"))->setEnabled(true);
    control(QStringLiteral("panelProveedor"))->setEnabled(true);
    for (const char *nombre : {"cmd_ayuda", "cmd_salir"})
        control(QString::fromLatin1(nombre))->show();
    control(QStringLiteral("frPedidos"))->show();
    control(QStringLiteral("frDetalles"))->hide();

    CargaPantalla carga(*this, DatosCargaStock());
    carga.colores();
    // The three big frames take the header frame's back colour but keep their own fore colour and
    // flags.
    carga.paso([this] {
        const qint64 fondo = Form::backColour(control(QStringLiteral("frCabecera")));
        for (const char *nombre : {"frPrincipal", "frPedidos", "frDetalles"}) {
            QWidget *w = control(QString::fromLatin1(nombre));
            Form::applyColours(w, ControlKind::Frame, Form::foreColour(w), fondo, colourFlags(w));
        }
    });
    // Scaling comes after the frame colours and before every step that places things in twips, so
    // ColocarPaneles and the tiles work on scaled geometry.
    carga.escalado();
    carga.paso([this] { move(0, 0); });
    carga.paso([this] { PrepararCabeceraGridPedidos(); });
    carga.paso([this] { ColocarPaneles(); });
    carga.paso([this] { bCargarTablaDinamicaProveedores(); });
    // Each load starts the tiles at the first page with no back history.
    carga.paso([this] {
        m_inicioPagina = 0;
        m_paginasAnteriores.clear();
        crearProveedores();
    });
    carga.paso([this] {
        ponerTitulosProveedor(QString());
        // verCerrados is kept from the last opening, so the screen reopens on the same list; the
        // closed list also gets its own header colour.
        if (verCerrados) {
            cambiarcolorcabecera();
            MostrarPedidosEntregados();
        } else {
            MostrarPedidos();
        }
    });
}

// ---- Suppliers and orders ----

void frmEntradaStock::PrepararCabeceraGridPedidos()
{
    // Both order grids start with the pending button's colour, and cambiarcolorcabecera recolours
    // the closed grid.
    const qint64 fondo = Form::backColour(control(QStringLiteral("cmdPendientes")));
    colorCabecera(grid("grid_Pedidos"), fondo);
    colorCabecera(grid("grid_pedidosGen"), fondo);
}

void frmEntradaStock::PrepararCabeceraGridDetalles()
{
    colorCabecera(grid("grid_DetallesPedido"), GrisCabecera);
}

void frmEntradaStock::cambiarcolorcabecera()
{
    colorCabecera(grid("grid_Pedidos"), Form::backColour(control(QStringLiteral("cmdCerrados"))));
}

void frmEntradaStock::ColocarPaneles()
{
    // The closed grid is laid over the pending grid, the details frame over the orders frame, and
    // the choice panel over the supplier panel, each keeping its own size. Only one of each pair
    // is visible at a time.
    const QRect lista = twipsGeometry(grid("grid_pedidosGen"));
    QWidget *cerrados = grid("grid_Pedidos");
    setTwipsGeometry(cerrados, QRect(lista.topLeft(), twipsGeometry(cerrados).size()));
    QWidget *detalles = control(QStringLiteral("frDetalles"));
    setTwipsGeometry(detalles,
                     QRect(twipsGeometry(control(QStringLiteral("frPedidos"))).topLeft(),
                           twipsGeometry(detalles).size()));
    detalles->hide();
    MostrarCierre(false);
    QWidget *eleccion = control(QStringLiteral("frPrincipal"));
    setTwipsGeometry(eleccion,
                     QRect(twipsGeometry(control(QStringLiteral("panelProveedor"))).topLeft(),
                           twipsGeometry(eleccion).size()));
    eleccion->show();
    // The choice panel is raised so that it draws above the supplier and order panels it covers.
    eleccion->raise();
}

void frmEntradaStock::bCargarTablaDinamicaProveedores()
{
    m_proveedores.clear();
    // Only suppliers not marked for deletion are read, in name order; page contents follow this
    // order.
    const Recordset rs = Conexion().query(
        QStringLiteral("select codigo, nombre from proveedores where borrar = ? order by nombre"),
        {Dialect::False});
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QString codigo = rs.row(i).value(0).toString().trimmed();
        // A supplier without a code cannot be chosen: no order can name it.
        if (!codigo.isEmpty())
            m_proveedores.append({codigo, rs.row(i).value(1).toString()});
    }
}

void frmEntradaStock::quitarMosaicos()
{
    // Index 0 of each array comes from the design and stays. Every tile added for a page is
    // unloaded before the next page is built.
    for (int i : elementIndices(QStringLiteral("picProveedor")))
        if (i > 0)
            unloadElement(QStringLiteral("picProveedor"), i);
    for (int i : elementIndices(QStringLiteral("lblProveedorImagen")))
        if (i > 0)
            unloadElement(QStringLiteral("lblProveedorImagen"), i);
}

void frmEntradaStock::crearProveedores()
{
    quitarMosaicos();
    QWidget *mosaico0 = control(QStringLiteral("picProveedor"), 0);
    QWidget *etiqueta0 = control(QStringLiteral("lblProveedorImagen"), 0);
    const int n = int(m_proveedores.size());
    const auto flechas = [this](bool atras, bool siguiente) {
        for (const char *nombre : {"pic_AtrasProveedor", "lbl_AtrasProveedor"})
            control(QString::fromLatin1(nombre))->setVisible(atras);
        for (const char *nombre : {"pic_SiguienteProveedor", "lbl_SiguienteProveedor"})
            control(QString::fromLatin1(nombre))->setVisible(siguiente);
    };
    // With no suppliers, tile 0, its label and both arrows are hidden, and the page is empty.
    if (n == 0) {
        m_inicioPagina = m_finPagina = 0;
        mosaico0->hide();
        etiqueta0->hide();
        flechas(false, false);
        return;
    }
    // A start beyond the list is pulled back; for example, 12 with 10 suppliers becomes 9.
    m_inicioPagina = qBound(0, m_inicioPagina, n - 1);
    const auto marcar = [](QWidget *w, const DatosProveedor &p) {
        w->setProperty("codigo", p.codigo);
        w->setProperty("nombre", p.nombre);
    };
    // The first supplier of the page always goes in tile 0, painted AzulMosaico, with its label
    // directly below.
    const DatosProveedor &primero = m_proveedores.at(m_inicioPagina);
    applyColours(mosaico0,
                 ControlKind::PictureBox,
                 foreColour(mosaico0),
                 AzulMosaico,
                 colourFlags(mosaico0));
    qobject_cast<QLabel *>(etiqueta0)->setText(primero.nombre);
    marcar(mosaico0, primero);
    marcar(etiqueta0, primero);
    const QRect t0 = twipsGeometry(mosaico0);
    // QRect::bottom() is top + height - 1, so bottom() + 1 puts the label flush under the tile.
    setTwipsGeometry(
        etiqueta0,
        QRect(t0.left(), t0.bottom() + 1, t0.width(), twipsGeometry(etiqueta0).height()));
    mosaico0->show();
    etiqueta0->show();

    QWidget *area = control(QStringLiteral("shpProveedores"));
    int x = t0.left();
    int i = m_inicioPagina + 1;
    qint64 color = AzulMosaico;
    for (; i < n; ++i) {
        const int enPagina = i - m_inicioPagina;
        // Tile k on the page, where k is 1 for the second tile, takes kColoresMosaico[k-1]. Past
        // the table's eight entries the colour already in use is kept, so the tenth tile (k = 9)
        // repeats the ninth tile's colour.
        if (enPagina <= int(std::size(kColoresMosaico)))
            color = kColoresMosaico[enPagina - 1];
        const DatosProveedor &p = m_proveedores.at(i);
        // When ColocarElemento returns false, the loop stops and this supplier starts the next
        // page.
        if (!ColocarElemento(*this,
                             QStringLiteral("picProveedor"),
                             area,
                             true,
                             false,
                             t0.top(),
                             x,
                             true,
                             QString::number(color),
                             QStringLiteral("lblProveedorImagen"),
                             p.nombre,
                             QString(),
                             QString(),
                             QString()))
            break;
        const int indice = ubound(QStringLiteral("lblProveedorImagen"));
        QWidget *mosaico = control(QStringLiteral("picProveedor"), indice);
        QWidget *etiqueta = control(QStringLiteral("lblProveedorImagen"), indice);
        marcar(mosaico, p);
        marcar(etiqueta, p);
        // The filters let clicks on the new pair reach proveedor_Click.
        mosaico->installEventFilter(this);
        etiqueta->installEventFilter(this);
        mosaico->show();
        etiqueta->show();
        // The next tile is placed from this label's left edge, passed as x.
        x = twipsGeometry(etiqueta).left();
    }
    // m_finPagina is the first supplier not shown. For example, with 10 suppliers and room for 6
    // from 0, it is 6 and the next arrow shows.
    m_finPagina = i;
    flechas(m_inicioPagina > 0, m_finPagina < n);
}

void frmEntradaStock::siguiente_Click()
{
    if (m_finPagina >= m_proveedores.size())
        return;
    // Each forward move pushes the page's start, so going back returns to exactly that page even
    // though page lengths vary with the room.
    m_paginasAnteriores.append(m_inicioPagina);
    m_inicioPagina = m_finPagina;
    crearProveedores();
}

void frmEntradaStock::atras_Click()
{
    if (m_paginasAnteriores.isEmpty())
        return;
    m_inicioPagina = m_paginasAnteriores.takeLast();
    crearProveedores();
}

void frmEntradaStock::ponerTitulosProveedor(const QString &nombre)
{
    ctl<QLabel>(QStringLiteral("Label3"))
        ->setText(nombre.isEmpty() ? kTituloDetalles
                                   : kTituloDetalles + QStringLiteral("  =  ") + nombre);
    ctl<QLabel>(QStringLiteral("lblNombreProveedor"))->setText(nombre);
    // The all-suppliers button shows only while a supplier is chosen, which the callers set or
    // clear before calling this.
    control(QStringLiteral("cmdTodosProveedores"))->setVisible(!proveedorSeleccionado.isEmpty());
}

void frmEntradaStock::proveedor_Click(const QWidget *mosaico)
{
    // The name shown is its first 20 characters, trimmed and in capitals; for example, "Almacen
    // General de Bebidas" becomes "ALMACEN GENERAL DE B".
    const QString nombre = mosaico->property("nombre").toString().left(20).trimmed().toUpper();
    proveedorSeleccionado = mosaico->property("codigo").toString();
    ponerTitulosProveedor(nombre);
    // A tile click always switches to the pending grid, which lists every supplier's orders.
    MostrarPedidos();
}

void frmEntradaStock::cmdTodosProveedores_Click()
{
    proveedorSeleccionado.clear();
    ponerTitulosProveedor(QString());
    if (verCerrados)
        MostrarPedidosEntregados();
    else
        MostrarPedidos();
}

void frmEntradaStock::MostrarCierre(bool Mostrar)
{
    control(QStringLiteral("cmd_cerrarPedido"))->setVisible(Mostrar);
}

void frmEntradaStock::MostrarPedidos()
{
    CargarPedidosGen();
    control(QStringLiteral("frPedidos"))->show();
    control(QStringLiteral("frDetalles"))->hide();
    MostrarCierre(false);
    grid("grid_pedidosGen")->show();
    grid("grid_Pedidos")->hide();
}

void frmEntradaStock::MostrarPedidosEntregados()
{
    CargarPedidosEntregados();
    control(QStringLiteral("frPedidos"))->show();
    control(QStringLiteral("frDetalles"))->hide();
    MostrarCierre(false);
    grid("grid_pedidosGen")->hide();
    grid("grid_Pedidos")->show();
}

namespace {

// The orders of one state, newest first, each with its supplier's name and its total.
Recordset leerPedidos(bool cerrados, const QString &proveedor)
{
    // Each order's supplier name and total come from subqueries. An order with no lines totals 0,
    // and one whose supplier is unknown has a null name.
    QString sql = QStringLiteral(
        "select p.cod, p.fecha, p.proveedor, "
        "(select max(v.nombre) from proveedores v where v.codigo = p.proveedor) as nombre, "
        "coalesce((select sum(d.coste * d.unidades) from pedidosdet d where d.pedido = p.cod), "
        "0) as total from pedidos p where ");
    QVariantList valores;
    if (cerrados) {
        sql += QStringLiteral("p.estado = ?");
        valores << kEstadoCerrado;
    } else {
        // Pending means any state other than closed, null included; the empty string is bound as
        // the second value.
        sql += QStringLiteral("(p.estado <> ? or p.estado is null or p.estado = ?)");
        valores << kEstadoCerrado << QString();
    }
    if (!proveedor.isEmpty()) {
        sql += QStringLiteral(" and p.proveedor = ?");
        valores << proveedor;
    }
    // Newest first, with cod breaking ties between orders of the same date.
    sql += QStringLiteral(" order by p.fecha desc, p.cod desc");
    return Conexion().query(sql, valores);
}

} // namespace

void frmEntradaStock::CargarPedidosGen()
{
    GridView *g = grid("grid_pedidosGen");
    // The grid is cleared first, so a failed read leaves an empty grid rather than stale rows.
    g->gridModel()->clear();
    PrepararCabeceraGridPedidos();
    // Every supplier's: the chosen supplier filters the closed orders only, so an order never
    // drops out of the pending list because another one was touched.
    g->setRows(leerPedidos(false, QString()));
}

void frmEntradaStock::CargarPedidosEntregados()
{
    GridView *g = grid("grid_Pedidos");
    g->gridModel()->clear();
    PrepararCabeceraGridPedidos();
    cambiarcolorcabecera();
    // Only the closed list is filtered by the chosen supplier.
    g->setRows(leerPedidos(true, proveedorSeleccionado));
}

void frmEntradaStock::cmdPendientes_Click()
{
    verCerrados = false;
    MostrarPedidos();
}

void frmEntradaStock::cmdCerrados_Click()
{
    verCerrados = true;
    MostrarCierre(false);
    cambiarcolorcabecera();
    MostrarPedidosEntregados();
}

void frmEntradaStock::lblPPrev_Click()
{
    // Hiding the choice panel uncovers the supplier and order panels it was laid over.
    control(QStringLiteral("frPrincipal"))->hide();
}

void frmEntradaStock::lblsinPed_Click()
{
    // Direct entries without an order are posted on the regularisation screen in its
    // direct-entry mode, even when it was last a product picker; this screen stays on its
    // choice panel.
    frmRegularizacionStock &f = RegularizacionStock();
    if (f.isLoaded())
        f.unload();
    f.modo = 1;
    f.Busqueda = false;
    f.showModeless();
}

void frmEntradaStock::grid_pedidosGen_Click(int fila)
{
    GridView *g = grid("grid_pedidosGen");
    if (fila < 0 || fila >= g->rowCount())
        return;
    // Choosing a pending order also makes its supplier the chosen one. That filters the closed
    // list and shows the all-suppliers button.
    proveedorSeleccionado = g->value(fila, QStringLiteral("proveedor")).toString();
    ponerTitulosProveedor(g->text(fila, QStringLiteral("nombre")));
    const QString num = g->text(fila, QStringLiteral("cod"));
    if (!num.isEmpty())
        MostrarDetallesPedido(num);
}

void frmEntradaStock::grid_Pedidos_Click(int fila)
{
    GridView *g = grid("grid_Pedidos");
    if (fila < 0 || fila >= g->rowCount())
        return;
    const QVariant num = g->value(fila, QStringLiteral("cod"));
    // Only rows with a code open their lines.
    if (!num.isNull())
        MostrarDetallesPedido(num.toString());
}

// ---- Order lines and posting ----

void frmEntradaStock::MostrarDetallesPedido(const QString &num)
{
    bool esNumero = false;
    // A code that is not a whole number, such as "A12", is ignored, and the current order stays.
    const qint64 pedido = num.trimmed().toLongLong(&esNumero);
    if (!esNumero)
        return;
    m_pedidoActual = pedido;
    CargarProductos(pedido);
    // Closing is offered only while the pending list is the one in view.
    MostrarCierre(!verCerrados);
    CalcularCosteTotal();
    control(QStringLiteral("frDetalles"))->show();
    control(QStringLiteral("frPedidos"))->hide();
}

void frmEntradaStock::CargarProductos(qint64 pedido)
{
    GridView *g = grid("grid_DetallesPedido");
    g->gridModel()->clear();
    PrepararCabeceraGridDetalles();
    // Received units are matched on the product code as the order line stores it.
    QString sql = QStringLiteral(
        "select p.nombre, d.unidades, d.unidades * d.coste as importe, "
        "coalesce((select sum(e.unidades) from detalle_entrada e where e.pedido = d.pedido and "
        "e.producto = d.producto), 0) as entrada, d.coste, d.producto "
        "from pedidosdet d join productos p on p.codigo = d.producto ");
    QVariantList valores;
    // In the closed view, the join keeps lines only while their order's state is still closed.
    if (verCerrados) {
        sql += QStringLiteral("join pedidos o on o.cod = d.pedido and o.estado = ? ");
        valores << kEstadoCerrado;
    }
    sql += QStringLiteral("where d.pedido = ?");
    valores << pedido;
    g->setRows(Conexion().query(sql, valores));
    GridModel *m = g->gridModel();
    const QColor rojo = VbColor::toQColor(RojoClaro);
    const QColor verde = VbColor::toQColor(VerdeClaro);
    // Every visible cell starts red, and only the entrada cell turns green once some units are in.
    // For example, 0 of 5 stays red and 2 of 5 turns green.
    for (int f = 0; f < m->rowCount(); ++f) {
        for (const GridColumn &col : m->columns())
            if (!col.hidden)
                m->setBackground(f, col.name, rojo);
        if (valorOCero(m->value(f, QStringLiteral("entrada"))) > 0)
            m->setBackground(f, QStringLiteral("entrada"), verde);
    }
}

void frmEntradaStock::CalcularCosteTotal()
{
    const GridView *g = grid("grid_DetallesPedido");
    // The total counts received units only. For example, rows with 2 in at 1.50 and 0 in at 3.00
    // give 3.00.
    double total = 0;
    for (int f = 0; f < g->rowCount(); ++f)
        total += valorOCero(g->value(f, QStringLiteral("entrada")))
                 * valorOCero(g->value(f, QStringLiteral("coste")));
    ctl<QLabel>(QStringLiteral("lblCosteTotal"))
        ->setText(Platform::current().formats().fixed(total, 2));
}

void frmEntradaStock::grid_DetallesPedido_Click(int fila)
{
    const GridView *g = grid("grid_DetallesPedido");
    // Lines of closed orders do nothing when clicked.
    if (verCerrados || fila < 0 || fila >= g->rowCount())
        return;
    m_filaActual = fila;
    CargarLupa(fila);
    colocarPanelCantidad(fila);
    QWidget *panel = control(QStringLiteral("fraCantidad"));
    panel->show();
    panel->raise();
    // While the panel is up, everything behind it is disabled and the bottom buttons are hidden.
    // Its own buttons, both of which can end in cerrarPanelCantidad, are the way back.
    control(QStringLiteral("frDetalles"))->setEnabled(false);
    control(QStringLiteral("panelProveedor"))->setEnabled(false);
    for (const char *nombre : {"cmd_cerrarPedido", "cmd_ayuda", "cmd_salir"})
        control(QString::fromLatin1(nombre))->hide();
    auto *entrada = ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    entrada->setFocus();
    // cajaConFoco is called directly as well as from the FocusIn filter, so the colours and the
    // keypad target are set now.
    cajaConFoco(entrada);
}

void frmEntradaStock::CargarLupa(int fila)
{
    const GridView *g = grid("grid_DetallesPedido");
    const Formats formats = Platform::current().formats();
    // The proposal is the number of units still pending, never below 0; for example, 10 ordered
    // with 12 already in gives 0.
    const double pendiente = valorOCero(g->value(fila, QStringLiteral("unidades")))
                             - valorOCero(g->value(fila, QStringLiteral("entrada")));
    // The lines' sum may carry a double's leftover: the proposal is rounded as a stock is shown,
    // so that it reads as typed and the box's own reader takes it back.
    ctl<QLineEdit>(QStringLiteral("txtEntrada"))
        ->setText(formats.text(RedondearStock(qMax(0.0, pendiente))));
    // The cost is proposed as the grid shows it.
    ctl<QLineEdit>(QStringLiteral("txtCoste"))->setText(g->text(fila, QStringLiteral("coste")));
}

void frmEntradaStock::colocarPanelCantidad(int fila)
{
    GridView *g = grid("grid_DetallesPedido");
    QWidget *panel = control(QStringLiteral("fraCantidad"));
    const QModelIndex celda = g->gridModel()->index(fila, 0);
    // limite is the lowest top at which the whole panel still fits inside the window.
    const int limite = height() - panel->height();
    const auto bajoLaFila = [&] {
        const QRect r = g->visualRect(celda);
        return g->viewport()->mapTo(this, QPoint(0, r.bottom() + 1)).y();
    };
    // The panel goes just under the chosen row. If that is too low, the grid scrolls the row to
    // its top and the position is measured again.
    int arriba = bajoLaFila();
    if (arriba > limite) {
        g->scrollTo(celda, QAbstractItemView::PositionAtTop);
        arriba = bajoLaFila();
    }
    // The last rows cannot reach the top: the panel then stands as low as the screen allows.
    arriba = qBound(0, arriba, qMax(0, limite));
    const int izquierda = g->mapTo(this, QPoint(0, 0)).x();
    // Positions are measured in pixels and set in twips; for example, a top of 300 px at 15 twips
    // per pixel is 4500 twips.
    const int t = Platform::TwipsPerPixel;
    setTwipsGeometry(panel,
                     QRect(izquierda * t, arriba * t, panel->width() * t, panel->height() * t));
}

void frmEntradaStock::cerrarPanelCantidad()
{
    control(QStringLiteral("fraCantidad"))->hide();
    control(QStringLiteral("frDetalles"))->setEnabled(true);
    control(QStringLiteral("panelProveedor"))->setEnabled(true);
    // The close button comes back only for a pending order whose lines are still on screen.
    MostrarCierre(!verCerrados && control(QStringLiteral("frDetalles"))->isVisible());
    for (const char *nombre : {"cmd_ayuda", "cmd_salir"})
        control(QString::fromLatin1(nombre))->show();
}

void frmEntradaStock::cajaConFoco(QLineEdit *caja)
{
    const GlobalesStock &g = GlobalesDeStock();
    m_cajaActiva = caja;
    // The focused box takes the configured colour, or 0x80FFFF when none is set. The other box
    // takes ColorNormalCajas when it parses as a decimal number, or 0xFFFFFF otherwise.
    const qint64 foco = g.ColorFocoCajas.isEmpty() ? 0x80FFFF : VbColor::parse(g.ColorFocoCajas);
    bool hayNormal = false;
    const qint64 normal = g.ColorNormalCajas.toLongLong(&hayNormal);
    for (const char *nombre : {"txtEntrada", "txtCoste"}) {
        QWidget *w = control(QString::fromLatin1(nombre));
        const qint64 fondo = w == caja ? foco : (hayNormal ? normal : 0xFFFFFF);
        // A negative colour falls back to 0xFFFFFF.
        applyColours(
            w, ControlKind::TextBox, foreColour(w), fondo < 0 ? 0xFFFFFF : fondo, colourFlags(w));
    }
    // Selecting everything makes the next keypad digit replace the whole text.
    caja->selectAll();
}

void frmEntradaStock::teclaNumerica(int digito)
{
    QLineEdit *caja = m_cajaActiva;
    if (!caja)
        return;
    // When the whole text is selected, as it is after focus, the first key replaces it; otherwise
    // digits append, so "12" followed by 3 gives "123".
    if (caja->selectedText().size() == caja->text().size())
        caja->clear();
    caja->setText(caja->text() + QString::number(digito));
    // Deselecting keeps the later digits appending.
    caja->deselect();
}

void frmEntradaStock::cmd_BorrarCantidad_Click()
{
    if (m_cajaActiva)
        m_cajaActiva->clear();
}

bool frmEntradaStock::filtrarTecla(QLineEdit *caja, QKeyEvent *e)
{
    // Enter saves only from txtEntrada. In txtCoste it is swallowed and does nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (caja->objectName() == QLatin1String("txtEntrada"))
            guard(QStringLiteral("txtEntrada_KeyPress"), [this] { btnAceptar_Click(); });
        return true;
    }
    const QString typed = e->text();
    // Keys with no single character, or pressed with Ctrl or Alt, go through unfiltered, so arrows
    // and shortcuts keep working.
    if (typed.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int ascii = typed.at(0).unicode();
    // Backspace always passes.
    if (ascii == 8)
        return false;
    // The key replaces a selection, so the filter judges the text without it.
    QString sinSeleccion = caja->text();
    if (caja->hasSelectedText())
        sinSeleccion.remove(caja->selectionStart(), caja->selectedText().size());
    // Costs take cents even where quantities are whole.
    const int decimales = caja->objectName() == QLatin1String("txtCoste")
                              ? qMax(2, GlobalesDeStock().NumeroDecimales)
                              : GlobalesDeStock().NumeroDecimales;
    // textoNumerico returns 0 to drop the key, another character to type in its place, or the key
    // itself to let it through.
    const int tecla = textoNumerico(ascii, sinSeleccion, decimales);
    if (tecla == 0)
        return true;
    if (tecla != ascii) {
        caja->insert(QString(QChar(tecla)));
        return true;
    }
    return false;
}

bool frmEntradaStock::eventFilter(QObject *watched, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return Form::eventFilter(watched, e);
    if (auto *caja = qobject_cast<QLineEdit *>(w)) {
        // FocusIn makes the box the keypad target and recolours both boxes, and the event still
        // goes on to Form.
        if (e->type() == QEvent::FocusIn)
            guard(caja->objectName() + QStringLiteral("_GotFocus"),
                  [this, caja] { cajaConFoco(caja); });
        else if (e->type() == QEvent::KeyPress)
            return filtrarTecla(caja, static_cast<QKeyEvent *>(e));
        return Form::eventFilter(watched, e);
    }
    // Presses and releases on the arrows and tiles are taken here. A click counts only when the
    // left button goes up inside the same widget it went down on.
    if (e->type() == QEvent::MouseButtonPress) {
        m_pulsado = w;
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(e);
        const bool click = m_pulsado == w && me->button() == Qt::LeftButton
                           && w->rect().contains(me->position().toPoint());
        m_pulsado = nullptr;
        if (!click)
            return true;
        const QString nombre = w->objectName();
        // The arrow image and label share AtrasProveedor or SiguienteProveedor in their names;
        // anything else filtered here is a tile or a tile's label.
        if (nombre.contains(QLatin1String("AtrasProveedor")))
            guard(QStringLiteral("lbl_AtrasProveedor_Click"), [this] { atras_Click(); });
        else if (nombre.contains(QLatin1String("SiguienteProveedor")))
            guard(QStringLiteral("lbl_SiguienteProveedor_Click"), [this] { siguiente_Click(); });
        else
            guard(QStringLiteral("picProveedor_Click"), [this, w] { proveedor_Click(w); });
        return true;
    }
    return Form::eventFilter(watched, e);
}

void frmEntradaStock::btnAceptar_Click()
{
    auto *entrada = ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    auto *txtCoste = ctl<QLineEdit>(QStringLiteral("txtCoste"));
    const GridView *g = grid("grid_DetallesPedido");
    // Without units or a chosen line, the save does nothing and shows no message.
    if (entrada->text().isEmpty() || m_filaActual < 0 || m_filaActual >= g->rowCount())
        return;
    Dialogs &dialogos = Platform::current().dialogs();
    const std::optional<double> unidades = Formats::toTypedDecimal(entrada->text());
    if (!unidades) {
        dialogos.message(QStringLiteral("Las unidades de entrada no son un número válido."),
                         QStringLiteral("Stock"),
                         Dialogs::Icon::Information,
                         this);
        entrada->setFocus();
        return;
    }
    const std::optional<double> coste = Formats::toTypedDecimal(txtCoste->text());
    if (!coste) {
        dialogos.message(QStringLiteral("El nuevo coste no es un número válido."),
                         QStringLiteral("Stock"),
                         Dialogs::Icon::Information,
                         this);
        txtCoste->setFocus();
        return;
    }
    // The code is read from the hidden column and the name from the visible one, both before the
    // panel closes.
    const QString codigo = g->value(m_filaActual, QStringLiteral("producto")).toString();
    const QString nombre = g->text(m_filaActual, QStringLiteral("nombre"));
    RegistroStock registro(Conexion(), GlobalesDeStock().CodigoTienda);
    bool existe = false;
    if (!ComprobarRegistro(*this, kDondeEntrada, [&] {
            existe = registro.BuscarProducto(codigo, TipoMovimiento::EntradaPedido).has_value();
        }))
        return;
    // When the product is not found, the panel closes before the notice.
    if (!existe) {
        cerrarPanelCantidad();
        AvisarResultadoRegistro({EstadoRegistro::ProductoNoEncontrado}, kDondeEntrada, this);
        return;
    }
    // The confirmation opens where the entry panel stood, as wide as the lines.
    const QRect panel = twipsGeometry(control(QStringLiteral("fraCantidad")));
    const QRect lineas = twipsGeometry(g);
    // These copies are kept because reopening the panel through grid_DetallesPedido_Click refills
    // the boxes from the row. An undone posting puts these values back.
    const QString cantidad = entrada->text();
    const QString costeTecleado = txtCoste->text();
    const QString observaciones
        = ctl<QPlainTextEdit>(QStringLiteral("txtObservaciones"))->toPlainText();
    // fila keeps the row so the panel can reopen on it after an undone posting.
    const int fila = m_filaActual;
    // The panel is closed before the confirmation opens where it stood.
    cerrarPanelCantidad();
    // At design values, a panel at left 240, top 4500 and 4440 high, with an 11850-wide grid,
    // gives a confirmation at (240, 4500) that is 11850 wide and 4440 high.
    PreguntaAviso pregunta{.linea1 = QStringLiteral("ESTA HACIENDO UNA ENTRADA DE PRODUCTO"),
                           .linea2 = nombre,
                           .linea3 = QStringLiteral("CANTIDAD = ") + cantidad,
                           .COLORFondo = QString(),
                           .lugar
                           = QRect(panel.left(), panel.top(), lineas.width(), panel.height())};
    if (!PreguntarAviso(pregunta, this))
        return;
    // The movement carries the order, the code, the units, the cost and the notes; m_pedidoActual
    // is still the order whose lines are shown.
    const ResultadoRegistro r = registro.Registrar(
        MovimientoStock::entradaPedido(m_pedidoActual, codigo, *unidades, *coste, observaciones));
    // Perhaps received: the order's lines as the database holds them.
    if (!AvisarResultadoRegistro(r, kDondeEntrada, this, [this] {
            CargarProductos(m_pedidoActual);
            CalcularCosteTotal();
        })) {
        // Undone whole: the entry stays as it was typed, in its panel, to be saved again.
        if (r.deshecho()) {
            grid_DetallesPedido_Click(fila);
            entrada->setText(cantidad);
            txtCoste->setText(costeTecleado);
            ctl<QPlainTextEdit>(QStringLiteral("txtObservaciones"))->setPlainText(observaciones);
            cajaConFoco(entrada);
        }
        return;
    }
    // Once AvisarResultadoRegistro returns true, the row is updated in place: units added and cost
    // replaced.
    modificarfila(*unidades, *coste);
}

void frmEntradaStock::modificarfila(double unidades, double coste)
{
    GridModel *m = grid("grid_DetallesPedido")->gridModel();
    const int f = m_filaActual;
    // For example, a row with 2 in that receives 3 more shows 5, and a null entrada counts as 0.
    m->setValue(f,
                QStringLiteral("entrada"),
                valorOCero(m->value(f, QStringLiteral("entrada"))) + unidades);
    m->setValue(f, QStringLiteral("coste"), coste);
    // Every posting marks its row, one of no units too.
    m->setBackground(f, QStringLiteral("entrada"), VbColor::toQColor(VerdeClaro));
    CalcularCosteTotal();
}

void frmEntradaStock::cmd_cerrarPedido_Click()
{
    // There is nothing to close without a shown order, or while the closed orders are in view.
    if (m_pedidoActual == 0 || verCerrados)
        return;
    if (!Platform::current().dialogs().question(
            QStringLiteral("¿Ha terminado de realizar la entrada de los productos de este pedido?"),
            QStringLiteral("Cerrar Pedido"),
            this))
        return;
    // The screen then shows the order as the database holds it, also when the connection went
    // with the answer: closed, the pending orders without it; still open (the closing was not
    // saved), its lines again, with "Cerrar Pedido" to close it.
    const qint64 pedido = m_pedidoActual;
    CambioSuelto(
        *this,
        QStringLiteral("frmEntradaStock_cmd_cerrarPedido_Click"),
        [pedido] {
            Conexion().execute(QStringLiteral("update pedidos set estado = ? where cod = ?"),
                               {kEstadoCerrado, pedido});
        },
        [this, pedido] {
            m_pedidoActual = 0;
            MostrarPedidos();
            GridView *pendientes = grid("grid_pedidosGen");
            for (int fila = 0; fila < pendientes->rowCount(); ++fila)
                if (pendientes->value(fila, QStringLiteral("cod")).toLongLong() == pedido) {
                    pendientes->selectRow(fila);
                    grid_pedidosGen_Click(fila);
                    return;
                }
        });
}

void frmEntradaStock::cmd_DejarPedidoAbierto_Click()
{
    // This leaves the order open: it goes back to the order list with nothing saved or reloaded.
    control(QStringLiteral("frDetalles"))->hide();
    MostrarCierre(false);
    control(QStringLiteral("frPedidos"))->show();
}

void frmEntradaStock::cmd_ayuda_Click()
{
    AbrirAyuda(QStringLiteral("a_entradastock.html"));
}

void frmEntradaStock::cmd_salir_Click()
{
    // Form_Load resets the panels, the order and the line at the next opening.
    unload();
}
