/*
 * Runs the printers page of the options screen: the kind chooser, the list of the computer's print
 * devices, the list of this terminal's configured printers, a wizard that adds or changes one, and
 * the panel of its uses. PaginaImpresoras owns no controls; it reaches the form's controls by
 * name. Between clicks it keeps m_modo (no wizard, adding, or changing), m_tipoAlta (TICKET or
 * LISTADOS, set by the chooser), m_fuente and m_ubicacion. A save runs the name check, then
 * GuardarImpresora, then AbrirUsos; cmd_AceptarImpresoras_Click then stores the ticked uses in
 * terminalimpresora. Each write goes through GuardarYMostrar, and after a lost connection the
 * database is read again to tell whether the write happened.
 */
#include "PaginaImpresoras.h"

#include "CodigoBloqueado.h"
#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "Globales.h"
#include "Pictures.h"
#include "Platform.h"
#include "Printers.h"
#include "Utilidades.h"
#include "frmopciones1024.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

#include <algorithm>

namespace {

// The two values of m_tipoAlta. They decide whether the model step, the size check and the sale
// uses apply.
const QString kTicket = QStringLiteral("TICKET");
const QString kListados = QStringLiteral("LISTADOS");
// The index of the relaciones_fijas row that holds the ticket font size for the whole database.
const QString kTamLetra = QStringLiteral("TamLetra");
// The only location the wizard stores, since the location frame offers just the bar.
const QString kBarra = QStringLiteral("Barra");
const QString kNombreOcupado = QStringLiteral("Ya existe una impresora con ese nombre");

// The font list's entries; the font is the text before the "/".
constexpr const char *kFuentes[] = {
    "Courier New / ",
    "Consolas / ",
    "Lucida Console / ",
    "FontA11 / (EPSON)",
    "FontA21 / (EPSON)",
    "FontB11 / (EPSON)",
    "FontB21 / (EPSON)",
    "FontA11[255]/ (EPSON)",
    "FontA1x1 / (SAMSUNG)",
};
// The sizes offered. The box is editable, so tamanoLetra still checks whatever is typed.
constexpr const char *kTamanos[] = {"7", "8", "9", "10"};

// The uses of a printer on a terminal, top to bottom as the panel shows them.
struct Uso
{
    // The name of the use's check box on the uses panel.
    const char *casilla;
    // The use's name as the move question shows it.
    const char *rotulo;
    // The letter stored in terminalimpresora.tipoimpresora.
    char letra;
    // Sale uses and the reports use exclude each other: ticking one kind unticks the other.
    bool venta;
};
constexpr Uso kUsos[] = {
    {"chPreTickets", "Pretickets de Venta", 'P', true},
    {"chTickets", "Tickets de Venta", 'T', true},
    {"chCocina", "Pedidos a Cocina", 'C', true},
    {"chBarra", "Pedidos a Barra", 'B', true},
    {"chListados", "Listados Generales o Facturas", 'F', false},
};
// The order the tills have always found the rows written in.
constexpr char kOrdenUsos[] = {'T', 'F', 'C', 'B', 'P'};
// The back colour given to the uses panel and each of its boxes.
constexpr qint64 kColorUsos = 8421631;

// Only the letters of kOrdenUsos are passed here. Any other letter would fall back to the first
// use.
const Uso &usoDe(char letra)
{
    for (const Uso &u : kUsos)
        if (u.letra == letra)
            return u;
    return kUsos[0];
}

// Port and drawer sequence a new row takes with its connection; USB has no sequence.
struct TipoConexion
{
    // The kind as stored on the row, in lower case; seleccionarConexion matches exactly this text.
    const char *tipo;
    // The name of the option button that stands for this kind.
    const char *opcion;
    // The port a new row of this kind takes.
    const char *puerto;
    // The drawer sequence a new row takes. USB has none and stores Null.
    const char *secuencia;
};
// Serie comes first because GuardarImpresora falls back to the first entry when no kind matches.
constexpr TipoConexion kConexiones[] = {
    {"serie", "op_Serie", "COM1:", "27|112|0|40|40"},
    {"paralelo", "op_paralelo", "LPT1:", "27|112|48"},
    {"usb", "op_usb", "USB", nullptr},
};

// A tick for the name step's accept button.
QPixmap marcaAceptar(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The tick fits in a square 70% of the smaller side, centred in the pixmap.
    const qreal s = qMin(size.width(), size.height()) * 0.7;
    const QPointF o((size.width() - s) / 2.0, (size.height() - s) / 2.0);
    QPainterPath marca;
    marca.moveTo(o + QPointF(s * 0.1, s * 0.55));
    marca.lineTo(o + QPointF(s * 0.4, s * 0.85));
    marca.lineTo(o + QPointF(s * 0.92, s * 0.15));
    p.setPen(
        QPen(QColor(0, 128, 0), qMax<qreal>(2, s / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(marca);
    return pm;
}

// Whether another printer of any terminal carries the name.
bool nombreOcupado(Connection &c, const QString &nombre, std::optional<qint64> excepto)
{
    // With excepto set, the row being written is skipped, so a printer keeps its own name:
    // renaming code 5 to the name it already has finds no other row.
    if (excepto)
        return !c.query(QStringLiteral("select codigo from impresoras where nombre = ? and "
                                       "codigo <> ?"),
                        {nombre, *excepto})
                    .isEmpty();
    return !c.query(QStringLiteral("select codigo from impresoras where nombre = ?"), {nombre})
                .isEmpty();
}

void mensaje(QWidget *padre, const QString &texto, Dialogs::Icon icono = Dialogs::Icon::Information)
{
    // No title is passed; the default icon is Information.
    Platform::current().dialogs().message(texto, QString(), icono, padre);
}

} // namespace

// clang-format off
QVector<ControlSpec> PaginaImpresoras::diseno()
{
    const QString verdana = QStringLiteral("Verdana");
    const FontSpec boton{verdana, 8.25, true};
    const FontSpec etiqueta{verdana, 9.75, true};
    const FontSpec texto{verdana, 9.75};
    const FontSpec grande{verdana, 12, true};
    const unsigned rotulo = ControlFlag::Transparent;
    const unsigned oculto = ControlFlag::Hidden;
    return {
        // The kind chooser.
        {.name = "cmdImTicket", .kind = ControlKind::CommandButton, .container = "FrAltaImpresoras",
         .caption = "Impresora para Tickets", .left = 1620, .top = 1800, .width = 4920, .height = 2280, .font = grande},
        {.name = "cmdImpListados", .kind = ControlKind::CommandButton, .container = "FrAltaImpresoras",
         .caption = "Impresora para Listados", .left = 7500, .top = 1800, .width = 4920, .height = 2280,
         .font = grande},
        {.name = "cmdSalirImpresoras", .kind = ControlKind::CommandButton, .container = "FrAltaImpresoras",
         .left = 11640, .top = 5880, .width = 2280, .height = 780, .backColor = 0xFFFFFF,
         .flags = ControlFlag::Graphical},

        // The printers frame: the two lists.
        {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "fr_Impresoras",
         .caption = "IMPRESORAS A UTILIZAR", .left = 120, .top = 120, .width = 13800, .height = 420, .font = grande,
         .flags = rotulo | ControlFlag::Centred},
        {.name = "lblImpresorasWindows", .kind = ControlKind::Label, .container = "fr_Impresoras",
         .caption = "Seleccione la impresora de la lista: (doble click para nueva alta)", .left = 120, .top = 600,
         .width = 6840, .height = 480, .font = boton, .flags = rotulo},
        {.name = "lb_Impresoras", .kind = ControlKind::ListBox, .container = "fr_Impresoras", .left = 120,
         .top = 1140, .width = 6840, .height = 2160, .font = texto},
        {.name = "lblImpresorasUtilizadas", .kind = ControlKind::Label, .container = "fr_Impresoras",
         .caption = "Impresoras Utilizadas", .left = 7080, .top = 600, .width = 6840, .height = 480, .font = boton,
         .flags = rotulo},
        {.name = "lb_ImpresorasUtilizadas", .kind = ControlKind::ListBox, .container = "fr_Impresoras",
         .left = 7080, .top = 1140, .width = 6840, .height = 2160, .font = texto},

        // The wizard: model step.
        {.name = "Frame3", .kind = ControlKind::Frame, .container = "fr_Impresoras",
         .caption = "Indique el modelo de su Impresora", .left = 120, .top = 3420, .width = 13800, .height = 2340,
         .font = etiqueta, .flags = oculto},
        {.name = "Option1", .kind = ControlKind::OptionButton, .container = "Frame3", .caption = "Epson",
         .left = 240, .top = 420, .width = 2280, .height = 360, .font = texto},
        {.name = "Option3", .kind = ControlKind::OptionButton, .container = "Frame3", .caption = "Samsung",
         .left = 240, .top = 900, .width = 2280, .height = 360, .font = texto},
        {.name = "Option2", .kind = ControlKind::OptionButton, .container = "Frame3", .caption = "Otros",
         .left = 240, .top = 1380, .width = 2280, .height = 360, .font = texto},
        {.name = "lblTipoLetra", .kind = ControlKind::Label, .container = "Frame3", .caption = "Tipo de letra",
         .left = 2760, .top = 420, .width = 4800, .height = 300, .font = boton, .flags = rotulo},
        // Drop-down lists keep their design size when the screen is scaled: on small screens
        // the font list must still end before the size list.
        {.name = "cb_TipoLetra", .kind = ControlKind::ComboBox, .container = "Frame3", .left = 2760, .top = 780,
         .width = 3600, .height = 390, .font = texto},
        {.name = "lblTamLetra", .kind = ControlKind::Label, .container = "Frame3", .caption = "Tamaño de letra",
         .left = 7800, .top = 420, .width = 2400, .height = 300, .font = boton, .flags = rotulo},
        {.name = "cb_tamLetra", .kind = ControlKind::ComboBox, .container = "Frame3", .left = 7800, .top = 780,
         .width = 1500, .height = 390, .font = texto},
        {.name = "Command1", .kind = ControlKind::CommandButton, .container = "Frame3", .caption = "Aceptar",
         .left = 11280, .top = 1500, .width = 2280, .height = 600, .font = boton},

        // Name step.
        {.name = "Frame4", .kind = ControlKind::Frame, .container = "fr_Impresoras", .left = 120, .top = 3420,
         .width = 13800, .height = 1200, .flags = ControlFlag::NoBorder | oculto},
        {.name = "lblNombreImp", .kind = ControlKind::Label, .container = "Frame4", .left = 120, .top = 150,
         .width = 13560, .height = 330, .font = boton, .flags = rotulo},
        {.name = "txt_nombreImp", .kind = ControlKind::TextBox, .container = "Frame4", .left = 120, .top = 600,
         .width = 6600, .height = 420, .font = texto},
        {.name = "cmd_AceptarNombre", .kind = ControlKind::CommandButton, .container = "Frame4", .left = 6840,
         .top = 540, .width = 900, .height = 540, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
        {.name = "lblFinAlta", .kind = ControlKind::Label, .container = "Frame4",
         .caption = "Fin del Alta (Haga clic en aceptar)", .left = 7920, .top = 660, .width = 5760, .height = 330,
         .font = boton, .flags = rotulo | oculto},

        // Connection step, and the location, which has only ever offered the bar.
        {.name = "frTipoImpresora", .kind = ControlKind::Frame, .container = "fr_Impresoras",
         .caption = "Indique el tipo de conexion que tiene", .left = 120, .top = 4740, .width = 13800,
         .height = 900, .font = etiqueta, .flags = oculto},
        {.name = "op_Serie", .kind = ControlKind::OptionButton, .container = "frTipoImpresora", .caption = "Serie",
         .left = 240, .top = 420, .width = 2400, .height = 360, .font = texto},
        {.name = "op_paralelo", .kind = ControlKind::OptionButton, .container = "frTipoImpresora",
         .caption = "Paralelo", .left = 3000, .top = 420, .width = 2400, .height = 360, .font = texto},
        {.name = "op_usb", .kind = ControlKind::OptionButton, .container = "frTipoImpresora", .caption = "Usb",
         .left = 5760, .top = 420, .width = 2400, .height = 360, .font = texto},
        {.name = "Frame1", .kind = ControlKind::Frame, .container = "fr_Impresoras",
         .caption = "Esta impresora la quiere utilizar en ", .left = 120, .top = 4740, .width = 13800,
         .height = 900, .font = etiqueta, .flags = oculto},
        {.name = "op_Barra", .kind = ControlKind::OptionButton, .container = "Frame1", .caption = "Barra",
         .left = 240, .top = 420, .width = 2400, .height = 360, .font = texto},

        // The uses panel, over the wizard's place.
        {.name = "frUsosImpresora", .kind = ControlKind::Frame, .container = "fr_Impresoras", .left = 120,
         .top = 3420, .width = 13800, .height = 2340, .flags = oculto},
        {.name = "lblUsos", .kind = ControlKind::Label, .container = "frUsosImpresora",
         .caption = "Esta impresora la voy a utilizar para imprimir:", .left = 120, .top = 120, .width = 6600,
         .height = 300, .font = boton, .flags = rotulo},
        {.name = "chPreTickets", .kind = ControlKind::CheckBox, .container = "frUsosImpresora",
         .caption = "Pretickets de Venta", .left = 240, .top = 480, .width = 5400, .height = 330, .font = texto},
        {.name = "chTickets", .kind = ControlKind::CheckBox, .container = "frUsosImpresora",
         .caption = "Tickets de Venta", .left = 240, .top = 840, .width = 5400, .height = 330, .font = texto},
        {.name = "chCocina", .kind = ControlKind::CheckBox, .container = "frUsosImpresora",
         .caption = "Pedidos a Cocina", .left = 240, .top = 1200, .width = 5400, .height = 330, .font = texto},
        {.name = "chBarra", .kind = ControlKind::CheckBox, .container = "frUsosImpresora",
         .caption = "Pedidos a Barra", .left = 240, .top = 1560, .width = 5400, .height = 330, .font = texto},
        {.name = "chListados", .kind = ControlKind::CheckBox, .container = "frUsosImpresora",
         .caption = "Listados Generales o Facturas", .left = 240, .top = 1920, .width = 5400, .height = 330,
         .font = texto},
        {.name = "lblNotaUsos", .kind = ControlKind::Label, .container = "frUsosImpresora",
         .caption = "IMPORTANTE: Percatese de no asignar funciones iguales a impresoras distintas (por ejemplo: "
                    "dos impresoras distintas no pueden ser de Tickets de Venta para este terminal).",
         .left = 6960, .top = 120, .width = 6720, .height = 1380, .font = boton, .flags = rotulo},
        {.name = "cmd_AceptarImpresoras", .kind = ControlKind::CommandButton, .container = "frUsosImpresora",
         .caption = "Aceptar", .left = 6960, .top = 1620, .width = 2400, .height = 600, .font = boton},
        {.name = "cmd_cancelarImpresoras", .kind = ControlKind::CommandButton, .container = "frUsosImpresora",
         .caption = "Cancelar", .left = 9600, .top = 1620, .width = 2400, .height = 600, .font = boton},
        {.name = "lblcod", .kind = ControlKind::Label, .container = "frUsosImpresora", .caption = "codigo",
         .left = 12240, .top = 1740, .width = 1200, .height = 300, .flags = rotulo | oculto},

        // The frame's buttons (its help button stands at the bottom left).
        {.name = "cmd_eliminarImpresora", .kind = ControlKind::CommandButton, .container = "fr_Impresoras",
         .caption = "Eliminar", .left = 2520, .top = 5880, .width = 2280, .height = 780, .font = boton,
         .flags = oculto},
        {.name = "cmd_AceptarImp", .kind = ControlKind::CommandButton, .container = "fr_Impresoras",
         .caption = "Aceptar", .left = 4920, .top = 5880, .width = 2280, .height = 780, .font = boton,
         .flags = oculto},
        {.name = "cmd_CancelarImp", .kind = ControlKind::CommandButton, .container = "fr_Impresoras",
         .caption = "Cancelar", .left = 7320, .top = 5880, .width = 2280, .height = 780, .font = boton,
         .flags = oculto},
        {.name = "cmd_SalirImpresoras", .kind = ControlKind::CommandButton, .container = "fr_Impresoras",
         .left = 11640, .top = 5880, .width = 2280, .height = 780, .backColor = 0xFFFFFF,
         .flags = ControlFlag::Graphical},
    };
}
// clang-format on

PaginaImpresoras::PaginaImpresoras(frmopciones1024 &f)
    : QObject(&f)
    , m_f(f)
{
    // Each of the two frames has its own exit button.
    for (const char *salir : {"cmdSalirImpresoras", "cmd_SalirImpresoras"})
        Pictures::setPicture(w(salir), Pictures::exitPicture(QStringLiteral("Salir")));
    Pictures::setPicture(w("cmd_AceptarNombre"), marcaAceptar);
    // The name column's width.
    cajaNombre()->setMaxLength(50);
    m_f.cajaDelTeclado(cajaNombre());
    // Editable, so a font or size that is not in the lists can be typed; fuenteDeLista and
    // tamanoLetra read the current text.
    combo("cb_TipoLetra")->setEditable(true);
    combo("cb_tamLetra")->setEditable(true);

    // Wraps a member handler in the form's click hookup.
    const auto clic = [this](const char *nombre, void (PaginaImpresoras::*handler)()) {
        m_f.onClick(QLatin1String(nombre), [this, handler] { (this->*handler)(); });
    };
    clic("cmd_impresoras", &PaginaImpresoras::cmd_impresoras_Click);
    clic("cmdSalirImpresoras", &PaginaImpresoras::cmdSalirImpresoras_Click);
    // Both kinds open the same wizard; they differ only in m_tipoAlta, the title copied from the
    // button and the name question.
    m_f.onClick(QStringLiteral("cmdImTicket"), [this] {
        AbrirAltaImpresora(kTicket,
                           "cmdImTicket",
                           QStringLiteral("Ponga el nombre  para identificar la impresora , por "
                                          "ejemplo : Barra o Barra1"));
    });
    m_f.onClick(QStringLiteral("cmdImpListados"), [this] {
        AbrirAltaImpresora(kListados,
                           "cmdImpListados",
                           QStringLiteral("Ponga el nombre  para identificar la impresora , por "
                                          "ejemplo : Listados o Listados1"));
    });
    m_f.on(QStringLiteral("lb_Impresoras"),
           &QListWidget::itemClicked,
           QStringLiteral("lb_Impresoras_Click"),
           [this](QListWidgetItem *item) { lb_Impresoras_Click(item); });
    m_f.on(QStringLiteral("lb_Impresoras"),
           &QListWidget::itemDoubleClicked,
           QStringLiteral("lb_Impresoras_DblClick"),
           [this] { lb_Impresoras_DblClick(); });
    m_f.on(QStringLiteral("lb_ImpresorasUtilizadas"),
           &QListWidget::itemClicked,
           QStringLiteral("lb_ImpresorasUtilizadas_Click"),
           [this](QListWidgetItem *item) { lb_ImpresorasUtilizadas_Click(item); });

    // A model gives its font; choosing one in the list does the same.
    for (const auto &[opcion, fuente] : {std::pair{"Option1", "FontA11"},
                                         std::pair{"Option3", "FontA1x1"},
                                         std::pair{"Option2", "FontA11"}})
        m_f.onClick(QLatin1String(opcion),
                    [this, deModelo = QLatin1String(fuente)] { m_fuente = deModelo; });
    // An empty box leaves the font as it was.
    m_f.on(QStringLiteral("cb_TipoLetra"),
           &QComboBox::activated,
           QStringLiteral("cb_TipoLetra_Click"),
           [this] { m_fuente = fuenteDeLista().value_or(m_fuente); });
    // Typing in the font box changes m_fuente just as choosing from the list does.
    connect(combo("cb_TipoLetra")->lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_f.guard(QStringLiteral("cb_TipoLetra_Change"),
                  [this] { m_fuente = fuenteDeLista().value_or(m_fuente); });
    });

    clic("Command1", &PaginaImpresoras::Command1_Click);
    clic("cmd_AceptarNombre", &PaginaImpresoras::cmd_AceptarNombre_Click);
    // All three connection options share conexionElegida.
    for (const TipoConexion &c : kConexiones)
        clic(c.opcion, &PaginaImpresoras::conexionElegida);
    clic("cmd_AceptarImp", &PaginaImpresoras::cmd_AceptarImp_Click);
    clic("cmd_CancelarImp", &PaginaImpresoras::cmd_CancelarImp_Click);
    clic("cmd_eliminarImpresora", &PaginaImpresoras::cmd_eliminarImpresora_Click);
    clic("cmd_SalirImpresoras", &PaginaImpresoras::cmd_SalirImpresoras_Click);

    // Each sale box unticks Listados, and Listados unticks every sale box.
    for (const Uso &u : kUsos)
        if (u.venta)
            clic(u.casilla, &PaginaImpresoras::usoDeVentaCambiado);
    clic("chListados", &PaginaImpresoras::chListados_Click);
    clic("cmd_AceptarImpresoras", &PaginaImpresoras::cmd_AceptarImpresoras_Click);
    // Cancelling the uses panel leaves the page with no uses stored.
    clic("cmd_cancelarImpresoras", &PaginaImpresoras::cmd_SalirImpresoras_Click);
}

QWidget *PaginaImpresoras::w(const char *nombre) const
{
    return m_f.control(QString::fromUtf8(nombre));
}

QListWidget *PaginaImpresoras::lista(const char *nombre) const
{
    return m_f.ctl<QListWidget>(QLatin1String(nombre));
}

QRadioButton *PaginaImpresoras::opcion(const char *nombre) const
{
    return m_f.ctl<QRadioButton>(QLatin1String(nombre));
}

QCheckBox *PaginaImpresoras::casilla(const char *nombre) const
{
    return m_f.ctl<QCheckBox>(QLatin1String(nombre));
}

QLineEdit *PaginaImpresoras::cajaNombre() const
{
    return m_f.ctl<QLineEdit>(QStringLiteral("txt_nombreImp"));
}

QComboBox *PaginaImpresoras::combo(const char *nombre) const
{
    return m_f.ctl<QComboBox>(QLatin1String(nombre));
}

QString PaginaImpresoras::terminal()
{
    // The same stored form of the terminal name that the queries compare with coalesce(terminal,
    // '').
    return TextoGuardado(Globales().NombreTerminal);
}

// ---------------------------------------------------------------------------------------------
// Font and size

void PaginaImpresoras::CargarComboFuentes()
{
    QComboBox *c = combo("cb_TipoLetra");
    c->clear();
    for (const char *fuente : kFuentes)
        c->addItem(QLatin1String(fuente));
    // Each refill starts from the first entry.
    c->setCurrentIndex(0);
}

void PaginaImpresoras::CargarComboTam()
{
    QComboBox *c = combo("cb_tamLetra");
    c->clear();
    for (const char *tam : kTamanos)
        c->addItem(QLatin1String(tam));
    c->setCurrentIndex(0);
}

std::optional<QString> PaginaImpresoras::fuenteDeLista() const
{
    const QString texto = combo("cb_TipoLetra")->currentText();
    if (texto.isEmpty())
        return std::nullopt;
    // "Courier New / " gives "Courier New" and "FontA11[255]/ (...)" gives "FontA11[255]". A text
    // without "/" is taken whole, trimmed.
    const qsizetype barra = texto.indexOf(QLatin1Char('/'));
    return (barra < 0 ? texto : texto.left(barra)).trimmed();
}

std::optional<int> PaginaImpresoras::tamanoLetra() const
{
    const QString texto = combo("cb_tamLetra")->currentText().trimmed();
    bool ok = false;
    const int tam = texto.toInt(&ok);
    // "8" gives 8, while "", "0", "-3" and "8.5" give nothing.
    if (!ok || tam <= 0)
        return std::nullopt;
    return tam;
}

void PaginaImpresoras::mostrarFuente(const QString &fuente)
{
    QComboBox *c = combo("cb_TipoLetra");
    for (int i = 0; i < c->count(); ++i) {
        const QString entrada = c->itemText(i);
        // An entry without "/" has indexOf -1, and left(-1) returns the whole entry.
        if (entrada.left(entrada.indexOf(QLatin1Char('/'))).trimmed() == fuente) {
            c->setCurrentIndex(i);
            return;
        }
    }
    // A font that is not in the list is still shown, as the box's typed text.
    c->setEditText(fuente);
}

// ---------------------------------------------------------------------------------------------
// The kind chooser and the printers frame

void PaginaImpresoras::cmd_impresoras_Click()
{
    ErrorTrap trap;
    trap.run([&] { w("fr_datos")->hide(); });
    trap.run([&] { w("FrAltaImpresoras")->show(); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  227"));
}

void PaginaImpresoras::cmdSalirImpresoras_Click()
{
    ErrorTrap trap;
    trap.run([&] { w("fr_datos")->show(); });
    trap.run([&] { w("FrAltaImpresoras")->hide(); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  227"));
}

void PaginaImpresoras::AbrirAltaImpresora(const QString &tipo,
                                          const char *boton,
                                          const QString &pregunta)
{
    ErrorTrap trap;
    trap.run([&] {
        m_f.ctl<QLabel>(QStringLiteral("lbl_titulo"))
            ->setText(m_f.ctl<QAbstractButton>(QLatin1String(boton))->text());
    });
    trap.run([&] { m_f.ctl<QLabel>(QStringLiteral("lblNombreImp"))->setText(pregunta); });
    // Set before the lists load; it picks the model step, the default use and the size check for
    // the rest of the wizard.
    m_tipoAlta = tipo;
    // Every opening starts with no wizard under way.
    m_modo = Modo::Ninguno;
    trap.run([&] { w("FrAltaImpresoras")->hide(); });
    trap.run([&] { w("fr_Impresoras")->show(); });
    trap.run([&] { w("cmd_eliminarImpresora")->hide(); });
    // The device list is cleared before cargarimpresoras fills it, because addItems appends.
    trap.run([&] { LimpiarDatosImpresoras(); });
    trap.run([&] { ocultarPaneles(); });
    cargarimpresoras();
    CargarImpresorasUtilizadas();
    ocultarBotonesImpresoras();
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  227"));
}

void PaginaImpresoras::cargarimpresoras()
{
    ErrorTrap trap;
    trap.run([&] {
        try {
            // The device names come from the platform's print system, not from the database.
            lista("lb_Impresoras")->addItems(Platform::current().printers().deviceNames());
        } catch (const PrinterError &e) {
            // An empty list would read as a computer without printers.
            mensaje(&m_f, e.text(), Dialogs::Icon::Critical);
            // Rethrown after the message so the trap logs it too.
            throw;
        }
    });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  237"));
}

void PaginaImpresoras::CargarImpresorasUtilizadas()
{
    ErrorTrap trap;
    trap.run([&] { LeerImpresorasUtilizadas(); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  266"));
}

void PaginaImpresoras::LeerImpresorasUtilizadas()
{
    QListWidget *l = lista("lb_ImpresorasUtilizadas");
    l->clear();
    // Only this terminal's printers, lowest code first.
    const Recordset rs
        = Conexion().query(QStringLiteral("select nombre, impresora, codigo from impresoras where "
                                          "coalesce(terminal, '') = ? order by codigo"),
                           {terminal()});
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVector<QVariant> &fila = rs.row(i);
        // The code travels in UserRole. seleccionarUtilizada and codigoSeleccionado read it from
        // there, not from the line's text.
        const qint64 codigo = fila.at(2).toLongLong();
        // The line the tills' screens have always shown; the code rides along as data,
        // so it is read back whole whatever its length.
        auto *linea = new QListWidgetItem(fila.at(0).toString() + QStringLiteral(" = ")
                                          + fila.at(1).toString() + QString(68, QLatin1Char(' '))
                                          + QString::number(codigo));
        // Example: code 12 named "Caja" on device "P1" shows "Caja = P1", 68 blanks, then "12".
        linea->setData(Qt::UserRole, codigo);
        l->addItem(linea);
    }
}

void PaginaImpresoras::seleccionarUtilizada(qint64 codigo)
{
    QListWidget *l = lista("lb_ImpresorasUtilizadas");
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->data(Qt::UserRole).toLongLong() == codigo) {
            l->setCurrentRow(i);
            return;
        }
}

// Used after a lost connection: true only when the row holds the name, kind and terminal this save
// writes.
bool PaginaImpresoras::GuardadaComoSeEscribio(qint64 codigo,
                                              const QString &nombre,
                                              const QString &tipo)
{
    const Recordset rs = Conexion().query(
        QStringLiteral("select nombre, tipoimpresora, terminal from impresoras where codigo = ?"),
        {codigo});
    return !rs.isEmpty() && rs.text(QStringLiteral("nombre")) == nombre
           && rs.text(QStringLiteral("tipoimpresora")) == tipo
           && rs.text(QStringLiteral("terminal")) == terminal();
}

// Unlike LimpiarDatosPanelImpresoras, this also empties the device list.
void PaginaImpresoras::LimpiarDatosImpresoras()
{
    lista("lb_Impresoras")->clear();
    cajaNombre()->clear();
    m_ubicacion = kBarra;
    opcion("op_Barra")->setChecked(true);
    // The serial kind is the default choice.
    opcion("op_Serie")->setChecked(true);
    w("frTipoImpresora")->hide();
    w("frUsosImpresora")->hide();
}

void PaginaImpresoras::LimpiarDatosPanelImpresoras()
{
    cajaNombre()->clear();
    m_ubicacion = kBarra;
    opcion("op_Barra")->setChecked(true);
    opcion("op_Serie")->setChecked(true);
    w("frTipoImpresora")->hide();
    // A wizard that starts leaves no uses panel of an earlier save behind.
    w("frUsosImpresora")->hide();
}

// Hides the wizard's steps only; the uses panel and the save buttons are left as they are.
void PaginaImpresoras::ocultarPaneles()
{
    for (const char *nombre : {"lblNombreImp",
                               "txt_nombreImp",
                               "Frame1",
                               "frTipoImpresora",
                               "cmd_AceptarNombre",
                               "Frame3",
                               "Frame4"})
        w(nombre)->hide();
}

void PaginaImpresoras::ocultarBotonesImpresoras()
{
    ErrorTrap trap;
    trap.run([&] { w("cmd_AceptarImp")->hide(); });
    trap.run([&] { w("cmd_CancelarImp")->hide(); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  228"));
}

// Opens the model step, with the location reset to the bar.
void PaginaImpresoras::modoCambiosImpresora()
{
    w("lblNombreImp")->hide();
    w("txt_nombreImp")->hide();
    w("frTipoImpresora")->hide();
    m_ubicacion = kBarra;
    opcion("op_Barra")->setChecked(true);
    w("Frame3")->show();
}

void PaginaImpresoras::mostrarNombre()
{
    w("lblFinAlta")->hide();
    w("Frame4")->show();
    w("lblNombreImp")->show();
    w("txt_nombreImp")->show();
    w("cmd_AceptarNombre")->show();
    // The name step takes focus so the name can be typed at once.
    cajaNombre()->setFocus(Qt::OtherFocusReason);
}

// With sinAtrapar the configured list is read without a trap, so a failure reaches the caller;
// otherwise it is logged here.
void PaginaImpresoras::RecargarImpresoras(bool sinAtrapar)
{
    LimpiarDatosImpresoras();
    ocultarPaneles();
    cargarimpresoras();
    if (sinAtrapar)
        LeerImpresorasUtilizadas();
    else
        CargarImpresorasUtilizadas();
    ocultarBotonesImpresoras();
    // No wizard stays under way after a reload.
    m_modo = Modo::Ninguno;
}

// ---------------------------------------------------------------------------------------------
// The lists

void PaginaImpresoras::lb_Impresoras_Click(QListWidgetItem *item)
{
    // Clicking a device only fills in suggestions: nothing is saved and m_modo is unchanged.
    ErrorTrap trap;
    trap.run([&] {
        // Filled in from the printer's registration on any terminal, the lowest code first.
        const Recordset rs = Conexion().query(
            QStringLiteral("select nombre, tipoimpresora from impresoras where impresora = ? "
                           "order by codigo"),
            {item->text().trimmed()});
        if (rs.isEmpty())
            return;
        // A kind stored in any other form selects no option.
        seleccionarConexion(rs.text(QStringLiteral("tipoimpresora")));
        cajaNombre()->setText(rs.text(QStringLiteral("nombre")));
    });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  237"));
}

void PaginaImpresoras::lb_Impresoras_DblClick()
{
    // A double click starts an add on the chosen device.
    LimpiarDatosPanelImpresoras();
    modoCambiosImpresora();
    w("cmd_eliminarImpresora")->hide();
    // Nothing to save until the wizard's steps are through.
    ocultarBotonesImpresoras();
    // With nothing chosen in the configured list, codigoSeleccionado is empty and codigoDestino
    // looks the row up by device.
    lista("lb_ImpresorasUtilizadas")->clearSelection();
    lista("lb_ImpresorasUtilizadas")->setCurrentItem(nullptr);
    m_modo = Modo::Alta;
    if (m_tipoAlta == kListados) {
        // Report printers have no model step.
        w("Frame3")->hide();
        mostrarNombre();
    }
}

void PaginaImpresoras::lb_ImpresorasUtilizadas_Click(QListWidgetItem *item)
{
    w("cmd_eliminarImpresora")->show();
    // An add under way stays an add; the line is only chosen for "Eliminar".
    if (m_modo == Modo::Alta)
        return;
    // Any other mode, including a change already under way, switches to this printer.
    EmpezarCambios(item->data(Qt::UserRole).toLongLong());
}

void PaginaImpresoras::EmpezarCambios(qint64 codigo)
{
    const Recordset rs
        = Conexion().query(QStringLiteral("select nombre, tipoimpresora, fuente from impresoras "
                                          "where codigo = ?"),
                           {codigo});
    if (rs.isEmpty()) {
        // Deleted from another terminal meanwhile.
        CargarImpresorasUtilizadas();
        w("cmd_eliminarImpresora")->hide();
        return;
    }
    LimpiarDatosPanelImpresoras();
    ocultarPaneles();
    ocultarBotonesImpresoras();
    // A change writes to the chosen configured row, so the device choice is cleared.
    lista("lb_Impresoras")->clearSelection();
    lista("lb_Impresoras")->setCurrentItem(nullptr);
    // Set before the fields are filled; seleccionarConexion and the steps that follow read the
    // mode.
    m_modo = Modo::Cambios;
    cajaNombre()->setText(rs.text(QStringLiteral("nombre")));
    seleccionarConexion(rs.text(QStringLiteral("tipoimpresora")));
    // The stored font stays unless another one is chosen.
    m_fuente = rs.text(QStringLiteral("fuente"));
    mostrarFuente(m_fuente);
    if (m_tipoAlta == kListados) {
        mostrarNombre();
    } else {
        modoCambiosImpresora();
    }
}

// ---------------------------------------------------------------------------------------------
// The wizard's steps

void PaginaImpresoras::Command1_Click()
{
    // The size is stored with a new row only; it must be a whole number then.
    if (m_modo == Modo::Alta && m_tipoAlta == kTicket && !tamanoLetra()) {
        // Reached for "", "0" or "8.5" when adding a ticket printer. A change skips the check
        // because it never stores the size.
        mensaje(&m_f, QStringLiteral("El tamaño de letra debe ser un número entero"));
        return;
    }
    w("Frame3")->hide();
    if (m_tipoAlta == kTicket)
        mostrarNombre();
}

void PaginaImpresoras::cmd_AceptarNombre_Click()
{
    // An empty name is ignored without a message.
    const QString nombre = cajaNombre()->text().trimmed();
    if (nombre.isEmpty())
        return;
    // A name no column keeps is told as the save would tell it, before it is looked for.
    if (!TextosGuardables({nombre}, &m_f))
        return;
    const QString donde = kFormularioOpciones + QStringLiteral("  200");
    ErrorTrap trap;
    std::optional<bool> ocupado;
    const auto comprobar = [&] {
        // codigoDestino excepts the row this save will write, so a change, or an add over a device
        // already on this terminal, may keep its own name.
        trap.run([&] { ocupado = nombreOcupado(Conexion(), nombre, codigoDestino()); });
        // A lost connection is no failed check: the reopening tells the user what it took.
        if (trap.pending() && ConexionPerdida())
            throw DbError(trap.description());
    };
    if (m_tipoAlta == kListados) {
        // A report printer's name accepted saves it: the check is the save's first statement,
        // and the loss that cuts it loses the save; the name step stays for its "Aceptar" again.
        if (!GuardarYMostrar(m_f, donde, comprobar, [] {}))
            return;
    } else {
        // For ticket printers the check runs outside GuardarYMostrar; a lost connection is thrown
        // from here.
        comprobar();
    }
    // No value means the query failed and the trap caught it.
    if (!ocupado) {
        const QString error = trap.description();
        trap.logIfPending(donde);
        mensaje(&m_f,
                QStringLiteral("No se ha podido comprobar el nombre de la impresora:\n")
                    + ExplicarFallo(error),
                Dialogs::Icon::Critical);
        return;
    }
    if (*ocupado) {
        mensaje(&m_f, kNombreOcupado, Dialogs::Icon::Critical);
        return;
    }
    // Ticket printers go on to the connection step; report printers get straight to the end of the
    // add.
    trap.run([&] {
        w("lblNombreImp")->hide();
        w("txt_nombreImp")->hide();
        w("cmd_AceptarNombre")->hide();
        if (m_tipoAlta == kListados) {
            w("cmd_AceptarImp")->show();
            w("cmd_CancelarImp")->show();
            w("lblFinAlta")->show();
        } else {
            w("frTipoImpresora")->show();
            w("cmd_AceptarImp")->show();
            w("cmd_CancelarImp")->show();
        }
    });
    trap.logIfPending(donde);
    // Report printers have no connection step, so their save starts here.
    if (m_tipoAlta == kListados)
        cmd_AceptarImp_Click();
}

void PaginaImpresoras::conexionElegida()
{
    // Choosing a kind is the last step before saving, so the save buttons appear.
    w("cmd_AceptarImp")->show();
    w("cmd_CancelarImp")->show();
    w("lblFinAlta")->show();
}

void PaginaImpresoras::seleccionarConexion(const QString &tipo)
{
    for (const TipoConexion &c : kConexiones) {
        // Stored as this screen writes it, lower case; anything else selects nothing.
        if (tipo != QLatin1String(c.tipo))
            continue;
        QRadioButton *o = opcion(c.opcion);
        // The buttons appear only when the choice changes while the step is visible; filling in
        // from a device click on a hidden step shows none.
        const bool cambia = !o->isChecked();
        o->setChecked(true);
        if (cambia && w("frTipoImpresora")->isVisibleTo(&m_f))
            conexionElegida();
    }
}

QString PaginaImpresoras::conexion() const
{
    if (opcion("op_Serie")->isChecked())
        return QStringLiteral("serie");
    if (opcion("op_paralelo")->isChecked())
        return QStringLiteral("paralelo");
    // Any other choice counts as USB.
    return QStringLiteral("usb");
}

std::optional<qint64> PaginaImpresoras::codigoSeleccionado() const
{
    const QListWidgetItem *linea = lista("lb_ImpresorasUtilizadas")->currentItem();
    // A current line that is not selected counts as no choice, since clearing the selection can
    // leave a current item.
    if (!linea || !linea->isSelected())
        return std::nullopt;
    return linea->data(Qt::UserRole).toLongLong();
}

QString PaginaImpresoras::dispositivoSeleccionado() const
{
    const QListWidgetItem *linea = lista("lb_Impresoras")->currentItem();
    if (!linea || !linea->isSelected())
        return {};
    return linea->text().trimmed();
}

// A change targets the chosen configured line. An add targets the device's lowest code on this
// terminal, so adding a device already registered here rewrites that row.
std::optional<qint64> PaginaImpresoras::codigoDestino() const
{
    if (m_modo != Modo::Alta)
        return codigoSeleccionado();
    const QString dispositivo = dispositivoSeleccionado();
    if (dispositivo.isEmpty())
        return std::nullopt;
    const QVariant codigo = Conexion().scalar(
        QStringLiteral("select min(codigo) from impresoras where impresora = ? and "
                       "coalesce(terminal, '') = ?"),
        {dispositivo, terminal()});
    // Nothing when the device has no row on this terminal; the add then inserts a new row.
    if (codigo.isNull())
        return std::nullopt;
    return codigo.toLongLong();
}

void PaginaImpresoras::cmd_AceptarImp_Click()
{
    // The uses panel opens only after a save that reports a code.
    const std::optional<qint64> codigo = GuardarImpresora();
    // The uses the printer stored has, read again should the loss cut their reading.
    if (codigo)
        DesenlaceToque::Mostrar(
            m_f, kFormularioOpciones + QStringLiteral("  214"), [&] { AbrirUsos(*codigo); });
}

// Returns the stored printer's code, or nothing when nothing was stored. On success the code is
// also put in lblcod for the uses panel.
std::optional<qint64> PaginaImpresoras::GuardarImpresora()
{
    const QString nombre = cajaNombre()->text().trimmed();
    if (nombre.isEmpty()) {
        mensaje(&m_f, QStringLiteral("Debe indicar el nombre de la impresora"));
        return std::nullopt;
    }
    if (!TextosGuardables({nombre}, &m_f))
        return std::nullopt;
    const QString tipo = conexion();
    const QString terminal = this->terminal();
    const bool alta = m_modo == Modo::Alta;
    const QString dispositivo = dispositivoSeleccionado();
    const std::optional<int> tam = tamanoLetra();

    enum class Resultado { Grabado, NadaQueGrabar, NombreOcupado, TamanoMalo, Fallo };
    Resultado resultado = Resultado::Fallo;
    qint64 codigo = 0;
    // All reads and writes of one try share a transaction. Each early return skips the commit.
    const auto guardar = [&](Connection &c) {
        Transaction t(c);
        // An add with no device chosen stores nothing.
        if (alta && dispositivo.isEmpty()) {
            resultado = Resultado::NadaQueGrabar;
            return;
        }
        const std::optional<qint64> destino = codigoDestino();
        // A change whose row is gone, deleted meanwhile or never chosen, stores nothing.
        if (!alta
            && (!destino
                || c.query(QStringLiteral("select codigo from impresoras where codigo = ?"),
                           {*destino})
                       .isEmpty())) {
            resultado = Resultado::NadaQueGrabar;
            return;
        }
        // Tested again here: the box may have changed since the name step.
        if (nombreOcupado(c, nombre, destino)) {
            // Tested again inside the transaction: another terminal may have taken the name since
            // the name step.
            resultado = Resultado::NombreOcupado;
            return;
        }
        if (alta && destino) {
            // Already registered on this terminal: that row takes the new name and connection.
            codigo = *destino;
            // Device, font, port and sequence stay as stored; only name, kind and terminal change.
            c.execute(QStringLiteral("update impresoras set nombre = ?, tipoimpresora = ?, "
                                     "terminal = ? where codigo = ?"),
                      {nombre, tipo, terminal, codigo});
        } else if (alta) {
            // A new row. Its code is one above the highest: 7 gives 8, and an empty table gives 0
            // + 1 = 1.
            const bool ticket = m_tipoAlta == kTicket;
            if (ticket && !tam) {
                resultado = Resultado::TamanoMalo;
                return;
            }
            // Held until the save ends, so that a second terminal adding a printer meanwhile
            // takes the next code.
            codigo = CodigoMaximoBloqueado(c, QStringLiteral("impresoras")).value_or(0) + 1;
            // A font read from the list replaces the one the model gave.
            if (const std::optional<QString> f = fuenteDeLista())
                m_fuente = *f;
            // The kind's port and sequence, with serial when no kind matches.
            const TipoConexion *k = &kConexiones[0];
            for (const TipoConexion &x : kConexiones)
                if (tipo == QLatin1String(x.tipo))
                    k = &x;
            // A ticket size is stored by updating its relaciones_fijas row; when no row changes,
            // one is inserted.
            c.execute(QStringLiteral("insert into impresoras (codigo, nombre, impresora, "
                                     "tipoimpresora, ubicacion, fuente, terminal, puerto, "
                                     "secuencia) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {codigo,
                       nombre,
                       dispositivo,
                       tipo,
                       m_ubicacion,
                       m_fuente,
                       terminal,
                       QLatin1String(k->puerto),
                       k->secuencia ? QVariant(QLatin1String(k->secuencia))
                                    : QVariant(QMetaType(QMetaType::QString))});
            // The ticket size belongs to the whole database; report printers leave it be.
            if (ticket
                && c.execute(QStringLiteral("update relaciones_fijas set daton = ? where "
                                            "indice = ?"),
                             {*tam, kTamLetra})
                       == 0)
                c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton) values "
                                         "(?, ?)"),
                          {kTamLetra, *tam});
        } else {
            // A change keeps the device, port and sequence; the name, kind, location, font and
            // terminal are written.
            codigo = *destino;
            c.execute(QStringLiteral("update impresoras set nombre = ?, tipoimpresora = ?, "
                                     "ubicacion = ?, fuente = ?, terminal = ? where codigo = ?"),
                      {nombre, tipo, m_ubicacion, m_fuente, terminal, codigo});
        }
        // resultado stays Fallo when a statement throws before this point.
        t.commit();
        resultado = Resultado::Grabado;
    };
    const QString donde = kFormularioOpciones + QStringLiteral("  214");
    // Should the loss hide whether the row was written, the database tells: a printer stored as
    // this save wrote it goes on to its uses as after a save; one that is not leaves the wizard
    // as it was, for "Aceptar" again. Both lists show what the database holds.
    bool cortado = false;
    // A save cut by a lost connection sets cortado, and the second lambda decides resultado from
    // the database.
    ErrorTrap trap;
    trap.run([&] {
        Connection &c = Conexion();
        GuardarYMostrar(
            m_f,
            donde,
            [&] {
                // Two terminals that both find the table empty take the same first code: the
                // one that comes second starts again and takes the next.
                for (int intento = 1;; ++intento) {
                    // The loop retries only a key clash, at most kIntentosGuardarCodigo times in
                    // all. Each retry runs a fresh transaction and reads the highest code again.
                    try {
                        guardar(c);
                        return;
                    } catch (const DbError &e) {
                        // On the last try, or for any other error, the error goes on to
                        // GuardarYMostrar.
                        if (intento >= kIntentosGuardarCodigo
                            || !c.dialect().isKeyClash(e.message()))
                            throw;
                    }
                }
            },
            [&] {
                cortado = true;
                // A codigo of 0 means the save never got as far as choosing a code.
                resultado = codigo != 0 && GuardadaComoSeEscribio(codigo, nombre, tipo)
                                ? Resultado::Grabado
                                : Resultado::Fallo;
                if (resultado == Resultado::Grabado) {
                    // Reloads the lists as after a normal save.
                    RecargarImpresoras(true);
                    return;
                }
                // The wizard keeps its printer and its line; the configured list is read again.
                const std::optional<qint64> elegida = codigoSeleccionado();
                LeerImpresorasUtilizadas();
                if (elegida)
                    seleccionarUtilizada(*elegida);
            });
    });
    trap.logIfPending(donde);

    // Each failure other than Fallo has its own message here; Fallo was already reported through
    // the trap.
    switch (resultado) {
    case Resultado::NombreOcupado:
        mensaje(&m_f, kNombreOcupado, Dialogs::Icon::Critical);
        return std::nullopt;
    case Resultado::TamanoMalo:
        mensaje(&m_f, QStringLiteral("El tamaño de letra debe ser un número entero"));
        return std::nullopt;
    case Resultado::Fallo:
        // Logged and shown; the wizard keeps what was entered.
        return std::nullopt;
    case Resultado::NadaQueGrabar:
    case Resultado::Grabado:
        break;
    }
    if (!cortado) {
        // The lists after the save, read again should the loss cut their reading.
        ErrorTrap recarga;
        // Skipped after a cut, because the recovery already read the lists again.
        recarga.run(
            [&] { DesenlaceToque::Mostrar(m_f, donde, [&] { RecargarImpresoras(true); }); });
        recarga.logIfPending(donde);
    }
    if (resultado != Resultado::Grabado)
        return std::nullopt;
    // lblcod is hidden; it carries the code to cmd_AceptarImpresoras_Click.
    m_f.ctl<QLabel>(QStringLiteral("lblcod"))->setText(QString::number(codigo));
    return codigo;
}

// Resets every step and selection, and m_modo, without touching the database.
void PaginaImpresoras::cmd_CancelarImp_Click()
{
    // Back to the wizard's start: the lists with nothing chosen. A step left open would ask
    // for a name its box no longer shows.
    ErrorTrap trap;
    trap.run([&] {
        lista("lb_Impresoras")->clearSelection();
        lista("lb_Impresoras")->setCurrentItem(nullptr);
    });
    trap.run([&] {
        lista("lb_ImpresorasUtilizadas")->clearSelection();
        lista("lb_ImpresorasUtilizadas")->setCurrentItem(nullptr);
    });
    trap.run([&] { cajaNombre()->clear(); });
    trap.run([&] { opcion("op_Serie")->setChecked(true); });
    trap.run([&] { ocultarPaneles(); });
    trap.run([&] { w("lblFinAlta")->hide(); });
    trap.run([&] { w("cmd_eliminarImpresora")->hide(); });
    trap.run([&] { w("cmd_AceptarImp")->hide(); });
    trap.run([&] { w("cmd_CancelarImp")->hide(); });
    m_modo = Modo::Ninguno;
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  220"));
}

void PaginaImpresoras::cmd_eliminarImpresora_Click()
{
    // With no configured line chosen, Eliminar only returns to the initial screen.
    const std::optional<qint64> codigo = codigoSeleccionado();
    if (codigo) {
        const QString linea = lista("lb_ImpresorasUtilizadas")->currentItem()->text();
        // The printer's name is the line's text before " = ".
        const QString nombre = linea.left(linea.indexOf(QStringLiteral(" = ")));
        if (!Platform::current().dialogs().question(
                QStringLiteral("¿Desea eliminar la impresora %1?").arg(nombre),
                QStringLiteral("Impresoras"),
                &m_f))
            return;
        const QString donde = kFormularioOpciones + QStringLiteral("  223");
        // Should the loss hide whether it was deleted, the database tells: a printer still
        // there stays listed and chosen on the printers frame, for "Eliminar" again.
        bool sigue = false;
        ErrorTrap trap;
        trap.run([&] {
            Connection &c = Conexion();
            GuardarYMostrar(
                m_f,
                donde,
                [&] {
                    // The printer, its uses on every terminal and the sections it served go
                    // together.
                    Transaction t(c);
                    // The delete covers the row; the other two statements clear every terminal's
                    // uses of it and set the sections that printed on it to 0.
                    c.execute(QStringLiteral("delete from impresoras where codigo = ?"), {*codigo});
                    c.execute(QStringLiteral("delete from terminalimpresora where impresora = ?"),
                              {*codigo});
                    c.execute(
                        QStringLiteral("update seccion set impresora = 0 where impresora = ?"),
                        {*codigo});
                    t.commit();
                },
                [&] {
                    // The list is read again whether or not the delete went through.
                    LeerImpresorasUtilizadas();
                    sigue = !c.query(QStringLiteral("select codigo from impresoras where "
                                                    "codigo = ?"),
                                     {*codigo})
                                 .isEmpty();
                    if (sigue)
                        seleccionarUtilizada(*codigo);
                });
        });
        trap.logIfPending(donde);
        // A printer still there keeps the frame open; a deleted one leads to the initial screen.
        if (sigue)
            return;
    }
    m_f.PantallaInicial();
}

void PaginaImpresoras::cmd_SalirImpresoras_Click()
{
    w("fr_datos")->show();
    w("fr_Impresoras")->hide();
}

// ---------------------------------------------------------------------------------------------
// The uses panel

void PaginaImpresoras::AbrirUsos(qint64 codigo)
{
    // The panel and each box take the uses colour, with their text colour and flags kept.
    QWidget *panel = w("frUsosImpresora");
    Form::applyColours(
        panel, ControlKind::Frame, Form::foreColour(panel), kColorUsos, Form::colourFlags(panel));
    QList<char> guardados;
    const Recordset rs = Conexion().query(
        QStringLiteral("select tipoimpresora from terminalimpresora where impresora = ? and "
                       "coalesce(terminal, '') = ?"),
        {codigo, terminal()});
    for (int i = 0; i < rs.RecordCount(); ++i) {
        // Letters are upper-cased, and a value of any other length is ignored.
        const QString letra = rs.row(i).at(0).toString().toUpper();
        if (letra.size() == 1)
            guardados << letra.at(0).toLatin1();
    }
    // A printer without uses here starts with its kind's usual one.
    if (guardados.isEmpty())
        guardados << (m_tipoAlta == kListados ? 'F' : 'T');
    // Ticket printers show the sale boxes, report printers the Listados box.
    const bool ticket = m_tipoAlta != kListados;
    for (const Uso &u : kUsos) {
        QCheckBox *ch = casilla(u.casilla);
        Form::applyColours(
            ch, ControlKind::CheckBox, Form::foreColour(ch), kColorUsos, Form::colourFlags(ch));
        // A box of the other kind still shows when the printer already has that use, so it can be
        // unticked.
        const bool marcada = guardados.contains(u.letra);
        ch->setChecked(marcada);
        // The kind's boxes, and any use the printer already has.
        ch->setVisible(u.venta == ticket || marcada);
    }
    panel->show();
    panel->raise();
}

void PaginaImpresoras::usoDeVentaCambiado()
{
    // A sale use cannot stand with the reports use.
    casilla("chListados")->setChecked(false);
}

void PaginaImpresoras::chListados_Click()
{
    if (!casilla("chListados")->isChecked())
        return;
    for (const Uso &u : kUsos)
        if (u.venta)
            casilla(u.casilla)->setChecked(false);
}

void PaginaImpresoras::cmd_AceptarImpresoras_Click()
{
    // The code written by GuardarImpresora.
    const qint64 codigo = m_f.ctl<QLabel>(QStringLiteral("lblcod"))->text().toLongLong();
    const QString terminal = this->terminal();
    QList<char> usos;
    // Written in the order of kOrdenUsos: ticking Barra and Tickets gives T, then B.
    for (const char letra : kOrdenUsos)
        if (casilla(usoDe(letra).casilla)->isChecked())
            usos << letra;

    Connection &c = Conexion();
    const QString donde = kFormularioOpciones + QStringLiteral("_cmd_AceptarImpresoras_Click");
    // The printers of this terminal that have a use ticked here: the save's first statements,
    // so that the loss that cuts them loses the save, and the panel, which they changed nothing
    // of, stays as it is for "Aceptar" again.
    QList<std::pair<char, QString>> otras;
    if (!GuardarYMostrar(
            m_f,
            donde,
            [&] {
                // Only the reads run here, so a lost connection loses nothing stored.
                for (const char letra : std::as_const(usos)) {
                    // The left join gives a Null name when the other use's printer row is gone.
                    const Recordset otra = c.query(
                        QStringLiteral("select i.nombre from terminalimpresora t left join "
                                       "impresoras i on i.codigo = t.impresora where "
                                       "coalesce(t.terminal, '') = ? and t.tipoimpresora = ? "
                                       "and t.impresora <> ?"),
                        {terminal, QString(QLatin1Char(letra)), codigo});
                    // Only the first other printer's name is kept for the question.
                    if (!otra.isEmpty())
                        otras.append({letra, otra.text(QStringLiteral("nombre"))});
                }
            },
            [] {}))
        return;
    // A use another printer of this terminal has moves only when the user says so.
    QList<char> movidos;
    for (const auto &[letra, nombre] : std::as_const(otras)) {
        // Declining any question leaves everything as it was.
        if (!Platform::current().dialogs().question(
                QStringLiteral("La impresora %1 ya tiene en este terminal el uso \"%2\".\n"
                               "¿Desea pasar ese uso a esta impresora?")
                    .arg(nombre, QLatin1String(usoDe(letra).rotulo)),
                QStringLiteral("Impresoras"),
                &m_f))
            return;
        movidos << letra;
    }

    // Should the loss hide whether the uses were stored, the database tells: uses not stored as
    // ticked leave the panel as it is, for "Aceptar" again.
    bool guardados = false;
    const auto guardar = [&] {
        Transaction t(c);
        // Moved uses are taken off the other printers of this terminal first.
        for (const char letra : std::as_const(movidos))
            c.execute(QStringLiteral("delete from terminalimpresora where coalesce(terminal, "
                                     "'') = ? and tipoimpresora = ? and impresora <> ?"),
                      {terminal, QString(QLatin1Char(letra)), codigo});
        // Then this printer's uses on this terminal are replaced by exactly the ticked ones.
        c.execute(QStringLiteral("delete from terminalimpresora where impresora = ? and "
                                 "coalesce(terminal, '') = ?"),
                  {codigo, terminal});
        for (const char letra : std::as_const(usos))
            c.execute(QStringLiteral("insert into terminalimpresora (impresora, terminal, "
                                     "tipoimpresora) values (?, ?, ?)"),
                      {codigo, terminal, QString(QLatin1Char(letra))});
        t.commit();
    };
    // Rebuilds the verdict from the database after a lost connection.
    const auto mostrar = [&] {
        QList<char> estan;
        const Recordset rs = c.query(
            QStringLiteral("select tipoimpresora from terminalimpresora where impresora = ? and "
                           "coalesce(terminal, '') = ?"),
            {codigo, terminal});
        for (int i = 0; i < rs.RecordCount(); ++i) {
            const QString letra = rs.row(i).at(0).toString().toUpper();
            // Any stored value that is not one letter reads as '?', which matches no ticked use.
            estan << (letra.size() == 1 ? letra.at(0).toLatin1() : '?');
        }
        // Ticked T and B against stored B and T matches; stored T alone, or T, B and C, does not.
        guardados
            = estan.size() == usos.size()
              && std::all_of(usos.cbegin(), usos.cend(), [&](char u) { return estan.contains(u); });
        for (const char letra : std::as_const(movidos))
            guardados = guardados
                        && c.query(QStringLiteral("select impresora from terminalimpresora where "
                                                  "coalesce(terminal, '') = ? and tipoimpresora "
                                                  "= ? and impresora <> ?"),
                                   {terminal, QString(QLatin1Char(letra)), codigo})
                               .isEmpty();
    };
    // A save that reported trouble still leaves the page when the database shows the uses as
    // ticked.
    if (!GuardarYMostrar(m_f, donde, guardar, mostrar) && !guardados)
        return;
    // A stored save closes the printers frame and returns to the data frame.
    cmd_SalirImpresoras_Click();
}
