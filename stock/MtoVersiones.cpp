/*
 * A maintenance window that stores where screens and their controls stand for each program type.
 * Form_Load fills both combo boxes. Choosing a screen in cb_Formularios takes that entry's design
 * from Pantallas and lists its labels, frames and buttons. Choosing a control in lb_Objetos
 * records which one it is (m_boton, m_label or m_contenedor) and its design place. aceptar writes
 * the screen's place to cabecera_version; Command2 writes the chosen control's row in
 * detalle_version and then removes that control from the list.
 */
#include "MtoVersiones.h"

#include "Conexion.h"
#include "Connection.h"
#include "FRMALMACENINTERNO.h"
#include "ModificarTamanos.h"
#include "Platform.h"
#include "frmAviso.h"
#include "frmDevProveedor.h"
#include "frmListadoInterno.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>

#include <tuple>

namespace {

// A new header is an active version.
const int CabeceraActiva = Dialect::True;

// Where a screen of that design stands on the reference screen: the screens these entries
// stand for are shown centred.
QPoint centrada(const FormSpec &f)
{
    // In twips on a 15360 x 11280 reference screen: a 6000 x 3000 screen stands at (4680, 4140).
    return {(15360 - f.width) / 2, (11280 - f.height) / 2};
}

// "code|name": the text before the bar and the text after it.
QString antesDeLaBarra(const QString &entrada)
{
    const int barra = entrada.indexOf(QLatin1Char('|'));
    // "3|frmAviso" gives "3"; text with no bar is returned whole.
    return barra < 0 ? entrada : entrada.left(barra);
}

QString trasLaBarra(const QString &entrada)
{
    const int barra = entrada.indexOf(QLatin1Char('|'));
    // "3|frmAviso" gives "frmAviso"; text with no bar gives an empty string.
    return barra < 0 ? QStringLiteral("") : entrada.mid(barra + 1);
}

// A whole number as typed; nothing for anything else.
std::optional<int> entero(const QString &texto)
{
    bool ok = false;
    // Surrounding spaces are ignored and the base is 10: " 12 " gives 12, while "12a" or an empty
    // box gives nothing.
    const int n = texto.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool seleccionable(ControlKind k)
{
    // Only these three kinds match the boton, label and contenedor columns of a detail row.
    return k == ControlKind::Label || k == ControlKind::Frame || k == ControlKind::CommandButton;
}

void avisar(const QString &texto, QWidget *parent)
{
    Platform::current().dialogs().message(
        texto, QStringLiteral("Versiones"), Dialogs::Icon::Information, parent);
}

} // namespace

// cb_Formularios is filled from this list in this order, and a choice is found by its index, so
// the two must stay in step. Several entries share code 5, and rows are keyed by the code before
// the bar, so they read and write the same rows.
QList<MtoVersiones::Pantalla> MtoVersiones::Pantallas()
{
    // The entries 4 and 5 have always taken their places from the supplier return and the
    // internal-store listing; the others no screen of this program stands for.
    return {
        {QStringLiteral("1|FRMALMACENINTERNO"),
         Diseno{FRMALMACENINTERNO::Lugar(), FRMALMACENINTERNO::DisenoControles()}},
        {QStringLiteral("2|frmAltas"), std::nullopt},
        {QStringLiteral("3|frmAviso"),
         Diseno{centrada(frmAviso::DisenoFormulario()), frmAviso::DisenoControles()}},
        // Full screen from the top left corner.
        {QStringLiteral("4|frmAvisoBackUp"),
         Diseno{QPoint(0, 0), frmDevProveedor::DisenoControles()}},
        {QStringLiteral("5|frmAvisoInterno"),
         Diseno{frmListadoInterno::Lugar(), frmListadoInterno::DisenoControles()}},
        {QStringLiteral("5|frmDevolucionProveedor"), std::nullopt},
        {QStringLiteral("5|frmFecha"), std::nullopt},
        {QStringLiteral("5|frmImprimirStock"), std::nullopt},
        {QStringLiteral("5|frmInventario"), std::nullopt},
        {QStringLiteral("5|frmListadoInt"), std::nullopt},
        {QStringLiteral("5|frmListadoInterno"), std::nullopt},
        {QStringLiteral("5|frmMenu"), std::nullopt},
        {QStringLiteral("5|frmMovimientos"), std::nullopt},
        {QStringLiteral("5|FRMMOVIMIENTOSSTOCKINTERNO"), std::nullopt},
        {QStringLiteral("5|FRMSTOCK"), std::nullopt},
        {QStringLiteral("5|frmSubMenu"), std::nullopt},
        {QStringLiteral("5|frmSubMenuListados"), std::nullopt},
        {QStringLiteral("5|frmTraspasos"), std::nullopt},
    };
}

MtoVersiones::MtoVersiones(QWidget *parent)
    : Form(parent)
{
    // Sizes are in twips.
    FormSpec diseno;
    diseno.name = QStringLiteral("MtoVersiones");
    diseno.caption = QStringLiteral("Form1");
    diseno.width = 13635;
    diseno.height = 10995;
    diseno.scaling = WindowScaling::Proportional;

    // clang-format off
    build(diseno, {
        {.name = "Label2", .kind = ControlKind::Label, .caption = "Selecciona tipo de programa",
         .left = 405, .top = 75, .width = 3795, .height = 210},
        {.name = "cb_Version", .kind = ControlKind::ComboBox, .caption = "Combo3",
         .left = 300, .top = 330, .width = 4185, .height = 315},
        {.name = "Label1", .kind = ControlKind::Label, .caption = "Selecciona el formulario",
         .left = 375, .top = 1065, .width = 2550, .height = 210},
        {.name = "cb_Formularios", .kind = ControlKind::ComboBox, .caption = "Combo1",
         .left = 300, .top = 1410, .width = 2610, .height = 315},
        {.name = "Label7", .kind = ControlKind::Label, .caption = "Posicion X:",
         .left = 450, .top = 1920, .width = 1050, .height = 390},
        {.name = "Text4", .kind = ControlKind::TextBox, .caption = "Text1",
         .left = 1530, .top = 1875, .width = 1125, .height = 420},
        {.name = "Label6", .kind = ControlKind::Label, .caption = "Posicion Y:",
         .left = 450, .top = 2790, .width = 900, .height = 390},
        {.name = "Text3", .kind = ControlKind::TextBox, .caption = "Text2",
         .left = 1530, .top = 2655, .width = 1140, .height = 450},
        {.name = "aceptar", .kind = ControlKind::CommandButton, .caption = "Aceptar formulario",
         .left = 375, .top = 4155, .width = 2325, .height = 1815},
        {.name = "Label5", .kind = ControlKind::Label, .caption = "Label y botones",
         .left = 4800, .top = 720, .width = 3105, .height = 300},
        {.name = "lb_Objetos", .kind = ControlKind::ListBox,
         .left = 3210, .top = 1005, .width = 7950, .height = 9375, .font = {"Verdana", 14.25}},
        {.name = "Label3", .kind = ControlKind::Label, .caption = "Posicion X:",
         .left = 11250, .top = 900, .width = 1050, .height = 390},
        {.name = "Text1", .kind = ControlKind::TextBox, .caption = "Text1",
         .left = 12330, .top = 855, .width = 1125, .height = 450},
        {.name = "Label4", .kind = ControlKind::Label, .caption = "Posicion Y:",
         .left = 11415, .top = 1770, .width = 900, .height = 390},
        {.name = "Text2", .kind = ControlKind::TextBox, .caption = "Text2",
         .left = 12375, .top = 1635, .width = 1095, .height = 450},
        {.name = "Check1", .kind = ControlKind::CheckBox, .caption = "Desaparece",
         .left = 12060, .top = 2880, .width = 1500, .height = 330},
        {.name = "Command2", .kind = ControlKind::CommandButton, .caption = "Aceptar Boton",
         .left = 11280, .top = 4095, .width = 2325, .height = 1980, .backColor = 0x09A49F,
         .flags = ControlFlag::Graphical},
        {.name = "Command1", .kind = ControlKind::CommandButton, .caption = "salir",
         .left = 11205, .top = 6210, .width = 2415, .height = 3030, .backColor = 0xC0FFC0,
         .flags = ControlFlag::Graphical},
    });
    // clang-format on

    // The combo boxes show their design text until a line is chosen; what they show is what
    // is saved.
    for (const char *nombre : {"cb_Version", "cb_Formularios"}) {
        // Editable without inserting, so typed text never becomes an item. nombre[3] is 'V' only
        // in "cb_Version", which picks that box's design text.
        auto *cb = ctl<QComboBox>(QString::fromLatin1(nombre));
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setEditText(nombre[3] == 'V' ? QStringLiteral("Combo3") : QStringLiteral("Combo1"));
    }
    // activated fires only on a user's choice, not on the setCurrentIndex(-1) the loaders call.
    on(QStringLiteral("cb_Formularios"),
       &QComboBox::activated,
       QStringLiteral("cb_Formularios_Click"),
       &MtoVersiones::cb_Formularios_Click);
    on(QStringLiteral("lb_Objetos"),
       &QListWidget::currentRowChanged,
       QStringLiteral("lb_Objetos_Click"),
       &MtoVersiones::lb_Objetos_Click);
    onClick(QStringLiteral("aceptar"), &MtoVersiones::aceptar_Click);
    onClick(QStringLiteral("Command2"), &MtoVersiones::Command2_Click);
    onClick(QStringLiteral("Command1"), &MtoVersiones::Command1_Click);
}

void MtoVersiones::Form_Load()
{
    // A plain maintenance window at its design size: no scheme, translation or restrictions.
    // Only a screen smaller than it shrinks it, so that all of it can be reached.
    const QSize pantalla = Platform::current().screenSize();
    // The design size is compared in pixels, and the window is scaled only when the screen is
    // smaller in either direction.
    const QSize propia = toPixels(QRect(0, 0, diseno().width, diseno().height)).size();
    if (pantalla.isValid()
        && (pantalla.width() < propia.width() || pantalla.height() < propia.height())) {
        ModificarTamaños(*this, ReglasEscalado{});
        // The scaling moves combo boxes without narrowing them: here they would run under the
        // control list.
        for (const char *nombre : {"cb_Version", "cb_Formularios"}) {
            QWidget *cb = control(QString::fromLatin1(nombre));
            QRect t = twipsGeometry(cb);
            // The width goes back to the design width times ProporcionAncho.
            t.setWidth(int(designOf(cb)->width * ProporcionAncho));
            setTwipsGeometry(cb, t);
        }
    }
    CargarVersiones();
    CargarFormularios();
}

void MtoVersiones::CargarVersiones()
{
    auto *cb = ctl<QComboBox>(QStringLiteral("cb_Version"));
    // The shown text is kept across the reload and put back with no line selected; the first load
    // therefore still shows "Combo3".
    const QString texto = cb->currentText();
    cb->clear();
    cb->addItems({QStringLiteral("1|Estandar"),
                  QStringLiteral("2|Profesional"),
                  QStringLiteral("3|Elite"),
                  QStringLiteral("4|Copas")});
    cb->setCurrentIndex(-1);
    cb->setEditText(texto);
}

void MtoVersiones::CargarFormularios()
{
    auto *cb = ctl<QComboBox>(QStringLiteral("cb_Formularios"));
    const QString texto = cb->currentText();
    cb->clear();
    for (const Pantalla &p : Pantallas())
        cb->addItem(p.entrada);
    cb->setCurrentIndex(-1);
    cb->setEditText(texto);
}

void MtoVersiones::cb_Formularios_Click(int posicion)
{
    // Only the chosen screen's own design is shown: an entry no screen here stands for shows
    // no place and no controls, so nothing of the screen chosen before is stored under it.
    const QList<Pantalla> pantallas = Pantallas();
    // An index of -1 or one past the list gives no design, so the place boxes are cleared.
    m_diseno = posicion >= 0 && posicion < pantallas.size() ? pantallas.at(posicion).diseno
                                                            : std::nullopt;
    // A control chosen on the screen before no longer counts, so Command2 refuses until a new one
    // is chosen.
    m_seleccion = false;
    limpiarDatos();
    cargarBotonesForm();
    auto *x = ctl<QLineEdit>(QStringLiteral("Text4"));
    auto *y = ctl<QLineEdit>(QStringLiteral("Text3"));
    if (m_diseno) {
        x->setText(QString::number(m_diseno->lugar.x()));
        y->setText(QString::number(m_diseno->lugar.y()));
    } else {
        x->clear();
        y->clear();
    }
}

void MtoVersiones::cargarBotonesForm()
{
    auto *lista = ctl<QListWidget>(QStringLiteral("lb_Objetos"));
    // Blocked so that clear and setCurrentRow(-1) do not run lb_Objetos_Click.
    const QSignalBlocker bloqueo(lista);
    lista->clear();
    if (!m_diseno)
        return;
    // The labels, frames and buttons, once each name (the elements of an array share it).
    QSet<QString> vistos;
    // Lines are numbered from 1 in design order: a label A, a text box B and two frames C give
    // "1|A" and "2|C".
    int n = 0;
    for (const ControlSpec &c : std::as_const(m_diseno->controles)) {
        if (!seleccionable(c.kind) || vistos.contains(c.name))
            continue;
        vistos.insert(c.name);
        lista->addItem(QStringLiteral("%1|%2").arg(++n).arg(c.name));
    }
    lista->setCurrentRow(-1);
}

void MtoVersiones::lb_Objetos_Click(int fila)
{
    auto *lista = ctl<QListWidget>(QStringLiteral("lb_Objetos"));
    // Row -1 comes when the list is cleared or left without a selection.
    if (fila < 0 || !m_diseno || !lista->item(fila))
        return;
    const QString nombre = trasLaBarra(lista->item(fila)->text());
    // The last control of that name decides.
    for (const ControlSpec &c : std::as_const(m_diseno->controles)) {
        if (c.name != nombre)
            continue;
        if (seleccionable(c.kind)) {
            // Only one of the three names is set and the other places are 0, so the detail row's
            // key says which kind the control is.
            m_contenedor = c.kind == ControlKind::Frame ? c.name : QStringLiteral("");
            m_boton = c.kind == ControlKind::CommandButton ? c.name : QStringLiteral("");
            m_label = c.kind == ControlKind::Label ? c.name : QStringLiteral("");
            m_xContenedor = c.kind == ControlKind::Frame ? c.left : 0;
            m_yContenedor = c.kind == ControlKind::Frame ? c.top : 0;
            m_xBoton = c.kind == ControlKind::CommandButton ? c.left : 0;
            m_yBoton = c.kind == ControlKind::CommandButton ? c.top : 0;
            m_xLabel = c.kind == ControlKind::Label ? c.left : 0;
            m_yLabel = c.kind == ControlKind::Label ? c.top : 0;
            m_seleccion = true;
        }
        ctl<QLineEdit>(QStringLiteral("Text1"))->setText(QString::number(c.left));
        ctl<QLineEdit>(QStringLiteral("Text2"))->setText(QString::number(c.top));
    }
}

void MtoVersiones::aceptar_Click()
{
    const QString formulario = ctl<QComboBox>(QStringLiteral("cb_Formularios"))->currentText();
    // Only the number before the bar counts: "3|frmAviso" gives 3, while the design text "Combo1"
    // gives nothing and a warning.
    const std::optional<int> codigo = entero(antesDeLaBarra(formulario));
    const std::optional<int> tipo
        = entero(antesDeLaBarra(ctl<QComboBox>(QStringLiteral("cb_Version"))->currentText()));
    const std::optional<int> x = entero(ctl<QLineEdit>(QStringLiteral("Text4"))->text());
    const std::optional<int> y = entero(ctl<QLineEdit>(QStringLiteral("Text3"))->text());
    // The checks run in this order and only the first failure is told; nothing is written until
    // all pass.
    if (!tipo)
        return avisar(QStringLiteral("Elija un tipo de programa de la lista."), this);
    if (!codigo)
        return avisar(QStringLiteral("Elija un formulario de la lista."), this);
    if (!x || !y)
        return avisar(
            QStringLiteral(
                "La posición X y la posición Y del formulario deben ser números enteros."),
            this);

    // The type is stored as the text of its number, and looked up by the same value.
    const QString tipoPrograma = QString::number(*tipo);
    Connection &c = Conexion();
    // The count and the insert or update share one transaction, committed only at the end.
    Transaction t(c);
    const QVariant filas
        = c.scalar(QStringLiteral("select count(*) from cabecera_version where codigo = ? and "
                                  "tipo_programa = ?"),
                   {*codigo, tipoPrograma});
    // A new header stores the screen's name from after the bar and starts active. An update
    // changes only x and Y.
    if (filas.toLongLong() == 0)
        c.execute(QStringLiteral("insert into cabecera_version (codigo, tipo_programa, nombre, x, "
                                 "Y, activo) values (?, ?, ?, ?, ?, ?)"),
                  {*codigo, tipoPrograma, trasLaBarra(formulario), *x, *y, CabeceraActiva});
    else
        c.execute(QStringLiteral("update cabecera_version set x = ?, Y = ? where codigo = ? and "
                                 "tipo_programa = ?"),
                  {*x, *y, *codigo, tipoPrograma});
    t.commit();
}

void MtoVersiones::Command2_Click()
{
    const std::optional<int> codigo
        = entero(antesDeLaBarra(ctl<QComboBox>(QStringLiteral("cb_Formularios"))->currentText()));
    const std::optional<int> tipo
        = entero(antesDeLaBarra(ctl<QComboBox>(QStringLiteral("cb_Version"))->currentText()));
    if (!tipo)
        return avisar(QStringLiteral("Elija un tipo de programa de la lista."), this);
    if (!codigo)
        return avisar(QStringLiteral("Elija un formulario de la lista."), this);
    if (!m_seleccion)
        return avisar(QStringLiteral("Elija un control de la lista."), this);
    // The check box is stored in activo as 1 or 0.
    const int desaparece = ctl<QCheckBox>(QStringLiteral("Check1"))->isChecked() ? 1 : 0;
    const QString tipoPrograma = QString::number(*tipo);
    const QString donde = QStringLiteral(" where codigocabecera = ? and tipoprograma = ? and "
                                         "boton = ? and label = ? and contenedor = ?");
    // A detail row is keyed by header code, type and the three names, two of which are always
    // empty.
    const QVariantList clave{*codigo, tipoPrograma, m_boton, m_label, m_contenedor};

    // A stored row takes the places typed, into the columns of the control chosen.
    const std::optional<int> x = entero(ctl<QLineEdit>(QStringLiteral("Text1"))->text());
    const std::optional<int> y = entero(ctl<QLineEdit>(QStringLiteral("Text2"))->text());
    QStringList columnas;
    // Only the chosen kind's columns are taken: a button gives XBoton and YBoton.
    for (const auto &[nombre, cx, cy] : {std::tuple{m_boton, "XBoton", "YBoton"},
                                         std::tuple{m_label, "XLabel", "YLabel"},
                                         std::tuple{m_contenedor, "Xcontenedor", "Ycontenedor"}})
        if (!nombre.isEmpty())
            columnas << QLatin1String(cx) << QLatin1String(cy);
    // For a button this gives "XBoton = ?, YBoton = ?, activo = ?" with x, y and desaparece, one x
    // and y per column pair; the check reuses it joined with " and ".
    const auto conLugar = [&](const QString &separador) {
        QStringList partes;
        for (const QString &columna : std::as_const(columnas))
            partes << QStringLiteral("%1 = ?").arg(columna);
        partes << QStringLiteral("activo = ?");
        QVariantList valores;
        for (int i = 0; i < columnas.size(); i += 2)
            valores << *x << *y;
        valores << desaparece;
        return std::pair{partes.join(separador), valores};
    };
    bool sinLugar = false;
    // Whether the row was stored before the save, once the save has read it.
    std::optional<bool> existia;
    // Whether the save is in the database once it is over: after a loss that may have kept it,
    // the control's line goes only when it is.
    bool guardado = false;
    // The first lambda saves. The second counts the row as it should now stand, and sets guardado
    // so that the list can change even when hecho is false.
    const bool hecho = GuardarYMostrar(
        *this,
        QStringLiteral("MtoVersiones_Command2_Click"),
        [&] {
            Connection &c = Conexion();
            Transaction t(c);
            existia
                = c.scalar(QStringLiteral("select count(*) from detalle_version") + donde, clave)
                      .toLongLong()
                  > 0;
            // An existing row is decided by the key alone, so another desaparece still updates the
            // same row.
            if (!*existia) {
                // A new row takes the places the control has in its screen's design.
                c.execute(
                    QStringLiteral("insert into detalle_version (codigocabecera, contenedor, "
                                   "Xcontenedor, Ycontenedor, boton, XBoton, YBoton, label, "
                                   "XLabel, YLabel, activo, tipoprograma) values (?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?)"),
                    {*codigo,
                     m_contenedor,
                     m_xContenedor,
                     m_yContenedor,
                     m_boton,
                     m_xBoton,
                     m_yBoton,
                     m_label,
                     m_xLabel,
                     m_yLabel,
                     desaparece,
                     tipoPrograma});
            } else {
                // Typed places are needed only to update an existing row. Without them the save
                // returns before commit, and sinLugar raises the warning afterwards.
                if (!x || !y) {
                    sinLugar = true;
                    return;
                }
                const auto [cambios, valores] = conLugar(QStringLiteral(", "));
                c.execute(QStringLiteral("update detalle_version set ") + cambios + donde,
                          valores + clave);
            }
            t.commit();
        },
        [&] {
            // Nothing is written before the row is read, nor without places to write.
            if (!existia || (*existia && (!x || !y)))
                return;
            QString sql = QStringLiteral("select count(*) from detalle_version") + donde;
            QVariantList valores = clave;
            // For an existing row the typed places and activo must match too, so an unchanged old
            // row does not count as saved; a new row needs only its key.
            if (*existia) {
                const auto [lugar, suyos] = conLugar(QStringLiteral(" and "));
                sql += QStringLiteral(" and ") + lugar;
                valores += suyos;
            }
            guardado = Conexion().scalar(sql, valores).toLongLong() > 0;
        });
    if (sinLugar)
        return avisar(
            QStringLiteral("La posición X y la posición Y del control deben ser números enteros."),
            this);
    // When the save failed and its row was not found, the list and boxes stay as they were for
    // another try.
    if (!hecho && !guardado)
        return;

    auto *lista = ctl<QListWidget>(QStringLiteral("lb_Objetos"));
    {
        const QSignalBlocker bloqueo(lista);
        // The saved control leaves the list; with signals blocked, lb_Objetos_Click does not run
        // for the row that moves up.
        delete lista->takeItem(lista->currentRow());
        lista->setCurrentRow(-1);
    }
    limpiarDatos();
}

void MtoVersiones::limpiarDatos()
{
    ctl<QLineEdit>(QStringLiteral("Text1"))->clear();
    ctl<QLineEdit>(QStringLiteral("Text2"))->clear();
    ctl<QCheckBox>(QStringLiteral("Check1"))->setChecked(false);
}

void MtoVersiones::Command1_Click()
{
    // Closes the window without saving anything more.
    unload();
}
