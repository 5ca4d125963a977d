/*
 * Shows a colour-coded list of stock movements between two chosen days, optionally for one
 * product, and prints it as a grouped report. Each kind button runs that kind's loader once and
 * appends its rows to a ModeloMovimientos block in the kind's colour; a box then drops to the next
 * free tab to mark the kind as added. Changing a day, or clearing, empties the grid, the set of
 * added kinds and the tabs, so the rows always match the days shown. Clicking a cell hides the
 * rows whose text in that column differs. Printing stages only the visible rows, sorted by group,
 * date, product and kind, for the report "movimientogeneralesalmacen".
 */
#include "frmlistadoMovimientos.h"

#include "Bloqueo.h"
#include "CargaPantalla.h"
#include "Conexion.h"
#include "ErrorTrap.h"
#include "Fonts.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "ListadosStock.h"
#include "ModeloListado.h"
#include "ModificarTamanos.h"
#include "Pictures.h"
#include "Platform.h"
#include "Utilidades.h"
#include "VbColor.h"
#include "frmRegularizacionStock.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

using Cargador = QList<Movimientos::Fila> (*)(Connection &, const Movimientos::Filtro &);

// One movement kind: its coloured image button and its captioned button, both at `top` and
// AltoBoton high, the tab text its box carries, the colour shared by buttons, rows and tab, and
// how its rows are loaded.
struct DatosClase
{
    const char *imagen;
    int imagenLeft;
    int imagenWidth;
    const char *boton;
    int botonLeft;
    int botonWidth;
    const char *caption;
    const char *pestana;
    qint64 color;
    // Null for the internal-store kinds, which agregarClase loads through Movimientos::CargarGrid
    // with tipoInterno instead.
    Cargador cargar;
    int tipoInterno; // the journal's kind for the internal-store kinds, else 0
    int top;
};

// The design tops of the two rows of kind buttons and their common height, in the same units as
// the ControlSpec positions.
constexpr int Fila1 = 3225;
constexpr int Fila2 = 4080;
constexpr int AltoBoton = 870;

// clang-format off
// The long captions of the kind buttons take two lines.
const DatosClase Clases[frmlistadoMovimientos::NumClases] = {
    {"cmdEntradas", 210, 840, "cmdLblEntradas", 1020, 2190, "Entradas de\nProductos", "Entradas", 0xC0C0FF,
     Movimientos::CargarEntradas, 0, Fila1},
    {"cmdVentas", 3180, 765, "cmdLblVentas", 3900, 2190, "Ventas", "Ventas", 0xC0E0FF,
     Movimientos::cargarVentas, 0, Fila1},
    {"cmdRegularizaciones", 6060, 765, "cmdLblRegularizaciones", 6780, 2190, "Regularizaciones",
     "Regularizaciones", 0xC0FFFF, Movimientos::cargarRegularizaciones, 0, Fila1},
    {"cmdInventario", 8940, 765, "cmdLblInventarios", 9660, 2190, "Inventarios", "Inventarios", 0xC0FFC0,
     Movimientos::cargarInventarios, 0, Fila1},
    {"cmdMermas", 11820, 765, "cmdLblMermas", 12540, 2490, "Mermas / Consumos", "Mermas/Consumo", 0xD0BDA4,
     Movimientos::cargarMermas, 0, Fila1},
    {"cmdDevProveedor", 195, 840, "cmdLblDevoluciones", 1020, 2190, "Devoluciones\nProveedor", "D. Proveedor",
     0xFFFFC0, Movimientos::CargarDevProveedor, 0, Fila2},
    {"cmdTraspasos", 3180, 765, "cmdLblTraspasos", 3900, 2190, "Traspasos a\nCocina / Barra", "Traspasos",
     0xFFC0C0, nullptr, 1, Fila2},
    {"cmdDevolucionesAlmacen", 6060, 765, "cmdLblDevolucionesInternos", 6780, 2190, "Devoluciones a\nalmacen",
     "Devoluciones", 0xFFC0FF, nullptr, 3, Fila2},
    {"cmdBajas", 8940, 765, "cmdLblConsumo", 9660, 2190, "Consumo en\nCocina / Barra", "C. Cocina / Barra",
     0xE0E0E0, nullptr, 2, Fila2},
};
// clang-format on

const int IzquierdaPestana[] = {285, 1920, 3555, 5205, 6840, 8475, 10110, 11745, 13380};

// The report's groups, and the total each goes into (-1 none).
struct Grupo
{
    // Must match the group texts returned by OrdenGrupos for the report order to apply; an
    // unmatched name sorts after every matched one.
    const char *nombre;
    // Index into the print's three totals: 0, 1 and 2 sum the values of the first three groups; -1
    // adds nothing.
    int total;
};
// The order here is the index grupoDe returns and Imprimir's `posicion` and `grupoEn` translate;
// entries and grupoDe must stay in step.
const Grupo Grupos[] = {
    {"C. Cocina / Barra", 0},
    {"Traspasos", 1},
    {"Devoluciones", 2},
    {"Entradas", -1},
    {"Ventas", -1},
    {"Regularizaciones", -1},
    {"Inventarios", -1},
    {"D. Proveedores", -1},
    {"Mermas/Consumo", -1},
};

// The distinct texts of many rows, numbered as they come (numero(), one look-up by the text's
// address, as rows share their texts), then put in order once: lugar() gives a number's place,
// equal texts sharing one.
class Rangos
{
public:
    // Keyed by address, not by content: two equal texts at different addresses get two numbers,
    // and ordenar later gives them one place. The QString must outlive this object, since only its
    // pointer is kept.
    quint32 numero(const QString &texto)
    {
        auto it = m_numeros.constFind(&texto);
        if (it == m_numeros.cend()) {
            // Numbers are dense and in first-seen order, so they index m_textos and, after
            // ordenar, m_lugares.
            it = m_numeros.insert(&texto, quint32(m_textos.size()));
            m_textos << &texto;
        }
        return *it;
    }
    // `comparar` gives <0, 0 or >0.
    template<class Comparar>
    void ordenar(Comparar comparar)
    {
        // Sorts the numbers by their texts; std::sort is not stable, which does not matter because
        // texts that compare equal end with the same place.
        QVector<quint32> orden(m_textos.size());
        std::iota(orden.begin(), orden.end(), 0);
        std::sort(orden.begin(), orden.end(), [&](quint32 a, quint32 b) {
            return comparar(*m_textos.at(a), *m_textos.at(b)) < 0;
        });
        // Places count distinct values: with 0 "Pera", 1 "Arroz", 2 "pera" and a case-blind
        // comparer, the sorted order is Arroz, Pera, pera, giving places 1, 0, 1.
        m_lugares.resize(m_textos.size());
        quint32 lugar = 0;
        for (qsizetype i = 0; i < orden.size(); ++i) {
            if (i > 0 && comparar(*m_textos.at(orden.at(i - 1)), *m_textos.at(orden.at(i))) != 0)
                ++lugar;
            m_lugares[orden.at(i)] = lugar;
        }
    }
    // Valid only after ordenar and for a number numero() returned; out-of-range numbers fail
    // QVector::at.
    quint32 lugar(quint32 numero) const { return m_lugares.at(numero); }

private:
    // m_textos maps a number back to its text for the comparisons in ordenar; m_lugares is empty
    // until ordenar runs.
    QHash<const QString *, quint32> m_numeros;
    QVector<const QString *> m_textos;
    QVector<quint32> m_lugares;
};

const QString Informe = QStringLiteral("movimientogeneralesalmacen");

// The group of a kind text, as an index into Grupos; -1 for none.
int grupoDe(const QString &tipo)
{
    // Prefix tests run before the exact ones, so any text starting with "Baja de", "Traspaso",
    // "Devolución" or "Venta" takes that group whatever follows. A -1 result makes Imprimir leave
    // the row out of the report.
    if (tipo.startsWith(QLatin1String("Baja de")))
        return 0;
    if (tipo.startsWith(QLatin1String("Traspaso")))
        return 1;
    if (tipo.startsWith(QStringLiteral("Devolución")))
        return 2;
    if (tipo == QLatin1String("Entrada"))
        return 3;
    if (tipo.startsWith(QLatin1String("Venta")))
        return 4;
    if (tipo == QLatin1String("Regularizacion"))
        return 5;
    if (tipo == QLatin1String("Inventario"))
        return 6;
    if (tipo == QLatin1String("D. Proveedor"))
        return 7;
    if (tipo == QLatin1String("Merma/Consumo"))
        return 8;
    return -1;
}

// One instance for the process; the QPointer turns null when the form is deleted, so
// MostrarListadoMovimientos then builds a new one.
QPointer<frmlistadoMovimientos> &abierto()
{
    static QPointer<frmlistadoMovimientos> f;
    return f;
}

} // namespace

// Holds the loaded rows themselves and draws them on demand; m_bloques records where each kind's
// rows start so fondo() can colour a row without storing a colour per row.
class ModeloMovimientos : public ModeloListado
{
public:
    // Eight columns; 0 and 6 carry no text (texto returns the shared empty string for them) and
    // PrepararGrid hides them by giving them zero width.
    explicit ModeloMovimientos(QObject *parent = nullptr)
        : ModeloListado({QString(),
                         QStringLiteral("Fecha"),
                         QStringLiteral("Producto"),
                         QStringLiteral("Cantidad"),
                         QStringLiteral("Valor"),
                         QStringLiteral("Tipo"),
                         QStringLiteral("Codigo"),
                         QStringLiteral("Generado por")},
                        {1, 3, 4},
                        parent)
    {}

    // The text a column shows of a row: 0 and 6 are kept empty. The dates and numbers are
    // made as they are asked for, through `textos`.
    static const QString &
    texto(const Movimientos::Fila &f, int columna, Movimientos::Textos &textos)
    {
        // Returned by reference, so it must be static: the caller may keep the reference after
        // this returns.
        static const QString vacio;
        switch (columna) {
        case 1:
            return textos.fecha(f);
        case 2:
            return f.producto();
        case 3:
            return textos.cantidad(f);
        case 4:
            return textos.valor(f);
        case 5:
            return f.tipo();
        case 7:
            return f.documento();
        default:
            return vacio;
        }
    }

    // The same list the grid draws from; Imprimir copies it (implicitly shared) so pointers into
    // it stay valid while the report reads them.
    const QList<Movimientos::Fila> &filasCargadas() const { return m_filas; }

    // Resets rows and colour blocks together; a block pointing past the rows would colour nothing
    // but would shift later lookups.
    void vaciar()
    {
        beginResetModel();
        m_filas.clear();
        m_bloques.clear();
        endResetModel();
    }

    // A kind's rows below those shown, in its colour.
    void agregar(QList<Movimientos::Fila> &&nuevas, const QColor &color)
    {
        // An empty kind adds no block, so an empty load leaves the previous block's colour in
        // force below it.
        if (nuevas.isEmpty())
            return;
        // The new block starts right after the current last row; blocks therefore stay sorted by
        // inicio, which fondo's binary search needs.
        const int inicio = int(m_filas.size());
        beginInsertRows({}, inicio, inicio + int(nuevas.size()) - 1);
        m_bloques.append({inicio, QBrush(color)});
        // The larger list grows to hold both, sized once, and the other's rows move into it: a
        // year's sale lines, loaded before or after another kind, are never held twice. A
        // list of rows grows in place (Q_RELOCATABLE_TYPE), without a copy of what it holds.
        // (QList::reserve() would copy them.)
        const qsizetype total = m_filas.size() + nuevas.size();
        // Three cases keep the larger list's buffer: the new list is taken whole, appended to, or
        // used as the buffer with the old rows moved in front.
        if (m_filas.isEmpty()) {
            m_filas = std::move(nuevas);
        } else if (m_filas.size() >= nuevas.size()) {
            m_filas.append(std::move(nuevas));
        } else {
            // The rows shown stay first: the new ones step aside for them.
            nuevas.resize(total);
            // nuevas now has `total` slots; its own rows are moved to the last nuevas-count slots.
            // With 3 shown and 5 new, total is 8, the new rows go to slots 3 to 7 and the shown
            // rows then fill 0 to 2.
            std::move_backward(nuevas.begin(), nuevas.begin() + (total - inicio), nuevas.end());
            std::move(m_filas.begin(), m_filas.end(), nuevas.begin());
            m_filas = std::move(nuevas);
        }
        // Leaves the moved-from argument empty for the caller instead of in an unspecified state.
        nuevas = {};
        endInsertRows();
    }

protected:
    // rowCount for the base model.
    int filas() const override { return int(m_filas.size()); }
    // A cell drawn: a page of the grid formats a few dozen numbers.
    QString texto(int fila, int columna) const override
    {
        // A fresh Textos per cell, so references it hands out live only for this call; the
        // returned QString is a copy.
        Movimientos::Textos textos;
        return texto(m_filas.at(fila), columna, textos);
    }
    // Example: blocks starting at 0 and 120; row 50 finds the 120 block as upper bound and takes
    // the one before it, starting at 0, while row 130 finds end() and takes the 120 block.
    QBrush fondo(int fila) const override
    {
        // The last block that starts at or before the row.
        auto it = std::upper_bound(m_bloques.cbegin(),
                                   m_bloques.cend(),
                                   fila,
                                   [](int f, const Bloque &b) { return f < b.inicio; });
        // A row before every block, which only happens with no blocks, gets the default brush.
        return it == m_bloques.cbegin() ? QBrush() : std::prev(it)->fondo;
    }

private:
    // One kind's added rows: the first row index and its background.
    struct Bloque
    {
        int inicio;
        QBrush fondo;
    };
    QList<Movimientos::Fila> m_filas;
    QList<Bloque> m_bloques;
};

// Builds the screen from a design table, then adds the calendars and the grid by hand, wires every
// button, timer and grid click, and registers itself as the screen that receives the picked
// product for ListadoQuePide::Movimientos.
frmlistadoMovimientos::frmlistadoMovimientos(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmlistadoMovimientos");
    diseno.caption = QStringLiteral("Ver Movimientos");
    diseno.width = 15360;
    diseno.height = 10740;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    // Flag sets shared by the labels and the tab boxes below; `pestana` tabs start hidden and are
    // shown one by one as kinds are added.
    const unsigned texto = ControlFlag::Transparent;
    const unsigned centrado = ControlFlag::Transparent | ControlFlag::Centred;
    // Tabs in a lighter font than designed: "Regularizaciones" fits the tab on every display.
    const unsigned pestana = ControlFlag::NoBorder | ControlFlag::Centred | ControlFlag::Hidden;
    // clang-format off
    QList<ControlSpec> controles = {
        {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15390, .height = 10770,
         .flags = ControlFlag::NoBorder},
        {.name = "Label1", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Desde", .left = 465,
         .top = 90, .width = 900, .height = 330, .font = {verdana, 12, true}, .flags = texto},
        {.name = "Label2", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Hasta", .left = 7995,
         .top = 75, .width = 850, .height = 330, .font = {verdana, 12, true}, .flags = texto},
        {.name = "lblNombreProducto", .kind = ControlKind::Label, .container = "frCabecera", .left = 4665,
         .top = 330, .width = 4140, .height = 285, .font = {verdana, 12, true}, .flags = centrado},
        {.name = "cmd_buscar", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "Buscar un Producto", .left = 5370, .top = 690, .width = 2370, .height = 1170,
         .font = {verdana, 9, true}, .flags = ControlFlag::Graphical},
        {.name = "cmdLimpiar", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "Limpiar Seleccion", .left = 5370, .top = 1830, .width = 2370, .height = 1170,
         .font = {verdana, 9, true}, .flags = ControlFlag::Graphical},
        {.name = "Bt_Ayuda", .kind = ControlKind::CommandButton, .container = "frCabecera", .left = 12525,
         .top = 240, .width = 2370, .height = 945, .flags = ControlFlag::Graphical},
        {.name = "command1", .kind = ControlKind::CommandButton, .container = "frCabecera", .caption = "Imprimir",
         .left = 12525, .top = 1155, .width = 2370, .height = 990, .font = {verdana, 9, true},
         .flags = ControlFlag::Graphical},
        {.name = "command2", .kind = ControlKind::CommandButton, .container = "frCabecera", .left = 12525,
         .top = 2115, .width = 2370, .height = 975, .flags = ControlFlag::Graphical},
        {.name = "cmdDeshacer", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "Deshacer Filtro", .left = 11820, .top = 4065, .width = 3210, .height = 885,
         .font = {verdana, 9, true}, .backColor = 0x80FFFF, .flags = ControlFlag::Graphical | ControlFlag::Hidden},
        {.name = "ct_mas_m", .kind = ControlKind::TextBox, .container = "frCabecera", .left = 0, .top = 0,
         .width = 1862, .height = 315, .font = {verdana, 7.5}, .flags = pestana},
        {.name = "Label7", .kind = ControlKind::Label, .container = "frCabecera",
         .caption = "Click sobre el numero de movimiento para realizar un filtro del motivo de movimiento.",
         .left = 375, .top = 10350, .width = 11265, .height = 285, .font = {verdana, 9}, .flags = texto},
        {.name = "Frame10", .kind = ControlKind::Frame, .container = "frCabecera", .left = 5100, .top = 6375,
         .width = 6240, .height = 1425, .backColor = 0xF7E7D9, .flags = ControlFlag::Hidden | ControlFlag::NoBorder},
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame10",
         .caption = "Preparando el listado...", .left = 120, .top = 120, .width = 6000, .height = 420,
         .font = {verdana, 15.75}, .flags = centrado},
        {.name = "pb_barra", .kind = ControlKind::ProgressBar, .container = "Frame10", .left = 360, .top = 660,
         .width = 5520, .height = 300},
        {.name = "Label3", .kind = ControlKind::Label, .container = "Frame10",
         .caption = "Puede tardar unos minutos", .left = 120, .top = 1050, .width = 6000, .height = 255,
         .font = {verdana, 8.25}, .flags = centrado},
        {.name = "tmrMov", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 5},
        {.name = "Timer1", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 1},
        {.name = "tm_barra", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 200},
    };
    // clang-format on
    for (const DatosClase &k : Clases) {
        // The colour-only image button of a kind, coloured with its rows' colour.
        controles.append({.name = QLatin1String(k.imagen),
                          .kind = ControlKind::CommandButton,
                          .container = QStringLiteral("frCabecera"),
                          .left = k.imagenLeft,
                          .top = k.top,
                          .width = k.imagenWidth,
                          .height = AltoBoton,
                          .backColor = k.color,
                          .flags = ControlFlag::Graphical});
        // The captioned button of the same kind; both buttons of a kind run agregarClase.
        controles.append({.name = QLatin1String(k.boton),
                          .kind = ControlKind::CommandButton,
                          .container = QStringLiteral("frCabecera"),
                          .caption = QString::fromUtf8(k.caption),
                          .left = k.botonLeft,
                          .top = k.top,
                          .width = k.botonWidth,
                          .height = AltoBoton,
                          .font = {verdana, 8.25, true},
                          .flags = ControlFlag::Graphical});
    }
    // Nine indexed tab boxes with one name; obtenerIndice and bTienePestaña address them by index
    // 0 to 8.
    for (int i = 0; i < 9; ++i)
        controles.append({.name = QStringLiteral("txtPestaña"),
                          .kind = ControlKind::TextBox,
                          .container = QStringLiteral("frCabecera"),
                          .left = IzquierdaPestana[i],
                          .top = 5025,
                          .width = 1630,
                          .height = 315,
                          .font = {verdana, 7.5},
                          .flags = pestana,
                          .index = i});
    build(diseno, controles);

    QWidget *cabecera = control(QStringLiteral("frCabecera"));
    // Twip rectangles for calendar1 (Desde) and calendar2 (Hasta); Form_Load later grows or
    // shrinks them to fit.
    const QRect sitios[] = {QRect(1410, 30, 3120, 2520), QRect(8850, 15, 3120, 2520)};
    for (int n = 1; n <= 2; ++n) {
        auto *cal = new QCalendarWidget(cabecera);
        cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        cal->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        QFont letra = Fonts::font(QStringLiteral("Verdana"));
        letra.setPointSizeF(9);
        cal->setFont(letra);
        // Registered under the names calendario(n) looks up, so they are reached like the designed
        // controls.
        addControl(cal, QStringLiteral("calendar%1").arg(n), ControlKind::Custom);
        Form::setTwipsGeometry(cal, sitios[n - 1]);
        on(cal, &QCalendarWidget::clicked, QStringLiteral("calendar%1_Click").arg(n), [this] {
            calendario_Click();
        });
        // A day chosen with the keys empties the grid too: the rows are always of the days shown.
        on(cal,
           &QCalendarWidget::selectionChanged,
           QStringLiteral("calendar%1_SelChange").arg(n),
           [this] { calendario_Click(); });
    }
    // The grid shows the model's rows directly; selection is single and editing is off, so a click
    // only filters.
    auto *grid = new QTableView(cabecera);
    m_modelo = new ModeloMovimientos(this);
    grid->setModel(m_modelo);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    // Captions keep their weight whatever is chosen (a bold one no longer fits its column).
    grid->horizontalHeader()->setHighlightSections(false);
    QFont letra = Fonts::font(QStringLiteral("Verdana"));
    letra.setPointSizeF(9.75);
    grid->setFont(letra);
    addControl(grid, QStringLiteral("Grid"), ControlKind::Custom);
    Form::setTwipsGeometry(grid, QRect(270, 5310, 14805, 5010));
    // The preparing panel shows over the grid.
    control(QStringLiteral("Frame10"))->raise();

    // The tab boxes and the dropping box are line edits; read-only keeps them as labels.
    for (QWidget *w : controls())
        if (auto *caja = qobject_cast<QLineEdit *>(w))
            caja->setReadOnly(true);
    Pictures::setPicture(control(QStringLiteral("command2")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    Pictures::setPicture(control(QStringLiteral("Bt_Ayuda")), [](const QSize &boton) {
        // The help picture is a square three quarters of the button's shorter side, never below 8
        // pixels.
        const int lado = qMax(8, qMin(boton.width(), boton.height()) * 3 / 4);
        return Pictures::help(QSize(lado, lado));
    });
    auto *barra = ctl<QProgressBar>(QStringLiteral("pb_barra"));
    // incrementaBarra counts in this 0 to 1000 range.
    barra->setRange(0, 1000);
    barra->setTextVisible(false);

    // The enum value is captured, so each lambda adds its own kind; Clases must be in the same
    // order as Clase.
    for (int i = 0; i < NumClases; ++i) {
        const auto clase = static_cast<Clase>(i);
        onClick(QLatin1String(Clases[i].imagen), [this, clase] { agregarClase(clase); });
        onClick(QLatin1String(Clases[i].boton), [this, clase] { agregarClase(clase); });
    }
    onClick(QStringLiteral("cmd_buscar"), &frmlistadoMovimientos::cmd_buscar_Click);
    onClick(QStringLiteral("cmdLimpiar"), &frmlistadoMovimientos::cmdLimpiar_Click);
    onClick(QStringLiteral("cmdDeshacer"), &frmlistadoMovimientos::deshacerFiltro);
    onClick(QStringLiteral("command1"), [this] { Imprimir(); });
    onClick(QStringLiteral("command2"), [this] { unload(); });
    onClick(QStringLiteral("Bt_Ayuda"),
            [] { AbrirAyuda(QStringLiteral("a_vermovimientos.html")); });
    // A cell click filters by that cell's column; see filtrar.
    on(static_cast<QAbstractItemView *>(grid),
       &QAbstractItemView::clicked,
       QStringLiteral("Grid_Click"),
       [this](const QModelIndex &i) { filtrar(i.row(), i.column()); });
    onTimer(QStringLiteral("tmrMov"), &frmlistadoMovimientos::tmrMov_Timer);
    onTimer(QStringLiteral("Timer1"), &frmlistadoMovimientos::Timer1_Timer);
    onTimer(QStringLiteral("tm_barra"), &frmlistadoMovimientos::tm_barra_Timer);
    // Lets the product picker find this form; the destructor clears the entry only when it still
    // points here, so a newer registration is kept.
    RegistrarListadoPorProducto(ListadoQuePide::Movimientos, this);
}

frmlistadoMovimientos::~frmlistadoMovimientos()
{
    if (ListadoRegistrado(ListadoQuePide::Movimientos) == this)
        RegistrarListadoPorProducto(ListadoQuePide::Movimientos, nullptr);
}

QTableView *frmlistadoMovimientos::Grid() const
{
    return ctl<QTableView>(QStringLiteral("Grid"));
}

const QList<Movimientos::Fila> &frmlistadoMovimientos::filas() const
{
    return m_modelo->filasCargadas();
}

QCalendarWidget *frmlistadoMovimientos::calendario(int n) const
{
    return ctl<QCalendarWidget>(QStringLiteral("calendar%1").arg(n));
}

// Starts each opening from today to today with no product, places the form under the Stock menu,
// applies colours, translation and scaling, then fits the calendars and empties the grid.
void frmlistadoMovimientos::Form_Load()
{
    const GlobalesStock &g = GlobalesDeStock();
    ProductoABuscar.clear();
    ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
    // Both calendars emit selectionChanged here, which also runs vaciar.
    const QDate hoy = Platform::current().clock().today();
    calendario(1)->setSelectedDate(hoy);
    calendario(2)->setSelectedDate(hoy);

    // Below the Stock menu; it slides in from the left unless the animations are off.
    ErrorTrap colocacion;
    bool deslizar = true;
    // Each step runs separately in the trap, so a failed slide check still lets the form be
    // placed.
    colocacion.run([&] { deslizar = DeslizarListado(); });
    colocacion.run([&] {
        // The menu position is kept in twips and converted to pixels here.
        const int top = (g.YMenu + 835) / Platform::TwipsPerPixel;
        move(g.XMenu / Platform::TwipsPerPixel, top);
        if (deslizar) {
            m_deslizamiento.empezar(g.XMenu);
            timer(QStringLiteral("Timer1"))->start();
        }
    });

    // Generic colouring runs first; the next step recolours the kind buttons and cmdDeshacer,
    // which the generic pass would otherwise override.
    CargaPantalla carga(*this, {g.IdColor, g.Idioma, 0});
    carga.colores();
    // The kind buttons keep the colours of their rows.
    carga.paso([this] {
        for (const DatosClase &k : Clases)
            Form::applyColours(control(QLatin1String(k.imagen)),
                               ControlKind::CommandButton,
                               -1,
                               k.color,
                               ControlFlag::Graphical);
        Form::applyColours(control(QStringLiteral("cmdDeshacer")),
                           ControlKind::CommandButton,
                           -1,
                           0x80FFFF,
                           ControlFlag::Graphical);
    });
    carga.traduccion();
    carga.paso([this] { ModificarTamaños(*this, ReglasEscalado::para(Programa::Stock)); });
    carga.terminar();
    // Below the menu the screen would run off the bottom of the display.
    const QSize pantalla = Platform::current().screenSize();
    // Clamps the top so the form ends at the display's bottom at most, but never above 0.
    move(x(), qMax(0, qMin(y(), pantalla.height() - height())));
    control(QStringLiteral("frCabecera"))->resize(width(), height());
    // On a small display the month views get smaller than their days: each may grow up to
    // the controls beside and below it, and its letter shrinks until its days fit.
    const int abajo = control(QStringLiteral("cmdEntradas"))->y() - 4;
    const char *vecinos[] = {"cmd_buscar", "command1"};
    for (int n = 1; n <= 2; ++n) {
        QCalendarWidget *cal = calendario(n);
        const QSize sitio(control(QLatin1String(vecinos[n - 1]))->x() - 4 - cal->x(),
                          abajo - cal->y());
        QFont letra = cal->font();
        // The parts follow the view's letter, also on a later opening.
        LetraConPartes(cal, letra);
        auto cabe = [&] {
            const QSize minimo = cal->minimumSizeHint();
            return minimo.width() <= sitio.width() && minimo.height() <= sitio.height();
        };
        // Shrinks in half-points while the calendar's minimum hint exceeds the room, stopping once
        // the size reaches 6 or below; from 9 points that is at most six steps.
        while (letra.pointSizeF() > 6 && !cabe()) {
            letra.setPointSizeF(letra.pointSizeF() - 0.5);
            LetraConPartes(cal, letra);
        }
        const QSize minimo = cal->minimumSizeHint();
        // Each side grows to the hint but not past the room, and never shrinks below its current
        // size: width 200, hint 230, room 220 gives 220.
        cal->resize(
            qMin(qMax(cal->width(), minimo.width()), qMax(cal->width(), sitio.width())),
            qMin(qMax(cal->height(), minimo.height()), qMax(cal->height(), sitio.height())));
    }

    // Also clears m_masLargos, so the longest texts of a previous opening do not widen columns.
    PrepararGrid();
    m_agregadas.clear();
    timer(QStringLiteral("tmrMov"))->stop();
}

// Empties the model and resets each column to its designed width scaled by ProporcionAncho (1 when
// not positive), hiding zero-width columns, then fits columns to the captions.
void frmlistadoMovimientos::PrepararGrid()
{
    QTableView *grid = Grid();
    m_modelo->vaciar();
    // Designed twips per column; 0 hides columns 0 and 6. With ProporcionAncho 0.8, column 2's
    // 3500 becomes 2800 twips before the pixel conversion.
    const int anchos[] = {0, 1100, 3500, 900, 900, 3650, 0, 1500};
    const double proporcion = ProporcionAncho > 0 ? ProporcionAncho : 1.0;
    for (int c = 0; c < 8; ++c) {
        const int twips = int(std::lround(anchos[c] * proporcion));
        grid->setColumnHidden(c, twips == 0);
        m_anchos[c] = twips / Platform::TwipsPerPixel;
        m_masLargos[c].clear();
    }
    ajustarColumnas();
}

void frmlistadoMovimientos::ajustarColumnas()
{
    // The designed widths, scaled, cut dates and captions on a small display where the letters
    // keep their size: the short columns widen to their longest text and the two long ones
    // give up the room, as long as the grid holds them all.
    QTableView *grid = Grid();
    // Each visible column takes the larger of its scaled width and its longest caption or cell
    // text plus a 12-pixel margin.
    const QFontMetrics celdas(grid->font());
    const QFontMetrics cabecera(grid->horizontalHeader()->font());
    const int margen = 12;
    auto titulo = [this](int c) {
        return m_modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    int anchos[8];
    int total = 0;
    for (int c = 0; c < 8; ++c) {
        anchos[c] = 0;
        if (grid->isColumnHidden(c))
            continue;
        const int necesario
            = qMax(cabecera.horizontalAdvance(titulo(c)), celdas.horizontalAdvance(m_masLargos[c]))
              + margen;
        anchos[c] = qMax(m_anchos[c], necesario);
        total += anchos[c];
    }
    // The room is only known once the grid has a laid-out viewport; before that it is 0 and
    // nothing is shrunk. The vertical scroll bar's width is always reserved.
    const int sitio = grid->viewport()->width() > 0
                          ? grid->width() - 2 * grid->frameWidth()
                                - grid->verticalScrollBar()->sizeHint().width()
                          : 0;
    // Takes the excess from column 5 first, then column 2, never below its caption's width: total
    // 1000, room 900 and column 5 at 300 with a caption needing 80 leaves column 5 at 200, and
    // column 2 is untouched.
    for (int c : {5, 2}) {
        if (sitio <= 0 || total <= sitio)
            break;
        const int minimo = qMin(anchos[c], cabecera.horizontalAdvance(titulo(c)) + margen);
        const int quitar = qMin(total - sitio, anchos[c] - minimo);
        anchos[c] -= quitar;
        total -= quitar;
    }
    for (int c = 0; c < 8; ++c)
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(c, anchos[c]);
}

// The common reset for day changes and Limpiar: grid, added kinds and tabs together, so a kind can
// be added again.
void frmlistadoMovimientos::vaciar()
{
    PrepararGrid();
    m_agregadas.clear();
    OcultarPestañas();
}

// The first hidden slot among 0 to 7 is where the next box lands; when those eight are shown the
// answer is 8, the last slot.
int frmlistadoMovimientos::obtenerIndice() const
{
    for (int i = 0; i < 8; ++i)
        if (control(QStringLiteral("txtPestaña"), i)->isHidden())
            return i;
    return 8;
}

// Stops at the first hidden tab: tabs fill from index 0 without gaps, so no shown tab lies beyond
// it.
bool frmlistadoMovimientos::bTienePestaña(const QString &texto) const
{
    for (int i = 0; i < 9; ++i) {
        auto *p = ctl<QLineEdit>(QStringLiteral("txtPestaña"), i);
        if (p->isHidden())
            return false;
        if (p->text().trimmed() == texto)
            return true;
    }
    return false;
}

void frmlistadoMovimientos::OcultarPestañas()
{
    for (int i = 0; i < 9; ++i)
        control(QStringLiteral("txtPestaña"), i)->setVisible(false);
}

// Advances the bar by `pasos`, wrapping within 1 to 1000: 998 plus 5 gives 3, and a full bar plus
// 1 gives 1. Zero or negative steps only rewrite the current value.
void frmlistadoMovimientos::incrementaBarra(int pasos)
{
    // The bar counts up to 1000 and starts again from 1.
    auto *barra = ctl<QProgressBar>(QStringLiteral("pb_barra"));
    int valor = barra->value();
    if (pasos > 0) {
        if (valor >= 1000)
            valor = 0;
        valor = (valor + pasos - 1) % 1000 + 1;
    }
    barra->setValue(valor);
}

// Loads one kind with the current days and product, appends its rows in the kind's colour and
// starts the box that drops to its tab. A kind already loaded or already tabbed does nothing.
void frmlistadoMovimientos::agregarClase(Clase clase)
{
    const DatosClase &k = Clases[clase];
    const QString pestana = QString::fromUtf8(k.pestana);
    // A kind is in once its loader has run, even while its box still drops.
    if (m_agregadas.contains(clase) || bTienePestaña(pestana))
        return;
    // A box still dropping lands at once, so every kind added gets its tab.
    if (timer(QStringLiteral("tmrMov"))->isActive())
        soltarCaja();

    // Read now: a later day change runs vaciar, so rows loaded with these values never stay beside
    // rows of other days.
    Movimientos::Filtro filtro{
        calendario(1)->selectedDate(), calendario(2)->selectedDate(), ProductoABuscar};
    QTableView *grid = Grid();
    QWidget *panel = control(QStringLiteral("Frame10"));
    QList<Movimientos::Fila> nuevas;
    {
        // The panel replaces the grid during the load; Fin below puts both back even if the loader
        // throws.
        panel->setVisible(true);
        grid->setVisible(false);
        // Only the panel must be on screen before the loader blocks; the rest of the form
        // repaints with the grid once the rows are in.
        panel->repaint();
        // Nothing repaints until the loader returns: the bar counts without painting each step.
        QWidget *barra = control(QStringLiteral("pb_barra"));
        barra->setUpdatesEnabled(false);
        // Restores bar painting, hides the panel and shows the grid on every way out of this
        // block.
        struct Fin
        {
            QWidget *panel;
            QWidget *grid;
            QWidget *barra;
            ~Fin()
            {
                barra->setUpdatesEnabled(true);
                panel->setVisible(false);
                grid->setVisible(true);
            }
        } fin{panel, grid, barra};
        // A loader that throws leaves the kind out of m_agregadas, so it can be tried again.
        nuevas = k.cargar ? k.cargar(Conexion(), filtro)
                          : Movimientos::CargarGrid(Conexion(), filtro, k.tipoInterno);
        m_agregadas.insert(clase);

        const int inicio = m_modelo->rowCount();
        const int cuantas = int(nuevas.size());
        Movimientos::Textos textos;
        for (const Movimientos::Fila &f : std::as_const(nuevas))
            for (int c = 1; c < 8; ++c) {
                // Column 4's values are measured together by valorMasLargo below; each other text
                // is compared before the next texto call may reuse Textos' storage.
                if (c == 4)
                    continue;
                const QString &t = ModeloMovimientos::texto(f, c, textos);
                if (t.size() > m_masLargos[c].size())
                    m_masLargos[c] = t;
            }
        // The values' longest without writing each.
        const QString valor = textos.valorMasLargo(nuevas);
        if (valor.size() > m_masLargos[4].size())
            m_masLargos[4] = valor;
        // The grid shows the rows themselves: nothing is copied per cell.
        m_modelo->agregar(std::move(nuevas), VbColor::toQColor(k.color));
        // The bar is not painted during the load: it moves once by the rows added.
        incrementaBarra(cuantas);
        ajustarColumnas();
        // Puts the previous last row at the top, so the new kind's first rows show just below it.
        if (cuantas > 0)
            grid->scrollTo(m_modelo->index(qMax(0, inicio - 1), 1),
                           QAbstractItemView::PositionAtTop);
    }

    // The box drops from the kind's buttons to its tab.
    auto *caja = ctl<QLineEdit>(QStringLiteral("ct_mas_m"));
    // The box takes the kind's colour and tab text; soltarCaja later copies both onto the tab
    // slot.
    Form::applyColours(caja, ControlKind::TextBox, -1, k.color, ControlFlag::NoBorder);
    caja->setText(pestana);
    const QWidget *imagen = control(QLatin1String(k.imagen));
    const QWidget *boton = control(QLatin1String(k.boton));
    // Starts from the middle of the captioned button horizontally and the image button's middle
    // vertically.
    caja->move(boton->x() + boton->width() / 2, imagen->y() + imagen->height() / 2);
    caja->setVisible(true);
    caja->raise();
    // tmrMov moves the box down on each tick until it passes its tab.
    timer(QStringLiteral("tmrMov"))->start();
}

// Each tick moves the box 50 twips down, at least one pixel, while it is not below the target
// tab's top; the first tick past it lands it.
void frmlistadoMovimientos::tmrMov_Timer()
{
    auto *caja = control(QStringLiteral("ct_mas_m"));
    const QWidget *destino = control(QStringLiteral("txtPestaña"), obtenerIndice());
    // The target is recomputed each tick through obtenerIndice, which does not change while this
    // box drops because the tab is only shown on landing.
    if (caja->y() <= destino->y()) {
        caja->move(caja->x(), caja->y() + qMax(1, 50 / Platform::TwipsPerPixel));
        return;
    }
    soltarCaja();
}

// Shows the next free tab with the box's colour and text and stops the drop; agregarClase calls it
// early when a new kind arrives mid-drop.
void frmlistadoMovimientos::soltarCaja()
{
    auto *caja = ctl<QLineEdit>(QStringLiteral("ct_mas_m"));
    auto *destino = ctl<QLineEdit>(QStringLiteral("txtPestaña"), obtenerIndice());
    caja->setVisible(false);
    Form::applyColours(
        destino, ControlKind::TextBox, -1, Form::backColour(caja), ControlFlag::NoBorder);
    destino->setText(caja->text());
    destino->setVisible(true);
    timer(QStringLiteral("tmrMov"))->stop();
}

// Both a click and a selection change land here, so the grid empties on any day change.
void frmlistadoMovimientos::calendario_Click()
{
    vaciar();
}

void frmlistadoMovimientos::cmd_buscar_Click()
{
    // The regularisation screen picks the product and hands it back through the registration.
    frmRegularizacionStock &f = RegularizacionStock();
    // Reopened each time so the picker starts fresh in search mode.
    if (f.isLoaded())
        f.unload();
    // Tells the picker which registered listing receives the product, through setProductoABuscar
    // and setNombreProducto.
    f.modoBusqueda = int(ListadoQuePide::Movimientos);
    f.Busqueda = true;
    f.showModeless();
}

// Called by the picker alongside setProductoABuscar; the rows already shown stay until a kind is
// added again after vaciar.
void frmlistadoMovimientos::setNombreProducto(const QString &nombre)
{
    ctl<QLabel>(QStringLiteral("lblNombreProducto"))->setText(nombre);
}

// vaciar comes first; setting the days may run it again through selectionChanged, which is
// harmless.
void frmlistadoMovimientos::cmdLimpiar_Click()
{
    vaciar();
    const QDate hoy = Platform::current().clock().today();
    calendario(1)->setSelectedDate(hoy);
    calendario(2)->setSelectedDate(hoy);
    ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
    ProductoABuscar.clear();
}

// Hides every visible row whose text in `columna` differs from the clicked row's. Rows already
// hidden stay hidden, so successive clicks narrow the list until deshacerFiltro.
void frmlistadoMovimientos::filtrar(int fila, int columna)
{
    QTableView *grid = Grid();
    QWidget *panel = control(QStringLiteral("Frame10"));
    panel->setVisible(true);
    panel->repaint();
    ErrorTrap pasos;
    pasos.run([&] {
        const QList<Movimientos::Fila> &filas = m_modelo->filasCargadas();
        // Only column 7 is reduced to its number before comparing.
        auto clave = [columna](const QString &t) {
            // The document column is compared on its number: "V. Nro. " is 8 characters.
            return columna == 7 ? t.mid(8).trimmed() : t;
        };
        // A click outside the loaded rows, or on an empty cell, hides nothing.
        if (fila < 0 || fila >= filas.size())
            return;
        Movimientos::Textos textos;
        const QString pulsada = ModeloMovimientos::texto(filas.at(fila), columna, textos);
        if (pulsada.isEmpty())
            return;
        const QString buscada = clave(pulsada);
        QString valor;
        // An empty cell takes the last non-empty value above it, so a row with a blank field
        // follows the row before it.
        for (int r = 0; r < filas.size(); ++r) {
            const QString &t = ModeloMovimientos::texto(filas.at(r), columna, textos);
            if (!t.isEmpty())
                valor = clave(t);
            // The bar counts only rows newly hidden here.
            if (valor != buscada && !grid->isRowHidden(r)) {
                grid->setRowHidden(r, true);
                incrementaBarra();
            }
        }
    });
    panel->setVisible(false);
    control(QStringLiteral("cmdDeshacer"))->setVisible(true);
}

// Shows every row and hides the undo button again.
void frmlistadoMovimientos::deshacerFiltro()
{
    QTableView *grid = Grid();
    for (int r = 0; r < m_modelo->rowCount(); ++r)
        grid->setRowHidden(r, false);
    control(QStringLiteral("cmdDeshacer"))->setVisible(false);
}

// The slide started in Form_Load advances one step per tick until paso() reports it has ended.
void frmlistadoMovimientos::Timer1_Timer()
{
    if (m_deslizamiento.paso())
        timer(QStringLiteral("Timer1"))->stop();
}

// Moves the bar back and forth by one in direction SentidoBarra while Imprimir prepares the lines.
void frmlistadoMovimientos::tm_barra_Timer()
{
    VaivenBarra(*ctl<QProgressBar>(QStringLiteral("pb_barra")), SentidoBarra, 1);
}

// Stages the visible rows for the report and shows it. The lines are kept in shared data the
// report reads back by index, so they must stay valid after this returns.
bool frmlistadoMovimientos::Imprimir()
{
    // The company header is read once and copied into every line.
    Connection &c = Conexion();
    const CabeceraEmpresa empresa = LeerCabeceraEmpresa(c);
    TablaInformes tabla;
    QTableView *grid = Grid();
    {
        // Every control that could change the rows, the days or the filter is locked for the whole
        // print, including while the report is shown.
        QList<QWidget *> botones{control(QStringLiteral("command1")),
                                 control(QStringLiteral("command2")),
                                 control(QStringLiteral("cmd_buscar")),
                                 control(QStringLiteral("cmdLimpiar")),
                                 control(QStringLiteral("cmdDeshacer")),
                                 calendario(1),
                                 calendario(2),
                                 grid};
        for (const DatosClase &k : Clases)
            botones << control(QLatin1String(k.imagen)) << control(QLatin1String(k.boton));
        // Locked until the print is over: its lines are written while its report is shown.
        Bloqueo bloqueo(botones);
        {
            // The progress bar while the lines are made and sorted.
            QWidget *panel = control(QStringLiteral("Frame10"));
            panel->setVisible(true);
            // Restarts the bar's movement upward; the panel and timer are stopped by Fin when this
            // block ends, before the report opens.
            SentidoBarra = 1;
            timer(QStringLiteral("tm_barra"))->start();
            struct Fin
            {
                frmlistadoMovimientos *f;
                ~Fin()
                {
                    f->control(QStringLiteral("Frame10"))->setVisible(false);
                    f->timer(QStringLiteral("tm_barra"))->stop();
                }
            };
            // Ends before MostrarInforme runs, so the preparing panel is gone when the report
            // shows.
            Fin fin{this};

            // The rows shown, read before the window runs again, each with its group and the
            // second of its date: a year's rows are a million lines. The rows are a shared copy, so
            // those pointed at stay as they are whatever the window does.
            struct Linea
            {
                // Points into `filas` of the same Lineas, which keeps that list alive.
                const Movimientos::Fila *fila;
                qint64 segundo;       // as stored; before every date when it has none
                quint32 producto;     // the name's place among the names (see below)
                // Bitfields keep a line small: up to 2^24 distinct kinds and 256 groups; Grupos
                // has 9 entries.
                quint32 tipo : 24;    // the kind's among the kinds
                quint32 posicion : 8; // the group's place in the report
            };
            struct Lineas
            {
                QList<Movimientos::Fila> filas;
                QList<Linea> lineas;
                Movimientos::Textos textos;
                QString grupos[std::size(Grupos)];
                int grupoEn[std::size(Grupos)]; // by place in the report
                CabeceraEmpresa empresa;
                QDate desde, hasta;
                // The totals go into every line: they are known before the first is written.
                double totales[3] = {0, 0, 0};
                double almacen = 0;
            };
            // Shared with the row callback passed to enOrden, which may read lines after this
            // function returns.
            auto e = std::make_shared<Lineas>();
            // The model's list is copied into the shared data; pointers in `lineas` point into
            // this copy, not into the model's list.
            e->filas = m_modelo->filasCargadas();
            e->empresa = empresa;
            e->desde = calendario(1)->selectedDate();
            e->hasta = calendario(2)->selectedDate();
            for (size_t g = 0; g < std::size(Grupos); ++g)
                e->grupos[g] = QString::fromUtf8(Grupos[g].nombre);
            // The groups in the report's order; the names and kinds, texts the rows share, are
            // compared once each, below.
            const QStringList orden = OrdenGrupos(Informe);
            // posicion[g] is group g's place in the report and grupoEn[place] its inverse. Groups
            // absent from `orden` rank after all present ones, tied by a case-blind comparison.
            quint8 posicion[std::size(Grupos)];
            {
                int grupos[std::size(Grupos)];
                std::iota(std::begin(grupos), std::end(grupos), 0);
                auto rango = [&](int g) {
                    const qsizetype i = orden.indexOf(e->grupos[g]);
                    return i < 0 ? orden.size() : i;
                };
                std::sort(std::begin(grupos), std::end(grupos), [&](int a, int b) {
                    if (rango(a) != rango(b))
                        return rango(a) < rango(b);
                    return CompararTextos(e->grupos[a], e->grupos[b], true) < 0;
                });
                for (size_t i = 0; i < std::size(Grupos); ++i) {
                    posicion[grupos[i]] = quint8(i);
                    e->grupoEn[i] = grupos[i];
                }
            }

            // Names and kinds are numbered by address while rows are read, then ranked once, so
            // the big sort compares integers instead of texts.
            Rangos productos, tipos;
            // Caches each kind text's group by address, so grupoDe's string tests run once per
            // distinct text.
            QHash<const QString *, int> grupoDelTipo;
            e->lineas.reserve(e->filas.size());
            for (int r = 0; r < e->filas.size(); ++r) {
                // Rows hidden by the grid's filter are left out of the report.
                if (grid->isRowHidden(r))
                    continue;
                const Movimientos::Fila &f = e->filas.at(r);
                auto g = grupoDelTipo.constFind(&f.tipo());
                if (g == grupoDelTipo.cend())
                    g = grupoDelTipo.insert(&f.tipo(), grupoDe(f.tipo()));
                const int grupo = *g;
                // Kinds with no group are neither totalled nor printed.
                if (grupo < 0)
                    continue;
                // Only the first three groups add into the three totals; a missing value counts as
                // 0.
                if (Grupos[grupo].total >= 0)
                    e->totales[Grupos[grupo].total] += f.valor().value_or(0);
                // Seconds on a Julian-day scale, so lines sort by date and time; a time of
                // 00:01:30 adds 90. A row without a valid date takes the lowest value and sorts
                // first in its group.
                qint64 segundo = std::numeric_limits<qint64>::min();
                if (f.fecha.isValid())
                    segundo = f.fecha.date().toJulianDay() * 86400
                              + f.fecha.time().msecsSinceStartOfDay() / 1000;
                e->lineas.append({&f,
                                  segundo,
                                  productos.numero(f.producto()),
                                  tipos.numero(f.tipo()),
                                  posicion[grupo]});
            }
            // Deleted products are no longer in the store.
            if (!e->lineas.isEmpty())
                c.forEachRow(QStringLiteral("select stockconsumointerno, coste from productos "
                                            "where borrar = ? and stockconsumointerno > ?"),
                             QVariantList{false, 0},
                             [&](const QueryRow &r) {
                                 // Units times cost, each 0 when absent; only products with borrar
                                 // false and positive internal stock are summed.
                                 e->almacen += FieldValue::number(r.value(0), 0)
                                               * FieldValue::number(r.value(1), 0);
                                 // True continues with the next row.
                                 return true;
                             });

            // The lines in the order the report reads them, so that it shows its first pages while
            // the rest are written: the groups in the report's order, then by the stored date and
            // the product's name as the staging table compares them (ASCII letters without their
            // case), then, as written, the name, the kind, the quantity's text and the value.
            productos.ordenar([](const QString &a, const QString &b) {
                // Case-blind first, then exact, so names differing only in case get separate but
                // neighbouring places.
                const int k = CompararTextos(a, b, true);
                return k ? k : CompararTextos(a, b);
            });
            // Kinds are ranked on the exact comparison only.
            tipos.ordenar([](const QString &a, const QString &b) { return CompararTextos(a, b); });
            // Replaces each number with its rank; the bitfield holds the kind's rank.
            for (Linea &l : e->lineas) {
                l.producto = productos.lugar(l.producto);
                l.tipo = tipos.lugar(l.tipo);
            }
            {
                Movimientos::Textos textos;
                std::sort(e->lineas.begin(), e->lineas.end(), [&](const Linea &a, const Linea &b) {
                    if (a.posicion != b.posicion)
                        return a.posicion < b.posicion;
                    if (a.segundo != b.segundo)
                        return a.segundo < b.segundo;
                    if (a.producto != b.producto)
                        return a.producto < b.producto;
                    if (a.tipo != b.tipo)
                        return a.tipo < b.tipo;
                    const Movimientos::Fila &x = *a.fila, &y = *b.fila;
                    // Copies: the second look-up may move the first's text.
                    const QString cantidad = textos.cantidad(x);
                    if (const int k = CompararTextos(cantidad, textos.cantidad(y)))
                        return k < 0;
                    // Last tie-break on value, with a missing value as 0.
                    return x.valor().value_or(0) < y.valor().value_or(0);
                });
            }
            // Consecutive lines of one group form one run named after it: 3 lines in place 0 then
            // 2 in place 1 give runs of 3 and 2 rows.
            QVector<ReportStaging::Run> grupos;
            int ultimo = -1;
            for (const Linea &l : std::as_const(e->lineas)) {
                if (int(l.posicion) != ultimo) {
                    ultimo = l.posicion;
                    grupos.append({e->grupos[e->grupoEn[ultimo]], 0});
                }
                ++grupos.last().rows;
            }

            // The staging columns, matched by position to the sixteen values the row callback
            // returns.
            tabla.columnas({QStringLiteral("texto7"),
                            QStringLiteral("texto8"),
                            QStringLiteral("fecha3"),
                            QStringLiteral("texto1"),
                            QStringLiteral("texto22"),
                            QStringLiteral("numerico2"),
                            QStringLiteral("texto2"),
                            QStringLiteral("numerico1"),
                            QStringLiteral("texto21"),
                            QStringLiteral("texto3"),
                            QStringLiteral("fecha1"),
                            QStringLiteral("fecha2"),
                            QStringLiteral("numerico10"),
                            QStringLiteral("numerico11"),
                            QStringLiteral("numerico12"),
                            QStringLiteral("numerico13")});
            // Rows are produced on demand by index, in the sorted order and run structure given.
            tabla.enOrden(e->lineas.size(), std::move(grupos), [e](qint64 i) -> QVariantList {
                const Linea &l = e->lineas.at(i);
                const Movimientos::Fila &f = *l.fila;
                // The product name fills two columns; the three totals and the store value repeat
                // on every line.
                return {e->empresa.nombre,
                        e->empresa.direccion,
                        f.fecha.isValid() ? QVariant(f.fecha) : QVariant(),
                        f.producto(),
                        f.producto(),
                        f.cantidad().value_or(0),
                        e->textos.cantidad(f),
                        f.valor().value_or(0),
                        f.tipo(),
                        e->grupos[e->grupoEn[l.posicion]],
                        e->desde,
                        e->hasta,
                        e->totales[0],
                        e->totales[1],
                        e->totales[2],
                        e->almacen};
            });
        }
        // Returns whether the report was shown; the lock holds until it returns.
        return MostrarInforme(this, Informe, tabla);
    }
}

// Opens the single listing, creating it with the menu as parent only the first time; later calls
// show the existing form again.
frmlistadoMovimientos &MostrarListadoMovimientos(QWidget *menu)
{
    QPointer<frmlistadoMovimientos> &f = abierto();
    if (!f)
        f = new frmlistadoMovimientos(menu);
    // Shown without blocking, so the caller continues at once.
    f->showModeless();
    return *f;
}
