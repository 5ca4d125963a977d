/*
 * Lists the internal-consumption journal between two calendar dates in a grid, optionally for one
 * product and one kind of move, and prints what the grid holds as a report. ModeloDiario holds the
 * loaded rows, already formatted, together with one background brush per kind. CargarGrid queries
 * the journal, looks up product names and costs in batches, and replaces the model's contents in
 * one reset. Imprimir reads the model's rows back rather than the database, so the report matches
 * the grid, and adds totals by kind and a store value to every line. A product is picked on the
 * regularisation screen and handed back through the registration; Form_Activate reloads the grid
 * when it is set.
 */
#include "frmListadoInterno.h"

#include "Bloqueo.h"
#include "CargaPantalla.h"
#include "ComputerSettings.h"
#include "Conexion.h"
#include "ErrorTrap.h"
#include "Fonts.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "ListadosProducto.h"
#include "ListadosStock.h"
#include "ModeloListado.h"
#include "ModificarTamanos.h"
#include "Pictures.h"
#include "Platform.h"
#include "VbColor.h"
#include "frmRegularizacionStock.h"

#include <QBrush>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableView>

#include <cmath>
#include <optional>

namespace {

// Kind 3 has no button on this screen: its rows take a fixed light yellow.
constexpr qint64 ColorDevoluciones = 0x80FFFF;

// Indexed by a row's kind; index 0 is empty, so a row of unknown kind shows no kind text.
const QStringList TextosTipo
    = {QString(), QStringLiteral("Traspaso"), QStringLiteral("Baja"), QStringLiteral("Devolución")};

// Turns a journal date into a day: it accepts a date-time, a date, or text whose first ten
// characters read as year-month-day. Null or any other text gives no day, and the row's date cell
// stays empty.
std::optional<QDate> dia(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return d;
    return std::nullopt;
}

} // namespace

// The journal's rows, as they were loaded.
class ModeloDiario : public ModeloListado
{
public:
    // Texts are formatted once at load, so the view does no formatting when it paints; the numeric
    // quantity and cost are kept for the report's totals.
    struct Linea
    {
        QString fecha;
        QString producto;
        QString cantidadTexto;
        QString costeTexto;
        double cantidad = 0;
        double coste = 0;
        int tipo = 0; // 1 to 3; 0 for a kind this screen does not know
    };

    explicit ModeloDiario(QObject *parent = nullptr)
        : ModeloListado({QString(),
                         QStringLiteral("Fecha"),
                         QStringLiteral("Producto"),
                         QStringLiteral("Cantidad"),
                         QStringLiteral("Coste"),
                         QStringLiteral("Tipo"),
                         QStringLiteral("Codigo")},
                        {1, 3, 4},
                        parent)
    {}

    const QVector<Linea> &lineas() const { return m_lineas; }

    // The rows of a load with the colours of their kinds (no brush: no colour).
    void cambiar(QVector<Linea> lineas, const QBrush (&fondos)[4])
    {
        beginResetModel();
        m_lineas = std::move(lineas);
        for (int t = 0; t < 4; ++t)
            m_fondos[t] = fondos[t];
        endResetModel();
    }

protected:
    int filas() const override { return int(m_lineas.size()); }
    // Column 0 and column 6, "Codigo", always return empty text; CargarGrid hides both, since
    // their designed widths are 0.
    QString texto(int fila, int columna) const override
    {
        const Linea &l = m_lineas.at(fila);
        switch (columna) {
        case 1:
            return l.fecha;
        case 2:
            return l.producto;
        case 3:
            return l.cantidadTexto;
        case 4:
            return l.costeTexto;
        case 5:
            return TextosTipo.at(l.tipo);
        default:
            return QString();
        }
    }
    // Rows of kind 0 take m_fondos[0], which is never given a brush.
    QBrush fondo(int fila) const override { return m_fondos[m_lineas.at(fila).tipo]; }

private:
    QVector<Linea> m_lineas;
    QBrush m_fondos[4]; // [0] stays without a brush
};

FormSpec frmListadoInterno::DisenoFormulario()
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmListadoInterno");
    diseno.caption = QStringLiteral("Listado de Consumo Interno");
    diseno.width = 15360;
    diseno.height = 10740;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    return diseno;
}

// Both heading labels share the name lbl_titulo with indices 0 and 1. Timer1 drives the slide-in,
// and tm_barra moves the wait bar while printing.
QVector<ControlSpec> frmListadoInterno::DisenoControles()
{
    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent;
    const unsigned centrado = ControlFlag::Transparent | ControlFlag::Centred;
    // clang-format off
    return {
        {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15345, .height = 10710,
         .flags = ControlFlag::NoBorder},
        {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Desde",
         .left = 1875, .top = 105, .width = 2400, .height = 330, .font = {verdana, 12, true}, .flags = texto,
         .index = 0},
        {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Hasta",
         .left = 9285, .top = 90, .width = 2400, .height = 330, .font = {verdana, 12, true}, .flags = texto,
         .index = 1},
        {.name = "lblNombreProducto", .kind = ControlKind::Label, .container = "frCabecera", .left = 4320,
         .top = 45, .width = 5865, .height = 360, .font = {verdana, 12, true}, .flags = centrado},
        {.name = "cmd_buscar", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "Buscar un Producto", .left = 6090, .top = 1125, .width = 2220, .height = 1440,
         .font = {verdana, 9, true}, .flags = ControlFlag::Graphical},
        {.name = "command3", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "Cargar todos los\nProductos", .left = 6090, .top = 2535, .width = 2220, .height = 1440,
         .font = {verdana, 9, true}, .flags = ControlFlag::Graphical},
        {.name = "command1", .kind = ControlKind::CommandButton, .container = "frCabecera",
         .caption = "Imprimir", .left = 13530, .top = 1110, .width = 1425, .height = 1530,
         .font = {verdana, 9, true}, .flags = ControlFlag::Graphical},
        {.name = "command2", .kind = ControlKind::CommandButton, .container = "frCabecera", .left = 13530,
         .top = 2610, .width = 1425, .height = 1680, .flags = ControlFlag::Graphical},
        {.name = "lb_tienda", .kind = ControlKind::Label, .container = "frCabecera", .caption = "Tienda",
         .left = 11055, .top = 75, .width = 1095, .height = 285, .font = {verdana, 9, true},
         .flags = texto | ControlFlag::Hidden},
        {.name = "cb_tienda", .kind = ControlKind::ComboBox, .container = "frCabecera", .left = 12270,
         .top = 30, .width = 1785, .height = 330, .font = {verdana, 9}, .flags = ControlFlag::Hidden},
        {.name = "picTraspasos", .kind = ControlKind::PictureBox, .container = "frCabecera", .left = 120,
         .top = 4485, .width = 7080, .height = 480, .backColor = 0x80FF80},
        {.name = "Label6", .kind = ControlKind::Label, .container = "picTraspasos",
         .caption = "Traspasos a cocina", .left = 0, .top = 45, .width = 7080, .height = 420,
         .font = {verdana, 15.75}, .flags = centrado},
        {.name = "picBajas", .kind = ControlKind::PictureBox, .container = "frCabecera", .left = 7230,
         .top = 4485, .width = 7710, .height = 480, .backColor = 0x8080FF},
        {.name = "Label9", .kind = ControlKind::Label, .container = "picBajas",
         .caption = "Productos consumidos en cocina", .left = 0, .top = 45, .width = 7710, .height = 420,
         .font = {verdana, 15.75}, .flags = centrado},
        {.name = "Label1", .kind = ControlKind::Label, .container = "frCabecera",
         .caption = "Todos los traspasos", .left = 315, .top = 10140, .width = 1800, .height = 255,
         .font = {verdana, 8.25}, .flags = texto},
        {.name = "Shape1", .kind = ControlKind::PictureBox, .container = "frCabecera", .left = 2190,
         .top = 10110, .width = 615, .height = 285, .backColor = 0x80FF80},
        {.name = "Label10", .kind = ControlKind::Label, .container = "frCabecera",
         .caption = "Todos los productos consumidos", .left = 6030, .top = 10125, .width = 2820,
         .height = 255, .font = {verdana, 8.25}, .flags = texto},
        {.name = "Shape3", .kind = ControlKind::PictureBox, .container = "frCabecera", .left = 8940,
         .top = 10095, .width = 615, .height = 285, .backColor = 0x8080FF},
        {.name = "Frame10", .kind = ControlKind::Frame, .container = "frCabecera", .left = 4455, .top = 6030,
         .width = 6240, .height = 1425, .backColor = 0xF7E7D9, .flags = ControlFlag::Hidden},
        {.name = "Label4", .kind = ControlKind::Label, .container = "Frame10",
         .caption = "Preparando el listado...", .left = 120, .top = 120, .width = 6000, .height = 420,
         .font = {verdana, 15.75}, .flags = centrado},
        {.name = "pb_barra", .kind = ControlKind::ProgressBar, .container = "Frame10", .left = 360,
         .top = 660, .width = 5520, .height = 300},
        {.name = "Label3", .kind = ControlKind::Label, .container = "Frame10",
         .caption = "Puede tardar unos minutos", .left = 120, .top = 1050, .width = 6000, .height = 255,
         .font = {verdana, 8.25}, .flags = centrado},
        {.name = "Timer1", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 1},
        {.name = "tm_barra", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 200},
    };
    // clang-format on
}

QPoint frmListadoInterno::Lugar()
{
    // 835 twips below the Stock menu's top, at its left.
    const GlobalesStock &g = GlobalesDeStock();
    return {g.XMenu, g.YMenu + 835};
}

// Builds the designed controls, then creates the two calendars and the grid in code and registers
// them with addControl, so that control() and ctl() find them by name like the designed ones.
frmListadoInterno::frmListadoInterno(QWidget *parent)
    : Form(parent)
{
    build(DisenoFormulario(), DisenoControles());

    QWidget *cabecera = control(QStringLiteral("frCabecera"));
    const QRect sitios[] = {QRect(1110, 480, 3960, 3120), QRect(8520, 465, 3960, 3120)};
    for (int n = 1; n <= 2; ++n) {
        auto *cal = new QCalendarWidget(cabecera);
        cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        cal->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        addControl(cal, QStringLiteral("calendar%1").arg(n), ControlKind::Custom);
        Form::setTwipsGeometry(cal, sitios[n - 1]);
        // Both calendars share one handler, and they are told apart only by the event name given
        // to on().
        on(cal, &QCalendarWidget::clicked, QStringLiteral("calendar%1_Click").arg(n), [this] {
            calendario_Click();
        });
    }
    auto *grid = new QTableView(cabecera);
    // The model is parented to the grid, so it is destroyed with it.
    m_modelo = new ModeloDiario(grid);
    grid->setModel(m_modelo);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setVisible(false);
    // Captions keep their weight whatever is chosen (a bold one no longer fits its column).
    grid->horizontalHeader()->setHighlightSections(false);
    QFont letra = Fonts::font(QStringLiteral("Verdana"));
    letra.setPointSizeF(11.25);
    letra.setBold(true);
    grid->setFont(letra);
    addControl(grid, QStringLiteral("Grid"), ControlKind::Custom);
    Form::setTwipsGeometry(grid, QRect(90, 4950, 14895, 5010));

    Pictures::setPicture(control(QStringLiteral("command2")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    auto *barra = ctl<QProgressBar>(QStringLiteral("pb_barra"));
    barra->setRange(0, 100);
    barra->setTextVisible(false);

    // A click on a kind panel or on its caption label picks that kind; eventFilter turns
    // press-and-release pairs into clicks on these widgets.
    for (const char *n : {"picTraspasos", "Label6", "picBajas", "Label9"})
        control(QLatin1String(n))->installEventFilter(this);

    onClick(QStringLiteral("cmd_buscar"), &frmListadoInterno::cmd_buscar_Click);
    onClick(QStringLiteral("command3"), &frmListadoInterno::command3_Click);
    onClick(QStringLiteral("command1"), [this] { Imprimir(); });
    onClick(QStringLiteral("command2"), [this] { unload(); });
    onTimer(QStringLiteral("Timer1"), &frmListadoInterno::Timer1_Timer);
    onTimer(QStringLiteral("tm_barra"), &frmListadoInterno::tm_barra_Timer);
    // Makes this screen the receiver of products chosen for ListadoQuePide::Interno.
    RegistrarListadoPorProducto(ListadoQuePide::Interno, this);
}

// Clears the registration only if it still points at this screen, so a newer screen's registration
// is left in place.
frmListadoInterno::~frmListadoInterno()
{
    if (ListadoRegistrado(ListadoQuePide::Interno) == this)
        RegistrarListadoPorProducto(ListadoQuePide::Interno, nullptr);
}

void frmListadoInterno::setNombreProducto(const QString &nombre)
{
    ctl<QLabel>(QStringLiteral("lblNombreProducto"))->setText(nombre);
}

QTableView *frmListadoInterno::Grid() const
{
    return ctl<QTableView>(QStringLiteral("Grid"));
}

QCalendarWidget *frmListadoInterno::calendario(int n) const
{
    return ctl<QCalendarWidget>(QStringLiteral("calendar%1").arg(n));
}

void frmListadoInterno::Form_Load()
{
    const GlobalesStock &g = GlobalesDeStock();
    ProductoABuscar.clear();
    ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();

    // The shop selector shows only on a central server and when the computer's "nivel" setting
    // reads "Di"; only then is the combo refilled.
    const QString nivel
        = Platform::current().computerSettings().LeerDato(QStringLiteral("nivel"), 1);
    const bool tiendas
        = g.TipoTienda == QLatin1String("Servidor Central") && nivel == QLatin1String("Di");
    control(QStringLiteral("lb_tienda"))->setVisible(tiendas);
    control(QStringLiteral("cb_tienda"))->setVisible(tiendas);
    if (tiendas) {
        ctl<QComboBox>(QStringLiteral("cb_tienda"))->clear();
        CargarTiendas();
    }

    const QDate hoy = Platform::current().clock().today();
    calendario(1)->setSelectedDate(hoy);
    calendario(2)->setSelectedDate(hoy);

    // From the Stock menu's place; it slides in from the left unless the animations are off.
    ErrorTrap colocacion;
    // deslizar starts true, so it stays true if the first run does not get to assign it.
    bool deslizar = true;
    colocacion.run([&] { deslizar = DeslizarListado(); });
    colocacion.run([&] {
        const QPoint lugar = Lugar();
        const int top = lugar.y() / Platform::TwipsPerPixel;
        move(lugar.x() / Platform::TwipsPerPixel, top);
        if (deslizar) {
            // The slide starts from the menu's x in twips; Timer1 then calls Timer1_Timer, which
            // advances it until paso() reports it done.
            m_deslizamiento.empezar(lugar.x());
            timer(QStringLiteral("Timer1"))->start();
        }
    });

    CargaPantalla carga(*this, {g.IdColor, g.Idioma, 0});
    carga.colores();
    // The kind panels and their keys keep their green and red: the rows take them.
    carga.paso([this] {
        for (const char *n : {"picTraspasos", "Shape1"})
            Form::applyColours(control(QLatin1String(n)), ControlKind::PictureBox, -1, 0x80FF80, 0);
        for (const char *n : {"picBajas", "Shape3"})
            Form::applyColours(control(QLatin1String(n)), ControlKind::PictureBox, -1, 0x8080FF, 0);
    });
    // The order matters: the colours and the kind colours are applied before translation, and
    // scaling is applied last, just before terminar().
    carga.traduccion();
    carga.paso([this] { ModificarTamaños(*this, ReglasEscalado::para(Programa::Stock)); });
    carga.terminar();
    // The screen takes the display's size: below the menu it would run off the bottom.
    const QSize pantalla = Platform::current().screenSize();
    // Only y is clamped: a 700-pixel form placed at 500 on a 1080-pixel display moves up to 380.
    move(x(), qMax(0, qMin(y(), pantalla.height() - height())));

    // -1 means every kind; only the values 1 to 3 add a kind condition in CargarGrid.
    TipoAMostrar = -1;
    CargarGrid();
}

// Refits the frame, and reloads when a product is set, which is how a product chosen on the search
// screen reaches the grid.
void frmListadoInterno::Form_Activate()
{
    control(QStringLiteral("frCabecera"))->resize(width(), height());
    if (!ProductoABuscar.isEmpty())
        CargarGrid();
}

// Gives non-button widgets a click: a left press records the widget and is consumed, and the
// release counts only on the same widget and inside its rectangle. A disabled widget swallows the
// click. Other mouse buttons return false without reaching Form::eventFilter.
bool frmListadoInterno::eventFilter(QObject *watched, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease))
        return Form::eventFilter(watched, e);
    const auto *me = static_cast<QMouseEvent *>(e);
    if (me->button() != Qt::LeftButton)
        return false;
    if (e->type() == QEvent::MouseButtonPress) {
        m_pulsado = w;
        return true;
    }
    const bool click = m_pulsado == w && w->rect().contains(me->position().toPoint());
    m_pulsado = nullptr;
    if (!click || !w->isEnabled())
        return true;
    const QString nombre = w->objectName();
    // The traspasos panel and its label choose kind 1; picBajas and Label9 choose kind 2.
    const bool traspasos
        = nombre == QLatin1String("picTraspasos") || nombre == QLatin1String("Label6");
    guard(nombre + QStringLiteral("_Click"), [&] { kind_Click(traspasos ? 1 : 2); });
    return true;
}

// Hides command2, the exit button; cmd_buscar and command3 show it again.
void frmListadoInterno::calendario_Click()
{
    control(QStringLiteral("command2"))->setVisible(false);
}

// The search screen is unloaded first if it is open, so it reopens in search mode for this
// listing.
void frmListadoInterno::cmd_buscar_Click()
{
    control(QStringLiteral("command2"))->setVisible(true);
    // The regularisation screen picks the product and hands it back through the registration;
    // the grid is loaded again when this screen is active again.
    frmRegularizacionStock &f = RegularizacionStock();
    if (f.isLoaded())
        f.unload();
    f.modoBusqueda = int(ListadoQuePide::Interno);
    f.Busqueda = true;
    f.showModeless();
}

// Clears the product and kind filters, then reloads every move in the date range.
void frmListadoInterno::command3_Click()
{
    ProductoABuscar.clear();
    ctl<QLabel>(QStringLiteral("lblNombreProducto"))->clear();
    TipoAMostrar = -1;
    CargarGrid();
    control(QStringLiteral("command2"))->setVisible(true);
}

void frmListadoInterno::kind_Click(int tipo)
{
    TipoAMostrar = tipo;
    CargarGrid();
}

void frmListadoInterno::Timer1_Timer()
{
    if (m_deslizamiento.paso())
        timer(QStringLiteral("Timer1"))->stop();
}

// Moves the wait bar 10 steps at a time in the direction held in SentidoBarra, which Imprimir sets
// to 1 before starting the timer.
void frmListadoInterno::tm_barra_Timer()
{
    VaivenBarra(*ctl<QProgressBar>(QStringLiteral("pb_barra")), SentidoBarra, 10);
}

// Fills the shop combo once per shop. Duplicates are dropped by comparing each row with the one
// before it, which works because the query is ordered; i == 0 makes sure the first shop is added
// even if its name is empty.
void frmListadoInterno::CargarTiendas()
{
    auto *combo = ctl<QComboBox>(QStringLiteral("cb_tienda"));
    const Recordset rs
        = Conexion().query(QStringLiteral("select tienda from AlmacenInterno order by tienda"));
    QString anterior;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QString tienda = FieldValue::text(rs.row(i).at(0));
        if (i == 0 || tienda != anterior)
            combo->addItem(tienda);
        anterior = tienda;
    }
}

// Empties the model before anything else, so the early return for a non-numeric product leaves an
// empty grid. It then sizes the columns, queries the journal rows in the range, looks up their
// products in batches, and hands the formatted rows to the model.
void frmListadoInterno::CargarGrid()
{
    QTableView *grid = Grid();
    m_modelo->cambiar({}, {});
    // Designed widths in twips, scaled by ProporcionAncho, with 1 used when that value is not
    // positive; at 0.8 the product column is 4800 twips. A width of 0 hides the column.
    const int anchos[] = {0, 2300, 6000, 2300, 2300, 2500, 0};
    const double proporcion = ProporcionAncho > 0 ? ProporcionAncho : 1.0;
    for (int c = 0; c < 7; ++c) {
        const int twips = int(std::lround(anchos[c] * proporcion));
        grid->setColumnHidden(c, twips == 0);
        grid->setColumnWidth(c, twips / Platform::TwipsPerPixel);
    }
    // The designed widths are wider than the grid: the product column gives way.
    int ancho = 0;
    for (int c = 0; c < 7; ++c)
        ancho += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    // The room is the grid's width less its frame and a 20-pixel margin. If the columns total 1000
    // pixels against 900 of room, the product column loses 100 pixels, but it never goes below 40.
    const int sitio = grid->width() - 2 * grid->frameWidth() - 20;
    if (ancho > sitio)
        grid->setColumnWidth(2, qMax(40, grid->columnWidth(2) - (ancho - sitio)));

    // Both ends of the range count whole: a move at any time of the last day is in.
    const QDate desde = calendario(1)->selectedDate();
    const QDate hasta = calendario(2)->selectedDate();
    m_desde = desde;
    m_hasta = hasta;
    QString sql = QStringLiteral("select fecha, codigoproducto, cantidadentrada, tipomovimiento "
                                 "from stockconsumointerno where fecha >= ? and fecha < ?");
    // The day after hasta, compared with <, is what makes the whole last day count.
    QVariantList valores{desde, hasta.addDays(1)};
    if (TipoAMostrar == 1 || TipoAMostrar == 2 || TipoAMostrar == 3) {
        sql += QStringLiteral(" and tipomovimiento = ?");
        valores << TipoAMostrar;
    }
    if (!ProductoABuscar.isEmpty()) {
        bool ok = false;
        const qint64 codigo = ProductoABuscar.trimmed().toLongLong(&ok);
        if (!ok)
            return; // journal codes are numbers: no row can be of this product
        sql += QStringLiteral(" and codigoproducto = ?");
        valores << codigo;
    }
    sql += QStringLiteral(" order by fecha desc");

    // The row colours are read from the panels after the scheme has been applied; -1 marks index 0
    // as having no colour.
    const qint64 colores[] = {-1,
                              Form::backColour(control(QStringLiteral("picTraspasos"))),
                              Form::backColour(control(QStringLiteral("picBajas"))),
                              ColorDevoluciones};
    const Formats formatos = Platform::current().formats();
    struct Producto
    {
        bool existe = false;
        QString nombre;
        double coste = 0;
    };
    const Recordset rs = Conexion().query(sql, valores);
    // The products the rows name, read a few hundred at a time rather than one by one.
    QHash<qint64, Producto> productos;
    {
        // Gathers each distinct non-null product code once, in the order first seen, and inserts
        // an empty entry for it.
        QList<qint64> codigos;
        for (int i = 0; i < rs.RecordCount(); ++i) {
            const QVariant &codigo = rs.row(i).at(1);
            if (codigo.isNull())
                continue;
            const qint64 n = codigo.toLongLong();
            if (!productos.contains(n)) {
                productos.insert(n, Producto{});
                codigos << n;
            }
        }
        constexpr int PorConsulta = 200;
        // Looks the codes up 200 at a time: 450 codes take three queries, of 200, 200 and 50.
        // Codes are bound as text, and each returned code is matched back through deTexto; a code
        // whose text matches none is ignored.
        for (qsizetype de = 0; de < codigos.size(); de += PorConsulta) {
            const QList<qint64> parte = codigos.mid(de, PorConsulta);
            QVariantList textos;
            QHash<QString, qint64> deTexto;
            for (const qint64 n : parte) {
                const QString t = QString::number(n);
                textos << t;
                deTexto.insert(t, n);
            }
            QStringList marcas(parte.size(), QStringLiteral("?"));
            Conexion().forEachRow(
                QStringLiteral("select codigo, nombre, coste from productos where codigo in (%1)")
                    .arg(marcas.join(QLatin1Char(','))),
                textos,
                [&](const QueryRow &r) {
                    const auto n = deTexto.constFind(r.value(0).toString());
                    if (n == deTexto.cend())
                        return true;
                    Producto &p = productos[*n];
                    // A code stored twice: the first row read, as a lookup by code gives.
                    if (!p.existe)
                        p = {true, FieldValue::text(r.value(1)), FieldValue::number(r.value(2), 0)};
                    return true;
                });
        }
    }
    // A Null code, or a code not found in productos, gives a product with existe false, so the row
    // gets no name and no cost.
    auto producto = [&](const QVariant &codigo) {
        return codigo.isNull() ? Producto{} : productos.value(codigo.toLongLong());
    };

    // Rows repeat their quantities and costs: each figure is formatted once.
    QHash<double, QString> figuras;
    auto figura = [&](double v) {
        auto it = figuras.constFind(v);
        if (it == figuras.cend())
            it = figuras.insert(v, formatos.text(v));
        return *it;
    };
    // And share their days.
    QHash<qint64, QString> fechas;
    auto fecha = [&](QDate d) {
        auto it = fechas.constFind(d.toJulianDay());
        if (it == fechas.cend())
            it = fechas.insert(d.toJulianDay(), Formats::shortDate(d));
        return *it;
    };
    // Index 0 is left without a brush, and kinds 1 to 3 get their colour only when it is
    // non-negative.
    QBrush fondos[4];
    for (int tipo = 1; tipo <= 3; ++tipo)
        if (colores[tipo] >= 0)
            fondos[tipo] = QBrush(VbColor::toQColor(colores[tipo]));
    QVector<ModeloDiario::Linea> lineas;
    lineas.reserve(rs.RecordCount());
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVector<QVariant> &r = rs.row(i);
        ModeloDiario::Linea l;
        if (const auto d = dia(r.at(0)))
            l.fecha = fecha(*d);
        const Producto p = producto(r.at(1));
        l.cantidad = FieldValue::number(r.at(2), 0);
        // The row cost is the product's unit cost times the quantity; a row whose product is
        // missing keeps a cost of 0 and blank name and cost cells.
        if (p.existe) {
            l.producto = p.nombre;
            l.coste = p.coste * l.cantidad;
            l.costeTexto = figura(l.coste);
        }
        // A Null quantity counts as 0 but shows blank.
        if (!r.at(2).isNull())
            l.cantidadTexto = figura(l.cantidad);
        const int tipo = FieldValue::integer(r.at(3), 0);
        // Any kind outside 1 to 3 becomes 0: the row is shown with no colour and no kind text, and
        // Imprimir skips it.
        l.tipo = tipo >= 1 && tipo <= 3 ? tipo : 0;
        lineas.append(std::move(l));
    }
    m_modelo->cambiar(std::move(lineas), fondos);
}

// Prints the rows the grid holds, not a fresh query. The wait panel and Bloqueo live only for the
// inner block, which ends before MostrarInforme, so the panel is gone when the report shows. If
// every row is of kind 0, the table reaches MostrarInforme with no lines.
bool frmListadoInterno::Imprimir()
{
    Connection &c = Conexion();
    const CabeceraEmpresa empresa = LeerCabeceraEmpresa(c);
    TablaInformes tabla;
    if (m_modelo->lineas().isEmpty()) {
        Platform::current().dialogs().information(
            QStringLiteral("No hay datos para ser mostrados"), {}, this);
        return false;
    }
    {
        Bloqueo bloqueo({control(QStringLiteral("command1")),
                         control(QStringLiteral("command2")),
                         control(QStringLiteral("command3")),
                         control(QStringLiteral("cmd_buscar")),
                         control(QStringLiteral("picTraspasos")),
                         control(QStringLiteral("picBajas"))});
        QWidget *panel = control(QStringLiteral("Frame10"));
        panel->setVisible(true);
        SentidoBarra = 1;
        timer(QStringLiteral("tm_barra"))->start();
        // Fin is declared after Bloqueo, so it is destroyed first: the panel is hidden and the
        // timer stopped, then Bloqueo ends, whatever way the block is left.
        struct Fin
        {
            frmListadoInterno *f;
            ~Fin()
            {
                f->control(QStringLiteral("Frame10"))->setVisible(false);
                f->timer(QStringLiteral("tm_barra"))->stop();
            }
        } fin{this};

        // Fifteen columns: the eleven values built for each line below, then the three kind totals
        // and the store value appended at the end.
        tabla.columnas({QStringLiteral("texto7"),
                        QStringLiteral("texto8"),
                        QStringLiteral("texto4"),
                        QStringLiteral("texto1"),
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
        double bajas = 0, traspasos = 0, devoluciones = 0;
        const QString grupos[] = {QString(),
                                  QStringLiteral("Traspasos"),
                                  QStringLiteral("Bajas"),
                                  QStringLiteral("Devoluciones")};
        // Indexed by kind; entry 0 is never used, because rows of kind 0 are skipped before it
        // would be.
        double *const totales[] = {nullptr, &traspasos, &bajas, &devoluciones};
        // The listing's totals go on every line: they are worked out before the lines are
        // written.
        QList<QVariantList> lineas;
        // The moving bar needs the events a few times a second, not after every line.
        QElapsedTimer pulso;
        pulso.start();
        const QVector<ModeloDiario::Linea> &cargadas = m_modelo->lineas();
        for (qsizetype f = 0; f < cargadas.size(); ++f) {
            // Events are processed on the first line and then whenever 40 ms have passed, which
            // gives the bar timer's ticks a chance to run.
            if (f == 0 || pulso.hasExpired(40)) {
                QCoreApplication::processEvents();
                pulso.restart();
            }
            // Rows of no known kind are shown but not printed.
            const ModeloDiario::Linea &l = cargadas.at(f);
            if (l.tipo == 0)
                continue;
            lineas.append({empresa.nombre,
                           empresa.direccion,
                           l.fecha,
                           l.producto,
                           l.cantidad,
                           l.cantidadTexto,
                           l.coste,
                           TextosTipo.at(l.tipo),
                           grupos[l.tipo],
                           m_desde,
                           m_hasta});
            *totales[l.tipo] += l.coste;
        }
        // The totals are appended only once every line is known, so each line carries the totals
        // of the whole listing; a Null sum counts as 0, and the same value goes on every line.
        if (!lineas.isEmpty()) {
            // Deleted products are no longer in the store.
            // A product without a cost adds nothing.
            const double valor = FieldValue::number(
                c.scalar(QStringLiteral("select sum(stockconsumointerno * coste) from productos "
                                        "where borrar = ? and stockconsumointerno > ?"),
                         {false, 0}),
                0);
            for (QVariantList &linea : lineas) {
                linea << bajas << traspasos << devoluciones << valor;
                tabla.agregar(linea);
            }
        }
    }
    return MostrarInforme(this, QStringLiteral("consumo"), tabla);
}
