/*
 * This is the supplier-return screen. DevProveedor creates it under the stock menu on first use,
 * and again if the earlier one was destroyed. A product search panel lists the products. Choosing
 * a line shows the product's name and current stock, and either Enter in the panel or the accept
 * button starts the return. cmdAceptar_Click checks the typed quantity against the shown stock.
 * AceptarAntiguo then checks that the product exists, asks for confirmation through
 * PreguntarAviso, posts a return movement through RegistroStock, and refreshes the list and the
 * product. Every database step is checked and reported under the one place name kDondeDevolucion.
 */
#include "frmDevProveedor.h"

#include "CargaPantalla.h"
#include "Conexion.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ListadosProducto.h"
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

// This is a QPointer, so it becomes null when the screen is destroyed, and DevProveedor then
// builds a new one.
QPointer<frmDevProveedor> g_devolucion;

// The place name passed to every check and result report of a return, so that all of them are
// filed under this screen's posting.
const QString kDondeDevolucion = QStringLiteral("frmDevProveedor_Aceptar");

} // namespace

frmDevProveedor &DevProveedor()
{
    if (!g_devolucion)
        g_devolucion = new frmDevProveedor(MenuStock());
    return *g_devolucion;
}

FormSpec frmDevProveedor::DisenoFormulario()
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmDevProveedor");
    diseno.caption = QStringLiteral("Stock");
    diseno.width = 15360;
    diseno.height = 11280;
    diseno.backColor = 0xE0E0E0;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    return diseno;
}

QVector<ControlSpec> frmDevProveedor::DisenoControles()
{
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "lbl_titulo", .kind = ControlKind::Label, .caption = "DEVOLUCION DE PRODUCTOS", .left = 4695,
         .top = 105, .width = 6500, .height = 420, .font = {QStringLiteral("Verdana"), 15.75},
         .flags = ControlFlag::Transparent},
    };
    // clang-format on
    c += PanelBusquedaProducto::diseno(915, 8235);
    // The quantity area is borrowed from the regularisation screen's design. Its accept button is
    // cmdAceptar at index 1, which the constructor wires below.
    c += frmRegularizacionStock::disenoCantidad(
        QStringLiteral("Observaciones de la devolucion"), QStringLiteral("cmdAceptar"), 1);
    return c;
}

frmDevProveedor::frmDevProveedor(QWidget *parent)
    : Form(parent)
{
    build(DisenoFormulario(), DisenoControles());

    OpcionesPanelBusqueda opciones;
    // The panel asks this callback for its number of decimals and always gets 2.
    opciones.decimales = [] { return 2; };
    opciones.enter = [this] { cmdAceptar_Click(); };
    opciones.lineaElegida
        = [this](const QString &codigo, const QString &nombre) { elegirLinea(codigo, nombre); };
    // When the panel drops its selection, the shortage message and both product labels are
    // cleared, so nothing of the last product stays on screen.
    opciones.lineaSoltada = [this] {
        control(QStringLiteral("frMensajeCant"))->hide();
        ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
        ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(QStringLiteral("Stock Actual: "));
    };
    m_panel = new PanelBusquedaProducto(this, std::move(opciones));
    // The borrowed accept button also takes its pictures from the regularisation screen.
    frmRegularizacionStock::ponerDibujos(*this, control(QStringLiteral("cmdAceptar"), 1));
    on(QStringLiteral("cmdAceptar"),
       1,
       &QAbstractButton::clicked,
       QStringLiteral("cmdAceptar_Click"),
       &frmDevProveedor::cmdAceptar_Click);
    onClick(QStringLiteral("cmd_ayuda"),
            [] { AbrirAyuda(QStringLiteral("A_DevolucionProveedor.html")); });
    // BtnBusClie at index 0 closes the screen; see BtnBusClie0_Click.
    on(QStringLiteral("BtnBusClie"),
       0,
       &QAbstractButton::clicked,
       QStringLiteral("BtnBusClie_Click"),
       &frmDevProveedor::BtnBusClie0_Click);
}

void frmDevProveedor::Form_Load()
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
    carga.paso([this] { control(QStringLiteral("frMensajeCant"))->hide(); });
    carga.terminar();
}

void frmDevProveedor::Form_Activate()
{
    // Every activation shows the panel and searches again, so the list is read afresh each time
    // the screen comes forward.
    m_panel->Mostrar();
    m_panel->Buscar();
}

void frmDevProveedor::elegirLinea(const QString &codigo, const QString &nombre)
{
    control(QStringLiteral("frMensajeCant"))->hide();
    mostrarProducto(codigo, nombre);
    // Focus moves to the units box, so the quantity can be typed straight after choosing a line.
    m_panel->Text_Unidades()->setFocus(Qt::OtherFocusReason);
}

void frmDevProveedor::mostrarProducto(const QString &codigo, const QString &nombre)
{
    // The product shows with its own figure or not at all.
    auto *nombreProducto = ctl<QLabel>(QStringLiteral("lblNombreProducto"));
    auto *stockActual = ctl<QLabel>(QStringLiteral("lblStockActual"));
    nombreProducto->clear();
    stockActual->setText(QStringLiteral("Stock Actual: "));
    const QString stock = frmRegularizacionStock::dobtenerStock(codigo);
    nombreProducto->setText(RecortarNombre(nombre, 30));
    stockActual->setText(QStringLiteral("Stock Actual: ") + stock);
}

void frmDevProveedor::cmdAceptar_Click()
{
    QLineEdit *unidades = m_panel->Text_Unidades();
    // An empty box gets its own message here. Text that does not parse gets the invalid-quantity
    // notice just below.
    if (unidades->text().isEmpty()) {
        Platform::current().dialogs().message(
            QStringLiteral("Tiene que introducir un valor en cantidad"),
            QStringLiteral("Stock"),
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
    // The stock as shown, three decimals; no chosen line has none.
    const QString codigo = m_panel->codigoElegido();
    // s stays 0 when no product is chosen. Any positive quantity then shows the shortage frame
    // first; for example, typing 5 with nothing chosen shows frMensajeCant. The "select a product"
    // message is reached only when the quantity is not above 0.
    double s = 0;
    // When ComprobarRegistro returns false, the click ends with nothing posted.
    if (!codigo.isEmpty() && !ComprobarRegistro(*this, kDondeDevolucion, [&] {
            s = frmRegularizacionStock::stockMostrado(codigo);
        }))
        return;
    // A return of more than the stock is refused. For example, a stock of 3.000 and a quantity of
    // 4 show the shortage frame, while a quantity equal to the stock passes.
    if (s < *q) {
        control(QStringLiteral("frMensajeCant"))->show();
        unidades->setFocus(Qt::OtherFocusReason);
        return;
    }
    control(QStringLiteral("frMensajeCant"))->hide();
    if (codigo.isEmpty()) {
        Platform::current().dialogs().message(
            QStringLiteral("Primero debe seleccionar un producto"),
            QStringLiteral("Stock"),
            Dialogs::Icon::Information,
            this);
        return;
    }
    const QString nombre = m_panel->nombreElegido();
    // On success the boxes and the selection are cleared, and the product labels are then refilled
    // inside DesenlaceToque::Mostrar.
    if (AceptarAntiguo(*q)) {
        m_panel->limpiarcajas();
        m_panel->quitarSeleccion();
        // The labels show the stock the return left, not the one read before it.
        DesenlaceToque::Mostrar(*this, kDondeDevolucion, [&] { mostrarProducto(codigo, nombre); });
    }
}

bool frmDevProveedor::AceptarAntiguo(double cantidad)
{
    // Taken now: closing the confirmation searches again, which drops the selection.
    const QString codigo = m_panel->codigoElegido();
    const QString nombre = m_panel->nombreElegido();
    // One RegistroStock, bound to this shop's code, serves both the existence check and the
    // posting.
    RegistroStock registro(Conexion(), GlobalesDeStock().CodigoTienda);
    bool existe = false;
    if (!ComprobarRegistro(*this, kDondeDevolucion, [&] {
            existe
                = registro.BuscarProducto(codigo, TipoMovimiento::DevolucionProveedor).has_value();
        }))
        return false;
    if (!existe) {
        AvisarResultadoRegistro({EstadoRegistro::ProductoNoEncontrado}, {}, this);
        return false;
    }
    // The confirmation's second line is the name cut to 20 and its third is the quantity exactly
    // as typed. It opens where the regularisation screen places it for frCantidad.
    PreguntaAviso pregunta{
        .linea1 = QStringLiteral("ESTA HACIENDO UNA DEVOLUCION DE PRODUCTO"),
        .linea2 = RecortarNombre(nombre, 20),
        .linea3 = QStringLiteral("CANTIDAD = ") + m_panel->Text_Unidades()->text(),
        .COLORFondo = QString(),
        .lugar = frmRegularizacionStock::lugarAviso(*this, QStringLiteral("frCantidad"))};
    // A refusal posts nothing and leaves the boxes and the selection as they were.
    if (!PreguntarAviso(pregunta, this))
        return false;
    // Perhaps returned: the list and the product's stock as the database holds them.
    return AvisarResultadoRegistro(registro.Registrar(MovimientoStock::devolucionProveedor(
                                       codigo, cantidad, m_panel->Text5()->text())),
                                   kDondeDevolucion,
                                   this,
                                   [this, codigo, nombre] {
                                       m_panel->Buscar();
                                       mostrarProducto(codigo, nombre);
                                   });
}

void frmDevProveedor::BtnBusClie0_Click()
{
    // When an internal listing is registered, its product to search is cleared before the screen
    // closes.
    if (ListadoPorProducto *listado = ListadoRegistrado(ListadoQuePide::Interno))
        listado->setProductoABuscar(QString());
    unload();
}
