#include "Arranque.h"

#include "Actualizaciones.h"
#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "CopiaBaseDatos.h"
#include "DbError.h"
#include "DesenlaceToque.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "Fabricante.h"
#include "Globales.h"
#include "Grabacion_BD.h"
#include "Identidad.h"
#include "Index21024.h"
#include "Instalacion.h"
#include "Login.h"
#include "Mantenimiento.h"
#include "OpcionesPorTipoPrograma.h"
#include "PasosEsquema.h"
#include "Platform.h"
#include "ProgramControl.h"
#include "Programas.h"
#include "RegistroTerminal.h"
#include "TablasCliente.h"
#include "Utilidades.h"
#include "VariablesGlobales.h"
#include "frmClave1024.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStorageInfo>
#include <QStyle>
#include <QSysInfo>

#include <memory>

namespace {

std::unique_ptr<frmInfo> g_estado;
std::unique_ptr<Index21024> g_menu;

void dejarCorrerMensajes(int veces = 1)
{
    for (int i = 0; i < veces; ++i)
        QApplication::processEvents();
}

bool conectado()
{
    return ConexionSlot() && ConexionSlot()->isOpen();
}

} // namespace

QString RutaMakeDatabase()
{
    return QDir(Platform::current().programFolder()).filePath(QStringLiteral("make_database"));
}

QString ProgramaMakeDatabase()
{
    return PalabraShell(RutaMakeDatabase());
}

QString TextoSinFilaEquipo(const QString &identificador1, const QString &edicion)
{
    return QStringLiteral(
               "Este equipo no tiene todavía su fila de configuración en la base de datos "
               "(tabla Opciones, equipo %1), y el programa de configuración inicial no la ha "
               "escrito.\n\nPara añadirla, ejecute en este equipo:\n\n%2 --edition %3 "
               "--computer --dsn Hosteleria\n\ny vuelva a iniciar el programa.")
        .arg(identificador1, ProgramaMakeDatabase(), edicion);
}

frmInfo::frmInfo(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmInfo");
    diseno.width = 7515;
    diseno.height = 1395;
    diseno.backColor = 0xFFFFFF;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    build(diseno,
          {
              {.name = "Image1",
               .kind = ControlKind::Image,
               .left = 165,
               .top = 315,
               .width = 750,
               .height = 525},
              {.name = "Label1",
               .kind = ControlKind::Label,
               .left = 1155,
               .top = 300,
               .width = 6120,
               .height = 960,
               .font = {QStringLiteral("Verdana"), 18, true},
               .flags = ControlFlag::Transparent | ControlFlag::Centred | ControlFlag::WordWrap},
          });
    auto *image = ctl<QLabel>(QStringLiteral("Image1"));
    image->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(image->size()));
}

frmInfo *VentanaEstado()
{
    return g_estado.get();
}

QString TipoProgramaPorCarpeta(const QString &archivoBaseDatos)
{
    const QString carpeta = QFileInfo(archivoBaseDatos).absoluteDir().dirName().toUpper();
    if (carpeta == QLatin1String("HOSTELERIA"))
        return QStringLiteral("RESTAURANTE");
    return carpeta;
}

QString ArchivoBaseDatosEdicion(const Connection &c)
{
    if (c.dialect().engine() == Dialect::Engine::SQLite)
        return c.databaseName();
    // A server database has no folder on this computer: the installation's edition folder,
    // the launcher's, stands for it (never the folder the program happens to run in).
    return ArchivoBaseEdicion(EdicionInstalacion());
}

QString ObtenerTipoPrograma(Connection &c)
{
    const Recordset rs = c.query(
        QStringLiteral("Select tipo_programa from opciones where tipo_programa is not null"));
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("tipo_programa"));
}

bool ComprobarNombreBaseDatos(const QString &archivoBaseDatos)
{
    return QFileInfo(archivoBaseDatos).completeBaseName().toLower() != QLatin1String("hosteleria");
}

void CambiarAFastFood(Connection &c)
{
    c.execute(QStringLiteral("update opciones set tipo_programa = ?"),
              {QStringLiteral("FASTFOOD")});
    Globales().TipoPrograma = QStringLiteral("FASTFOOD");
}

bool CarpetaProgramaLocal(const QString &carpeta)
{
    const QStorageInfo storage(carpeta);
    if (!storage.isValid())
        return false;
    return !SistemaArchivosDeRed(storage.fileSystemType());
}

bool ComprobarPrimeraEjecucion(bool filaEncontrada)
{
    if (filaEncontrada)
        return true;
    GlobalesPrincipal &g = Globales();
    // Read again should the connection be lost under it; false when it could not be read, or
    // the program is ending.
    const auto tieneFila = [&](Recordset &rs) {
        ErrorTrap trap;
        bool leida = false;
        if (trap.run([&] {
                leida = PasoArranque(QStringLiteral("ComprobarPrimeraEjecucion"), [&] {
                    rs = Conexion().query(
                        QStringLiteral(
                            "Select identificador from opciones where identificador = ?"),
                        {g.Identificador1});
                });
            }))
            return leida;
        trap.logIfPending(QStringLiteral("**Error Nro:  6"));
        return false;
    };
    Recordset rs;
    if (!tieneFila(rs) || !rs.isEmpty())
        return true;
    // The first-run set-up program writes this computer's row. It asks the user, so the wait
    // lasts as long as it runs; the status window keeps painting meanwhile.
    if (EjecutarPrograma(QStringLiteral("Tulvena.exe")))
        EsperarFinPrograma(QStringLiteral("Tulvena"), EsperaSinLimite, VentanaEstado());
    if (Platform::current().ending())
        return false;
    // Without its row the computer has no company, no login switch and no language of its
    // own: it would open the menu in management mode to anyone. The user is told how to add
    // the row, and nothing is changed until it is there.
    if (tieneFila(rs) && rs.isEmpty()) {
        const QString edicion = g.TipoPrograma.isEmpty() ? EdicionInstalacion() : g.TipoPrograma;
        Platform::current().dialogs().error(TextoSinFilaEquipo(g.Identificador1, edicion),
                                            QStringLiteral("Principal"));
        Platform::current().endProgram(1);
        return false;
    }
    if (!PasoArranque(QStringLiteral("ComprobarPrimeraEjecucion"), [&] {
            ActualizarEliminarDatos(Conexion());
            CargarVariablesGlobales(Conexion(), g);
        }))
        return false;
    dejarCorrerMensajes();
    return true;
}

void GuardarPosicionMenu(Connection &c, const QString &identificador1, const QRect &menuTwips)
{
    ErrorTrap trap;
    Recordset rs;
    if (!trap.run([&] { rs = c.query(QStringLiteral("Select identificador from Entradas")); })) {
        trap.logIfPending(QStringLiteral("**Error Nro: 15"));
        return;
    }
    if (rs.isEmpty())
        return;
    // The computer's own row when it has one, else the first.
    QVariant clave = rs.value(QStringLiteral("identificador"));
    if (rs.find(QStringLiteral("identificador"), identificador1))
        clave = rs.value(QStringLiteral("identificador"));
    trap.run([&] {
        const QString where = clave.isNull() ? QStringLiteral("identificador is null")
                                             : QStringLiteral("identificador = ?");
        QVariantList values{double(menuTwips.left() + menuTwips.width()),
                            double(menuTwips.top() + menuTwips.height())};
        if (!clave.isNull())
            values << clave;
        c.execute(QStringLiteral("update Entradas set posx = ?, posy = ? where ") + where, values);
    });
}

PantallasArranque PantallasArranque::Principal()
{
    PantallasArranque p;
    p.cargarDatosLogin = [] {
        CargarEmpleados(Conexion(), Globales());
        CargarOpcionColorPanel(Conexion(), Globales());
    };
    p.login = [] {
        frmClave1024 clave;
        clave.showModal();
    };
    p.menu = []() -> Form * {
        // The menu lives until the program ends; it goes before the application object.
        static bool hooked = false;
        if (!hooked) {
            qAddPostRoutine([] { g_menu.reset(); });
            hooked = true;
        }
        g_menu = std::make_unique<Index21024>();
        g_menu->showModeless();
        return g_menu.get();
    };
    return p;
}

void LiberarPantallasArranque()
{
    g_menu.reset();
    g_estado.reset();
}

FinArranque Main(const PantallasArranque &pantallas)
{
    Platform &platform = Platform::current();
    GlobalesPrincipal &g = Globales();
    QApplication::setApplicationName(QStringLiteral("Principal"));

    // 1. Status window (gone before the application object is).
    static bool hooked = false;
    if (!hooked) {
        qAddPostRoutine([] { g_estado.reset(); });
        hooked = true;
    }
    g_estado = std::make_unique<frmInfo>();
    g_estado->ctl<QLabel>(QStringLiteral("Label1"))
        ->setText(QStringLiteral("Estableciendo conexion con la base de datos..."));
    g_estado->showModeless();
    g_estado->repaint();

    // 2. The date format is the programs' own business (dd/MM/yyyy in every date text they
    // write); the computer's settings are left alone.

    // Each step that reads or writes runs again should the connection be lost under it; false
    // when it could not be opened again (the connection-loss notice has ended the program).
    const DesenlaceToque::Arrancando arrancando;
    const auto paso = [](const char *donde, const std::function<void()> &accion) {
        return PasoArranque(QLatin1String(donde), accion);
    };
    bool baseEnUso = false;
    QString motivoActualizacion;
    try {
        // 3. Connect.
        AbrirConexion();
        if (!conectado())
            return FinArranque::Terminado;

        // 4, 5, 6. Edition from the database folder, else from Opciones.
        g.TipoPrograma = TipoProgramaPorCarpeta(ArchivoBaseDatosEdicion(Conexion()));
        if (g.TipoPrograma != QLatin1String("COPAS") && g.TipoPrograma != QLatin1String("FASTFOOD")
            && g.TipoPrograma != QLatin1String("RESTAURANTE")) {
            if (!paso("ObtenerTipoPrograma",
                      [&] { g.TipoPrograma = ObtenerTipoPrograma(Conexion()); }))
                return FinArranque::Terminado;
        }
        dejarCorrerMensajes();

        // 7. Data-source repair after a year-end archive.
        if (ComprobarNombreBaseDatos(Conexion().databaseName())) {
            QString error;
            if (!ModificarDSN(Conexion(), &error))
                GrabarError(QStringLiteral("ModificarDSN"), error);
            dejarCorrerMensajes();
            AbrirConexion();
            if (!conectado())
                return FinArranque::Terminado;
        }

        // 8. A client computer keeps its open sales in its own reports database.
        if (BaseDatosEnOtroEquipo(Conexion()))
            CrearTablasTemporalesLocales();

        // 9. Operating system.
        g.VersionSO = QSysInfo::prettyProductName();

        // 10. Identity.
        const IdentidadPrograma identidad = IdentidadDesdeCache();
        g.Identificador1 = identidad.Identificador1;
        g.Identificador2 = identidad.Identificador2;
        g.IdentificadorTerminal = identidad.IdentificadorTerminal();
        dejarCorrerMensajes();

        // 11. The program folder must be on this computer.
        if (!CarpetaProgramaLocal(platform.programFolder())) {
            platform.dialogs().information(QStringList{
                platform.programFolder(),
                QString(),
                QStringLiteral("Para utilizar la aplicacion en red es necesario instalar"),
                QStringLiteral("en cada ordenador y configurar la base de datos central"),
                QStringLiteral("Para cualquier consulta pongase en contacto con"),
                QStringLiteral("el servicio tecnico de %1 (%2)")
                    .arg(NombreFabricante(), frmAvisoConexion::correoSoporte())}
                                               .join(QLatin1Char('\n')));
            platform.endProgram(0);
            return FinArranque::Terminado;
        }

        // 12. Connect again.
        AbrirConexion();
        if (!conectado())
            return FinArranque::Terminado;

        // 13. Schema upgrade, sharing one copy of the database. A copy killed half-way (by a
        // power cut or a kill) left its temporary file behind: it goes first.
        for (const QString &carpeta :
             {platform.programFolder(),
              QDir(platform.programFolder()).filePath(QStringLiteral("fotos"))})
            BorrarCopiasInterrumpidas(carpeta);
        {
            // The upgrade's steps make each change only where the catalogue lacks it: run again
            // after a loss, it mends what the loss left half-way.
            ResultadoActualizacion r;
            if (!paso("ActualizarAlArrancar", [&] {
                    r = ActualizarAlArrancar(Conexion(), {g.TipoPrograma, g.Identificador1});
                }))
                return FinArranque::Terminado;
            RegistrarAplazados(r);
            // What was left waits for the next start, and this one goes on. Should a later
            // step fail now, it is for what the other computer holds (the lock itself, or a
            // table the upgrade could not add yet): the user is told that.
            baseEnUso = r.enUso;
            // Or for a change the upgrade could not make, or a step it put off, for a reason of
            // the database's own (a full disk): that is what is told.
            motivoActualizacion = r.cambioFallido;
            for (const QString &motivo : std::as_const(r.motivos))
                if (motivoActualizacion.isEmpty())
                    motivoActualizacion = motivo;
        }

        // 14, 15. Terminal and settings of the run.
        // The settings load takes the terminal row's date from the registration, which has
        // just read the row, when it left the row as it was.
        std::optional<QString> fecha;
        bool filaEquipo = false;
        if (!paso("RegistrarTerminal", [&] { fecha = RegistrarTerminal(Conexion(), g); })
            || !paso("CargarVariablesGlobales",
                     [&] { filaEquipo = CargarVariablesGlobales(Conexion(), g, fecha); }))
            return FinArranque::Terminado;

        // 16.
        if (g.CajaFastFood == 1 && g.TipoPrograma == QLatin1String("RESTAURANTE")
            && !paso("CambiarAFastFood", [] { CambiarAFastFood(Conexion()); }))
            return FinArranque::Terminado;

        // 17. Connect again, now that the upgrade is done: a new connection object on a new
        // session. On a server the new object carries on the old one's session, made new,
        // rather than logging in again (AbrirConexion); the old object is closed either way.
        dejarCorrerMensajes(2);
        AbrirConexion();
        if (!conectado())
            return FinArranque::Terminado;

        // 18, 19. The settings load has just read this computer's row, when there is one;
        // nothing since removes a row of Opciones (step 16 changes a column of every row).
        if (!ComprobarPrimeraEjecucion(filaEquipo) || platform.ending())
            return FinArranque::Terminado;
        g.ArchivoBaseDatos = Conexion().databaseName();

        // 20, 21.
        if (pantallas.cargarDatosLogin && !paso("CargarDatosLogin", pantallas.cargarDatosLogin))
            return FinArranque::Terminado;
        if (!paso("BuscarActualizacionesActivado", [&] {
                g.BuscarActualizaciones = BuscarActualizacionesActivado(
                    Conexion(), g.Identificador1 + g.Identificador2);
            }))
            return FinArranque::Terminado;
        g.LanzarActualizador = true;
        dejarCorrerMensajes(2);

        // 22. The launcher is no longer needed.
        ErrorTrap ignorar;
        ignorar.run([&] { platform.programControl().TerminarPrograma(QStringLiteral("Merlux")); });

        // 23. Login, or management mode.
        if (g.PedirContraseña) {
            if (pantallas.login)
                pantallas.login();
            // The login's exit ends the program.
            if (platform.ending())
                return FinArranque::Terminado;
        } else {
            g.UsuarioActivo = 0;
            if (!paso("EmpleadoTerminal", [&] {
                    Grabacion_BD().Update_BD_Local(Conexion(),
                                                   QStringLiteral("opciones_terminal"),
                                                   QList<Campo>{{QStringLiteral("empleado"), 0}},
                                                   QString(),
                                                   {QStringLiteral("identificador = ?"),
                                                    {g.Identificador1 + g.Identificador2}});
                }))
                return FinArranque::Terminado;
        }

        // 24.
        if (!paso("ComprobarDatosImpresion", [] { ComprobarDatosImpresion(Conexion()); }))
            return FinArranque::Terminado;
        dejarCorrerMensajes(3);
        if (!paso("CorregirSecuenciaImpresoras", [] { CorregirSecuenciaImpresoras(Conexion()); }))
            return FinArranque::Terminado;

        // 25, 26. The menu's load runs again by itself after a loss.
        if (pantallas.menu) {
            if (Form *menu = pantallas.menu()) {
                const int t = Platform::TwipsPerPixel;
                const QRect sitio(
                    menu->x() * t, menu->y() * t, menu->width() * t, menu->height() * t);
                if (!paso("GuardarPosicionMenu",
                          [&] { GuardarPosicionMenu(Conexion(), g.Identificador1, sitio); }))
                    return FinArranque::Terminado;
            }
        }
        return FinArranque::Menu;
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const DbError *>(&e);
        QString why = dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
        // A lock held by another computer is no fault of the database's: say so.
        if (dbError
            && (baseEnUso || (ConexionSlot() && ConexionSlot()->dialect().isLockConflict(why))))
            why = TextoBaseEnUso();
        // A table or column the upgrade could not add: why it could not.
        else if (dbError && !motivoActualizacion.isEmpty() && ConexionSlot()
                 && ConexionSlot()->dialect().isMissingObject(why))
            why = motivoActualizacion;
        why = ExplicarFallo(why);
        // The log's last line says why the program ends.
        GrabarError(QStringLiteral("Main"), why);
        platform.dialogs().error(
            QStringLiteral("No se ha podido iniciar el programa.\n\n%1").arg(why),
            QStringLiteral("Principal"));
        platform.endProgram(1);
        return FinArranque::Terminado;
    }
}
