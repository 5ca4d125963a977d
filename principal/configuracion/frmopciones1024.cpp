/*
 * Builds the configuration screen in code from control specs: the company-data frame, the launcher
 * buttons, the printers, printer-type and rooms pages stacked over the main page, and an on-screen
 * keyboard below them. Form_Load runs its loading steps in a fixed order through CargaPantalla,
 * and Form_Activate then puts the focus and the keyboard on the company name. The company boxes
 * and tax mode are read from the opciones table and written back to it only by Aceptar. The
 * fiscal-id caption lives in relaciones_fijas and is saved when its box loses the focus.
 * eventFilter keeps the keyboard's target, the focus colour and the caption box's selection in
 * step with the focus. The launchers close and start outside programs or open modal dialogs, and
 * cerrar also tells the menu to close.
 */
#include "frmopciones1024.h"

#include "AjustesGuardados.h"
#include "CargaPrincipal.h"
#include "Colorear.h"
#include "Conexion.h"
#include "Connection.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "FrmConfirmarEliminarDatos.h"
#include "Globales.h"
#include "GuardarTecleado.h"
#include "Index21024.h"
#include "OnScreenKeyboard.h"
#include "PaginaImpresoras.h"
#include "PaginaSalones.h"
#include "Pictures.h"
#include "Platform.h"
#include "Programas.h"
#include "Semillas.h"
#include "Utilidades.h"
#include "VbColor.h"
#include "frmConexionODBC.h"
#include "frmControlUsuarios.h"
#include "frmOtrasOpciones.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The relaciones_fijas key of the fiscal-id caption row. Reading and saving both use it, and
// saving deletes before inserting, so the table keeps one row under it.
const QString kIndiceFiscal = QStringLiteral("IdentificadorFiscal");

// The company boxes, the Opciones column each one holds and the column's width, which the
// box does not let the text outgrow.
struct CampoEmpresa
{
    const char *caja;
    const char *columna;
    int ancho;
};
// The order matters. Row i of the company frame is built from entry i, together with rotulos[i]
// and enTicket[i] in the constructor. cmd_aceptar_Click lists the update's columns in this same
// order, and ancho becomes the box's maximum length.
constexpr CampoEmpresa kCamposEmpresa[] = {
    {"txt_nombre", "nombre", 100},
    {"txt_direccion", "direccion", 255},
    {"txt_poblacion", "poblacion", 100},
    {"txt_provincia", "provincia", 100},
    {"txt_cp", "CodPos", 20},
    {"txtTelefono", "telefono", 50},
    {"txt_cif", "cif", 50},
    {"txt_Email", "email", 100},
    {"txt_web", "web", 100},
};

// The pages that take the main page's place; a box on a page that goes out of view stops
// taking keys.
constexpr const char *kPaginas[]
    = {"fr_datos", "fr_Impresoras", "FrAltaImpresoras", "fr_DatosSalones"};

// Sorts the keyboard's keys: Erase, Enter, the digits and the comma stay in fr_teclas, and any
// other code goes into the letter block. For example, 'A' gives true and '5' gives false.
bool esLetraDelBloque(int codigo)
{
    return !(codigo == OnScreenKeyboard::Erase || codigo == OnScreenKeyboard::Enter
             || (codigo >= '0' && codigo <= '9') || codigo == ',');
}

// A key filter for number-only boxes. It returns a digit's own code and 0 for any other key.
int soloDigitos(int codigo, QWidget *)
{
    return codigo >= '0' && codigo <= '9' ? codigo : 0;
}

} // namespace

// The specs are all gathered first, and build() turns them into widgets. Only after that can
// control() and caja() find anything, so the keyboard, the event filters, the pages and the click
// handlers are wired after build().
frmopciones1024::frmopciones1024(Index21024 &menu, QWidget *parent)
    : Form(parent)
    , m_menu(menu)
{
    FormSpec diseno;
    diseno.name = kFormularioOpciones;
    diseno.caption = QStringLiteral("CONFIGURACIÓN");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    const FontSpec boton{verdana, 8.25, true};
    const FontSpec etiqueta{verdana, 9.75, true};
    const FontSpec texto{verdana, 9.75};
    const unsigned rotulo = ControlFlag::Transparent;
    const unsigned oculto = ControlFlag::Hidden;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15360,
         .height = 11280, .flags = ControlFlag::NoBorder},
        {.name = "lb_titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "CONFIGURACIÓN",
         .left = 240, .top = 120, .width = 14880, .height = 615, .font = {verdana, 24, true},
         .flags = rotulo | ControlFlag::Centred},
        {.name = "fr_datos", .kind = ControlKind::Frame, .container = "frCabecera", .left = 660, .top = 900,
         .width = 14040, .height = 6945, .flags = ControlFlag::NoBorder | oculto},

        // Company data.
        {.name = "Frame6", .kind = ControlKind::Frame, .container = "fr_datos", .caption = "Datos de la Empresa",
         .left = 120, .top = 60, .width = 6840, .height = 4860, .font = etiqueta},
    };
    // One caption for each kCamposEmpresa row. The nullptr at index 6 is the cif row, whose
    // caption is the editable txtIdFiscal box instead of a label.
    const char *rotulos[] = {"Nombre:", "Dirección:", "Población:", "Provincia:", "Cód. Postal:", "Tel.:", nullptr,
                             "Email:", "Web:"};
    // Rows marked true get the "*" that lblNotaTicket explains.
    const bool enTicket[] = {true, true, true, false, false, true, true, false, false};
    for (int i = 0; i < 9; ++i) {
        // Rows are 450 apart, starting at 360. Row 2 (txt_poblacion) sits at 1260 and the last row
        // (i = 8) at 3960, so its 390-high box ends at 4350, above the note at 4440.
        const int top = 360 + i * 450;
        // All the labels share one name and are told apart by index i, as are the "*" markers.
        if (rotulos[i])
            c.append({.name = QStringLiteral("lblEmpresa"), .kind = ControlKind::Label, .container = "Frame6",
                      .caption = QString::fromUtf8(rotulos[i]), .left = 120, .top = top + 30, .width = 1860,
                      .height = 330, .font = etiqueta, .flags = rotulo, .index = i});
        else
            c.append({.name = "txtIdFiscal", .kind = ControlKind::TextBox, .container = "Frame6", .caption = "CIF",
                      .left = 120, .top = top, .width = 1860, .height = 390, .font = etiqueta});
        // Taking the box name from the same index i keeps each label beside its own field.
        c.append({.name = QLatin1String(kCamposEmpresa[i].caja), .kind = ControlKind::TextBox, .container = "Frame6",
                  .left = 2040, .top = top, .width = 4380, .height = 390, .font = texto});
        if (enTicket[i])
            c.append({.name = QStringLiteral("lblTicket"), .kind = ControlKind::Label, .container = "Frame6",
                      .caption = "*", .left = 6480, .top = top + 30, .width = 240, .height = 330, .font = etiqueta,
                      .flags = rotulo, .index = i});
    }
    c += QVector<ControlSpec>{
        {.name = "lblNotaTicket", .kind = ControlKind::Label, .container = "Frame6",
         .caption = "* Datos que salen en el ticket", .left = 120, .top = 4440, .width = 6300, .height = 300,
         .font = {verdana, 8.25}, .flags = rotulo},
        {.name = "friva", .kind = ControlKind::Frame, .container = "fr_datos", .caption = "Impuestos", .left = 120,
         .top = 5040, .width = 6840, .height = 840, .font = etiqueta},
        {.name = "Opivainc", .kind = ControlKind::OptionButton, .container = "friva", .caption = "Incluido",
         .left = 360, .top = 360, .width = 2400, .height = 360, .font = texto,
         .toolTip = "Si pulsamos impuestos incluidos los precios que apareceran seran los totales con los "
                    "impuestos ya incluidos"},
        {.name = "Opivanoinc", .kind = ControlKind::OptionButton, .container = "friva", .caption = "No Incluido",
         .left = 3240, .top = 360, .width = 2880, .height = 360, .font = texto,
         .toolTip = "Si pulsamos impuestos no incluidos, el precio de los productos aparecera sin impuestos"},
        {.name = "cmdComunicaciones", .kind = ControlKind::CommandButton, .container = "fr_datos",
         .caption = "Importar Datos", .left = 120, .top = 6000, .width = 3300, .height = 780, .font = boton},
        {.name = "cmdAyuda", .kind = ControlKind::CommandButton, .container = "fr_datos", .caption = "Ayuda",
         .left = 3600, .top = 6000, .width = 3360, .height = 780, .font = boton},

        // Launchers.
        {.name = "Frame5", .kind = ControlKind::Frame, .container = "fr_datos", .caption = "Configuracion General",
         .left = 7140, .top = 60, .width = 6780, .height = 3060, .font = etiqueta},
        {.name = "cmd_usuarios", .kind = ControlKind::CommandButton, .container = "Frame5",
         .caption = "Permisos de usuario", .left = 120, .top = 300, .width = 6540, .height = 420, .font = boton},
        {.name = "cmd_impresoras", .kind = ControlKind::CommandButton, .container = "Frame5",
         .caption = "Impresoras", .left = 120, .top = 750, .width = 6540, .height = 420, .font = boton},
        {.name = "Command4", .kind = ControlKind::CommandButton, .container = "Frame5",
         .caption = "Configuracion para paises no pertenecientes a la UE", .left = 120, .top = 1200, .width = 6540,
         .height = 420, .font = boton},
        {.name = "cmd_red", .kind = ControlKind::CommandButton, .container = "Frame5",
         .caption = "Configuración de conexión de la base de datos", .left = 120, .top = 1650, .width = 6540,
         .height = 420, .font = boton},
        {.name = "cmd_Asistencia", .kind = ControlKind::CommandButton, .container = "Frame5",
         .caption = "Sugerencias y Asistencia", .left = 120, .top = 2100, .width = 6540, .height = 420,
         .font = boton},
        {.name = "cmdEliminarDatos", .kind = ControlKind::CommandButton, .container = "Frame5",
         .caption = "Eliminar Datos de Prueba", .left = 120, .top = 2550, .width = 6540, .height = 420,
         .font = boton, .flags = oculto},
        {.name = "Frame7", .kind = ControlKind::Frame, .container = "fr_datos", .caption = "Copia de Seguridad",
         .left = 7140, .top = 3180, .width = 6780, .height = 780, .font = etiqueta},
        {.name = "btcopia", .kind = ControlKind::CommandButton, .container = "Frame7",
         .caption = "Copia de Seguridad", .left = 120, .top = 270, .width = 6540, .height = 420, .font = boton},
        {.name = "Frame8", .kind = ControlKind::Frame, .container = "fr_datos", .caption = "Creacion de Salones",
         .left = 7140, .top = 4020, .width = 6780, .height = 780, .font = etiqueta},
        {.name = "cmdDiseñoSalones", .kind = ControlKind::CommandButton, .container = "Frame8",
         .caption = "Diseño de Salones", .left = 120, .top = 270, .width = 2100, .height = 420, .font = boton},
        {.name = "cmd_Salones", .kind = ControlKind::CommandButton, .container = "Frame8", .caption = "Salones",
         .left = 2340, .top = 270, .width = 2100, .height = 420, .font = boton},
        {.name = "cmd_barras", .kind = ControlKind::CommandButton, .container = "Frame8", .caption = "Barras",
         .left = 4560, .top = 270, .width = 2100, .height = 420, .font = boton},
        {.name = "Frame9", .kind = ControlKind::Frame, .container = "fr_datos", .caption = "Otros", .left = 7140,
         .top = 4860, .width = 6780, .height = 780, .font = etiqueta},
        {.name = "cmd_OtrasOpciones", .kind = ControlKind::CommandButton, .container = "Frame9",
         .caption = "Otras Opciones", .left = 120, .top = 270, .width = 3210, .height = 420, .font = boton},
        {.name = "Command3", .kind = ControlKind::CommandButton, .container = "Frame9",
         .caption = "Happy-Hour / Promociones", .left = 3450, .top = 270, .width = 3210, .height = 420,
         .font = boton},

        // Ways out.
        {.name = "cmd_aceptar", .kind = ControlKind::CommandButton, .container = "fr_datos", .caption = "Aceptar",
         .left = 7140, .top = 5760, .width = 2100, .height = 945, .font = {verdana, 12, true}, .flags = oculto},
        {.name = "cmd_cancelar", .kind = ControlKind::CommandButton, .container = "fr_datos", .caption = "Cancelar",
         .left = 9360, .top = 5760, .width = 2040, .height = 945, .font = {verdana, 12, true}, .flags = oculto},
        {.name = "cmd_salir", .kind = ControlKind::CommandButton, .container = "fr_datos", .left = 11520,
         .top = 5760, .width = 2280, .height = 945, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},

        // The pages that take the main page's place; colocarpaneles puts them over it.
        {.name = "fr_Impresoras", .kind = ControlKind::Frame, .container = "frCabecera", .left = 15000, .top = 900,
         .width = 14040, .height = 6900, .font = etiqueta, .flags = ControlFlag::NoBorder | oculto},
        {.name = "cmd_ayuda", .kind = ControlKind::CommandButton, .container = "fr_Impresoras", .caption = "Ayuda",
         .left = 120, .top = 5880, .width = 2280, .height = 780, .font = boton},
        {.name = "FrAltaImpresoras", .kind = ControlKind::Frame, .container = "frCabecera",
         .caption = "INDIQUE EL TIPO DE IMPRESORA", .left = 15000, .top = 900, .width = 14040, .height = 6945,
         .font = etiqueta, .flags = oculto},
        {.name = "fr_DatosSalones", .kind = ControlKind::Frame, .container = "frCabecera",
         .caption = "Datos del Salon", .left = 15000, .top = 900, .width = 14040, .height = 6930, .font = etiqueta,
         .flags = oculto},

        // The keyboard, always in view below the pages.
        {.name = "fr_teclas", .kind = ControlKind::Frame, .container = "frCabecera", .left = 660, .top = 7920,
         .width = 14040, .height = 3240, .flags = ControlFlag::NoBorder},
    };
    // clang-format on
    // The letter block is a frame of its own inside the keyboard.
    const QRect teclas(60, 60, 13920, 3120);
    // The letter block covers 11/17 of the keyboard's width. For 13920 that is 153120 / 17 =
    // 9007.06, which rounds to 9007, at the keyboard's own top-left of (60, 60).
    const QRect bloque(
        teclas.left(), teclas.top(), qRound(teclas.width() * 11 / 17.0), teclas.height());
    c.append({.name = QStringLiteral("frteclasNonumerico"),
              .kind = ControlKind::Frame,
              .container = QStringLiteral("fr_teclas"),
              .left = bloque.left(),
              .top = bloque.top(),
              .width = bloque.width(),
              .height = bloque.height(),
              .flags = ControlFlag::NoBorder});
    // Adds the controls of the rooms page, which PaginaSalones then works with.
    c += PaginaSalones::diseno();
    // Each key arrives as a copy. A letter key is moved into frteclasNonumerico, and its position
    // is made relative to the block by subtracting the block's origin. A key at left 180 in
    // fr_teclas ends at left 120 in the block.
    for (ControlSpec tecla : OnScreenKeyboard::fullLayout(
             QStringLiteral("fr_teclas"), teclas, {verdana, 11.25, true})) {
        if (esLetraDelBloque(tecla.index)) {
            tecla.container = QStringLiteral("frteclasNonumerico");
            tecla.left -= bloque.left();
            tecla.top -= bloque.top();
        }
        c.append(tecla);
    }
    c += PaginaImpresoras::diseno();
    build(diseno, c);

    // It closes the configuration only.
    Pictures::setPicture(control(QStringLiteral("cmd_salir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));

    m_teclado = new OnScreenKeyboard(this);
    m_teclado->setReplaceSelection(true);
    // Each company box gets its column's width as its maximum length and becomes a keyboard
    // target. Any edit in it shows Aceptar and Cancelar, marking the page as changed.
    for (const CampoEmpresa &campo : kCamposEmpresa) {
        QLineEdit *e = caja(campo.caja);
        e->setMaxLength(campo.ancho);
        cajaDelTeclado(e);
        onChange(QLatin1String(campo.caja), [this] { mostrarAceptarCancelar(true); });
    }
    // The stored caption is at most as long as its column.
    caja("txtIdFiscal")->setMaxLength(50);
    // The caption box is not a keyboard target. It is watched only for its focus and click events,
    // which select its text and save it.
    caja("txtIdFiscal")->installEventFilter(this);
    // The pages are watched for Hide, so that eventFilter can stop the keyboard typing into a box
    // that went out of view.
    for (const char *pagina : kPaginas)
        control(QLatin1String(pagina))->installEventFilter(this);
    // Created after build() and after the keyboard, since the page takes this form as it stands.
    m_impresoras = new PaginaImpresoras(*this);

    // Buttons that open the screens of the rooms and bars, the security and the other
    // options come with those screens.
    const auto conectar = [this](const char *nombre, void (frmopciones1024::*handler)()) {
        onClick(QString::fromUtf8(nombre), handler);
    };
    conectar("cmd_aceptar", &frmopciones1024::cmd_aceptar_Click);
    conectar("cmd_cancelar", &frmopciones1024::cmd_cancelar_Click);
    conectar("cmd_salir", &frmopciones1024::cmd_salir_Click);
    conectar("btcopia", &frmopciones1024::btcopia_Click);
    conectar("cmd_Asistencia", &frmopciones1024::cmd_Asistencia_Click);
    conectar("cmdComunicaciones", &frmopciones1024::cmdComunicaciones_Click);
    conectar("cmdDiseñoSalones", &frmopciones1024::cmdDiseñoSalones_Click);
    conectar("Command3", &frmopciones1024::Command3_Click);
    conectar("Command4", &frmopciones1024::Command4_Click);
    conectar("cmd_red", &frmopciones1024::cmd_red_Click);
    conectar("cmdEliminarDatos", &frmopciones1024::cmdEliminarDatos_Click);
    conectar("cmdAyuda", &frmopciones1024::cmdAyuda_Click);
    conectar("cmd_ayuda", &frmopciones1024::cmd_ayuda_Click);
    conectar("cmd_OtrasOpciones", &frmopciones1024::cmd_OtrasOpciones_Click);
    // Created after the click wiring. Its alCargar step runs later, in Form_Load.
    m_salones = new PaginaSalones(*this);
    // Picking either tax mode marks the page as changed, just as editing a company box does.
    onClick(QStringLiteral("Opivainc"), [this] { mostrarAceptarCancelar(true); });
    onClick(QStringLiteral("Opivanoinc"), [this] { mostrarAceptarCancelar(true); });
    // The permissions dialog lives on the stack, so it is gone once showModal returns.
    onClick(QStringLiteral("cmd_usuarios"), [this] {
        frmControlUsuarios seguridad(this);
        seguridad.showModal();
    });
}

// Looks up a built control by name as a QLineEdit. The name is read as Latin-1, so it must be
// plain ASCII, as all the callers' names are.
QLineEdit *frmopciones1024::caja(const char *nombre) const
{
    return ctl<QLineEdit>(QLatin1String(nombre));
}

// Adds the box, then rebuilds the keyboard's whole target list from m_cajas, skipping entries that
// are now null. Registering the same box twice lists it twice. The event filter lets eventFilter
// treat the box as a keyboard target.
void frmopciones1024::cajaDelTeclado(QLineEdit *caja, bool soloNumeros)
{
    m_cajas << caja;
    QList<QWidget *> cajas;
    for (const auto &c : std::as_const(m_cajas))
        if (c)
            cajas << c;
    m_teclado->setTargets(cajas);
    if (soloNumeros)
        m_teclado->setKeyFilter(caja, soloDigitos);
    caja->installEventFilter(this);
}

// Registers the box as an ordinary target, then sets the caller's filter on it instead of
// soloDigitos.
void frmopciones1024::cajaNumericaDelTeclado(QLineEdit *caja,
                                             std::function<int(int, QWidget *)> filtro)
{
    cajaDelTeclado(caja);
    m_teclado->setKeyFilter(caja, std::move(filtro));
}

// The box the keyboard last typed into. It is null when there is none or when that widget is not a
// QLineEdit.
QLineEdit *frmopciones1024::cajaActiva() const
{
    return qobject_cast<QLineEdit *>(m_teclado->lastBox());
}

// ---------------------------------------------------------------------------------------------
// Load and activation

void frmopciones1024::Form_Load()
{
    GlobalesPrincipal &g = Globales();
    // Each step runs in the order written. Translation, scaling and restrictions are applied at
    // their own points between the steps.
    CargaPantalla carga(*this, DatosCargaPrincipal());
    // Cleared on every load, so that a closing request from an earlier showing does not end this
    // one.
    CierraMe = false;
    // Lets the first Form_Activate hide Aceptar and Cancelar once loading has finished.
    m_primeraActivacion = true;
    m_teclado->setLastBox(nullptr);
    carga.paso([&] { PantallaInicial(); });
    // The focus colour as a text that pintarCaja parses. It is set before any box can take the
    // focus.
    colorFoco = QStringLiteral("65535");
    carga.paso([&] { CargarDatosEmpresa(); });
    carga.paso([&] { ComprobarEliminarDatos(); });
    carga.paso([&] { colocarpaneles(); });
    carga.paso([&] {
        // The active bars, with -1 as the true value, which is also how IVA is stored for prices
        // with taxes.
        rsBarras = Conexion().query(
            QStringLiteral("select * from salones where barra = ? and activo = ? order by codigo"),
            {-1, -1});
    });
    carga.traduccion();
    carga.paso([&] {
        // Upper-cased here, so "fastfood" in any case hides the bars button. PromocionesPorEdicion
        // compares the edition exactly.
        if (g.TipoPrograma.toUpper() == QLatin1String("FASTFOOD"))
            control(QStringLiteral("cmd_barras"))->hide();
    });
    carga.escalado();
    // After the translation, so that the fast-food caption is never translated.
    carga.paso([&] { PromocionesPorEdicion(); });
    carga.paso([&] { comprobacionArchivo(); });
    carga.restricciones();
    // Runs after the restrictions, so the enabled state of Aceptar it reads is the one they left.
    carga.paso([&] {
        // Without entry 50 the fiscal-id caption cannot be changed either.
        caja("txtIdFiscal")->setReadOnly(!control(QStringLiteral("cmd_aceptar"))->isEnabled());
    });
    carga.paso([&] { ColorearFormulario(); });
    // The design colour is gone once the scheme is on; a box that loses the focus gets back
    // the scheme's colour like the boxes that never had it.
    carga.paso([&] { colorNormal = QString::number(Form::backColour(caja("txt_direccion"))); });
    carga.paso([&] { m_salones->alCargar(); });
    carga.paso([&] { BuscarActualizacionesDelDia(); });
    carga.paso([&] { m_impresoras->CargarComboFuentes(); });
    carga.paso([&] { m_impresoras->CargarComboTam(); });
    carga.terminar();
}

// Each step has its own trap, so a failure in the first still lets the name box take the focus.
// Any error is logged once under the activation's name.
void frmopciones1024::Form_Activate()
{
    ErrorTrap trap;
    // Only the first activation hides the buttons. Coming back from a modal dialog later leaves a
    // changed page still marked as changed.
    if (m_primeraActivacion) {
        m_primeraActivacion = false;
        trap.run([&] { mostrarAceptarCancelar(false); });
    }
    trap.run([&] {
        QLineEdit *nombre = caja("txt_nombre");
        m_teclado->setLastBox(nombre);
        pintarCaja(nombre, colorFoco);
        nombre->setFocus(Qt::OtherFocusReason);
    });
    trap.logIfPending(QStringLiteral("frmOpciones1024_Activate"));
}

// Shows the main page over the other pages and re-enables the letter block. Each call is trapped
// on its own, so one failure does not skip the rest.
void frmopciones1024::PantallaInicial()
{
    ErrorTrap trap;
    trap.run([&] { control(QStringLiteral("fr_datos"))->show(); });
    trap.run([&] { control(QStringLiteral("fr_Impresoras"))->hide(); });
    trap.run([&] { control(QStringLiteral("fr_DatosSalones"))->hide(); });
    trap.run([&] { control(QStringLiteral("frteclasNonumerico"))->setEnabled(true); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  256"));
}

// The printers and rooms pages are designed off to the right at left 15000. Here each one moves to
// the main page's top-left and keeps its own size; in the design that is (660, 900). The
// printer-type page takes the main page's whole geometry.
void frmopciones1024::colocarpaneles()
{
    const QRect datos = twipsGeometry(control(QStringLiteral("fr_datos")));
    for (const char *nombre : {"fr_Impresoras", "fr_DatosSalones"}) {
        QWidget *w = control(QLatin1String(nombre));
        QRect r = twipsGeometry(w);
        r.moveTopLeft(datos.topLeft());
        setTwipsGeometry(w, r);
    }
    setTwipsGeometry(control(QStringLiteral("FrAltaImpresoras")), datos);
}

// After the scheme is applied, the group frames and the tax options take the main page's
// background. Each keeps its own text colour and flags.
void frmopciones1024::ColorearFormulario()
{
    Colorear::Colorear(*this, Globales().IdColor, Conexion());
    // The main page shows one background, inside its group frames too.
    const qint64 fondo = Form::backColour(control(QStringLiteral("fr_datos")));
    for (const char *nombre :
         {"Frame5", "Frame6", "Frame7", "Frame8", "Frame9", "friva", "Opivanoinc", "Opivainc"}) {
        QWidget *w = control(QLatin1String(nombre));
        Form::applyColours(w, kindOf(w), Form::foreColour(w), fondo, Form::colourFlags(w));
    }
}

// The rooms-design button stays in view only when ObtenerTipoCaja returns 2 for this terminal.
void frmopciones1024::comprobacionArchivo()
{
    QWidget *diseno = control(QStringLiteral("cmdDiseñoSalones"));
    diseno->hide();
    if (ObtenerTipoCaja(Globales().Identificador1) == 2)
        diseno->show();
}

void frmopciones1024::ComprobarEliminarDatos()
{
    // As the wipe's confirmation reads it again after it.
    ::ComprobarEliminarDatos(control(QStringLiteral("cmdEliminarDatos")), Conexion());
}

// The edition is matched exactly. An edition matching none of the three leaves the promotions
// button as it was designed, in view.
void frmopciones1024::PromocionesPorEdicion()
{
    const GlobalesPrincipal &g = Globales();
    auto *promociones = ctl<QPushButton>(QStringLiteral("Command3"));
    if (g.TipoPrograma == QLatin1String("RESTAURANTE")) {
        promociones->hide();
        // "Otras Opciones" reaches to where the promotions button ended.
        QWidget *otras = control(QStringLiteral("cmd_OtrasOpciones"));
        const QRect p = twipsGeometry(promociones);
        QRect r = twipsGeometry(otras);
        // For example, promotions at left 3450 and width 3210 end at 6660, so "Otras Opciones" at
        // left 120 widens to 6660 - 120 = 6540.
        r.setWidth(p.left() + p.width() - r.left());
        setTwipsGeometry(otras, r);
    } else if (g.TipoPrograma == QLatin1String("FASTFOOD")) {
        promociones->setVisible(g.PromocionesActivas);
        if (g.PromocionesActivas)
            promociones->setText(QStringLiteral("Promociones Fast Food"));
    } else if (g.TipoPrograma == QLatin1String("COPAS")) {
        promociones->show();
    }
}

// Starts the updates search only on the seventh day of the month, and only when searching is
// turned on.
void frmopciones1024::BuscarActualizacionesDelDia()
{
    GlobalesPrincipal &g = Globales();
    if (!g.BuscarActualizaciones || g.BusquedaActualizacionesLanzada
        || Platform::current().clock().today().day() != 7)
        return;
    // One search per run: every further opening that day would start another copy.
    g.BusquedaActualizacionesLanzada = true;
    EjecutarPrograma(QStringLiteral("Isquaren.exe"));
}

// ---------------------------------------------------------------------------------------------
// Company data and tax mode

void frmopciones1024::CargarDatosEmpresa()
{
    const Recordset rs = Conexion().query(
        QStringLiteral("select nombre, direccion, poblacion, provincia, CodPos, cif, telefono, "
                       "IVA, email, web from opciones"));
    if (!rs.isEmpty()) {
        for (const CampoEmpresa &campo : kCamposEmpresa) {
            const QString columna = QLatin1String(campo.columna);
            caja(campo.caja)->setText(rs.isNull(columna) ? QString() : rs.text(columna));
        }
        // Any other value than true, Null included, reads as prices without taxes.
        const bool incluido = AjustesGuardados::Activo(rs.value(QStringLiteral("IVA")));
        ctl<QRadioButton>(incluido ? QStringLiteral("Opivainc") : QStringLiteral("Opivanoinc"))
            ->setChecked(true);
    } else {
        // With no opciones row at all, the boxes keep whatever they hold and prices default to
        // taxes included.
        ctl<QRadioButton>(QStringLiteral("Opivainc"))->setChecked(true);
    }
    MostrarIdentificadorFiscal();
}

// m_idFiscalLeido records whether the row exists. Without the row, the box keeps the caption it
// already shows.
void frmopciones1024::MostrarIdentificadorFiscal()
{
    const Recordset rs = Conexion().query(
        QStringLiteral("select datoa from relaciones_fijas where indice = ?"), {kIndiceFiscal});
    m_idFiscalLeido = !rs.isEmpty();
    if (m_idFiscalLeido) {
        m_idFiscalGuardado = rs.text(QStringLiteral("datoa"));
        caja("txtIdFiscal")->setText(m_idFiscalGuardado);
    }
}

// Skipped when the box is read-only or its text equals what was last read or saved. When no row
// was read, leaving the box stores even an unchanged caption.
void frmopciones1024::GuardarIdentificadorFiscal()
{
    QLineEdit *rotulo = caja("txtIdFiscal");
    const QString texto = rotulo->text();
    if (rotulo->isReadOnly() || (m_idFiscalLeido && texto == m_idFiscalGuardado))
        return;
    if (!TextosGuardables({texto}, this))
        return;
    // Not stored, the box keeps the caption typed, which leaving it again stores. Should the
    // connection go with the answer, the box shows the caption the database holds.
    if (!GuardarTecleado(
            *this,
            kFormularioOpciones + QStringLiteral("_GuardarIdentificadorFiscal"),
            [&] {
                Connection &c = Conexion();
                Transaction t(c);
                // Delete then insert in one transaction, so the key ends with exactly one row or
                // keeps its old one.
                c.execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                          {kIndiceFiscal});
                c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, "
                                         "otros) values (?, ?, ?, ?)"),
                          {kIndiceFiscal, 0, texto, TextoVacio()});
                t.commit();
            },
            [this] { MostrarIdentificadorFiscal(); }))
        return;
    // The new baseline, so leaving the box again without editing writes nothing.
    m_idFiscalGuardado = texto;
    m_idFiscalLeido = true;
}

void frmopciones1024::mostrarAceptarCancelar(bool mostrar)
{
    control(QStringLiteral("cmd_aceptar"))->setVisible(mostrar);
    control(QStringLiteral("cmd_cancelar"))->setVisible(mostrar);
}

// An empty colour leaves the box as it is. colorNormal stays empty until Form_Load has read it.
void frmopciones1024::pintarCaja(QLineEdit *caja, const QString &color)
{
    if (color.isEmpty())
        return;
    Form::applyColours(caja,
                       ControlKind::TextBox,
                       Form::foreColour(caja),
                       VbColor::parse(color),
                       Form::colourFlags(caja));
}

// objetivo means the box was registered through cajaDelTeclado. The event is always passed on to
// Form::eventFilter, so nothing is consumed here.
bool frmopciones1024::eventFilter(QObject *watched, QEvent *e)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    const bool objetivo = box && m_cajas.contains(box);
    switch (e->type()) {
    case QEvent::FocusIn:
        // A disabled or read-only registered box never becomes the keyboard's target and is not
        // painted.
        if (objetivo && box->isEnabled() && !box->isReadOnly())
            guard(box->objectName() + QStringLiteral("_GotFocus"), [&] {
                m_teclado->setLastBox(box);
                pintarCaja(box, colorFoco);
            });
        else if (box && box->objectName() == QLatin1String("txtIdFiscal"))
            // After the click that gave the focus has placed the caret.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut:
        if (objetivo)
            guard(box->objectName() + QStringLiteral("_LostFocus"),
                  [&] { pintarCaja(box, colorNormal); });
        else if (box && box->objectName() == QLatin1String("txtIdFiscal"))
            guard(QStringLiteral("txtIdFiscal_LostFocus"), [&] {
                pintarCaja(box, colorNormal);
                GuardarIdentificadorFiscal();
            });
        break;
    // A click's release places the caret, so the caption box selects all again once the release
    // has been handled.
    case QEvent::MouseButtonRelease:
        if (box && box->objectName() == QLatin1String("txtIdFiscal"))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        break;
    // Only a watched object that is not a QLineEdit, which means one of the pages, clears the
    // keyboard's target. It does so only when the target lies inside that page.
    case QEvent::Hide:
        // Keys never type into a box out of view.
        if (auto *pagina = qobject_cast<QWidget *>(watched); pagina && !box) {
            QWidget *activa = m_teclado->lastBox();
            if (activa && pagina->isAncestorOf(activa))
                m_teclado->setLastBox(nullptr);
        }
        break;
    default:
        break;
    }
    return Form::eventFilter(watched, e);
}

// The company name is required. When it is empty, nothing is checked or written and the focus goes
// back to the name box.
void frmopciones1024::cmd_aceptar_Click()
{
    QLineEdit *nombre = caja("txt_nombre");
    if (nombre->text().isEmpty()) {
        Platform::current().dialogs().message(
            QStringLiteral("Debe asiganar al menos el nombre de la empresa"),
            QString(),
            Dialogs::Icon::Information,
            this);
        nombre->setFocus(Qt::OtherFocusReason);
        return;
    }
    QVariantList valores;
    QStringList columnas, textos;
    // Builds the update in table order, with the texts kept apart for the check below. With IVA
    // added it reads "update opciones set nombre = ?, direccion = ?, … , web = ?, IVA = ?" and has
    // ten values.
    for (const CampoEmpresa &campo : kCamposEmpresa) {
        columnas << QLatin1String(campo.columna) + QStringLiteral(" = ?");
        textos << caja(campo.caja)->text();
        valores << textos.last();
    }
    // Refused whole, before any computer's row is written; the page stays changed.
    if (!TextosGuardables(textos, this))
        return;
    columnas << QStringLiteral("IVA = ?");
    // -1 for taxes included and 0 for not included, matching what CargarDatosEmpresa reads back as
    // active.
    valores << (ctl<QRadioButton>(QStringLiteral("Opivainc"))->isChecked() ? -1 : 0);
    const bool incluido = valores.last().toInt() != 0;
    ErrorTrap trap;
    bool grabado = false;
    // Every computer's row gets the same company data, all of them or none. Should the
    // connection go with the answer, the page is marked as saved only when the database holds
    // what it shows.
    trap.run([&] {
        grabado = GuardarYMostrar(
            *this,
            kFormularioOpciones + QStringLiteral("_cmd_aceptar_Click"),
            [&] {
                Connection &c = Conexion();
                Transaction t(c);
                c.execute(QStringLiteral("update opciones set ")
                              + columnas.join(QStringLiteral(", ")),
                          valores);
                t.commit();
            },
            [&] {
                // Runs when the answer to the save was lost. It compares the database's first row
                // with the page, field by field. An empty table leaves the page marked as changed.
                const Recordset rs = Conexion().query(
                    QStringLiteral("select nombre, direccion, poblacion, provincia, CodPos, cif, "
                                   "telefono, IVA, email, web from opciones"));
                if (rs.isEmpty())
                    return;
                bool iguales
                    = AjustesGuardados::Activo(rs.value(QStringLiteral("IVA"))) == incluido;
                for (const CampoEmpresa &campo : kCamposEmpresa) {
                    const QString columna = QLatin1String(campo.columna);
                    iguales = iguales
                              && (rs.isNull(columna) ? QString() : rs.text(columna))
                                     == caja(campo.caja)->text();
                }
                if (iguales)
                    mostrarAceptarCancelar(false);
            });
    });
    // A save that failed keeps the page marked as changed, so it can be saved again.
    if (grabado)
        mostrarAceptarCancelar(false);
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  210"));
}

// Only hides the buttons. The typed texts stay in the boxes, and nothing is read back from the
// database.
void frmopciones1024::cmd_cancelar_Click()
{
    ErrorTrap trap;
    trap.run([&] { mostrarAceptarCancelar(false); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  218"));
}

// ---------------------------------------------------------------------------------------------
// Ways out

void frmopciones1024::cerrar()
{
    m_menu.CierraMe = true;
    unload();
}

void frmopciones1024::cmd_salir_Click()
{
    unload();
}

// Any running copy of the backup program is closed first. This screen and the menu close only once
// the new copy has started.
void frmopciones1024::btcopia_Click()
{
    const QString programa = QStringLiteral("Tamirelo");
    bool arrancado = false;
    ErrorTrap trap;
    trap.run([&] {
        // A copy that would not close has been reported to the user already.
        if (!CerrarPrograma(programa, this))
            return;
        arrancado = EjecutarPrograma(programa + QStringLiteral(".exe"));
        if (!arrancado)
            Platform::current().dialogs().message(
                QStringLiteral("No se ha podido iniciar el programa de copias de seguridad. "
                               "El programa sigue abierto."),
                QStringLiteral("Copia de Seguridad"),
                Dialogs::Icon::Critical,
                this);
    });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  209"));
    // The program ends only when the backup runs.
    if (arrancado)
        cerrar();
}

// ---------------------------------------------------------------------------------------------
// Launchers

void frmopciones1024::cmd_Asistencia_Click()
{
    ErrorTrap ignorar;
    ignorar.run([&] { CerrarYEjecutarPrograma(QStringLiteral("Piroveld"), this); });
}

void frmopciones1024::cmdComunicaciones_Click()
{
    ErrorTrap trap;
    trap.run([&] { CerrarYEjecutarPrograma(QStringLiteral("Calbrenu"), this); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  209"));
}

void frmopciones1024::cmdDiseñoSalones_Click()
{
    CerrarYEjecutarPrograma(QStringLiteral("Bovestrin"), this);
}

// Does nothing unless promotions are active. The relaciones_fijas row is deleted in both editions
// before the launch. Any other edition gets only that delete.
void frmopciones1024::Command3_Click()
{
    const GlobalesPrincipal &g = Globales();
    if (!g.PromocionesActivas)
        return;
    ErrorTrap trap;
    trap.run([&] {
        Conexion().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                           {QStringLiteral("Hurdamol")});
    });
    // Lets pending window events run between the delete and the launch.
    QCoreApplication::processEvents();
    if (g.TipoPrograma == QLatin1String("COPAS"))
        trap.run([&] { CerrarYEjecutarPrograma(QStringLiteral("Gelvarin"), this); });
    else if (g.TipoPrograma == QLatin1String("FASTFOOD"))
        trap.run([&] { CerrarYEjecutarPrograma(QStringLiteral("Hurdamol"), this); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  209-2"));
}

// Starts the program without closing a running copy first, and ignores whether it started.
void frmopciones1024::Command4_Click()
{
    EjecutarPrograma(QStringLiteral("Wodralen.exe"));
}

void frmopciones1024::cmd_red_Click()
{
    frmConexionODBC ayuda(this);
    ayuda.showModal();
}

void frmopciones1024::cmdEliminarDatos_Click()
{
    FrmConfirmarEliminarDatos confirmacion(this);
    confirmacion.showModal();
}

// The dialog takes this form and can set its CierraMe while it is open. Form_Load clears the flag,
// so only a request made in this showing ends the program.
void frmopciones1024::cmd_OtrasOpciones_Click()
{
    ErrorTrap trap;
    trap.run([&] {
        frmOtrasOpciones otras(*this, this);
        otras.showModal();
    });
    // Its year-end closing has started: the program ends through the menu.
    if (CierraMe)
        trap.run([&] { cerrar(); });
    trap.logIfPending(kFormularioOpciones + QStringLiteral("  224"));
}

// The help page of the main page's Ayuda button.
void frmopciones1024::cmdAyuda_Click()
{
    AbrirAyuda(QStringLiteral("A_Configuracion.html"));
}

// The help page of the printers page's Ayuda button.
void frmopciones1024::cmd_ayuda_Click()
{
    AbrirAyuda(QStringLiteral("A_Impresoras.html"));
}
