#include "PanelBusquedaProducto.h"

#include "Conexion.h"
#include "Dialect.h"
#include "GlobalesStock.h"
#include "OnScreenKeyboard.h"
#include "Platform.h"
#include "Recordset.h"
#include "Regional.h"
#include "Utilidades.h"
#include "VbColor.h"

#include <QApplication>
#include <QCache>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

const QString kTxtBusProd = QStringLiteral("TxtBusProd");

// Draws the result lines as the style does, but keeps each name's laid-out text: every
// search draws the visible lines afresh, and laying their text out again was most of it.
class LineaResultado : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void
    paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A line with a focus frame, a check box or an icon is the style's to draw whole (the
        // focus frame goes over the text).
        if ((opt.features
             & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
            || (opt.state & QStyle::State_HasFocus)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const QString texto = opt.text;
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *estilo = w ? w->style() : QApplication::style();
        // Otherwise all the style draws of a line is its background, and the text has the
        // whole line: each search draws every visible line, and the style's full item lays
        // the line out three times.
        estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, w);
        if (texto.isEmpty())
            return;
        const int margen = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect zona = opt.rect.adjusted(margen, 0, -margen, 0);
        const QFontMetrics fm(opt.font);
        if (m_ancho != zona.width() || m_fuente != opt.font) {
            m_textos.clear();
            m_ancho = zona.width();
            m_fuente = opt.font;
        }
        QStaticText *t = m_textos.object(texto);
        if (!t) {
            t = new QStaticText(fm.elidedText(texto, opt.textElideMode, zona.width()));
            t->setTextFormat(Qt::PlainText);
            t->prepare(QTransform(), opt.font);
            m_textos.insert(texto, t);
        }
        const QPalette::ColorGroup grupo = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Normal
                                               : QPalette::Inactive;
        p->save();
        p->setFont(opt.font);
        p->setPen(opt.palette.color(grupo,
                                    (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                         : QPalette::Text));
        p->drawStaticText(zona.left(), zona.top() + (zona.height() - fm.height()) / 2, *t);
        p->restore();
    }

    // The list gives every line the size of its first, asked again at each search: a name
    // in the same font measures the same, and measuring it means laying its text out.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString texto = index.data(Qt::DisplayRole).toString();
        if (m_fuenteMedida != option.font) {
            m_medidas.clear();
            m_fuenteMedida = option.font;
        }
        if (const QSize *s = m_medidas.object(texto))
            return *s;
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        m_medidas.insert(texto, new QSize(s));
        return s;
    }

private:
    mutable QCache<QString, QSize> m_medidas{500};
    mutable QFont m_fuenteMedida;
    mutable QCache<QString, QStaticText> m_textos{2000};
    mutable int m_ancho = -1;
    mutable QFont m_fuente;
};

// The result list lays its new lines out when asked, not from the event loop: a search's
// lines are then drawn in the same pass as the box typed into.
class ListaResultados : public QListView
{
public:
    using QListView::QListView;
    void colocar() { executeDelayedItemsLayout(); }
};

} // namespace

ResultadosBusqueda::ResultadosBusqueda(Form *form, QObject *parent)
    : QAbstractListModel(parent)
    , m_form(form)
{}

ConsultaProductos ResultadosBusqueda::Lote(const Dialect &dialecto,
                                           const ConsultaProductos &consulta,
                                           Tramo tramo,
                                           const Clave &despues,
                                           int filas)
{
    ConsultaProductos c = consulta;
    const bool desdeElPrincipio = despues.codigo.isNull();
    switch (tramo) {
    case Tramo::Todo:
        break;
    case Tramo::ConNombre:
        // Written so that the name's index starts at the line and reads on in order (the
        // codes make the order total: a code is unique).
        if (desdeElPrincipio) {
            c.sql += QStringLiteral(" and Nombre is not null");
        } else {
            c.sql += QStringLiteral(" and Nombre >= ? and (Nombre > ? or Codigo > ?)");
            c.valores << despues.nombre << despues.nombre << despues.codigo;
        }
        break;
    case Tramo::SinNombre:
        c.sql += QStringLiteral(" and Nombre is null");
        if (!desdeElPrincipio) {
            c.sql += QStringLiteral(" and Codigo > ?");
            c.valores << despues.codigo;
        }
        break;
    }
    c.sql += QStringLiteral(" order by Nombre, Codigo");
    const QString ventana = dialecto.rowWindow();
    if (filas >= 0 && !ventana.isEmpty()) {
        c.sql += ventana;
        c.valores << filas << 0;
    }
    return c;
}

ConsultaProductos ResultadosBusqueda::Posicion(const Dialect &dialecto,
                                               const ConsultaProductos &consulta,
                                               const QString &codigo)
{
    // The lines of the search up to the chosen one, it included, in list order: a count for
    // each stretch of the order, each read through the name's index as far as the line. The
    // chosen line's name is read from its row, so that it is compared as the column compares
    // (its collation, its case) and a Null stays Null.
    ConsultaProductos c;
    const auto cuantas = [&](const QString &condicion, const QVariantList &valores) {
        c.valores << consulta.valores << valores;
        return QStringLiteral("(select count(*) from (%1) b where %2)")
            .arg(consulta.sql, condicion);
    };
    const QString nombre = QStringLiteral("(select Nombre from Productos where Codigo = ?)");
    const auto hastaConNombre = [&] {
        return cuantas(
            QStringLiteral("b.Nombre <= %1 and (b.Nombre < %1 or b.Codigo <= ?)").arg(nombre),
            {codigo, codigo, codigo});
    };
    const auto hastaSinNombre
        = [&] { return cuantas(QStringLiteral("b.Nombre is null and b.Codigo <= ?"), {codigo}); };
    c.sql = QStringLiteral("select case when exists (select 1 from (%1) b where b.Codigo = ?) "
                           "then case when %2 is null then ")
                .arg(consulta.sql, nombre);
    c.valores << consulta.valores << codigo << codigo;
    // The lines without a name stand before every named one, or after. (Each piece is added on
    // its own, so that its values follow the text's order.)
    if (dialecto.nullsSortFirst()) {
        c.sql += hastaSinNombre();
        c.sql += QStringLiteral(" else ");
        c.sql += cuantas(QStringLiteral("b.Nombre is null"), {});
        c.sql += QStringLiteral(" + ");
        c.sql += hastaConNombre();
    } else {
        c.sql += cuantas(QStringLiteral("b.Nombre is not null"), {});
        c.sql += QStringLiteral(" + ");
        c.sql += hastaSinNombre();
        c.sql += QStringLiteral(" else ");
        c.sql += hastaConNombre();
    }
    c.sql += QStringLiteral(" end else 0 end as h");
    return c;
}

ConsultaProductos ResultadosBusqueda::LoteHasta(const Dialect &dialecto,
                                                const ConsultaProductos &consulta,
                                                const Elegida &elegida,
                                                int filas)
{
    if (dialecto.rowWindow().isEmpty())
        return Lote(dialecto, consulta, Tramo::Todo, {}, -1);
    const ConsultaProductos posicion = Posicion(dialecto, consulta, elegida.codigo);
    // As far as the chosen line and TrasLaElegida lines after it when it is kept, at least the
    // first `filas`; else the first `filas`; one more. The line's place is worked out once: the
    // one-row window keeps the engine from copying its counts into each place the size names it.
    const QString ventana
        = QStringLiteral("select case when h > 0 and h <= ? then case when h + ? < ? then ? else "
                         "h + ? end else ? end + 1 from (%1%2) t")
              .arg(posicion.sql, dialecto.rowWindow());
    // The lines come from a window of the most the statement may keep, a size known when the
    // read is planned: the size the statement works out as it runs is not, and a server plans
    // for a guess of it (a few lines: a search of a few products would then be looked for along
    // the whole name's order). The order is given again so that the lines come in it (the
    // engine reads the window on in its own) and so that the server plans the window whole.
    const ConsultaProductos tope = Lote(
        dialecto, consulta, Tramo::Todo, {}, std::max(filas, elegida.filas + TrasLaElegida) + 1);
    ConsultaProductos c;
    c.sql
        = QStringLiteral("select Codigo, Nombre from (%1) l order by Nombre, Codigo").arg(tope.sql)
          + dialecto.rowWindow(ventana);
    c.valores << tope.valores << elegida.filas << TrasLaElegida << filas << filas << TrasLaElegida
              << filas << posicion.valores << 1 << 0 << 0;
    return c;
}

QVector<ResultadosBusqueda::Linea> ResultadosBusqueda::leer(int filas, const Elegida &elegida)
{
    QVector<Linea> out;
    Connection &conexion = Conexion();
    const Dialect &dialecto = conexion.dialect();
    // Without a window the engine gives every line at once.
    if (dialecto.rowWindow().isEmpty())
        filas = -1;
    // Where the lines without a name come: in the engine's place for Null.
    const bool nulosPrimero = dialecto.nullsSortFirst();
    // Taken on only when every statement has run: a failure leaves the search where it was.
    std::optional<Pendiente> pendiente = m_pendiente;
    while (pendiente) {
        Pendiente &p = *pendiente;
        int falta = filas < 0 ? -1 : filas - int(out.size());
        // The search's first statement reads as far as the chosen line.
        const bool hastaElegida = !elegida.codigo.isEmpty() && falta >= 0 && out.isEmpty()
                                  && p.tramo == Tramo::Todo && p.despues.codigo.isNull();
        // One line more than asked tells whether any are left.
        const ConsultaProductos c
            = hastaElegida
                  ? LoteHasta(dialecto, p.consulta, elegida, falta)
                  : Lote(dialecto, p.consulta, p.tramo, p.despues, falta < 0 ? -1 : falta + 1);
        const Recordset rs = conexion.query(c.sql, c.valores);
        const int leidas = rs.RecordCount();
        if (hastaElegida) {
            // How far it read shows in its lines: as far as the chosen line and TrasLaElegida
            // more when the line stands within the lines the list held.
            for (int i = 0; i < leidas; ++i) {
                if (rs.row(i).at(0).toString() != elegida.codigo)
                    continue;
                if (i < elegida.filas)
                    falta = std::max(falta, i + 1 + TrasLaElegida);
                break;
            }
        }
        const int tomadas = falta < 0 ? leidas : std::min(leidas, falta);
        for (int i = 0; i < tomadas; ++i) {
            const QVector<QVariant> &fila = rs.row(i);
            out.append({fila.at(0).toString(), fila.at(1).toString()});
            p.despues = {fila.at(0), fila.at(1)};
        }
        if (falta >= 0 && leidas > falta) {
            // More are left: they go on from the last line taken, in its stretch.
            if (p.tramo == Tramo::Todo)
                p.tramo = p.despues.nombre.isNull() ? Tramo::SinNombre : Tramo::ConNombre;
            break;
        }
        // This stretch is read whole; the lines without a name stand apart from the others.
        const bool otroTramo = (p.tramo == Tramo::ConNombre && !nulosPrimero)
                               || (p.tramo == Tramo::SinNombre && nulosPrimero);
        if (!otroTramo) {
            pendiente.reset();
            break;
        }
        p.tramo = p.tramo == Tramo::ConNombre ? Tramo::SinNombre : Tramo::ConNombre;
        p.despues = {};
    }
    m_pendiente = std::move(pendiente);
    return out;
}

void ResultadosBusqueda::insertar(QVector<Linea> lineas)
{
    if (lineas.isEmpty())
        return;
    // One reset (or one insertion) for the whole batch: the view lays it out once.
    const bool vacio = m_filas.isEmpty();
    if (vacio) {
        beginResetModel();
        m_filas = std::move(lineas);
        endResetModel();
    } else {
        beginInsertRows({}, int(m_filas.size()), int(m_filas.size() + lineas.size()) - 1);
        m_filas += lineas;
        endInsertRows();
    }
}

void ResultadosBusqueda::poner(const ConsultaProductos &consulta, const Elegida &elegida)
{
    m_pendiente = Pendiente{consulta};
    QVector<Linea> lineas;
    try {
        lineas = leer(PorLote, elegida);
    } catch (...) {
        vaciar();
        throw;
    }
    // The old lines go and the new come in one reset: the view lays out and draws once.
    beginResetModel();
    m_filas = std::move(lineas);
    endResetModel();
}

bool ResultadosBusqueda::anadir(const ConsultaProductos &consulta)
{
    // The lines already there stay first, in their order.
    if (m_pendiente)
        insertar(leer(-1));
    m_pendiente = Pendiente{consulta};
    QVector<Linea> lineas = leer(PorLote);
    const bool encontradas = !lineas.isEmpty();
    insertar(std::move(lineas));
    return encontradas;
}

void ResultadosBusqueda::vaciar()
{
    m_pendiente.reset();
    if (m_filas.isEmpty())
        return;
    beginResetModel();
    m_filas.clear();
    endResetModel();
}

int ResultadosBusqueda::filaDe(const QString &codigo) const
{
    for (int i = 0; i < m_filas.size(); ++i)
        if (m_filas.at(i).codigo == codigo)
            return i;
    return -1;
}

bool ResultadosBusqueda::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_pendiente.has_value();
}

void ResultadosBusqueda::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_pendiente)
        return;
    // The list asks as it scrolls, outside any handler of the screen: a failure is reported
    // as a handler's and ends the reading, the lines read so far stay.
    const auto siguientes = [this] { insertar(leer(PorLote)); };
    if (!m_form) {
        m_pendiente.reset();
        return;
    }
    if (!m_form->guard(QStringLiteral("lst_resultado_Scroll"), siguientes))
        m_pendiente.reset();
}

int ResultadosBusqueda::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_filas.size());
}

QVariant ResultadosBusqueda::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_filas.size())
        return {};
    const Linea &l = m_filas.at(index.row());
    if (role == Qt::DisplayRole)
        return l.nombre;
    // The line keeps its code whole; the name is only shown.
    if (role == Qt::UserRole)
        return l.codigo;
    return {};
}

Qt::ItemFlags ResultadosBusqueda::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

QString RecortarNombre(const QString &texto, int n)
{
    return texto.left(n).trimmed();
}

double RedondearStock(double stock)
{
    return std::round(stock * 1000.0) / 1000.0;
}

QVector<ControlSpec> PanelBusquedaProducto::diseno(int arriba, int arribaTeclado)
{
    const QString verdana = QStringLiteral("Verdana");
    const QString lucida = QStringLiteral("Lucida Sans");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    const unsigned derecha = texto | ControlFlag::RightAligned;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "FrProd", .kind = ControlKind::Frame, .left = 480, .top = arriba, .width = 3240, .height = 2625,
         .backColor = 0xF7E7D9, .flags = ControlFlag::Hidden},
        {.name = "lblBusque", .kind = ControlKind::Label, .container = "FrProd",
         .caption = "Busque el producto con estas opciones:", .left = 90, .top = 15, .width = 3060, .height = 420,
         .font = {lucida, 8.25, true}, .flags = texto},
        {.name = "lblCampo", .kind = ControlKind::Label, .container = "FrProd", .caption = "Nombre:",
         .left = 30, .top = 435, .width = 1110, .height = 345, .font = {lucida, 8.25}, .flags = derecha, .index = 2},
        {.name = "TxtBusProd", .kind = ControlKind::TextBox, .container = "FrProd", .left = 1170, .top = 435,
         .width = 1980, .height = 345, .font = {verdana, 9.75}, .index = 2},
        {.name = "lblCampo", .kind = ControlKind::Label, .container = "FrProd", .caption = "Proveedor:",
         .left = 30, .top = 855, .width = 1110, .height = 345, .font = {lucida, 8.25}, .flags = derecha, .index = 0},
        {.name = "TxtBusProd", .kind = ControlKind::TextBox, .container = "FrProd", .left = 1170, .top = 855,
         .width = 1980, .height = 345, .font = {verdana, 9.75}, .index = 0},
        {.name = "lblCampo", .kind = ControlKind::Label, .container = "FrProd", .caption = "Familia:",
         .left = 30, .top = 1275, .width = 1110, .height = 345, .font = {lucida, 8.25}, .flags = derecha, .index = 1},
        {.name = "TxtBusProd", .kind = ControlKind::TextBox, .container = "FrProd", .left = 1170, .top = 1275,
         .width = 1980, .height = 345, .font = {verdana, 9.75}, .index = 1},
        {.name = "chSinAsignar", .kind = ControlKind::CheckBox, .container = "FrProd",
         .caption = "Familia sin asignar:", .left = 240, .top = 1710, .width = 2910, .height = 300,
         .font = {lucida, 8.25}},
        {.name = "lblCampo", .kind = ControlKind::Label, .container = "FrProd", .caption = "Cod. Barras:",
         .left = 30, .top = 2130, .width = 1110, .height = 345, .font = {lucida, 8.25}, .flags = derecha, .index = 3},
        {.name = "txtCodBarras", .kind = ControlKind::TextBox, .container = "FrProd", .left = 1170, .top = 2130,
         .width = 1980, .height = 345, .font = {verdana, 9.75}},
        {.name = "BtnBusClie", .kind = ControlKind::CommandButton, .caption = "Nueva", .left = 555,
         .top = arriba + 2760, .width = 1500, .height = 1110, .font = {verdana, 9.75, true},
         .flags = ControlFlag::Graphical, .index = 2},
        {.name = "BtnBusClie", .kind = ControlKind::CommandButton, .caption = "Buscar", .left = 2070,
         .top = arriba + 2760, .width = 1545, .height = 1110, .font = {verdana, 9.75, true},
         .flags = ControlFlag::Graphical, .index = 1},
        {.name = "lbl_ayuda", .kind = ControlKind::Label,
         .caption = "Escriba las primeras letras del producto y pulse Intro o el botón \"Buscar\".",
         .left = 270, .top = arriba + 4140, .width = 3645, .height = 1050, .font = {lucida, 8.25},
         .flags = texto | ControlFlag::Centred, .index = 0},
        {.name = "lbl_Resultados", .kind = ControlKind::Label, .caption = "Resultados de su búsqueda:",
         .left = 3990, .top = arriba - 345, .width = 5400, .height = 300, .font = {lucida, 9.75}, .flags = texto},
        {.name = "lst_resultado", .kind = ControlKind::ListBox, .left = 3885, .top = arriba, .width = 5640,
         .height = 7080, .font = {verdana, 12, true}},
        {.name = "fr_teclas", .kind = ControlKind::Frame, .left = 90, .top = arribaTeclado, .width = 15150,
         .height = 2595, .backColor = 0x30253F, .flags = ControlFlag::NoBorder},
    };
    // clang-format on
    c += OnScreenKeyboard::fullLayout(
        QStringLiteral("fr_teclas"), QRect(60, 60, 15030, 2475), {verdana, 12, true});
    return c;
}

PanelBusquedaProducto::PanelBusquedaProducto(Form *form, OpcionesPanelBusqueda opciones)
    : QObject(form)
    , m_form(form)
    , m_opciones(std::move(opciones))
{
    for (int i = 0; i <= 2; ++i)
        m_busqueda << caja(kTxtBusProd, i);
    // Kept here: focus events still come while the screen's controls are being destroyed.
    m_unidades = caja(QStringLiteral("Text_Unidades"));
    m_barras = caja(QStringLiteral("txtCodBarras"));
    m_text5 = qobject_cast<QLineEdit *>(form->findControl(QStringLiteral("Text5")));
    QList<QWidget *> destinos{m_unidades};
    if (m_text5)
        destinos << m_text5;
    for (QLineEdit *b : std::as_const(m_busqueda))
        destinos << b;
    destinos << m_barras;
    for (QWidget *w : destinos)
        w->installEventFilter(this);

    m_teclado = new OnScreenKeyboard(form);
    m_teclado->setTargets(destinos);
    m_teclado->setReplaceSelection(true);
    m_teclado->setKeyFilter(Text_Unidades(),
                            [this](int code, QWidget *box) { return teclaNumerica(code, box); });

    for (int i : {1, 2}) {
        auto *b = form->ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), i);
        if (auto *p = qobject_cast<QPushButton *>(b))
            p->setAutoDefault(false);
    }
    form->on(QStringLiteral("BtnBusClie"),
             1,
             &QAbstractButton::clicked,
             QStringLiteral("BtnBusClie_Click"),
             [this] { Buscar(); });
    form->on(QStringLiteral("BtnBusClie"),
             2,
             &QAbstractButton::clicked,
             QStringLiteral("BtnBusClie_Click"),
             [this] { limpiarcajas(); });
    ponerLista();
    m_conexiones << form->on(m_lista->selectionModel(),
                             &QItemSelectionModel::selectionChanged,
                             QStringLiteral("lst_resultado_Click"),
                             [this] {
                                 if (!m_eligiendo)
                                     elegirLinea();
                             });
    m_conexiones << form->on(static_cast<QAbstractItemView *>(m_lista.data()),
                             &QAbstractItemView::doubleClicked,
                             QStringLiteral("lst_resultado_DblClick"),
                             [this] { elegirLinea(); });
}

PanelBusquedaProducto::~PanelBusquedaProducto()
{
    // The list may outlive the panel while the screen is being destroyed.
    for (const QMetaObject::Connection &c : std::as_const(m_conexiones))
        QObject::disconnect(c);
}

// The form makes its list boxes as item widgets, one object per line; a search can list
// every product, so the result list is a view over the panel's own lines, put in the place,
// stacking and tab order of the list box of the layout table.
void PanelBusquedaProducto::ponerLista()
{
    QWidget *antes = m_form->control(QStringLiteral("lst_resultado"));
    auto *lista = new ListaResultados(antes->parentWidget());
    lista->setFont(antes->font());
    Form::applyColours(lista,
                       ControlKind::ListBox,
                       Form::foreColour(antes),
                       Form::backColour(antes),
                       Form::colourFlags(antes));
    Form::setTwipsGeometry(lista, Form::twipsGeometry(antes));
    lista->setHidden(antes->isHidden());
    lista->setEnabled(antes->isEnabled());
    lista->stackUnder(antes);
    QWidget::setTabOrder(antes, lista);
    lista->setUniformItemSizes(true);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setItemDelegate(new LineaResultado(lista));
    m_resultados = new ResultadosBusqueda(m_form, lista);
    lista->setModel(m_resultados);
    m_form->addControl(lista, QStringLiteral("lst_resultado"), ControlKind::ListBox);
    delete antes;
    m_lista = lista;
}

QLineEdit *PanelBusquedaProducto::caja(const QString &name, int index) const
{
    return m_form->ctl<QLineEdit>(name, index);
}

QLineEdit *PanelBusquedaProducto::Text_Unidades() const
{
    return m_unidades;
}

QLineEdit *PanelBusquedaProducto::Text5() const
{
    return m_text5;
}

QListView *PanelBusquedaProducto::lst_resultado() const
{
    return m_lista;
}

ConsultaProductos PanelBusquedaProducto::Consulta(const Dialect &dialecto,
                                                  const CriteriosBusqueda &k,
                                                  const QString &condicionExtra,
                                                  const QVariantList &valoresExtra)
{
    ConsultaProductos c;
    c.sql = QStringLiteral("select Codigo, Nombre from Productos where Codigo is not null and "
                           "Borrar = ?");
    c.valores << Dialect::False;
    if (!condicionExtra.isEmpty()) {
        c.sql += QStringLiteral(" and (%1)").arg(condicionExtra);
        c.valores << valoresExtra;
    }
    // The typed text is bound, its wildcards taken literally; the dialect's prefix search finds
    // the same rows on every engine, through an index.
    const auto empieza = [&](const QString &columna, const QString &texto) {
        const Dialect::Condition e
            = dialecto.prefixSearch(columna, texto, Dialect::Wildcards::Literal);
        c.valores << e.values;
        return e.sql;
    };
    if (!k.nombre.isEmpty()) {
        c.sql += QStringLiteral(" and ") + empieza(QStringLiteral("Nombre"), k.nombre);
        // Where the prefix search has an index of its own, the name's index, which gives the
        // list its order, knows nothing of it and would be read from the first name on. A
        // name sorts after its own beginning: the bound takes away no product and starts the
        // name's order at the first that can match, however far down the list it is.
        if (!dialecto.prefixIndexKey(QStringLiteral("Nombre")).isEmpty()) {
            c.sql += QStringLiteral(" and Nombre >= ?");
            c.valores << k.nombre;
        }
    }
    if (!k.proveedor.isEmpty()) {
        c.sql += QStringLiteral(" and Proveedor in (select codigo from proveedores where %1)")
                     .arg(empieza(QStringLiteral("nombre"), k.proveedor));
    }
    if (!k.familia.isEmpty()) {
        c.sql += QStringLiteral(" and Seccion in (select codigo from seccion where %1)")
                     .arg(empieza(QStringLiteral("nombre"), k.familia));
    }
    // Family code -1 marks a product without family.
    if (k.sinAsignar) {
        c.sql += QStringLiteral(" and Seccion = ?");
        c.valores << QStringLiteral("-1");
    }
    if (!k.codigoBarras.isEmpty()) {
        c.sql += QStringLiteral(" and codigobarras = ?");
        c.valores << k.codigoBarras;
    }
    return c;
}

void PanelBusquedaProducto::Mostrar()
{
    QWidget *marco = m_form->control(QStringLiteral("FrProd"));
    marco->show();
    QWidget *check = m_form->control(QStringLiteral("chSinAsignar"));
    Form::applyColours(check,
                       ControlKind::CheckBox,
                       Form::foreColour(check),
                       Form::backColour(marco),
                       Form::colourFlags(check));
    m_busqueda[2]->setFocus(Qt::OtherFocusReason);
    alEntrar(m_busqueda[2]);
}

void PanelBusquedaProducto::Buscar()
{
    buscar(true);
}

void PanelBusquedaProducto::BuscarProducto()
{
    buscar(false);
}

void PanelBusquedaProducto::buscar(bool sustituir)
{
    // A lone "*" asks for every product.
    if (m_busqueda[2]->text() == QLatin1String("*"))
        m_busqueda[2]->clear();
    CriteriosBusqueda k;
    k.nombre = m_busqueda[2]->text();
    k.proveedor = m_busqueda[0]->text();
    k.familia = m_busqueda[1]->text();
    k.sinAsignar = m_form->ctl<QCheckBox>(QStringLiteral("chSinAsignar"))->isChecked();
    k.codigoBarras = caja(QStringLiteral("txtCodBarras"))->text();
    // A text no engine searches for alike (a NUL a scanner sent) is refused on every one.
    if (!TextosBuscables({k.nombre, k.proveedor, k.familia, k.codigoBarras},
                         m_form.data(),
                         QStringLiteral("Stock")))
        return;
    QString extra;
    QVariantList valoresExtra;
    if (m_opciones.filtro)
        m_opciones.filtro(extra, valoresExtra);
    const ConsultaProductos c = Consulta(Conexion().dialect(), k, extra, valoresExtra);
    // The line chosen stays chosen if the new lines hold it: the screen goes on showing it. The
    // user saw at most the lines the list held: the new search keeps it as far down, no
    // further, and reads as far as it in the same statement.
    const QString elegido = codigoElegido();
    const int filasAntes = std::max(m_resultados->rowCount(), int(ResultadosBusqueda::PorLote));
    bool encontrados = true;
    if (sustituir) {
        try {
            m_resultados->poner(c, {elegido, filasAntes});
        } catch (...) {
            if (!elegido.isEmpty())
                soltar();
            throw;
        }
        // The new lines show from the first: the list scrolled down for the last search would
        // otherwise stay as far down, and, at its end, read the next batch at once.
        m_lista->verticalScrollBar()->setValue(0);
        encontrados = m_resultados->rowCount() > 0;
    } else {
        encontrados = m_resultados->anadir(c);
    }
    static_cast<ListaResultados *>(m_lista.data())->colocar();
    if (m_resultados->rowCount() == 1) {
        {
            const QScopedValueRollback eligiendo(m_eligiendo, true);
            m_lista->setCurrentIndex(m_resultados->index(0));
        }
        elegirLinea();
    } else if (!elegido.isEmpty() && codigoElegido() != elegido) {
        volverAElegir(elegido, filasAntes);
    }
    if (m_opciones.buscado)
        m_opciones.buscado(encontrados);
}

int PanelBusquedaProducto::filaElegida() const
{
    const QModelIndexList elegidas = m_lista->selectionModel()->selectedIndexes();
    return elegidas.isEmpty() ? -1 : elegidas.first().row();
}

void PanelBusquedaProducto::elegirLinea()
{
    if (filaElegida() < 0)
        return;
    if (!m_opciones.lineaElegida)
        return;
    try {
        m_opciones.lineaElegida(codigoElegido(), nombreElegido());
    } catch (...) {
        // The screen could not show the line's figures: nothing stays chosen that the user has
        // not seen, so an Aceptar cannot post against it.
        quitarSeleccion();
        throw;
    }
}

void PanelBusquedaProducto::volverAElegir(const QString &codigo, int filas)
{
    const int fila = m_resultados->filaDe(codigo);
    if (fila < 0 || fila >= filas) {
        soltar();
        return;
    }
    const QScopedValueRollback eligiendo(m_eligiendo, true);
    const QModelIndex indice = m_resultados->index(fila);
    m_lista->setCurrentIndex(indice);
    m_lista->scrollTo(indice);
}

void PanelBusquedaProducto::soltar()
{
    quitarSeleccion();
    if (m_opciones.lineaSoltada)
        m_opciones.lineaSoltada();
}

QString PanelBusquedaProducto::codigoElegido() const
{
    const int fila = filaElegida();
    return fila < 0 ? QString() : m_resultados->codigo(fila);
}

QString PanelBusquedaProducto::nombreElegido() const
{
    const int fila = filaElegida();
    return fila < 0 ? QString() : m_resultados->nombre(fila);
}

void PanelBusquedaProducto::quitarSeleccion()
{
    const QScopedValueRollback eligiendo(m_eligiendo, true);
    m_lista->clearSelection();
    m_lista->setCurrentIndex(QModelIndex());
}

void PanelBusquedaProducto::limpiarcajas()
{
    // Emptied for the next posting with nothing to undo: an undoable clear kept every posting's
    // typing in the boxes' undo history for as long as the screen lives, which is all day.
    for (QWidget *w : m_form->controls())
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(QString());
}

int PanelBusquedaProducto::teclaNumerica(int key, const QWidget *box) const
{
    if (key == OnScreenKeyboard::Enter)
        return 0;
    if (key == OnScreenKeyboard::Erase)
        return key;
    if (key >= '0' && key <= '9')
        return key;
    if (key == ',') {
        // The keypad's comma types the computer's separator, once and never first.
        const QString texto = qobject_cast<const QLineEdit *>(box)->text();
        const QString separador = SeparadorDecimal();
        if (texto.isEmpty() || texto.contains(QLatin1Char(',')) || texto.contains(QLatin1Char('.')))
            return 0;
        return separador.isEmpty() ? key : separador.at(0).unicode();
    }
    return 0;
}

void PanelBusquedaProducto::pintar(QLineEdit *box, const QString &color)
{
    if (color.isEmpty())
        return;
    // Restyling a box is costly and every focus change paints several: skip those already so.
    const qint64 fondo = VbColor::parse(color);
    if (Form::backColour(box) == fondo)
        return;
    Form::applyColours(
        box, ControlKind::TextBox, Form::foreColour(box), fondo, Form::colourFlags(box));
}

void PanelBusquedaProducto::alEntrar(QLineEdit *box)
{
    const GlobalesStock &g = GlobalesDeStock();
    if (m_teclado)
        m_teclado->setLastBox(box);
    if (m_busqueda.contains(box) || box == m_barras) {
        for (QLineEdit *b : std::as_const(m_busqueda))
            if (b)
                pintar(b, g.ColorNormalCajas);
        pintar(box, g.ColorFocoCajas);
    } else if (box == Text_Unidades()) {
        pintar(box, g.ColorFocoCajas);
    }
}

void PanelBusquedaProducto::alSalir(QLineEdit *box)
{
    // Search boxes keep the focus colour until another search box takes the focus.
    if (box == m_unidades || box == m_barras)
        pintar(box, GlobalesDeStock().ColorNormalCajas);
}

bool PanelBusquedaProducto::teclaFisica(QLineEdit *box, QKeyEvent *k)
{
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (box == Text_Unidades()) {
            if (m_opciones.enter)
                m_form->guard(QStringLiteral("Text_Unidades_KeyPress"),
                              [this] { m_opciones.enter(); });
        } else if (box != Text5()) {
            m_form->guard(box->objectName() + QStringLiteral("_KeyPress"), [this] { Buscar(); });
        }
        return true;
    }
    const bool numerica
        = box == Text_Unidades() || box->objectName() == QLatin1String("txtCodBarras");
    if (!numerica || k->text().size() != 1 || !k->text().at(0).isPrint()
        || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int code = k->text().at(0).unicode();
    const int decimales
        = box == Text_Unidades() && m_opciones.decimales ? m_opciones.decimales() : 0;
    const int queda = textoNumerico(code, box->text(), decimales);
    if (queda == code)
        return false;
    // A "." read as the regional "," is typed as such.
    if (queda != 0)
        box->insert(QString(QChar(queda)));
    return true;
}

bool PanelBusquedaProducto::eventFilter(QObject *watched, QEvent *e)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // While the screen is being destroyed its boxes still send events (they are hidden), but
    // the screen is no longer a Form: nothing of it may be touched then, not even through
    // the guarded pointer (reading it casts to Form), so the window is asked first.
    if (!box || !qobject_cast<Form *>(box->window()) || !m_form || !m_form->isVisible())
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        m_form->guard(box->objectName() + QStringLiteral("_GotFocus"), [&] { alEntrar(box); });
        break;
    case QEvent::FocusOut:
        m_form->guard(box->objectName() + QStringLiteral("_LostFocus"), [&] { alSalir(box); });
        break;
    case QEvent::KeyPress: {
        bool tomada = false;
        m_form->guard(box->objectName() + QStringLiteral("_KeyPress"),
                      [&] { tomada = teclaFisica(box, static_cast<QKeyEvent *>(e)); });
        if (tomada)
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
