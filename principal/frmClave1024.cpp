#include "frmClave1024.h"

#include "ButtonPanel.h"
#include "CargaPrincipal.h"
#include "CargarPanelBotones.h"
#include "Claves.h"
#include "Colorear.h"
#include "Conexion.h"
#include "DbError.h"
#include "DemoData.h"
#include "DesenlaceToque.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "Fonts.h"
#include "Gerencia.h"
#include "Globales.h"
#include "Grabacion_BD.h"
#include "Login.h"
#include "OnScreenKeyboard.h"
#include "Pictures.h"
#include "Platform.h"
#include "VbColor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

// Screens up to this height (in twips) get the panel's compact layout.
constexpr int kAltoPantallaPequena = 11280;

QPixmap dibujoAceptarClave(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(size.width(), size.height());
    const QPointF o((size.width() - s) / 2.0, (size.height() - s) / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x9D, 0x4B));
    p.drawEllipse(QRectF(o, QSizeF(s, s)).adjusted(2, 2, -2, -2));
    QPainterPath tick;
    tick.moveTo(o + QPointF(s * 0.27, s * 0.52));
    tick.lineTo(o + QPointF(s * 0.44, s * 0.69));
    tick.lineTo(o + QPointF(s * 0.74, s * 0.33));
    p.setPen(QPen(Qt::white, qMax<qreal>(2, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return pm;
}

// A key: management mode opens with the management password.
QPixmap dibujoDireccion(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(size.width(), size.height());
    const QPointF o((size.width() - s) / 2.0, (size.height() - s) / 2.0);
    const QColor oro(0xD4, 0xA0, 0x17);
    p.setPen(QPen(oro.darker(150), qMax<qreal>(1, s / 30)));
    p.setBrush(oro);
    const QRectF cabeza(o + QPointF(s * 0.06, s * 0.30), QSizeF(s * 0.40, s * 0.40));
    QPainterPath llave;
    llave.addEllipse(cabeza);
    llave.addRect(QRectF(o + QPointF(s * 0.42, s * 0.45), QSizeF(s * 0.52, s * 0.10)));
    llave.addRect(QRectF(o + QPointF(s * 0.76, s * 0.55), QSizeF(s * 0.07, s * 0.14)));
    llave.addRect(QRectF(o + QPointF(s * 0.87, s * 0.55), QSizeF(s * 0.07, s * 0.10)));
    llave.setFillRule(Qt::WindingFill);
    p.drawPath(llave.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(cabeza.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
    return pm;
}

} // namespace

frmClave1024::frmClave1024(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmClave1024");
    diseno.width = 15060;
    diseno.height = 8790;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.scaling = WindowScaling::Proportional;
    // Only Aceptar or the end of the program close it.
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    QVector<ControlSpec> controles = {
        {.name = "fr_clave", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15060, .height = 8790,
         .flags = ControlFlag::NoBorder},
        {.name = "lb_titulo", .kind = ControlKind::Label, .container = "fr_clave", .caption = "CONTRASEÑAS",
         .left = 0, .top = 90, .width = 15060, .height = 480, .font = {verdana, 18, true},
         .flags = texto | ControlFlag::Centred},
        {.name = "fr_empleados", .kind = ControlKind::Frame, .container = "fr_clave", .left = 60, .top = 630,
         .width = 14940, .height = 2130, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
        {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "fr_clave", .caption = "Usuario:",
         .left = 1200, .top = 2985, .width = 2400, .height = 420, .font = {verdana, 14.25, true},
         .flags = texto | ControlFlag::RightAligned, .index = 1},
        {.name = "txtUsuario", .kind = ControlKind::TextBox, .container = "fr_clave", .left = 3720, .top = 2895,
         .width = 5400, .height = 540, .font = {verdana, 15.75, true}},
        {.name = "lbl_titulo", .kind = ControlKind::Label, .container = "fr_clave", .caption = "Clave:",
         .left = 1200, .top = 3585, .width = 2400, .height = 420, .font = {verdana, 14.25, true},
         .flags = texto | ControlFlag::RightAligned, .index = 2},
        {.name = "txtClave", .kind = ControlKind::TextBox, .container = "fr_clave", .left = 3720, .top = 3495,
         .width = 5400, .height = 540, .font = {verdana, 15.75, true}, .flags = ControlFlag::Password},
        {.name = "cmdAdministrador", .kind = ControlKind::CommandButton, .container = "fr_clave",
         .caption = "Entrar en modo Direccion", .left = 9480, .top = 2970, .width = 4380, .height = 1005,
         .font = {verdana, 9.75, true}, .flags = ControlFlag::Graphical},
        {.name = "cmd_aceptar", .kind = ControlKind::CommandButton, .container = "fr_clave", .caption = "Aceptar",
         .left = 3720, .top = 4215, .width = 3300, .height = 900, .font = {verdana, 15.75, true},
         .flags = ControlFlag::Graphical},
        {.name = "lbl_CuentaAtras", .kind = ControlKind::Label, .container = "fr_clave", .caption = "5",
         .left = 7080, .top = 4215, .width = 2340, .height = 900, .font = {verdana, 30, true}, .foreColor = 0x0000FF,
         .flags = texto | ControlFlag::Centred | ControlFlag::Hidden},
        {.name = "cmdsalir", .kind = ControlKind::CommandButton, .container = "fr_clave", .left = 9480, .top = 4215,
         .width = 4380, .height = 900, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
        {.name = "fr_teclas", .kind = ControlKind::Frame, .container = "fr_clave", .left = 60, .top = 5280,
         .width = 14940, .height = 3420, .flags = ControlFlag::NoBorder},
        {.name = "CuentaAtras", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 1000},
    };
    // clang-format on
    controles += OnScreenKeyboard::fullLayout(
        QStringLiteral("fr_teclas"), QRect(60, 60, 14820, 3300), {verdana, 12, true});
    build(diseno, controles);

    // The employee panel, on the white frame.
    auto *panel = new ButtonPanel(control(QStringLiteral("fr_empleados")));
    addControl(panel, QStringLiteral("PanelEmpleados"), ControlKind::Custom);
    setTwipsGeometry(panel, QRect(30, 30, 14865, 2070));
    ButtonPanel::Layout disposicion;
    disposicion.alto_boton = 1100;
    disposicion.ancho_boton = 1215;
    disposicion.boton_posx = 180;
    disposicion.boton_posy = 0;
    disposicion.margen_entre_botones = 300;
    disposicion.alto_label = 400;
    disposicion.ancho_label = 1110;
    disposicion.boton_fuente = Fonts::font(verdana, 8);
    // Small enough for a name and two surnames in the caption strip.
    disposicion.label_fuente = Fonts::font(verdana, 7);
    panel->setButtonLayout(disposicion);
    // An employee without a photograph still has a picture on his button.
    panel->setFallbackPicture(Pictures::person);
    panel->setFondos(-1, -1, 0xC0C0C0);
    on(QStringLiteral("PanelEmpleados"),
       &ButtonPanel::BotonPulsado,
       QStringLiteral("PanelEmpleados_BotonPulsado"),
       &frmClave1024::PanelEmpleados_BotonPulsado);

    // Square pictures as high as their buttons allow.
    const auto cuadrado = [](QPixmap (*dibujo)(const QSize &)) {
        return [dibujo](const QSize &boton) {
            return dibujo(QSize(boton.height() - 16, boton.height() - 16));
        };
    };
    Pictures::setPicture(control(QStringLiteral("cmdAdministrador")), cuadrado(dibujoDireccion));
    Pictures::setPicture(control(QStringLiteral("cmd_aceptar")), cuadrado(dibujoAceptarClave));
    // Leaving the login ends the program.
    Pictures::setPicture(control(QStringLiteral("cmdsalir")),
                         Pictures::exitPicture(QStringLiteral("Salir del programa")));

    // Enter and Escape belong to the screen (Aceptar and Salir), never to a focused button.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    onClick(QStringLiteral("cmdAdministrador"), &frmClave1024::cmdAdministrador_Click);
    onClick(QStringLiteral("cmd_aceptar"), &frmClave1024::cmd_aceptar_Click);
    onClick(QStringLiteral("cmdsalir"), &frmClave1024::cmdsalir_Click);
    onTimer(QStringLiteral("CuentaAtras"), &frmClave1024::CuentaAtras_Timer);

    m_teclado = new OnScreenKeyboard(this);
    m_teclado->setTargets({txtUsuario(), txtClave()});
    on(m_teclado,
       &OnScreenKeyboard::enterPressed,
       QStringLiteral("bt_letra_Enter"),
       &frmClave1024::bt_letra_Enter);
    txtUsuario()->installEventFilter(this);
    txtClave()->installEventFilter(this);
}

QLineEdit *frmClave1024::txtUsuario() const
{
    return ctl<QLineEdit>(QStringLiteral("txtUsuario"));
}

QLineEdit *frmClave1024::txtClave() const
{
    return ctl<QLineEdit>(QStringLiteral("txtClave"));
}

ButtonPanel *frmClave1024::PanelEmpleados() const
{
    return ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
}

void frmClave1024::Form_Load()
{
    GlobalesPrincipal &g = Globales();
    CargaPantalla carga(*this, DatosCargaPrincipal());

    carga.paso([&] {
        if (Platform::current().screenSize().height() * Platform::TwipsPerPixel
            <= kAltoPantallaPequena) {
            // Short screens: the strip starts further in and its buttons stand closer together.
            ButtonPanel::Layout l = PanelEmpleados()->buttonLayout();
            l.boton_posx = 600;
            l.margen_entre_botones = 200;
            PanelEmpleados()->setButtonLayout(l);
        }
    });

    m_codigoElegido = -1;
    m_modoDireccion = false;
    m_claveNueva.clear();
    carga.paso([&] { pasoClaveNueva(0); });
    txtUsuario()->clear();
    txtClave()->clear();

    // Nobody in the employee file has a user name: Aceptar presses itself after a countdown.
    carga.paso([&] {
        auto *cuenta = ctl<QLabel>(QStringLiteral("lbl_CuentaAtras"));
        cuenta->setText(QStringLiteral("5"));
        const bool conUsuario
            = !Conexion()
                   .query(QStringLiteral("select codigo from Empleados where usuario is not null"))
                   .isEmpty();
        if (conUsuario) {
            timer(QStringLiteral("CuentaAtras"))->stop();
            cuenta->hide();
        } else {
            timer(QStringLiteral("CuentaAtras"))->start();
            cuenta->show();
        }
    });

    carga.traduccion().escalado();
    carga.paso([&] { ColorearMe(); });
    carga.paso([&] {
        PanelEmpleados()->PrepararPanel();
        CargarPanelBotones(*PanelEmpleados(), g.EmpleadosActivos, g.ColorPanelEmpleados);
    });
    carga.terminar();
}

void frmClave1024::ColorearMe()
{
    Colorear::Colorear(*this, Globales().IdColor, Conexion());
    colorearPanel(*PanelEmpleados(),
                  QString::number(Form::backColour(control(QStringLiteral("fr_clave")))));
    m_colorFoco = Colorear::ColorFoco(Conexion(), Globales().IdColor);
    m_colorCajaTexto = QString::number(Form::backColour(txtUsuario()));
}

void frmClave1024::colorearPanel(ButtonPanel &panel, const QString &color)
{
    const qint64 fondo = VbColor::parse(color);
    panel.setFondos(fondo, fondo, fondo);
    panel.setColorBotones(0xFFFFFF);
}

void frmClave1024::Form_Activate()
{
    ErrorTrap trap;
    trap.run([&] { enfocar(txtUsuario()); });
    // The main menu may have given the screen its own size before showing it.
    trap.run([&] {
        const QRect t = twipsGeometry();
        setTwipsGeometry(control(QStringLiteral("fr_clave")), QRect(0, 0, t.width(), t.height()));
    });
    trap.logIfPending(QStringLiteral("frmClave1024_Activate"));
}

void frmClave1024::marcarCaja(QLineEdit *caja)
{
    QLineEdit *otra = caja == txtUsuario() ? txtClave() : txtUsuario();
    const auto pintar = [](QLineEdit *e, const QString &color) {
        Form::applyColours(e,
                           ControlKind::TextBox,
                           Form::foreColour(e),
                           VbColor::parse(color),
                           Form::colourFlags(e));
    };
    pintar(otra, m_colorCajaTexto);
    m_cajaUsar = caja;
    m_teclado->setLastBox(caja);
    pintar(caja, m_colorFoco);
}

void frmClave1024::enfocar(QLineEdit *caja)
{
    marcarCaja(caja);
    caja->setFocus(Qt::OtherFocusReason);
}

bool frmClave1024::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == txtUsuario() || watched == txtClave())
            guard(watched->objectName() + QStringLiteral("_GotFocus"),
                  [&] { marcarCaja(static_cast<QLineEdit *>(watched)); });
    }
    return Form::eventFilter(watched, e);
}

void frmClave1024::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        guard(QStringLiteral("cmd_aceptar_Click"), [this] { cmd_aceptar_Click(); });
        return;
    case Qt::Key_Escape:
        e->accept();
        guard(QStringLiteral("cmdsalir_Click"), [this] { cmdsalir_Click(); });
        return;
    default:
        Form::keyPressEvent(e);
    }
}

void frmClave1024::mensaje(const QString &texto, const QString &titulo, Dialogs::Icon icono)
{
    if (m_mensajeAbierto)
        return;
    m_mensajeAbierto = true;
    Platform::current().dialogs().message(texto, titulo, icono, this);
    m_mensajeAbierto = false;
}

void frmClave1024::PanelEmpleados_BotonPulsado(const QString &codigo,
                                               const QString &caption,
                                               int indice)
{
    Q_UNUSED(indice)
    m_modoDireccion = false;
    pasoClaveNueva(0);
    m_codigoElegido = codigo.toInt();
    txtUsuario()->setText(caption);
    txtClave()->clear();
    PonerUsuarioContraseña(m_codigoElegido);
    enfocar(txtClave());
}

void frmClave1024::PonerUsuarioContraseña(int codigo)
{
    Recordset rs;
    try {
        rs = Conexion().query(
            QStringLiteral("select Usuario, clave from empleados where codigo = ?"), {codigo});
    } catch (const DbError &) {
        // Without the row the box keeps the caption; the choice still stands.
        return;
    }
    if (rs.isEmpty())
        return;
    // An employee without a user name keeps the name shown on the button.
    if (!rs.isNull(QStringLiteral("Usuario")))
        txtUsuario()->setText(rs.text(QStringLiteral("Usuario")));
    // A demo employee whose user name and password both still are the demo name logs in with
    // one touch on Aceptar, on every computer of the database.
    const QString demo = DemoData::demoUserName(codigo);
    if (!demo.isEmpty() && rs.text(QStringLiteral("Usuario")) == demo
        && rs.text(QStringLiteral("clave")) == demo)
        txtClave()->setText(rs.text(QStringLiteral("clave")));
    enfocar(txtClave());
}

void frmClave1024::cmdAdministrador_Click()
{
    m_modoDireccion = true;
    m_codigoElegido = 0;
    txtUsuario()->setText(QStringLiteral("Director"));
    txtClave()->clear();
    pasoClaveNueva(0);
    bool sinClave = false;
    try {
        sinClave = Login::ClaveGerencia(Conexion()).isEmpty();
    } catch (const DbError &) {
        // Aceptar reads it again and tells why it cannot.
    }
    if (sinClave)
        empezarClaveNueva();
    enfocar(txtClave());
}

void frmClave1024::pasoClaveNueva(int paso)
{
    m_pasoClaveNueva = paso;
    if (paso != 2)
        m_claveNueva.clear();
    const char *rotulos[] = {"Clave:", "Nueva:", "Repita:"};
    ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->setText(QString::fromUtf8(rotulos[paso]));
}

void frmClave1024::empezarClaveNueva()
{
    pasoClaveNueva(1);
    txtClave()->clear();
    mensaje(QStringLiteral("Todavía no hay contraseña de Direccion. Escriba una nueva (de 1 a %1 "
                           "números) y pulse Aceptar; después escríbala otra vez para "
                           "confirmarla.")
                .arg(Gerencia::LongitudMaxima),
            QStringLiteral("Clave de Gerencia"),
            Dialogs::Icon::Information);
}

void frmClave1024::claveNuevaAceptar()
{
    const QString tecleada = txtClave()->text();
    txtClave()->clear();
    if (m_pasoClaveNueva == 0) {
        // No management mode on an empty box: a password is set first.
        empezarClaveNueva();
    } else if (m_pasoClaveNueva == 1) {
        if (const QString motivo = Gerencia::MotivoRechazo(tecleada); !motivo.isEmpty()) {
            mensaje(motivo, QStringLiteral("Clave de Gerencia"), Dialogs::Icon::Critical);
        } else {
            pasoClaveNueva(2);
            m_claveNueva = tecleada;
        }
    } else if (tecleada != m_claveNueva) {
        pasoClaveNueva(1);
        mensaje(QStringLiteral("Las dos contraseñas no son iguales. Escriba otra vez la nueva "
                               "contraseña."),
                QStringLiteral("Clave de Gerencia"),
                Dialogs::Icon::Critical);
    } else {
        QString sinEmpleado;
        try {
            // Management comes in with the password stored: the terminal's employee is the
            // save's last step, in its transaction, so that the loss leaves both or neither (a
            // failure of the employee's own leaves the password, and is told). Should the
            // connection go with it, a password the database holds is asked for like any
            // other; one it does not hold stays repeated, to be accepted again.
            if (!GuardarYMostrar(
                    *this,
                    QStringLiteral("frmClave1024_claveNuevaAceptar"),
                    [&] {
                        Transaction t(Conexion());
                        Gerencia::GrabarClaveGerencia(Conexion(), m_claveNueva);
                        {
                            Transaction empleado(Conexion());
                            sinEmpleado = grabarEmpleado();
                            if (sinEmpleado.isEmpty())
                                empleado.commit();
                        }
                        t.commit();
                    },
                    [this, tecleada] {
                        if (!Login::ClaveGerencia(Conexion()).isEmpty())
                            pasoClaveNueva(0);
                        else
                            txtClave()->setText(tecleada);
                    })) {
                enfocar(txtClave());
                return;
            }
        } catch (const DbError &e) {
            mensaje(QStringLiteral("No se ha podido guardar la contraseña de Direccion.\n\n%1")
                        .arg(ExplicarFallo(e.message())),
                    QStringLiteral("Claves"),
                    Dialogs::Icon::Critical);
            enfocar(txtClave());
            return;
        }
        pasoClaveNueva(0);
        entrarCon(sinEmpleado);
        return;
    }
    enfocar(txtClave());
}

void frmClave1024::bt_letra_Enter(QWidget *caja)
{
    // The on-screen OK only moves between the two boxes.
    enfocar(caja == txtClave() ? txtUsuario() : txtClave());
}

void frmClave1024::cmd_aceptar_Click()
{
    if (m_mensajeAbierto)
        return;
    if (m_codigoElegido == -1) {
        mensaje(QStringLiteral("Tiene que seleccionar un empleado o entrar en modo Direccion"),
                QStringLiteral("Claves"),
                Dialogs::Icon::Information);
        return;
    }

    // Each password counts its wrong tries on this computer; a try that comes too soon is not
    // compared, not even a right one.
    const QString clave
        = m_modoDireccion ? Claves::DeGerencia() : Claves::DeEmpleado(m_codigoElegido);
    std::optional<QString> esperada;
    try {
        const quint64 perdidas = Connection::lossFailures();
        if (const int espera = Claves::SegundosDeEspera(Conexion(), clave); espera > 0) {
            mensaje(Claves::TextoEspera(espera),
                    QStringLiteral("Clave de Gerencia"),
                    Dialogs::Icon::Critical);
            return;
        }
        // A loss the wait's reading met and let pass took nothing: the run's own count of wrong
        // tries stands for what it could not read, and the screen shows nothing of it. Opened
        // again here, before whatever the touch goes on to read or save.
        if (Connection::lossFailures() != perdidas && ConexionPerdida()) {
            RecuperarConexion(this);
            DesenlaceToque::mostrada(this);
        }
        const auto leer = [&] {
            if (m_modoDireccion)
                esperada = Login::ClaveGerencia(Conexion());
            else
                esperada = Login::ClaveEmpleadoActivo(Conexion(), m_codigoElegido);
        };
        if (m_modoDireccion && m_pasoClaveNueva == 2) {
            // The new password repeated: this touch stores it, and reading whether one is
            // stored already is the save's first step. Lost there, it is not saved and the
            // repetition stays typed.
            if (!GuardarYMostrar(
                    *this, QStringLiteral("frmClave1024_claveNuevaAceptar"), leer, [this] {
                        if (!Login::ClaveGerencia(Conexion()).isEmpty())
                            pasoClaveNueva(0);
                    })) {
                enfocar(txtClave());
                return;
            }
        } else {
            leer();
        }
    } catch (const DbError &e) {
        // A lost connection is told by its reopening, once.
        if (ConexionPerdida())
            throw;
        mensaje(QStringLiteral("No se ha podido comprobar la clave.\n\n%1")
                    .arg(ExplicarFallo(e.message())),
                QStringLiteral("Claves"),
                Dialogs::Icon::Critical);
        return;
    }
    if (!esperada) {
        mensaje(QStringLiteral("Este empleado ya no está activo. Seleccione otro empleado."),
                QStringLiteral("Claves"),
                Dialogs::Icon::Information);
        return;
    }
    if (m_modoDireccion && esperada->isEmpty()) {
        claveNuevaAceptar();
        return;
    }
    // One set meanwhile on another computer is asked for like any other.
    if (m_pasoClaveNueva != 0)
        pasoClaveNueva(0);
    // Whole and exact: letter case and blanks count.
    if (!Claves::Coinciden(txtClave()->text(), *esperada)) {
        Claves::AnotarFallo(Conexion(), clave);
        mensaje(m_modoDireccion ? QStringLiteral("Clave de gerencia errónea.")
                                : QStringLiteral("Contraseña errónea."),
                QStringLiteral("Clave de Gerencia"),
                Dialogs::Icon::Critical);
        enfocar(txtClave());
        return;
    }
    Claves::OlvidarFallos(Conexion(), clave);
    entrar();
}

QString frmClave1024::grabarEmpleado()
{
    const GlobalesPrincipal &g = Globales();
    try {
        Grabacion_BD().Update_BD_Local(
            Conexion(),
            QStringLiteral("opciones_terminal"),
            QList<Campo>{{QStringLiteral("empleado"), m_codigoElegido}},
            QString(),
            Condicion{QStringLiteral("identificador = ?"), {g.Identificador1 + g.Identificador2}},
            0);
    } catch (const DbError &e) {
        // The connection went: its reopening tells the user what became of the employee.
        if (ConexionPerdida())
            throw;
        return e.message();
    }
    return {};
}

void frmClave1024::entrar()
{
    entrarCon(grabarEmpleado());
}

void frmClave1024::entrarCon(const QString &sinEmpleado)
{
    if (!sinEmpleado.isEmpty()) {
        mensaje(QStringLiteral("No se ha podido guardar el empleado de este terminal.\n\n%1")
                    .arg(ExplicarFallo(sinEmpleado)),
                QStringLiteral("Claves"),
                Dialogs::Icon::Critical);
        return;
    }
    Globales().EmpleadoActual = m_codigoElegido;
    unload();
}

void frmClave1024::cmdsalir_Click()
{
    Platform::current().endProgram(0);
    // Only a test's endProgram comes back here.
    unload();
}

void frmClave1024::CuentaAtras_Timer()
{
    auto *cuenta = ctl<QLabel>(QStringLiteral("lbl_CuentaAtras"));
    const int n = cuenta->text().toInt();
    if (n > 0) {
        cuenta->setText(QString::number(n - 1));
        return;
    }
    // One press at 0, then the countdown is over: a refused press is not repeated.
    cuenta->setText(QStringLiteral("0"));
    timer(QStringLiteral("CuentaAtras"))->stop();
    cmd_aceptar_Click();
}
