/*
 * Builds a borderless kitchen-store screen from layout tables, paints its picture buttons and
 * wires each picture button and its caption button to the same action: the internal-moves listing,
 * the kitchen stock valuation, the write-off hook, help or closing. Form_Load places the screen
 * from the Stock menu's position, colours, translates and scales it, then keeps it inside the
 * display. Unloading restores the taskbar that loading hides on an 800x600 display. The valuation
 * sums journal rows of kinds 2 and 3 per product in one grouped query, joins them to the products
 * that hold kitchen stock, and stages one report line per product. MostrarAlmacenInterno keeps one
 * instance through a guarded pointer, so a deleted screen is built again on its next use.
 */
#include "FRMALMACENINTERNO.h"

#include "Bloqueo.h"
#include "CargaPantalla.h"
#include "Conexion.h"
#include "Fonts.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "ListadosStock.h"
#include "ModificarTamanos.h"
#include "Pictures.h"
#include "Platform.h"
#include "Utilidades.h"
#include "frmListadoInterno.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace {

// The drawn pictures of the screen's picture buttons.
enum class Dibujo { Movimientos, Imprimir, Baja, Ayuda };

// Returns a drawing callback rather than a pixmap, so the picture is painted at whatever button
// size Pictures passes in.
Pictures::Drawing dibujo(Dibujo que)
{
    return [que](const QSize &boton) {
        // The square is the button's shorter side less 10 pixels, never under 8: a 60x50 button
        // gives 40, and a 12x12 button gives 8.
        const int lado = qMax(8, qMin(boton.width(), boton.height()) - 10);
        QPixmap pm(lado, lado);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // u splits the square into a 10x10 grid so that every shape scales with the button; for a
        // 40-pixel side, u is 4.
        const double u = lado / 10.0;
        // The outline is half a grid unit wide but never under one pixel, so small pictures keep
        // visible edges.
        p.setPen(QPen(QColor(40, 40, 40), qMax(1.0, u * 0.5)));
        switch (que) {
        case Dibujo::Movimientos: // two arrows, to the kitchen and back
            p.setBrush(QColor(64, 160, 64));
            p.drawPolygon(QPolygonF({QPointF(u, 3 * u),
                                     QPointF(6 * u, 3 * u),
                                     QPointF(6 * u, u),
                                     QPointF(9 * u, 4 * u),
                                     QPointF(6 * u, 7 * u),
                                     QPointF(6 * u, 5 * u),
                                     QPointF(u, 5 * u)}));
            p.setBrush(QColor(200, 80, 80));
            p.drawPolygon(QPolygonF({QPointF(9 * u, 7 * u),
                                     QPointF(4 * u, 7 * u),
                                     QPointF(4 * u, 9 * u),
                                     QPointF(u, 7.5 * u),
                                     QPointF(4 * u, 6 * u),
                                     QPointF(4 * u, 6.5 * u),
                                     QPointF(9 * u, 6.5 * u)}));
            break;
        case Dibujo::Imprimir: // a printer with its sheet
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3 * u, u, 4 * u, 3 * u));
            p.setBrush(QColor(110, 110, 130));
            p.drawRoundedRect(QRectF(u, 4 * u, 8 * u, 3.5 * u), u * 0.6, u * 0.6);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3 * u, 6.5 * u, 4 * u, 2.5 * u));
            break;
        case Dibujo::Baja: // a kitchen bin
            p.setBrush(QColor(200, 80, 80));
            p.drawRect(QRectF(2 * u, 2 * u, 6 * u, u));
            p.drawRect(QRectF(4 * u, u, 2 * u, u));
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF(2.6 * u, 3 * u, 4.8 * u, 6 * u));
            for (double x : {4.0, 5.0, 6.0})
                p.drawLine(QPointF(x * u, 4 * u), QPointF(x * u, 8 * u));
            break;
        case Dibujo::Ayuda: {
            p.setBrush(QColor(60, 110, 200));
            p.drawEllipse(QRectF(u, u, 8 * u, 8 * u));
            QFont f = Fonts::font(QStringLiteral("Verdana"));
            f.setBold(true);
            // The question mark is 6 grid units high, at least 6 pixels: u = 4 gives 24 pixels.
            f.setPixelSize(qMax(6, int(6 * u)));
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(u, u, 8 * u, 8 * u), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        }
        return pm;
    };
}

// A function-local static made on first call; the QPointer turns null when the screen is deleted,
// which MostrarAlmacenInterno checks.
QPointer<FRMALMACENINTERNO> &almacen()
{
    static QPointer<FRMALMACENINTERNO> f;
    return f;
}

} // namespace

// Borderless, off the taskbar and not centred: Form_Load places the screen itself from Lugar.
FormSpec FRMALMACENINTERNO::DisenoFormulario()
{
    FormSpec diseno;
    diseno.name = QStringLiteral("FRMALMACENINTERNO");
    diseno.caption = QStringLiteral("Traspasos y movimientos de cocina");
    diseno.width = 11745;
    diseno.height = 8535;
    diseno.backColor = 0xF7E7D9;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    return diseno;
}

QVector<ControlSpec> FRMALMACENINTERNO::DisenoControles()
{
    const QString verdana = QStringLiteral("Verdana");
    // Every button carries the Graphical flag, including the caption buttons beside the pictures.
    const unsigned picture = ControlFlag::Graphical;
    // clang-format off
    return {
        {.name = "frcabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 11745, .height = 8550,
         .flags = ControlFlag::NoBorder},
        {.name = "Image3", .kind = ControlKind::Image, .container = "frcabecera", .left = 165, .top = 30,
         .width = 645, .height = 720},
        {.name = "Titulos", .kind = ControlKind::Label, .container = "frcabecera", .left = 1155, .top = 165,
         .width = 8400, .height = 480, .font = {verdana, 18, true}, .foreColor = 0,
         .flags = ControlFlag::Transparent},
        {.name = "Line1", .kind = ControlKind::Line, .container = "frcabecera", .left = 30, .top = 795,
         .width = 11655, .height = 15, .foreColor = 0xFCF3ED},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "frcabecera", .left = 1980, .top = 885,
         .width = 7575, .height = 6300, .backColor = 0xF7E7D9, .flags = ControlFlag::NoBorder},
        {.name = "bt_mov", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 1110, .top = 1260,
         .width = 960, .height = 900, .flags = picture},
        {.name = "lb_entrada", .kind = ControlKind::CommandButton, .container = "Frame1",
         .caption = "Movimientos de productos elaborados", .left = 2025, .top = 1260, .width = 4500,
         .height = 900, .font = {verdana, 9, true}, .backColor = 0x80FF80, .flags = picture},
        {.name = "bt_imprimir", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 1110,
         .top = 2130, .width = 960, .height = 900, .flags = picture},
        {.name = "lb_listado", .kind = ControlKind::CommandButton, .container = "Frame1",
         .caption = "Valoracion del Stock de cocina\n(productos elaborados)", .left = 2025, .top = 2130,
         .width = 4500, .height = 900, .font = {verdana, 9, true}, .backColor = 0x80FF80, .flags = picture},
        {.name = "bt_reciclaje", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 1110,
         .top = 3000, .width = 960, .height = 900, .flags = picture},
        {.name = "lb_regu", .kind = ControlKind::CommandButton, .container = "Frame1",
         .caption = "Baja de productos elaborados en cocina", .left = 2025, .top = 3000, .width = 4500,
         .height = 900, .font = {verdana, 9, true}, .backColor = 0x8080FF, .flags = picture},
        {.name = "Bt_Ayuda", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 195,
         .top = 5250, .width = 960, .height = 900, .flags = picture},
        {.name = "br_salir", .kind = ControlKind::CommandButton, .container = "Frame1", .left = 6450,
         .top = 5250, .width = 960, .height = 900, .flags = picture},
    };
    // clang-format on
}

QPoint FRMALMACENINTERNO::Lugar()
{
    // 15 twips above the Stock menu's top, at its left.
    const GlobalesStock &g = GlobalesDeStock();
    // Each coordinate is clamped at 0: YMenu 2000 gives 1985, while YMenu 10 gives max(0, -5) = 0,
    // and a negative XMenu gives 0.
    return {qMax(0, g.XMenu), qMax(0, g.YMenu + 435 - 450)};
}

FRMALMACENINTERNO::FRMALMACENINTERNO(QWidget *parent)
    : Form(parent)
{
    // Must run first: every control() lookup below finds controls made from these tables.
    build(DisenoFormulario(), DisenoControles());
    Pictures::setPicture(control(QStringLiteral("bt_mov")), dibujo(Dibujo::Movimientos));
    Pictures::setPicture(control(QStringLiteral("bt_imprimir")), dibujo(Dibujo::Imprimir));
    Pictures::setPicture(control(QStringLiteral("bt_reciclaje")), dibujo(Dibujo::Baja));
    Pictures::setPicture(control(QStringLiteral("Bt_Ayuda")), dibujo(Dibujo::Ayuda));
    Pictures::setPicture(control(QStringLiteral("br_salir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    // The header image reuses the movements drawing.
    Pictures::setPicture(control(QStringLiteral("Image3")), dibujo(Dibujo::Movimientos));

    // Each picture button and the caption button beside it share one handler, so either button
    // starts the same action.
    onClick(QStringLiteral("bt_mov"), &FRMALMACENINTERNO::AbrirListado);
    onClick(QStringLiteral("lb_entrada"), &FRMALMACENINTERNO::AbrirListado);
    // The valuation's bool result is not used by the buttons.
    onClick(QStringLiteral("bt_imprimir"), [this] { ValoracionStockCocina(); });
    onClick(QStringLiteral("lb_listado"), [this] { ValoracionStockCocina(); });
    onClick(QStringLiteral("bt_reciclaje"), &FRMALMACENINTERNO::AbrirBajas);
    onClick(QStringLiteral("lb_regu"), &FRMALMACENINTERNO::AbrirBajas);
    onClick(QStringLiteral("Bt_Ayuda"),
            [] { AbrirAyuda(QStringLiteral("A_TraspasoCocina.html")); });
    onClick(QStringLiteral("br_salir"), [this] { unload(); });
}

FRMALMACENINTERNO::~FRMALMACENINTERNO() = default;

void FRMALMACENINTERNO::Form_Load()
{
    const GlobalesStock &g = GlobalesDeStock();
    const QPoint lugar = Lugar();
    // Lugar gives twips; dividing by TwipsPerPixel turns them into the pixel position that move
    // expects.
    move(lugar.x() / Platform::TwipsPerPixel, lugar.y() / Platform::TwipsPerPixel);
    // The taskbar is hidden only at exactly 800x600; Form_Unload restores it.
    if (Platform::current().screenSize() == QSize(800, 600))
        BarraTareas::Ocultar();
    auto *titulos = ctl<QLabel>(QStringLiteral("Titulos"));
    titulos->setText(QStringLiteral("Traspasos y movimientos de cocina"));
    // The steps run in the order given: colours, the title's transparent label colouring,
    // translation, scaling to the Stock rules, then terminar.
    CargaPantalla carga(*this, {g.IdColor, g.Idioma, 0});
    carga.colores();
    carga.paso(
        [&] { Form::applyColours(titulos, ControlKind::Label, 0, -1, ControlFlag::Transparent); });
    carga.traduccion();
    carga.paso([this] { ModificarTamaños(*this, ReglasEscalado::para(Programa::Stock)); });
    carga.terminar();
    // The screen takes the display's size: keep it on the screen.
    const QSize pantalla = Platform::current().screenSize();
    // Keeps the window inside the display: with a 1024-pixel width, a form 800 wide and x = 400
    // gives min(400, 224) = 224; a form wider than the screen lands at 0.
    move(qMax(0, qMin(x(), pantalla.width() - width())),
         qMax(0, qMin(y(), pantalla.height() - height())));
}

void FRMALMACENINTERNO::Form_Activate()
{
    QWidget *cabecera = control(QStringLiteral("frcabecera"));
    // The header frame is stretched to the whole form on each activation, so it covers the form at
    // its size after scaling.
    cabecera->resize(width(), height());
}

void FRMALMACENINTERNO::Form_Unload(bool &cancel)
{
    // Restores the taskbar whether or not loading hid it; cancel is never set, so unloading always
    // goes ahead.
    BarraTareas::Restaurar();
}

void FRMALMACENINTERNO::AbrirListado()
{
    // One listing per screen: the guarded pointer is null before the first open and after the
    // listing is deleted, and only then is a new one made.
    if (!m_listado)
        m_listado = new frmListadoInterno(this);
    m_listado->showModeless();
}

// The hook may be unset, and the buttons then do nothing.
void FRMALMACENINTERNO::AbrirBajas()
{
    // The write-off screen belongs to the stock movements, which set the hook.
    if (GlobalesDeStock().abrirBajaCocina)
        GlobalesDeStock().abrirBajaCocina(this);
}

void FRMALMACENINTERNO::ObtenerConsumoInterno(const QString &codigo,
                                              QString &Consumo,
                                              QString &Devolucion)
{
    // Both outputs are set first, so the early return still leaves "0" in each.
    Consumo = QStringLiteral("0");
    Devolucion = QStringLiteral("0");
    bool ok = false;
    // The code is trimmed, then read as a 64-bit number: " 12 " gives 12, while "A1" fails and
    // both sums stay "0".
    const qint64 numero = codigo.trimmed().toLongLong(&ok);
    if (!ok)
        return; // journal codes are numbers: a code that is none has no rows
    const Formats formatos = Platform::current().formats();
    auto suma = [&](int tipo) {
        // sum() over no matching rows yields Null, which is shown as "0".
        const QVariant v = Conexion().scalar(
            QStringLiteral("select sum(cantidadentrada) as expr1 from stockconsumointerno "
                           "where codigoproducto = ? and tipomovimiento = ?"),
            {numero, tipo});
        // Non-null sums are formatted with the platform's regional number format.
        return v.isNull() ? QStringLiteral("0") : formatos.text(v.toDouble());
    };
    Consumo = suma(2);
    Devolucion = suma(3);
}

bool FRMALMACENINTERNO::ValoracionStockCocina()
{
    // The print buttons stay disabled while the print prepares its lines.
    std::optional<Bloqueo> bloqueo;
    // Held in an optional so that it can be released before the message or report, which enables
    // the two buttons again.
    bloqueo.emplace(QList<QWidget *>{control(QStringLiteral("bt_imprimir")),
                                     control(QStringLiteral("lb_listado"))});
    Connection &c = Conexion();
    const CabeceraEmpresa empresa = LeerCabeceraEmpresa(c);
    TablaInformes tabla;

    // Write-offs and returns of every product at once, rather than two statements a product.
    QHash<qint64, std::pair<double, double>> sumas;
    // Returning true from the callback keeps the rows coming; each row adds to one product's pair.
    c.forEachRow(QStringLiteral("select codigoproducto, tipomovimiento, sum(cantidadentrada) "
                                "from stockconsumointerno where tipomovimiento = ? or "
                                "tipomovimiento = ? group by codigoproducto, tipomovimiento"),
                 QVariantList{2, 3},
                 [&](const QueryRow &r) {
                     // Rows with a Null product code are skipped rather than merged into code 0.
                     if (r.value(0).isNull())
                         return true;
                     // operator[] adds a zeroed pair the first time a code appears.
                     auto &s = sumas[r.value(0).toLongLong()];
                     (r.value(1).toInt() == 2 ? s.first : s.second)
                         += FieldValue::number(r.value(2), 0);
                     return true;
                 });

    tabla.columnas({QStringLiteral("texto1"),
                    QStringLiteral("texto2"),
                    QStringLiteral("texto3"),
                    QStringLiteral("numerico1"),
                    QStringLiteral("numerico2"),
                    QStringLiteral("numerico3"),
                    QStringLiteral("numerico4"),
                    QStringLiteral("numerico5")});
    // Only products that are not deleted, have a non-empty code and hold kitchen stock above 0.
    const Recordset productos
        = c.query(QStringLiteral("select codigo, nombre, coste, stockconsumointerno from productos "
                                 "where borrar = ? and codigo <> ? and stockconsumointerno > ?"),
                  {false, QStringLiteral(""), 0});
    for (int i = 0; i < productos.RecordCount(); ++i) {
        const QVector<QVariant> &p = productos.row(i);
        bool ok = false;
        // A code that is not a number gets a zero pair, so its write-offs and returns show 0.
        const qint64 codigo = FieldValue::text(p.at(0)).trimmed().toLongLong(&ok);
        const auto s = ok ? sumas.value(codigo) : std::pair<double, double>{};
        const double stock = FieldValue::number(p.at(3), 0);
        // A product without a cost is valued at 0.
        const double coste = FieldValue::number(p.at(2), 0);
        // The value column is stock times cost: a stock of 4 at a cost of 2.5 gives 10.
        tabla.agregar({FieldValue::text(p.at(1)),
                       empresa.nombre,
                       empresa.direccion,
                       s.first,
                       s.second,
                       stock,
                       coste,
                       stock * coste});
    }
    tabla.guardar();
    // The buttons are enabled again before the message box or the report opens.
    bloqueo.reset();
    // No product matched: the message is shown and no report opens.
    if (tabla.filas() == 0) {
        Platform::current().dialogs().information(
            QStringLiteral("No hay datos para ser mostrados."), {}, this);
        return false;
    }
    return MostrarInforme(this, QStringLiteral("consumostock"), tabla);
}

FRMALMACENINTERNO &MostrarAlmacenInterno(QWidget *menu)
{
    QPointer<FRMALMACENINTERNO> &f = almacen();
    // On first use or after deletion the screen is made with menu as its parent; later calls reuse
    // it and ignore menu.
    if (!f)
        f = new FRMALMACENINTERNO(menu);
    f->showModeless();
    return *f;
}
