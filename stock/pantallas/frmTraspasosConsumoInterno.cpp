/*
 * Runs the kitchen write-off screen. A product search panel lists only products whose kitchen
 * stock is above zero. A frame shows the chosen product's name, its warehouse and kitchen stocks,
 * and a quantity box with help, accept and leave buttons. Choosing a line reads both stocks into
 * the labels and into m_stockAlmacen and m_stockCocina; "Aceptar" checks the typed quantity
 * against the kitchen stock, asks for confirmation and posts a bajaCocina movement through
 * RegistroStock. Each activation searches again, but while a posting is under way Form_Activate
 * only marks the search as pending, and btnAceptar_Click runs it once the posting has ended.
 */
#include "frmTraspasosConsumoInterno.h"

#include "CargaPantalla.h"
#include "Conexion.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "Regional.h"
#include "RegistroStock.h"
#include "Utilidades.h"
#include "frmAviso.h"
#include "frmMenu.h"
#include "frmRegularizacionStock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// One screen per run; QPointer turns null when the form is destroyed, so the next
// MostrarBajaCocina builds a fresh one.
QPointer<frmTraspasosConsumoInterno> g_traspasos;

// Serves both as the window caption and as the title of this screen's message boxes.
const QString kStockTraspaso = QStringLiteral("Stock");
// The light red of the write-off's title bar; the confirmation takes it too.
constexpr qint64 kColorBaja = 0x8080FF;
// The bare label prefixes: every reset puts these back alone, and PonerStocks appends a space and
// the figure after them.
const QString kStockAlmacenGeneral = QStringLiteral("Stock almacen general:");
const QString kStockCocina = QStringLiteral("Stock en cocina:");

} // namespace

// When `encima` is null the stock menu is the parent; an existing screen keeps the parent it was
// built with and only has modo set back to 2 before it is shown.
void MostrarBajaCocina(QWidget *encima)
{
    if (!g_traspasos)
        g_traspasos = new frmTraspasosConsumoInterno(encima ? encima->window() : MenuStock());
    g_traspasos->modo = 2;
    g_traspasos->showModeless();
}

frmTraspasosConsumoInterno::frmTraspasosConsumoInterno(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmTraspasosConsumoInterno");
    diseno.caption = kStockTraspaso;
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
        {.name = "Shape1", .kind = ControlKind::Shape, .left = 3885, .top = 300, .width = 11400, .height = 480,
         .backColor = kColorBaja, .flags = ControlFlag::NoBorder},
        {.name = "lbl_buscar", .kind = ControlKind::Label, .caption = "Baja de productos elaborados en cocina",
         .left = 3885, .top = 375, .width = 11355, .height = 375, .font = {verdana, 15.75},
         .flags = ControlFlag::Transparent | ControlFlag::Centred},
    };
    // The panel's controls go after the title bar and before the quantity frame; the loop below
    // then adjusts two of them, matched by name, so a renamed panel control would simply keep its
    // own size and place.
    c += PanelBusquedaProducto::diseno(780, 8100);
    // The title bar takes the place above the list: its label goes under it.
    for (ControlSpec &s : c) {
        if (s.name == QLatin1String("lst_resultado"))
            s.height = 6900;
        else if (s.name == QLatin1String("lbl_Resultados"))
            s.top = 7710;
    }
    // Frame1 holds the product name, both stock labels and Frame2 with the quantity box;
    // frMensajeCant starts hidden and is shown only when the quantity exceeds the kitchen stock.
    c += QVector<ControlSpec>{
        {.name = "Frame1", .kind = ControlKind::Frame, .left = 9630, .top = 780, .width = 5610, .height = 3360,
         .backColor = 0x8C5933, .flags = ControlFlag::NoBorder},
        {.name = "lblNombreProducto", .kind = ControlKind::Label, .container = "Frame1", .left = 120, .top = 165,
         .width = 5370, .height = 390, .font = {verdana, 14.25}, .foreColor = 0x0000C0,
         .flags = ControlFlag::Transparent},
        {.name = "lblStockActual", .kind = ControlKind::Label, .container = "Frame1", .caption = kStockAlmacenGeneral,
         .left = 120, .top = 750, .width = 5370, .height = 390, .font = {verdana, 14.25},
         .flags = ControlFlag::Transparent | ControlFlag::Centred},
        {.name = "lblStockConsumoInterno", .kind = ControlKind::Label, .container = "Frame1",
         .caption = kStockCocina, .left = 120, .top = 1380, .width = 5370, .height = 450,
         .font = {verdana, 14.25}, .flags = ControlFlag::Transparent | ControlFlag::Centred},
        {.name = "Frame2", .kind = ControlKind::Frame, .container = "Frame1", .left = 1065, .top = 1935,
         .width = 3450, .height = 1110, .flags = ControlFlag::NoBorder},
        {.name = "Label1", .kind = ControlKind::Label, .container = "Frame2", .caption = "Unidades a dar de baja",
         .left = 90, .top = 60, .width = 3270, .height = 300, .font = {verdana, 9.75, true},
         .flags = texto | ControlFlag::Centred, .index = 0},
        {.name = "Text_Unidades", .kind = ControlKind::TextBox, .container = "Frame2", .left = 300, .top = 435,
         .width = 2850, .height = 570, .font = {verdana, 20.25, true}, .backColor = 0x00FFFF,
         .flags = ControlFlag::NoBorder | ControlFlag::Centred},
        {.name = "frMensajeCant", .kind = ControlKind::Frame, .left = 10200, .top = 4380, .width = 4590,
         .height = 1965, .flags = ControlFlag::NoBorder | ControlFlag::Hidden},
        {.name = "Label10", .kind = ControlKind::Label, .container = "frMensajeCant",
         .caption = "No puede hacer un movimiento por esta cantidad. Compruebe las unidades del producto",
         .left = 150, .top = 240, .width = 4350, .height = 1620, .font = {verdana, 14.25, true},
         .foreColor = 0x0000C0, .flags = texto | ControlFlag::Centred},
        {.name = "cmd_ayuda", .kind = ControlKind::CommandButton, .left = 9810, .top = 6615, .width = 1035,
         .height = 1110, .flags = boton, .toolTip = "Ayuda"},
        {.name = "btnAceptar", .kind = ControlKind::CommandButton, .caption = "Aceptar", .left = 11520,
         .top = 6615, .width = 1800, .height = 1110, .font = {verdana, 9.75, true}, .flags = boton},
        {.name = "btnSalir", .kind = ControlKind::CommandButton, .left = 13290, .top = 6615, .width = 1830,
         .height = 1110, .flags = boton},
    };
    // clang-format on
    build(diseno, c);

    // Each callback routes one event of the panel to this screen; the panel calls them, the screen
    // never calls them itself.
    OpcionesPanelBusqueda opciones;
    // Only products with a kitchen stock above 0 are listed, so a product written off to zero
    // drops out at the next search.
    opciones.filtro = [](QString &condicion, QVariantList &valores) {
        condicion = QStringLiteral("stockconsumointerno > ? and stockconsumointerno is not null");
        valores = {0};
    };
    // Read from the stock globals each time the panel asks, not fixed when the screen is built.
    opciones.decimales = [] { return GlobalesDeStock().NumeroDecimales; };
    opciones.enter = [this] { enterEnCantidad(); };
    opciones.lineaElegida
        = [this](const QString &codigo, const QString &nombre) { elegirLinea(codigo, nombre); };
    opciones.buscado = [this](bool encontrados) { buscado(encontrados); };
    // When the panel drops the chosen line, the frame is emptied and both stocks go to 0, so a
    // product no longer chosen neither shows its figures nor feeds the quantity check.
    opciones.lineaSoltada = [this] {
        control(QStringLiteral("frMensajeCant"))->hide();
        ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
        ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(kStockAlmacenGeneral);
        ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->setText(kStockCocina);
        m_stockAlmacen = 0;
        m_stockCocina = 0;
    };
    m_panel = new PanelBusquedaProducto(this, std::move(opciones));
    // Ahead of the panel's filter, which sees the key this one hands on.
    m_panel->Text_Unidades()->installEventFilter(this);

    // The pictures shared with the regularisation screen, with btnAceptar as the accept button.
    frmRegularizacionStock::ponerDibujos(*this, control(QStringLiteral("btnAceptar")));
    onChange(QStringLiteral("Text_Unidades"), &frmTraspasosConsumoInterno::Text_Unidades_Change);
    onClick(QStringLiteral("btnAceptar"), &frmTraspasosConsumoInterno::btnAceptar_Click);
    onClick(QStringLiteral("cmd_ayuda"),
            [] { AbrirAyuda(QStringLiteral("A_BajaConsumoInterno.html")); });
    // Leaving unloads without posting anything; a typed quantity is discarded.
    onClick(QStringLiteral("btnSalir"), [this] { unload(); });
}

void frmTraspasosConsumoInterno::Form_Load()
{
    // Colours, translation and scaling are applied first, then the steps added with paso run in
    // the order added; terminar runs the load.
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
        // A fresh opening: nothing chosen, the button up, the notice down.
        control(QStringLiteral("frMensajeCant"))->hide();
        control(QStringLiteral("btnAceptar"))->show();
        ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
        ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(kStockAlmacenGeneral);
        ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->setText(kStockCocina);
        m_stockAlmacen = 0;
        m_stockCocina = 0;
        m_enAceptar = false;
        // No posting is under way on a fresh opening, so neither an old Aceptar nor an activation
        // left waiting carries over.
        m_activarPendiente = false;
    });
    // After the translation and the colours: these stay Spanish and keep their colour.
    carga.paso([this] {
        // Only the write-off mode gets its title, caption and bar colour back; any other mode
        // keeps what translation and colours left.
        if (modo != 2)
            return;
        QWidget *barra = control(QStringLiteral("Shape1"));
        Form::applyColours(barra,
                           ControlKind::Shape,
                           Form::foreColour(barra),
                           kColorBaja,
                           Form::colourFlags(barra));
        ctl<QLabel>(QStringLiteral("lbl_buscar"))
            ->setText(QStringLiteral("Baja de productos elaborados en cocina"));
        ctl<QLabel>(QStringLiteral("Label1"), 0)->setText(QStringLiteral("Unidades a dar de baja"));
    });
    carga.terminar();
}

// The confirmation's close activates the screen while aceptar is still running; its search would
// drop the selection mid-posting, so it is only flagged here and btnAceptar_Click calls activate()
// when the posting ends.
void frmTraspasosConsumoInterno::Form_Activate()
{
    if (m_enAceptar) {
        m_activarPendiente = true;
        return;
    }
    activar();
}

// The panel is shown and searched again (the outcome comes back through buscado), then focus goes
// to the panel's search box.
void frmTraspasosConsumoInterno::activar()
{
    m_panel->Mostrar();
    m_panel->Buscar();
    ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2)->setFocus(Qt::OtherFocusReason);
}

void frmTraspasosConsumoInterno::buscado(bool encontrados)
{
    // Only an empty search is reported; a search that finds products shows nothing.
    if (!encontrados)
        Platform::current().dialogs().message(
            QStringLiteral("No se han encontrado productos en cocina."),
            QStringLiteral("Consumo Interno"),
            Dialogs::Icon::Information,
            this);
}

// Called by the panel when the user chooses a line; the notice of a rejected quantity goes away
// with the old product.
void frmTraspasosConsumoInterno::elegirLinea(const QString &codigo, const QString &nombre)
{
    control(QStringLiteral("frMensajeCant"))->hide();
    // The product shows with its own figures or not at all: a failed read leaves neither the
    // last product's figures on screen nor its stocks for the checks.
    auto *nombreProducto = ctl<QLabel>(QStringLiteral("lblNombreProducto"));
    nombreProducto->clear();
    ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(kStockAlmacenGeneral);
    ctl<QLabel>(QStringLiteral("lblStockConsumoInterno"))->setText(kStockCocina);
    m_stockAlmacen = 0;
    m_stockCocina = 0;
    PonerStocks(codigo);
    nombreProducto->setText(RecortarNombre(nombre, 30));
    // Focus moves to the quantity so it can be typed at once.
    m_panel->Text_Unidades()->setFocus(Qt::OtherFocusReason);
}

// One query reads both columns; a missing product or a null column counts as 0. Example: stock
// 12.5 and stockconsumointerno null give the warehouse label with 12.5 as formatted by Formats,
// the kitchen label with 0, and m_stockCocina 0, so any quantity above 0 is then refused.
void frmTraspasosConsumoInterno::PonerStocks(const QString &codigo)
{
    const Recordset rs = Conexion().query(
        QStringLiteral("select stock, stockconsumointerno from Productos where Codigo = ?"),
        {codigo});
    const Formats &formats = Platform::current().formats();
    // Writes one label and returns the value, so the label and the stored stock always come from
    // the same read.
    const auto poner = [&](const QString &columna, const QString &etiqueta, const QString &texto) {
        double valor = 0;
        if (!rs.isEmpty() && !rs.isNull(columna))
            valor = rs.value(columna).toDouble();
        ctl<QLabel>(etiqueta)->setText(texto + QLatin1Char(' ') + formats.text(valor));
        return valor;
    };
    m_stockAlmacen
        = poner(QStringLiteral("stock"), QStringLiteral("lblStockActual"), kStockAlmacenGeneral);
    m_stockCocina = poner(QStringLiteral("stockconsumointerno"),
                          QStringLiteral("lblStockConsumoInterno"),
                          kStockCocina);
}

// Typing brings back the button that terminar hid; clearing the box does not hide it again.
void frmTraspasosConsumoInterno::Text_Unidades_Change()
{
    if (!m_panel->Text_Unidades()->text().isEmpty())
        control(QStringLiteral("btnAceptar"))->show();
}

void frmTraspasosConsumoInterno::enterEnCantidad()
{
    // With the button hidden Enter does nothing, so one quantity is never posted twice.
    if (!control(QStringLiteral("btnAceptar"))->isHidden())
        btnAceptar_Click();
}

// Installed on the quantity box ahead of the panel's own filter.
bool frmTraspasosConsumoInterno::eventFilter(QObject *watched, QEvent *e)
{
    // Where the decimal mark is a point, the keypad's comma types it.
    if (e->type() == QEvent::KeyPress && watched == m_panel->Text_Unidades()) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->text() == QLatin1String(",") && SeparadorDecimal() == QLatin1String(".")) {
            // The period is sent to the box itself; it passes this filter again but its text is
            // "." so it is left alone, and returning true drops the comma.
            QKeyEvent punto(QEvent::KeyPress, Qt::Key_Period, k->modifiers(), QStringLiteral("."));
            QCoreApplication::sendEvent(watched, &punto);
            return true;
        }
    }
    // Every other event, and every event of other objects, goes on to the base handling.
    return QDialog::eventFilter(watched, e);
}

void frmTraspasosConsumoInterno::btnAceptar_Click()
{
    QLineEdit *unidades = m_panel->Text_Unidades();
    // An empty box is refused before the flags are touched, so the button stays as it was.
    if (unidades->text().isEmpty()) {
        Platform::current().dialogs().message(
            QStringLiteral("Tiene que introducir un valor en cantidad"),
            kStockTraspaso,
            Dialogs::Icon::Information,
            this);
        unidades->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Taken now: closing the confirmation searches again, which drops the selection.
    const QString codigo = m_panel->codigoElegido();
    const QString nombre = m_panel->nombreElegido();
    // Set before aceptar so that an activation during the confirmation is put off rather than run.
    m_enAceptar = true;
    // A posting undone whole stays as typed, its button up, to be made again; after anything
    // else the quantity is typed again to post, so that one is never posted twice by mistake.
    bool deshecho = false;
    const auto terminar = [this, &deshecho] {
        m_enAceptar = false;
        control(QStringLiteral("btnAceptar"))->setVisible(deshecho);
    };
    // On an exception the button and flag are restored and the put-off activation is dropped, not
    // run, before the exception goes on.
    try {
        aceptar(codigo, nombre, deshecho);
    } catch (...) {
        terminar();
        m_activarPendiente = false;
        throw;
    }
    // Any false return with deshecho still false also hides the button. Example: kitchen stock 3,
    // typed 5: the notice shows, the button hides and only a change to the box brings it back.
    terminar();
    // The activation put off during the posting runs now, once.
    if (m_activarPendiente) {
        m_activarPendiente = false;
        activate();
    }
}

bool frmTraspasosConsumoInterno::aceptar(const QString &codigo,
                                         const QString &nombre,
                                         bool &deshecho)
{
    QLineEdit *unidades = m_panel->Text_Unidades();
    // No product chosen, for example after lineaSoltada or a previous write-off cleared the
    // selection.
    if (codigo.isEmpty()) {
        Platform::current().dialogs().message(
            QStringLiteral("Primero debe seleccionar un producto"),
            kStockTraspaso,
            Dialogs::Icon::Information,
            this);
        return false;
    }
    // Text that is not a number gives an empty optional and is reported as an invalid quantity.
    const std::optional<double> q = Formats::toTypedDecimal(unidades->text());
    if (!q) {
        AvisarResultadoRegistro({EstadoRegistro::CantidadNoValida}, {}, this);
        unidades->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The stock read when the product was chosen; the posting checks it again.
    if (*q > m_stockCocina) {
        control(QStringLiteral("frMensajeCant"))->show();
        unidades->setFocus(Qt::OtherFocusReason);
        return false;
    }
    control(QStringLiteral("frMensajeCant"))->hide();
    // The confirmation takes the title bar's current colour and is placed by lugarAviso over
    // Frame1.
    PreguntaAviso pregunta{
        .linea1 = QStringLiteral("ESTA HACIENDO UNA BAJA DE PRODUCTO"),
        .linea2 = RecortarNombre(nombre, 20),
        .linea3 = QStringLiteral("CANTIDAD = ") + unidades->text(),
        .COLORFondo = QString::number(Form::backColour(control(QStringLiteral("Shape1")))),
        .lugar = frmRegularizacionStock::lugarAviso(*this, QStringLiteral("Frame1"))};
    // A refused confirmation posts nothing and leaves deshecho false.
    if (!PreguntarAviso(pregunta, this))
        return false;

    // The movement is posted for this shop's code; the result tells whether it went through, was
    // refused or was undone.
    RegistroStock registro(Conexion(), GlobalesDeStock().CodigoTienda);
    const ResultadoRegistro r = registro.Registrar(MovimientoStock::bajaCocina(codigo, *q));
    // Only a posting undone whole keeps the button up for another try with the same quantity.
    deshecho = r.deshecho();
    // Lowered meanwhile elsewhere: the stocks as they are now.
    if (r.estado == EstadoRegistro::StockInsuficiente)
        PonerStocks(codigo);
    // Perhaps written off: the product's stocks as the database holds them (the list follows
    // with the activation put off until now).
    if (!AvisarResultadoRegistro(
            r, QStringLiteral("frmTraspasosConsumoInterno_Aceptar"), this, [this, codigo, nombre] {
                ctl<QLabel>(QStringLiteral("lblNombreProducto"))
                    ->setText(RecortarNombre(nombre, 30));
                PonerStocks(codigo);
            }))
        return false;
    // After a successful write-off the quantity is cleared so it cannot be posted again by
    // pressing Enter.
    unidades->clear();
    // Nothing stays chosen for a next write-off the user has not asked for; the labels show
    // what this one left.
    m_panel->quitarSeleccion();
    // The kitchen stock the write-off left, not the one read before it.
    DesenlaceToque::Mostrar(
        *this, QStringLiteral("frmTraspasosConsumoInterno_Aceptar"), [&] { PonerStocks(codigo); });
    ctl<QLabel>(QStringLiteral("lblStockActual"))->setText(QStringLiteral("Stock Actual: "));
    return true;
}
