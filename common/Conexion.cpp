#include "Conexion.h"

#include "DbError.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "Fabricante.h"
#include "ModificarTamanos.h"
#include "Pictures.h"
#include "Platform.h"
#include "Programas.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <optional>
#include <utility>

std::unique_ptr<Connection> &ConexionSlot()
{
    static std::unique_ptr<Connection> conexion;
    // Let go with the application object at the latest: Qt's register of connections is a
    // static object too, and may go first (every handler asks after the connection, so this
    // one can be made before it).
    static const bool soltar = (qAddPostRoutine([] { ConexionSlot().reset(); }), true);
    Q_UNUSED(soltar);
    return conexion;
}

Connection &Conexion()
{
    auto &slot = ConexionSlot();
    if (!slot)
        throw DbError(QStringLiteral("No hay conexión con la base de datos."));
    return *slot;
}

namespace {
void MarcarSinRemedio(const Connection &c);
// Whether the connection-loss notice takes the screen's size (the launcher's keeps its own).
bool g_escalarAviso = true;
} // namespace

void AbrirConexion(bool escalarAviso)
{
    Platform &platform = Platform::current();
    g_escalarAviso = escalarAviso;
    auto &slot = ConexionSlot();
    // A new object each time; the one held before is released, and with it closed. On a
    // server the new object carries on the session the old one had open on the same data
    // source, made new (Connection::takeOverSession): the same answers without a new login.
    // A session the old one lost with a change on its way is still to be ended by the new one
    // (Connection::open).
    std::unique_ptr<Connection> anterior = std::move(slot);
    slot = platform.newConnection();
    if (anterior && slot->takeOverSession(*anterior, NombreOrigenDatos()))
        return;
    if (anterior)
        slot->takeLostSessions(*anterior);
    anterior.reset();
    if (AbrirOrigen(*slot, QStringLiteral("AbrirConexion")))
        return;

    anterior = std::exchange(slot, platform.newConnection());
    slot->takeLostSessions(*anterior);
    anterior.reset();
    if (AbrirOrigen(*slot, QStringLiteral("AbrirConexion")))
        return;

    const QString motivo = ExplicarFalloApertura(*slot);
    GrabarError(QStringLiteral("AbrirConexion"), motivo);
    MarcarSinRemedio(*slot);
    platform.dialogs().message(motivo);
    frmAvisoConexion aviso(escalarAviso);
    aviso.showModal();
}

bool AbrirOrigen(Connection &c, const QString &donde)
{
    const bool abierta = c.open(NombreOrigenDatos());
    if (!c.settleRefusal().isEmpty())
        GrabarError(donde, c.settleRefusal());
    return abierta;
}

bool ConexionPerdida()
{
    const auto &slot = ConexionSlot();
    return slot && slot->lost();
}

namespace {

bool g_reconectando = false;

// The connection that could not be opened (again), and its session then: the program is ending
// through the connection-loss notice.
quint64 g_sinRemedio = 0;
quint64 g_sesionSinRemedio = 0;

// The least a reopening attempt may wait for the server: below it an attempt cannot succeed.
constexpr qint64 kIntentoMinimoMs = 1000;

} // namespace

bool ReconexionEnCurso()
{
    return g_reconectando;
}

namespace {
void MarcarSinRemedio(const Connection &c)
{
    g_sinRemedio = c.objectId();
    g_sesionSinRemedio = c.sessionId();
}
} // namespace

bool ConexionSinRemedio()
{
    const auto &slot = ConexionSlot();
    return slot && slot->objectId() == g_sinRemedio && slot->sessionId() == g_sesionSinRemedio
           && !slot->isOpen();
}

QString TextoSinReconexion(const QString &motivo)
{
    // The driver's own words follow the cause as the venue understands it.
    return QStringLiteral("Se perdió la conexión con la base de datos y no se ha podido volver a "
                          "conectar.\n\n")
           + ExplicarFalloConDetalle(motivo);
}

void RecuperarConexion(QWidget *parent, std::optional<QueSePerdio> sabido)
{
    auto &slot = ConexionSlot();
    // Inside a transaction the session cannot change under it: the transaction is undone
    // first, and whatever ends it opens the connection again. The wait lets timers run,
    // whose statements and handlers end here too.
    if (g_reconectando || !slot || !slot->lost() || slot->inTransaction())
        return;
    g_reconectando = true;
    const auto fin = qScopeGuard([] { g_reconectando = false; });
    Platform &platform = Platform::current();
    // The message belongs to the screen the user is on, which stays in front once it is read.
    QPointer<QWidget> pantalla = parent ? parent : Form::userScreen();
    // Read before the reopening forgets it.
    const QueSePerdio perdido = DesenlaceToque::QueSePerdioCon(*slot, sabido);
    bool abierta = false;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto puntero = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // The same object: the screens and the posting engine hold references to it. Each
        // attempt waits for the server no longer than the wait has left, so the whole wait
        // keeps its bound.
        Connection &c = *slot;
        const QDeadlineTimer limite(platform.reconnectWaitMs());
        const auto sinLimite = qScopeGuard([&c] { c.setOpenWaitLimit(0); });
        bool primero = true;
        abierta = EsperarHasta(
            [&c, &limite, &primero] {
                // One attempt at least, which also lets the lost session go.
                const qint64 queda = limite.remainingTime();
                if (!std::exchange(primero, false) && queda < kIntentoMinimoMs)
                    return false;
                c.setOpenWaitLimit(int(qMax<qint64>(1, queda / 1000)));
                return AbrirOrigen(c, QStringLiteral("RecuperarConexion"));
            },
            [] {},
            platform.reconnectWaitMs());
    }
    if (!abierta) {
        // The log's last line says why the program ends, before anything else is said.
        const QString motivo = TextoSinReconexion(ExplicarFalloApertura(*slot));
        GrabarError(QStringLiteral("RecuperarConexion"), motivo);
        MarcarSinRemedio(*slot);
        if (platform.ending())
            return;
        platform.dialogs().message(motivo, QString(), Dialogs::Icon::None, pantalla);
        frmAvisoConexion aviso(g_escalarAviso);
        aviso.showModal();
        return;
    }
    DesenlaceToque::anotar(perdido, pantalla);
}

bool PasoArranque(const QString &donde, const std::function<void()> &paso)
{
    const DesenlaceToque::Arrancando arrancando;
    for (int vez = 1;; ++vez) {
        const quint64 perdidas = Connection::lossFailures();
        QString motivo;
        try {
            paso();
        } catch (const DbError &e) {
            if (ConexionSinRemedio())
                return false;
            if (Connection::lossFailures() == perdidas)
                throw;
            motivo = e.message();
        }
        if (ConexionSinRemedio())
            return false;
        if (Connection::lossFailures() == perdidas)
            return true;
        // A loss the step's own failure net let pass left it without what it could not read or
        // write: it runs again all the same.
        if (motivo.isEmpty())
            motivo = QStringLiteral("Se ha perdido la sesión con el servidor de la base de datos.");
        GrabarError(donde, motivo);
        if (vez == 3)
            throw DbError(motivo);
        RecuperarConexion();
        if (ConexionSinRemedio())
            return false;
    }
}

bool GuardarYMostrar(Form &pantalla,
                     const QString &donde,
                     const std::function<void()> &guardar,
                     const std::function<void()> &mostrar)
{
    {
        // Whichever statement of the save the loss meets, the save is what it took.
        const DesenlaceToque::Guardando guardando;
        try {
            guardar();
            return true;
        } catch (const DbError &e) {
            if (!ConexionPerdida())
                throw;
            GrabarError(donde, e.message());
            RecuperarConexion(&pantalla, QueSePerdio::UltimaAccion);
        }
    }
    if (ConexionSlot() && ConexionSlot()->isOpen())
        DesenlaceToque::Mostrar(pantalla, donde, mostrar);
    return false;
}

void CambioSuelto(Form &pantalla,
                  const QString &donde,
                  const std::function<void()> &cambio,
                  const std::function<void()> &mostrar)
{
    if (GuardarYMostrar(pantalla, donde, cambio, mostrar))
        DesenlaceToque::Mostrar(pantalla, donde, mostrar);
}

QString frmAvisoConexion::correoSoporte()
{
    return CorreoFabricante(QStringLiteral("soporte"));
}

frmAvisoConexion::frmAvisoConexion(bool escalar, QWidget *parent)
    : Form(parent)
    , m_escalar(escalar)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmAvisoConexion");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.backColor = 0x46A462;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned bar = ControlFlag::NoBorder;
    const unsigned text = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    build(diseno,
          {
              {.name = "Frame3", .kind = ControlKind::Frame, .left = 4935, .top = 1935, .width = 9810,
               .height = 6885, .backColor = 0x97D2A9, .flags = bar},
              {.name = "Frame4", .kind = ControlKind::Frame, .container = "Frame3", .left = 45, .top = 45,
               .width = 9720, .height = 1155, .backColor = 0xFFFFFF, .flags = bar},
              {.name = "Label1", .kind = ControlKind::Label, .container = "Frame4",
               .caption = "Aviso de Conexion", .left = 2295, .top = 390, .width = 5520, .height = 570,
               .font = {verdana, 15.75, true}, .flags = text | ControlFlag::Centred},
              {.name = "Image1", .kind = ControlKind::Image, .container = "Frame4", .left = 2085,
               .top = 225, .width = 900, .height = 630},
              {.name = "Label8", .kind = ControlKind::Label, .container = "Frame3",
               .caption = "CASO  1 = Esto le puede estar  pasando porque su base de datos no esta en lugar "
                          "correcto o ha cambiado de nombre, tambien puede ser que este corrupta por algun "
                          "corte repentino de luz o apagado el equipo de forma indebida.",
               .left = 1005, .top = 1455, .width = 7800, .height = 1560, .font = {verdana, 12, true},
               .flags = text},
              {.name = "Label4", .kind = ControlKind::Label, .container = "Frame3",
               .caption = "CASO 2 = Si esta trabajando en modo red es posible que la conexion con el otro "
                          "equipo se haya perdido (primero establezca la unidad de red desde mi pc y vuelva a "
                          "intentarlo).",
               .left = 1005, .top = 3045, .width = 7800, .height = 1455, .font = {verdana, 12, true},
               .flags = text},
              {.name = "Label2", .kind = ControlKind::Label, .container = "Frame3",
               .caption = "Nota: Si no soluciona este problema consulte a su tecnico o si tiene la asistencia "
                          "contratada con la empresa fabricante del software llame o pongase en contacto al "
                          "correo "
                          + correoSoporte(),
               .left = 195, .top = 4575, .width = 9465, .height = 735, .font = {verdana, 9.75, true},
               .flags = text},
              {.name = "Command3", .kind = ControlKind::CommandButton, .container = "Frame3", .left = 165,
               .top = 5490, .width = 9495, .height = 1275, .backColor = 0xFFFFFF,
               .flags = ControlFlag::Graphical},
              {.name = "Frame1", .kind = ControlKind::Frame, .left = 0, .top = 1290, .width = 4200,
               .height = 7530, .backColor = 0x97D2A9, .flags = bar},
              {.name = "Frame2", .kind = ControlKind::Frame, .container = "Frame1", .left = 345, .top = 255,
               .width = 3510, .height = 2310, .backColor = 0xFFFFFF, .flags = bar},
              // The supplier's panel.
              {.name = "lblProveedor", .kind = ControlKind::Label, .container = "Frame2",
               .caption = NombreFabricante(), .left = 120, .top = 180, .width = 3270, .height = 480,
               .font = {verdana, 15.75, true}, .foreColor = 0x46A462, .flags = text | ControlFlag::Centred},
              {.name = "lblSoporte", .kind = ControlKind::Label, .container = "Frame2",
               .caption = QStringLiteral("Soporte técnico\nTel. 900 000 000\n") + WebFabricante()
                          + QStringLiteral("\nValencia"),
               .left = 120, .top = 780, .width = 3270, .height = 1380, .font = {verdana, 9.75, true},
               .flags = text | ControlFlag::Centred},
              {.name = "fr_SeparacionV", .kind = ControlKind::Frame, .left = 4230, .top = 1455, .width = 180,
               .height = 7560, .backColor = 0xC0, .flags = bar},
              {.name = "fr_SeparacionH1", .kind = ControlKind::Frame, .left = 4230, .top = 1290,
               .width = 11085, .height = 180, .backColor = 0xC0, .flags = bar},
              {.name = "fr_SeparacionH2", .kind = ControlKind::Frame, .left = 0, .top = 8850, .width = 4395,
               .height = 180, .backColor = 0xC0, .flags = bar},
              {.name = "Label3", .kind = ControlKind::Label, .caption = "** Peligro de conexion **",
               .left = 2640, .top = 9615, .width = 10620, .height = 945, .font = {verdana, 36, true},
               .flags = text | ControlFlag::Centred},
              {.name = "tmrAlerta2", .kind = ControlKind::Timer, .interval = 300},
          });
    // clang-format on

    Pictures::setPicture(control(QStringLiteral("Image1")), Pictures::warning);
    // The notice's only way out ends the program.
    Pictures::setPicture(control(QStringLiteral("Command3")),
                         Pictures::exitPicture(QStringLiteral("Salir del programa")));
    onClick(QStringLiteral("Command3"), &frmAvisoConexion::Command3_Click);
    onTimer(QStringLiteral("tmrAlerta2"), &frmAvisoConexion::tmrAlerta2_Timer);
    // The warning line starts red (its design colour); the first tick makes it black.
    auto *warningLine = ctl<QLabel>(QStringLiteral("Label3"));
    warningLine->setProperty("foreColor", 255);
    Form::applyColours(warningLine, ControlKind::Label, 255, -1, ControlFlag::Transparent);
}

void frmAvisoConexion::Form_Load()
{
    // The launcher's notice keeps its design size.
    if (m_escalar)
        ModificarTamaños(*this);
}

void frmAvisoConexion::tmrAlerta2_Timer()
{
    auto *label = ctl<QLabel>(QStringLiteral("Label3"));
    const qint64 now = label->property("foreColor").toLongLong();
    const qint64 next = now == 0 ? 255 : 0;
    label->setProperty("foreColor", next);
    Form::applyColours(label, ControlKind::Label, next, -1, ControlFlag::Transparent);
}

void frmAvisoConexion::Command3_Click()
{
    Platform::current().endProgram(0);
    // Only a test's endProgram comes back here.
    unload();
}
