/*
 * Shows a borderless screen where the user picks a supplier, or all suppliers, and then a product
 * type, and builds a product listing report from that choice. MostrarListado creates or reuses the
 * single instance, sets BajoMinimo and shows it. Form_Load reads the non-deleted suppliers and
 * lays their tiles out a page at a time. The paging state is m_inicios, a stack of page starts,
 * together with m_enPagina; crearProveedores rebuilds the page from m_inicios.last(). A tile click
 * stores the supplier code and reveals the type panel. A type button then calls CargarProductos,
 * which does nothing until a supplier, or "-1" for all, has been chosen.
 */
#include "frmListado.h"

#include "CargaPantalla.h"
#include "ColocarElemento.h"
#include "Conexion.h"
#include "Connection.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "ModificarTamanos.h"
#include "Pictures.h"
#include "Platform.h"
#include "Recordset.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace {

// Name of the control array of supplier tiles: element 0 is designed and reused for the first
// supplier of each page, while later elements are created by ColocarElemento and removed by
// quitarBotones.
const QString kTile = QStringLiteral("picProveedor");
const QString kEtiqueta = QStringLiteral("lblProveedorImagen");

// Back colours of the tiles after the first, by the number already on the page.
// The type buttons keep their own colours over the scheme.
const qint64 kColoresTipo[] = {0x80FF80, 0x80FFFF, 0x80C0FF, 0x8080FF};

// Indexed by qMin(m_enPagina, 8) - 1 when a tile is placed, so the second tile on a page takes the
// first entry and the ninth and every later tile share the last one.
const qint64 kColores[] = {0x808080, 0xC0, 0x40C0, 0xC0C0, 0xC000, 0xC0C000, 0xC00000, 0xC000C0};

// Returns a drawing callback that renders a style's standard arrow icon as a square pixmap whose
// side is the smaller side of the requested size, never under 8 pixels; a 30×19 request gives
// 19×19 and a 5×40 request gives 8×8.
Pictures::Drawing flecha(QStyle::StandardPixmap cual)
{
    return [cual](const QSize &tam) {
        const int lado = qMax(8, qMin(tam.width(), tam.height()));
        return QApplication::style()->standardIcon(cual).pixmap(lado, lado);
    };
}

// Holds the single listing screen; QPointer turns null when the widget is destroyed, so
// MostrarListado builds a fresh one the next time.
QPointer<frmListado> &listado()
{
    static QPointer<frmListado> f;
    return f;
}

QString titulo(bool bajoMinimo)
{
    return bajoMinimo ? QStringLiteral("LISTADO DE PRODUCTOS CON STOCK BAJO MINIMOS")
                      : QStringLiteral("LISTADO DE PRODUCTOS POR PROVEEDOR");
}

} // namespace

// Lays the screen out in twips from control specs, then sets pictures, the progress bar and the
// click wiring; tiles after the first are wired later, as crearProveedores creates them.
frmListado::frmListado(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmListado");
    diseno.caption = QStringLiteral("Listado de productos");
    diseno.width = 15360;
    diseno.height = 11430;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent;
    const unsigned centrado = ControlFlag::Transparent | ControlFlag::Centred;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15345, .height = 11400,
         .flags = ControlFlag::NoBorder},
        {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "frCabecera", .left = 120, .top = 270,
         .width = 15150, .height = 375, .font = {verdana, 15.75}, .flags = centrado},
        {.name = "panelProveedor", .kind = ControlKind::Frame, .container = "frCabecera", .left = 75, .top = 810,
         .width = 15225, .height = 3600, .backColor = 0xD7D9E1, .flags = ControlFlag::NoBorder},
        {.name = "Label11", .kind = ControlKind::Label, .container = "panelProveedor",
         .caption = "Seleccione el Proveedor", .left = 120, .top = 30, .width = 6000, .height = 360,
         .font = {verdana, 14.25}, .foreColor = 0xFFFFFF, .flags = texto},
        {.name = "shpProveedores", .kind = ControlKind::Frame, .container = "panelProveedor", .left = 75,
         .top = 405, .width = 14925, .height = 3105, .flags = ControlFlag::NoBorder | ControlFlag::Transparent},
        {.name = "picProveedor", .kind = ControlKind::CommandButton, .container = "panelProveedor", .left = 765,
         .top = 495, .width = 1215, .height = 1350, .backColor = 0xFF0000, .flags = ControlFlag::Graphical,
         .index = 0},
        {.name = "lblProveedorImagen", .kind = ControlKind::Label, .container = "panelProveedor", .caption = "1",
         .left = 765, .top = 1890, .width = 1290, .height = 510, .font = {verdana, 9},
         .flags = texto | ControlFlag::WordWrap, .index = 0},
        {.name = "pic_AtrasProveedor", .kind = ControlKind::Label, .container = "panelProveedor", .left = 120,
         .top = 3015, .width = 465, .height = 285, .flags = texto},
        {.name = "lbl_AtrasProveedor", .kind = ControlKind::Label, .container = "panelProveedor", .left = 0,
         .top = 2655, .width = 1080, .height = 900, .flags = texto},
        {.name = "pic_SiguienteProveedor", .kind = ControlKind::Label, .container = "panelProveedor",
         .left = 14385, .top = 2985, .width = 465, .height = 285, .flags = texto},
        {.name = "lbl_SiguienteProveedor", .kind = ControlKind::Label, .container = "panelProveedor",
         .left = 13920, .top = 2685, .width = 1200, .height = 900, .flags = texto},
        {.name = "cmdTodos", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "TODOS LOS PROVEEDORES", .left = 5955, .top = 4755, .width = 3105, .height = 555,
         .font = {verdana, 9, true}},
        {.name = "frTipo", .kind = ControlKind::Frame, .container = "frCabecera", .left = 75, .top = 5475,
         .width = 15120, .height = 2985, .flags = ControlFlag::NoBorder},
        {.name = "Label1", .kind = ControlKind::Label, .container = "frTipo",
         .caption = "SELECCIONE EL TIPO DE PRODUCTO QUE DESEA LISTAR", .left = 120, .top = 180, .width = 14880,
         .height = 375, .font = {verdana, 12, true}, .flags = centrado},
        {.name = "lblProveedorListar", .kind = ControlKind::Label, .container = "frTipo", .left = 120, .top = 660,
         .width = 14880, .height = 420, .font = {verdana, 15.75, true}, .foreColor = 0xC0, .flags = centrado},
        {.name = "btnCancelar", .kind = ControlKind::CommandButton, .container = "frCabecera", .left = 12420,
         .top = 9525, .width = 2580, .height = 1215, .flags = ControlFlag::Graphical},
        {.name = "Frame10", .kind = ControlKind::Frame, .container = "frCabecera", .left = 4470, .top = 8850,
         .width = 6240, .height = 1425, .backColor = 0xF7E7D9, .flags = ControlFlag::Hidden},
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame10",
         .caption = "Preparando el listado...", .left = 120, .top = 120, .width = 6000, .height = 420,
         .font = {verdana, 15.75}, .flags = centrado},
        {.name = "pb_barra", .kind = ControlKind::ProgressBar, .container = "Frame10", .left = 360, .top = 660,
         .width = 5520, .height = 300},
        {.name = "Label3", .kind = ControlKind::Label, .container = "Frame10",
         .caption = "Puede tardar unos minutos", .left = 120, .top = 1050, .width = 6000, .height = 255,
         .font = {verdana, 8.25}, .flags = centrado},
        {.name = "tm_barra", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 200},
    };
    // One row per type button: its left position, caption and back colour; the array order gives
    // the button's index, which CargarProductos receives.
    struct Tipo { int left; const char *caption; qint64 color; };
    const Tipo tipos[] = {{2265, "PRODUCTOS DE VENTA", 0x80FF80}, {4850, "PRODUCTOS DE COCINA", 0x80FFFF},
                          {7435, "AMBOS", 0x80C0FF}, {10020, "TODOS LOS PRODUCTOS", 0x8080FF}};
    // The four type buttons form one control array named "cmdTipo", indices 0 to 3, sharing top,
    // size and font.
    for (int k = 0; k < 4; ++k)
        c.append({.name = "cmdTipo", .kind = ControlKind::CommandButton, .container = "frTipo",
                  .caption = QLatin1String(tipos[k].caption), .left = tipos[k].left, .top = 1305, .width = 2415,
                  .height = 1155, .font = {verdana, 8.25, true}, .backColor = tipos[k].color,
                  .flags = ControlFlag::Graphical | ControlFlag::WordWrap, .index = k});
    // clang-format on
    build(diseno, c);

    Pictures::setPicture(control(QStringLiteral("btnCancelar")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    Pictures::setPicture(control(QStringLiteral("pic_AtrasProveedor")),
                         flecha(QStyle::SP_ArrowLeft));
    Pictures::setPicture(control(QStringLiteral("pic_SiguienteProveedor")),
                         flecha(QStyle::SP_ArrowRight));
    auto *barra = ctl<QProgressBar>(QStringLiteral("pb_barra"));
    barra->setRange(0, 100);
    barra->setTextVisible(false);
    // Both the arrow picture and its wide label get this form's event filter, so a release on
    // either one changes page; eventFilter tells them apart by the end of their names.
    for (const char *n : {"pic_AtrasProveedor",
                          "lbl_AtrasProveedor",
                          "pic_SiguienteProveedor",
                          "lbl_SiguienteProveedor"})
        control(QLatin1String(n))->installEventFilter(this);

    // Only tile 0 exists at this point; every tile created for a page is connected in
    // crearProveedores with its own index.
    on(kTile, 0, &QAbstractButton::clicked, kTile + QStringLiteral("_Click"), [this] {
        ElegirProveedor(0);
    });
    onClick(QStringLiteral("cmdTodos"), &frmListado::ElegirTodos);
    // Each button passes its own index k; indices 0 to 2 filter by product type, and 3 adds no
    // type condition.
    for (int k = 0; k < 4; ++k)
        on(QStringLiteral("cmdTipo"),
           k,
           &QAbstractButton::clicked,
           QStringLiteral("cmdTipo_Click"),
           [this, k] { CargarProductos(k); });
    onClick(QStringLiteral("btnCancelar"), [this] { unload(); });
}

// Resets the paging, applies the colour scheme and scaling, places the screen over the menu, then
// reads the suppliers and shows the first page with the type panel hidden.
void frmListado::Form_Load()
{
    // Cleared so that a second load starts again at page 0 rather than on the page last shown.
    m_inicios.clear();
    m_enPagina = 0;
    // The captions are not translated.
    const GlobalesStock &g = GlobalesDeStock();
    CargaPantalla carga(*this, {g.IdColor, g.Idioma, 0});
    carga.colores();
    carga.paso([this] { ModificarTamaños(*this, ReglasEscalado::para(Programa::Stock)); });
    carga.terminar();
    // Run after carga.terminar() so the scheme just applied cannot override each type button's own
    // colour.
    for (int k = 0; k < 4; ++k)
        Form::applyColours(control(QStringLiteral("cmdTipo"), k),
                           ControlKind::CommandButton,
                           -1,
                           kColoresTipo[k],
                           ControlFlag::Graphical);
    // Over the menu, kept on the screen, its frame filling it.
    const QSize pantalla = Platform::current().screenSize();
    // The menu position is in twips and is divided down to pixels, then clamped to the screen; on
    // a 1920-pixel-wide screen, a 1024-pixel form asked for at x 1500 lands at 896, and a form
    // wider than the screen lands at 0.
    move(qMax(0, qMin(g.XMenu / Platform::TwipsPerPixel, pantalla.width() - width())),
         qMax(0, qMin(g.YMenu / Platform::TwipsPerPixel, pantalla.height() - height())));
    // The frame is resized only after scaling, so that it covers the form at its final size.
    control(QStringLiteral("frCabecera"))->resize(size());
    bCargarTablaDinamicaProveedores();
    // The first page starts at supplier 0; this entry has to be in place before crearProveedores
    // reads m_inicios.last().
    m_inicios.append(0);
    crearProveedores();
    ocultarPaneles();
    // The heading is set on every load; MostrarListado also sets it when the screen is already
    // loaded.
    ctl<QLabel>(QStringLiteral("lbl_titulo"))->setText(titulo(BajoMinimo));
}

// Turns a mouse release on an arrow picture or label into a page change, run through guard under
// that control's name plus "_Click"; the event is then passed on to Form::eventFilter rather than
// consumed.
bool frmListado::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        const QString nombre = watched->objectName();
        if (nombre.endsWith(QLatin1String("_SiguienteProveedor")))
            guard(nombre + QStringLiteral("_Click"), [this] { SiguientePagina(); });
        else if (nombre.endsWith(QLatin1String("_AtrasProveedor")))
            guard(nombre + QStringLiteral("_Click"), [this] { PaginaAnterior(); });
    }
    return Form::eventFilter(watched, e);
}

// Refills TablaProveedores from the suppliers whose borrar flag is false, in name order; it is
// cleared first so that a reload does not append duplicates.
void frmListado::bCargarTablaDinamicaProveedores()
{
    TablaProveedores.clear();
    Conexion().forEachRow(
        QStringLiteral("select codigo, nombre from proveedores where borrar = ? order by nombre"),
        QVariantList{false},
        [this](const QueryRow &r) {
            // A Null code or name is taken as "".
            TablaProveedores.append({FieldValue::text(r.value(0)), FieldValue::text(r.value(1))});
            return true;
        });
}

// Unloads every tile and caption above index 0, leaving only the designed pair, which the next
// page reuses.
void frmListado::quitarBotones()
{
    for (int i : elementIndices(kTile))
        if (i > 0)
            unloadElement(kTile, i);
    for (int i : elementIndices(kEtiqueta))
        if (i > 0)
            unloadElement(kEtiqueta, i);
}

// Lays out the page m_inicios.last(): as many suppliers as the area takes, from there on.
void frmListado::crearProveedores()
{
    // The previous page's tiles go before the new ones are placed, so the indices start again at
    // 1.
    quitarBotones();
    const int n = int(TablaProveedores.size());
    const int inicio = m_inicios.last();
    QWidget *tile0 = control(kTile, 0);
    QWidget *etiqueta0 = control(kEtiqueta, 0);
    m_enPagina = 0;
    // With no supplier at or after inicio, nothing is placed: m_enPagina stays 0, tile 0 is
    // hidden, and the next arrow stays hidden.
    if (inicio < n) {
        auto poner = [](QWidget *w, const QPair<QString, QString> &p) {
            w->setProperty("codigo", p.first);
            w->setProperty("nombre", p.second);
        };
        // Tile 0's colour is reset on every page, since kColores is applied only to the tiles
        // after it.
        Form::applyColours(tile0, ControlKind::CommandButton, -1, 0xFF0000, ControlFlag::Graphical);
        // The user sees the name; the tile keeps the code, which is not read back from text.
        qobject_cast<QLabel *>(etiqueta0)->setText(TablaProveedores[inicio].second);
        poner(tile0, TablaProveedores[inicio]);
        const QRect t0 = Form::twipsGeometry(tile0);
        const QRect e0 = Form::twipsGeometry(etiqueta0);
        // The caption goes right under tile 0: QRect::bottom() is top + height - 1, so bottom() +
        // 1 is the first twip below the tile.
        Form::setTwipsGeometry(etiqueta0,
                               QRect(e0.left(), t0.bottom() + 1, e0.width(), e0.height()));
        m_enPagina = 1;
        // Carries the position of the last tile placed, which ColocarElemento is given to put the
        // next one after it.
        int arriba = t0.top(), izquierda = t0.left();
        QWidget *area = control(QStringLiteral("shpProveedores"));
        // The loop stops as soon as ColocarElemento returns false; that supplier becomes the first
        // of the next page, because SiguientePagina starts the next page at inicio + m_enPagina.
        for (int i = inicio + 1; i < n; ++i) {
            const QPair<QString, QString> &p = TablaProveedores[i];
            const qint64 color = kColores[qMin(m_enPagina, 8) - 1];
            if (!ColocarElemento(*this,
                                 kTile,
                                 area,
                                 true,
                                 false,
                                 arriba,
                                 izquierda,
                                 true,
                                 QString::number(color),
                                 kEtiqueta,
                                 p.second,
                                 {},
                                 {},
                                 {},
                                 OpcionesMosaico::para(Programa::Stock)))
                break;
            // The tile just placed is read at index m_enPagina, which is the count of tiles before
            // it: the second tile on the page is read at index 1.
            QWidget *tile = control(kTile, m_enPagina);
            poner(tile, p);
            // An empty name leaves the copied caption otherwise.
            ctl<QLabel>(kEtiqueta, m_enPagina)->setText(p.second);
            const QRect t = Form::twipsGeometry(tile);
            arriba = t.top();
            izquierda = t.left();
            // The index is copied because m_enPagina goes on changing after this lambda is
            // connected.
            const int k = m_enPagina;
            on(qobject_cast<QAbstractButton *>(tile),
               &QAbstractButton::clicked,
               kTile + QStringLiteral("_Click"),
               [this, k] { ElegirProveedor(k); });
            ++m_enPagina;
        }
    }
    tile0->setVisible(m_enPagina > 0);
    etiqueta0->setVisible(m_enPagina > 0);
    // The back arrow shows whenever there is an earlier page start on the stack. The next arrow
    // shows while suppliers remain past this page: with 30 suppliers, a page starting at 20 that
    // holds 10 has no next arrow, since 30 < 30 is false.
    const bool atras = m_inicios.size() > 1;
    const bool siguiente = inicio + m_enPagina < n;
    for (const char *a : {"pic_AtrasProveedor", "lbl_AtrasProveedor"})
        control(QLatin1String(a))->setVisible(atras);
    for (const char *s : {"pic_SiguienteProveedor", "lbl_SiguienteProveedor"})
        control(QLatin1String(s))->setVisible(siguiente);
}

// Pushes the index just past the page on show, so the supplier that did not fit opens the next
// page; it does nothing on an empty page or at the end of the list.
void frmListado::SiguientePagina()
{
    const int siguiente = m_inicios.last() + m_enPagina;
    if (m_enPagina == 0 || siguiente >= TablaProveedores.size())
        return;
    m_inicios.append(siguiente);
    crearProveedores();
}

// Pops the page on show and lays out the previous one; the first page's start, 0, is never
// removed.
void frmListado::PaginaAnterior()
{
    if (m_inicios.size() <= 1)
        return;
    m_inicios.removeLast();
    crearProveedores();
}

void frmListado::ocultarPaneles()
{
    control(QStringLiteral("frTipo"))->setVisible(false);
}

// Rejects an index that is not on the current page, then takes the code and name from the
// properties crearProveedores set on the tile, rather than from the caption text.
void frmListado::ElegirProveedor(int k)
{
    QWidget *tile = findControl(kTile, k);
    if (!tile || k >= m_enPagina)
        return;
    ProveedorSeleccionado = tile->property("codigo").toString();
    ctl<QLabel>(QStringLiteral("lblProveedorListar"))
        ->setText(tile->property("nombre").toString().toUpper());
    control(QStringLiteral("frTipo"))->setVisible(true);
}

// "-1" means all suppliers: CargarProductos checks for it and then leaves out the supplier
// condition.
void frmListado::ElegirTodos()
{
    ProveedorSeleccionado = QStringLiteral("-1");
    control(QStringLiteral("frTipo"))->setVisible(true);
}

// Needs ProveedorSeleccionado to be set first, which happens through ElegirProveedor or
// ElegirTodos. It builds a parameterised query from the type, the supplier and BajoMinimo, stages
// one report line per product, and passes the table to MostrarInforme.
bool frmListado::CargarProductos(int tipo)
{
    if (ProveedorSeleccionado.isEmpty())
        return false;
    QWidget *panel = control(QStringLiteral("Frame10"));
    panel->setVisible(true);
    timer(QStringLiteral("tm_barra"))->start();
    // Fin's destructor hides the wait panel and stops the bar timer on every way out, including
    // the return when there is no data.
    struct Fin
    {
        frmListado *f;
        ~Fin()
        {
            f->control(QStringLiteral("Frame10"))->setVisible(false);
            f->timer(QStringLiteral("tm_barra"))->stop();
        }
    } fin{this};

    Connection &c = Conexion();
    TablaInformes tabla;
    const CabeceraEmpresa empresa = LeerCabeceraEmpresa(c);

    QString sql = QStringLiteral(
        "select productos.nombre, productos.tipoprod, productos.coste, productos.precio, "
        "productos.stock, productos.stockminimo, seccion.nombre as Desseccion, "
        "proveedores.nombre as Desproveedor from (productos left join seccion on "
        "productos.seccion = seccion.codigo) left join proveedores on "
        "productos.proveedor = proveedores.codigo where productos.borrar = ?");
    QVariantList valores{false};
    if (tipo >= 0 && tipo <= 2) {
        // Maps the button index to a tipoprod value: button 0 filters tipoprod 1, button 1 filters
        // 0, and button 2 filters 2.
        const int tipoprod[] = {1, 0, 2};
        sql += QStringLiteral(" and productos.tipoprod = ?");
        valores << tipoprod[tipo];
    }
    if (ProveedorSeleccionado != QLatin1String("-1")) {
        sql += QStringLiteral(" and productos.proveedor = ?");
        valores << ProveedorSeleccionado;
    }
    if (BajoMinimo)
        sql += QStringLiteral(" and productos.stock <= productos.stockminimo");
    // Ordered by supplier code, so the lines of one supplier come together and the running value
    // builds up in that order.
    sql += QStringLiteral(" order by productos.proveedor, productos.nombre, productos.codigo");

    // The twelve report columns, in the same order as the values passed to tabla.agregar below.
    tabla.columnas({QStringLiteral("texto35"),
                    QStringLiteral("texto34"),
                    QStringLiteral("texto2"),
                    QStringLiteral("texto3"),
                    QStringLiteral("texto4"),
                    QStringLiteral("texto32"),
                    QStringLiteral("numerico1"),
                    QStringLiteral("numerico2"),
                    QStringLiteral("numerico5"),
                    QStringLiteral("numerico6"),
                    QStringLiteral("numerico15"),
                    QStringLiteral("numerico14")});
    // The running stock value in query order, so each line carries the total up to and including
    // itself: stock 5 at cost 2, then stock 3 at cost 4, gives 10 and then 22.
    double acumulado = 0;
    int linea = 0;
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        const QVariant stock = r.value(4), coste = r.value(2);
        // An empty stock or cost counts 0 in the running value.
        acumulado += FieldValue::number(stock, 0) * FieldValue::number(coste, 0);
        // The section comes from a left join, so a product with no matching section reads Null
        // here and is shown as "Sin Asignar".
        const QVariant seccion = r.value(6);
        // A product with tipoprod 3 shows "P.Elaborado" in place of its supplier, and a negative
        // stock is marked "*". Cost, price, stock and minimum are passed through as read, so a
        // Null stays Null in the report even though the running value counts it as 0.
        tabla.agregar({empresa.nombre,
                       empresa.direccion,
                       FieldValue::text(r.value(0)),
                       seccion.isNull() ? QStringLiteral("Sin Asignar") : FieldValue::text(seccion),
                       FieldValue::number(r.value(1), 0) == 3 ? QStringLiteral("P.Elaborado")
                                                              : FieldValue::text(r.value(7)),
                       FieldValue::number(stock, 0) < 0 ? QStringLiteral("*") : QString(),
                       coste,
                       r.value(3),
                       stock,
                       r.value(5),
                       acumulado,
                       ++linea});
        return true;
    });
    // linea counts the lines staged; with none, the user is told so and nothing is shown.
    if (linea == 0) {
        Platform::current().dialogs().information(
            QStringLiteral("No hay datos para ser mostrados."), QStringLiteral("ATENCION"), this);
        return false;
    }
    // The report layout depends on BajoMinimo, in the same way as the heading.
    return MostrarInforme(this,
                          BajoMinimo ? QStringLiteral("hosteleria_productos_bajominimos")
                                     : QStringLiteral("hosteleria_productos"),
                          tabla);
}

// Reuses the live screen if there is one; the menu becomes the parent only when a new screen is
// created. On a screen already loaded the heading is updated here, so switching between the two
// listings shows the right title.
frmListado &MostrarListado(bool bajoMinimo, QWidget *menu)
{
    QPointer<frmListado> &f = listado();
    if (!f)
        f = new frmListado(menu);
    f->BajoMinimo = bajoMinimo;
    if (f->isLoaded())
        f->ctl<QLabel>(QStringLiteral("lbl_titulo"))->setText(titulo(bajoMinimo));
    f->showModeless();
    return *f;
}
