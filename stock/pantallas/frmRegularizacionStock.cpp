/*
 * One screen that serves three stock movements chosen by modo (0 regularization, 1 direct entry, 2
 * loss or consumption) and also a search-only use when Busqueda is set. In the search-only use,
 * Aceptar hands the chosen product to a registered product listing instead of posting. The screen
 * also provides static helpers that the inventory screen reuses: the quantity panel design, the
 * button pictures, two stock reads and the placement of the confirmation. Load resets the panel
 * and adapts the captions, activation shows the panel and searches, and choosing a line shows the
 * product's stock. Aceptar validates the input, checks the stock in mode 0, asks for confirmation
 * and posts through RegistroStock.
 */
#include "frmRegularizacionStock.h"

#include "CargaPantalla.h"
#include "Conexion.h"
#include "DibujosStock.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ListadosProducto.h"
#include "ModificarTamanos.h"
#include "PanelBusquedaProducto.h"
#include "Pictures.h"
#include "Platform.h"
#include "Utilidades.h"
#include "frmAviso.h"
#include "frmMenu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

// A QPointer, so a destroyed screen reads as null and RegularizacionStock builds a new one.
QPointer<frmRegularizacionStock> g_regularizacion;

const QString kStock = QStringLiteral("Stock");
// The place tag passed to ComprobarRegistro, AvisarResultadoRegistro and DesenlaceToque for every
// step of this screen's posting.
const QString kDondeRegularizacion = QStringLiteral("frmRegularizacionStock_Aceptar");

// The captions, help page and confirmation text of one mode; entries are indexed by modo.
struct TextosModo
{
    const char *titulo;
    const char *observaciones;
    const char *unidades;
    const char *ayuda;
    const char *aviso;
};

// clang-format off
const TextosModo kModos[] = {
    {"REGULARIZACION DE PRODUCTOS", "Observaciones de la regularizacion", "Unidades a descontar:",
     "a_regularizacionstock.html", "ESTA HACIENDO UNA REGULARIZACION DE "},
    {"Entrada de productos", "Observaciones de la entrada", "Unidades a entrar:",
     "a_entradastocksinpedido.html", "ESTA HACIENDO UNA ENTRADA DE "},
    {"Mermas / Consumo", "Observaciones de la merma", "Unidades a descontar:",
     "a_mermastock.html", "ESTA REGISTRANDO UNA PERDIDA/MERMA/CONSUMO DE "},
};
// clang-format on

const TextosModo *textosDe(int modo)
{
    // Any modo outside 0 to 2 gives null, so AceptarAntiguo refuses to post and the help button
    // opens nothing.
    return modo >= 0 && modo <= 2 ? &kModos[modo] : nullptr;
}

} // namespace

frmRegularizacionStock &RegularizacionStock()
{
    if (!g_regularizacion)
        g_regularizacion = new frmRegularizacionStock(MenuStock());
    return *g_regularizacion;
}

// The quantity panel shared with other screens. The observations caption and the accept button's
// name and index come from the caller; this form passes cmdAceptar with index -1. Label1 and
// BtnBusClie carry index 0, which is how pantallaprincipal and ponerDibujos find them.
// frMensajeCant starts hidden and is shown only when mode 0 asks for more than the stock.
QVector<ControlSpec> frmRegularizacionStock::disenoCantidad(const QString &observaciones,
                                                            const QString &aceptar,
                                                            int indiceAceptar)
{
    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    const unsigned boton = ControlFlag::Graphical;
    // clang-format off
    return {
        {.name = "frCantidad", .kind = ControlKind::Frame, .left = 9675, .top = 915, .width = 5610,
         .height = 3360, .backColor = 0x8C5933, .flags = ControlFlag::NoBorder},
        {.name = "lblNombreProducto", .kind = ControlKind::Label, .container = "frCantidad", .left = 120,
         .top = 150, .width = 5370, .height = 390, .font = {verdana, 14.25}, .foreColor = 0x0000C0,
         .flags = ControlFlag::Transparent},
        {.name = "lblStockActual", .kind = ControlKind::Label, .container = "frCantidad",
         .caption = "Stock Actual: ", .left = 165, .top = 615, .width = 5280, .height = 390,
         .font = {verdana, 14.25}, .flags = ControlFlag::Transparent | ControlFlag::Centred},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "frCantidad", .left = 1200, .top = 1215,
         .width = 3150, .height = 1110, .flags = ControlFlag::NoBorder},
        {.name = "Label1", .kind = ControlKind::Label, .container = "Frame1", .caption = "Unidades a descontar:",
         .left = 150, .top = 105, .width = 2850, .height = 300, .font = {verdana, 9.75, true},
         .flags = texto | ControlFlag::Centred, .index = 0},
        {.name = "Text_Unidades", .kind = ControlKind::TextBox, .container = "Frame1", .left = 150, .top = 465,
         .width = 2850, .height = 525, .font = {verdana, 20.25, true}, .backColor = 0x00FFFF,
         .flags = ControlFlag::NoBorder | ControlFlag::Centred},
        {.name = "Label4", .kind = ControlKind::Label, .container = "frCantidad", .caption = observaciones,
         .left = 195, .top = 2430, .width = 5250, .height = 300, .font = {verdana, 9.75}, .flags = texto},
        {.name = "Text5", .kind = ControlKind::TextBox, .container = "frCantidad", .left = 150, .top = 2775,
         .width = 5355, .height = 345, .font = {verdana, 9.75}, .flags = ControlFlag::NoBorder},
        {.name = "frMensajeCant", .kind = ControlKind::Frame, .left = 10725, .top = 4620, .width = 3780,
         .height = 1590, .flags = ControlFlag::NoBorder | ControlFlag::Hidden},
        {.name = "Label10", .kind = ControlKind::Label, .container = "frMensajeCant",
         .caption = "No puede hacer un movimiento por esta cantidad.", .left = 150, .top = 240, .width = 3540,
         .height = 990, .font = {verdana, 14.25, true}, .foreColor = 0x0000C0,
         .flags = texto | ControlFlag::Centred},
        {.name = "cmd_ayuda", .kind = ControlKind::CommandButton, .left = 9855, .top = 6570, .width = 1035,
         .height = 1110, .flags = boton, .toolTip = "Ayuda"},
        {.name = aceptar, .kind = ControlKind::CommandButton, .caption = "Aceptar", .left = 11565, .top = 6570,
         .width = 1800, .height = 1110, .font = {verdana, 9.75, true}, .flags = boton, .index = indiceAceptar},
        {.name = "BtnBusClie", .kind = ControlKind::CommandButton, .left = 13335, .top = 6570, .width = 1830,
         .height = 1110, .flags = boton, .index = 0},
    };
    // clang-format on
}

void frmRegularizacionStock::ponerDibujos(Form &f, QWidget *aceptar)
{
    Pictures::setPicture(f.control(QStringLiteral("cmd_ayuda")),
                         DibujosStock::estandar(QStyle::SP_DialogHelpButton));
    Pictures::setPicture(aceptar, DibujosStock::estandar(QStyle::SP_DialogApplyButton));
    // A screen without BtnBusClie index 0, such as the inventory screen, gets the exit picture on
    // btnSalir instead.
    QWidget *salir = f.findControl(QStringLiteral("BtnBusClie"), 0);
    if (!salir)
        salir = f.control(QStringLiteral("btnSalir"));
    Pictures::setPicture(salir, Pictures::exitPicture(QStringLiteral("Salir")));
    // Enter belongs to the boxes, never to a focused button.
    for (QWidget *w : f.controls())
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
}

// Text for the stock label: "0" when the product is missing or its stock is null, otherwise the
// stock formatted to 3 decimals, so 2.5 shows as 2.500 with the platform's separator.
QString frmRegularizacionStock::dobtenerStock(const QString &codigo)
{
    const Recordset rs = Conexion().query(
        QStringLiteral("select stock from Productos where Codigo = ?"), {codigo});
    if (rs.isEmpty() || rs.isNull(QStringLiteral("stock")))
        return QStringLiteral("0");
    return Platform::current().formats().fixed(rs.value(QStringLiteral("stock")).toDouble(), 3);
}

// The numeric stock used for the mode 0 check. It is rounded through RedondearStock and is 0 when
// the product is missing or its stock is null.
double frmRegularizacionStock::stockMostrado(const QString &codigo)
{
    const Recordset rs = Conexion().query(
        QStringLiteral("select stock from Productos where Codigo = ?"), {codigo});
    if (rs.isEmpty() || rs.isNull(QStringLiteral("stock")))
        return 0;
    return RedondearStock(rs.value(QStringLiteral("stock")).toDouble());
}

// Starts at the result list's top-left corner and keeps its height. The width is the list's width
// plus the quantity panel's width plus 100 scaled by ProporcionAncho. For example, a list 8000
// wide, a panel 5610 wide and a ProporcionAncho of 1 give 13710.
QRect frmRegularizacionStock::lugarAviso(const Form &f, const QString &panelCantidad)
{
    const QRect lista = Form::twipsGeometry(f.control(QStringLiteral("lst_resultado")));
    const int ancho = lista.width() + Form::twipsGeometry(f.control(panelCantidad)).width()
                      + qRound(100 * ProporcionAncho);
    return QRect(lista.left(), lista.top(), ancho, lista.height());
}

frmRegularizacionStock::frmRegularizacionStock(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmRegularizacionStock");
    diseno.caption = QStringLiteral("Stock");
    diseno.width = 15360;
    diseno.height = 11280;
    diseno.backColor = 0xE0E0E0;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "lbl_buscar", .kind = ControlKind::Label, .caption = "REGULARIZACION DE PRODUCTOS", .left = 3885,
         .top = 105, .width = 7500, .height = 420, .font = {QStringLiteral("Verdana"), 15.75},
         .flags = ControlFlag::Transparent},
    };
    // clang-format on
    c += PanelBusquedaProducto::diseno(915, 8235);
    // The Aceptar button is named cmdAceptar and carries no index, which is how the click handler
    // and ponerDibujos below address it.
    c += disenoCantidad(
        QStringLiteral("Observaciones de la regularizacion"), QStringLiteral("cmdAceptar"), -1);
    build(diseno, c);

    OpcionesPanelBusqueda opciones;
    opciones.filtro = [this](QString &condicion, QVariantList &valores) {
        // The internal-store listing only knows products of types 0 and 2.
        if (Busqueda && modoBusqueda == int(ListadoQuePide::Interno)) {
            // The two placeholders are bound in order from valores. Outside that search, condicion
            // is left as the panel passed it.
            condicion = QStringLiteral("tipoprod in (?, ?)");
            valores = {0, 2};
        }
    };
    // Fixed at 2 here, while the inventory screen reads the number of decimals from the global
    // stock settings.
    opciones.decimales = [] { return 2; };
    opciones.enter = [this] { cmdAceptar_Click(); };
    opciones.lineaElegida
        = [this](const QString &codigo, const QString &nombre) { elegirLinea(codigo, nombre); };
    opciones.lineaSoltada = [this] {
        // Dropping the line also hides an overdraw warning left from the last product.
        control(QStringLiteral("frMensajeCant"))->hide();
        ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
        ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(QStringLiteral("Stock Actual: "));
    };
    m_panel = new PanelBusquedaProducto(this, std::move(opciones));
    ponerDibujos(*this, control(QStringLiteral("cmdAceptar")));
    onClick(QStringLiteral("cmdAceptar"), &frmRegularizacionStock::cmdAceptar_Click);
    onClick(QStringLiteral("cmd_ayuda"), &frmRegularizacionStock::cmd_ayuda_Click);
    // BtnBusClie is indexed, so its click is wired by index 0 with the handler name given here.
    on(QStringLiteral("BtnBusClie"),
       0,
       &QAbstractButton::clicked,
       QStringLiteral("BtnBusClie_Click"),
       &frmRegularizacionStock::BtnBusClie0_Click);
}

void frmRegularizacionStock::Form_Load()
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
    carga.paso([this] {
        control(QStringLiteral("frMensajeCant"))->hide();
        // In search mode the quantity panel is hidden, because only a product is being chosen, and
        // the title says so.
        control(QStringLiteral("frCantidad"))->setVisible(!Busqueda);
        if (Busqueda)
            ctl<QLabel>(QStringLiteral("lbl_buscar"))->setText(QStringLiteral("Buscar Producto"));
    });
    // Runs after the search-mode title is set, and leaves that title alone when Busqueda is on.
    carga.paso([this] { pantallaprincipal(); });
    carga.terminar();
}

void frmRegularizacionStock::pantallaprincipal()
{
    // Mode 0 keeps the design captions.
    if (modo != 1 && modo != 2)
        return;
    // modo is 1 or 2 here, so textosDe returns an entry.
    const TextosModo &t = *textosDe(modo);
    if (!Busqueda)
        ctl<QLabel>(QStringLiteral("lbl_buscar"))->setText(QString::fromUtf8(t.titulo));
    ctl<QLabel>(QStringLiteral("Label4"))->setText(QString::fromUtf8(t.observaciones));
    // Label1 is an indexed control, so it is addressed with index 0.
    ctl<QLabel>(QStringLiteral("Label1"), 0)->setText(QString::fromUtf8(t.unidades));
}

void frmRegularizacionStock::Form_Activate()
{
    m_panel->Mostrar();
    // The search runs on every activation, so the list reflects postings made since the screen was
    // last shown.
    m_panel->Buscar();
}

void frmRegularizacionStock::elegirLinea(const QString &codigo, const QString &nombre)
{
    control(QStringLiteral("frMensajeCant"))->hide();
    mostrarProducto(codigo, nombre);
    if (!Busqueda)
        m_panel->Text_Unidades()->setFocus(Qt::OtherFocusReason);
}

void frmRegularizacionStock::cmdAceptar_Click()
{
    // In search mode Aceptar only passes the product to the listing; none of the quantity checks
    // below apply.
    if (Busqueda) {
        aceptarBusqueda();
        return;
    }
    QLineEdit *unidades = m_panel->Text_Unidades();
    auto &dialogos = Platform::current().dialogs();
    if (unidades->text().isEmpty()) {
        dialogos.message(QStringLiteral("Tiene que introducir un valor en cantidad"),
                         kStock,
                         Dialogs::Icon::Information,
                         this);
        unidades->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<double> q = Formats::toTypedDecimal(unidades->text());
    if (!q) {
        AvisarResultadoRegistro({EstadoRegistro::CantidadNoValida}, {}, this);
        unidades->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString codigo = m_panel->codigoElegido();
    double stock = 0;
    // The stock is read only in mode 0 and only when a product is chosen. A failed read stops the
    // method.
    if (modo == 0 && !codigo.isEmpty()
        && !ComprobarRegistro(*this, kDondeRegularizacion, [&] { stock = stockMostrado(codigo); }))
        return;
    // The check is strict: with a stock of 5, typing 7 shows the warning and returns focus to the
    // box, while typing 5 passes.
    if (modo == 0 && stock < *q) {
        control(QStringLiteral("frMensajeCant"))->show();
        unidades->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The warning is hidden once the quantity passes, so it does not linger after a corrected
    // entry.
    control(QStringLiteral("frMensajeCant"))->hide();
    if (codigo.isEmpty()) {
        dialogos.message(QStringLiteral("Primero debe seleccionar un producto"),
                         kStock,
                         Dialogs::Icon::Information,
                         this);
        return;
    }
    // The name is taken now, because clearing the selection after posting empties what the panel
    // returns.
    const QString nombre = m_panel->nombreElegido();
    if (AceptarAntiguo(*q)) {
        m_panel->limpiarcajas();
        m_panel->quitarSeleccion();
        // The labels show the stock the posting left, not the one read before it, which would
        // tell the user that nothing was posted.
        DesenlaceToque::Mostrar(
            *this, kDondeRegularizacion, [&] { mostrarProducto(codigo, nombre); });
    }
}

void frmRegularizacionStock::mostrarProducto(const QString &codigo, const QString &nombre)
{
    // The product shows with its own figure or not at all: nothing of the last one stays
    // beside the new name should the read fail.
    auto *nombreProducto = ctl<QLabel>(QStringLiteral("lblNombreProducto"));
    auto *stockActual = ctl<QLabel>(QStringLiteral("lblStockActual"));
    nombreProducto->clear();
    stockActual->setText(QStringLiteral("Stock Actual: "));
    const QString stock = dobtenerStock(codigo);
    nombreProducto->setText(RecortarNombre(nombre, 30));
    stockActual->setText(QStringLiteral("Stock Actual: ") + stock);
}

bool frmRegularizacionStock::AceptarAntiguo(double cantidad)
{
    // Returns true only when the posting is reported as done; an unknown mode, a failed lookup, a
    // product that cannot be found or a declined confirmation all return false.
    const TextosModo *t = textosDe(modo);
    if (!t)
        return false;
    // Taken now: closing the confirmation searches again, which drops the selection.
    const QString codigo = m_panel->codigoElegido();
    const QString nombre = m_panel->nombreElegido();
    const GlobalesStock &g = GlobalesDeStock();
    RegistroStock registro(Conexion(), g.CodigoTienda);
    // The same kind is used both for the existence lookup and, through the matching factory below,
    // for the movement posted. For example, modo 2 gives Merma.
    const TipoMovimiento tipo = modo == 0   ? TipoMovimiento::Regularizacion
                                : modo == 1 ? TipoMovimiento::EntradaDirecta
                                            : TipoMovimiento::Merma;
    bool existe = false;
    if (!ComprobarRegistro(*this, kDondeRegularizacion, [&] {
            existe = registro.BuscarProducto(codigo, tipo).has_value();
        }))
        return false;
    if (!existe) {
        AvisarResultadoRegistro({EstadoRegistro::ProductoNoEncontrado}, {}, this);
        return false;
    }
    PreguntaAviso pregunta{.linea1 = QString::fromUtf8(t->aviso),
                           .linea2 = RecortarNombre(nombre, 20),
                           .linea3
                           = QStringLiteral("CANTIDAD = ") + m_panel->Text_Unidades()->text(),
                           .COLORFondo = QString(),
                           .lugar = lugarAviso(*this, QStringLiteral("frCantidad"))};
    if (!PreguntarAviso(pregunta, this))
        return false;
    const QString observacion = m_panel->Text5()->text();
    // All three movements take the same code, the parsed quantity and the remark from Text5.
    const MovimientoStock m
        = modo == 0   ? MovimientoStock::regularizacion(codigo, cantidad, observacion)
          : modo == 1 ? MovimientoStock::entradaDirecta(codigo, cantidad, observacion)
                      : MovimientoStock::merma(codigo, cantidad, observacion);
    // Perhaps posted: the list and the product's stock as the database holds them.
    return AvisarResultadoRegistro(
        registro.Registrar(m), kDondeRegularizacion, this, [this, codigo, nombre] {
            m_panel->Buscar();
            mostrarProducto(codigo, nombre);
        });
}

void frmRegularizacionStock::aceptarBusqueda()
{
    // modoBusqueda picks which registered listing receives the product.
    const auto cual = ListadoQuePide(modoBusqueda);
    if (ListadoPorProducto *listado = ListadoRegistrado(cual)) {
        const QString codigo = m_panel->codigoElegido();
        listado->setProductoABuscar(codigo);
        // Without a chosen line the listing lists everything, and names nothing.
        listado->setNombreProducto(codigo.isEmpty()
                                       ? QString()
                                       : ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text());
    }
    unload();
    // The listing is looked up again after unload and is told of the choice only if it is still
    // registered.
    if (ListadoPorProducto *listado = ListadoRegistrado(cual))
        listado->productoElegido();
}

void frmRegularizacionStock::cmd_ayuda_Click()
{
    // The help page follows the current mode; an unknown mode opens nothing.
    if (const TextosModo *t = textosDe(modo))
        AbrirAyuda(QString::fromUtf8(t->ayuda));
}

void frmRegularizacionStock::BtnBusClie0_Click()
{
    // Leaving the screen clears the product filter of the Interno listing only, whatever
    // modoBusqueda is.
    if (ListadoPorProducto *listado = ListadoRegistrado(ListadoQuePide::Interno))
        listado->setProductoABuscar(QString());
    unload();
}
