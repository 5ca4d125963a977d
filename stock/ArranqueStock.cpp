#include "ArranqueStock.h"

#include "ComputerSettings.h"
#include "Conexion.h"
#include "DbError.h"
#include "DesenlaceToque.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "GlobalesStock.h"
#include "Identidad.h"
#include "ListadosStock.h"
#include "Platform.h"
#include "ProgramControl.h"
#include "SingleInstanceLock.h"
#include "VariablesIniciales.h"
#include "frmMenu.h"

#include <QApplication>
#include <QDir>

#include <memory>
#include <utility>

namespace {

std::unique_ptr<SingleInstanceLock> g_unaCopia;
std::unique_ptr<frmMenu> g_menu;

Form *mostrarMenu()
{
    static bool hooked = false;
    if (!hooked) {
        qAddPostRoutine([] { g_menu.reset(); });
        hooked = true;
    }
    g_menu = std::make_unique<frmMenu>();
    g_menu->showModeless();
    return g_menu.get();
}

// Stock starts without the connection-loss notice: a source that will not open (after one
// retry at once) is told, and the program ends. (A connection the server loses later is
// reopened, or ends in the notice, as in every program: RecuperarConexion.)
bool conectar()
{
    auto &slot = ConexionSlot();
    std::unique_ptr<Connection> anterior = std::exchange(slot, std::make_unique<Connection>());
    if (anterior)
        slot->takeLostSessions(*anterior);
    anterior.reset();
    if (AbrirOrigen(*slot, QStringLiteral("AbrirConexion"))
        || AbrirOrigen(*slot, QStringLiteral("AbrirConexion")))
        return true;
    Platform &platform = Platform::current();
    const QString motivo = ExplicarFalloApertura(*slot);
    GrabarError(QStringLiteral("AbrirConexion"), motivo);
    platform.dialogs().error(
        QStringLiteral("No se ha podido conectar con la base de datos.\n\n%1").arg(motivo),
        QStringLiteral("Stock"));
    platform.endProgram(1);
    return false;
}

bool esEdicionSinTiendas(const QString &tipoPrograma)
{
    const QString t = tipoPrograma.toUpper();
    return t == QLatin1String("RESTAURANTE") || t == QLatin1String("COPAS")
           || t == QLatin1String("FASTFOOD");
}

} // namespace

void ObtenerProductoHechoEn(Connection &c, qint64 codigo, QString &lugar, QString &nombre)
{
    lugar.clear();
    nombre.clear();
    if (codigo <= -1)
        return;
    const Recordset rs
        = c.query(QStringLiteral("Select nombre, hechoen from productos where codigo = ?"),
                  {QString::number(codigo)});
    if (rs.isEmpty())
        return;
    const QVariant hechoEn = rs.value(QStringLiteral("hechoen"));
    lugar = !hechoEn.isNull() && hechoEn.toLongLong() == 1 ? QStringLiteral("Barra")
                                                           : QStringLiteral("Cocina");
    nombre = rs.text(QStringLiteral("nombre"));
}

FinArranqueStock MainStock(const std::function<Form *()> &menu)
{
    Platform &platform = Platform::current();
    GlobalesStock &g = GlobalesDeStock();
    RegistrarEntornoStock();
    QApplication::setApplicationName(QStringLiteral("Stock"));

    // 1. Only beside Principal.
    if (!platform.programControl().ProgramaActivo(QStringLiteral("Principal"))) {
        platform.endProgram(0);
        return FinArranqueStock::Terminado;
    }

    // What a loss meets during the start is run again, not told (PasoArranque).
    const DesenlaceToque::Arrancando arrancando;
    try {
        // 2, 3. Identity: part 1 live, part 2 from the launcher's cache.
        const IdentidadPrograma identidad = IdentidadStock();
        g.Identificador1 = identidad.Identificador1;
        g.Identificador2 = identidad.Identificador2;

        // 4. One copy per user; the lock goes with the program.
        auto lock = std::make_unique<SingleInstanceLock>(platform.runtimeFolder(),
                                                         QStringLiteral("Stock"));
        if (!lock->tryLock()) {
            platform.endProgram(0);
            return FinArranqueStock::Terminado;
        }
        g_unaCopia = std::move(lock);

        // 5. The connection, with the data source's own password.
        if (!conectar())
            return FinArranqueStock::Terminado;

        // 6 to 10: reads alone, read again whole should the connection be lost under them.
        const bool leidos = PasoArranque(QStringLiteral("MainStock"), [&] {
            Connection &c = Conexion();
            // 6, 7. Edition and store.
            const VariablesIniciales variables(g.Identificador2);
            g.TipoPrograma = variables.Tipo_Programa(c);
            if (esEdicionSinTiendas(g.TipoPrograma)) {
                g.CodigoTienda.clear();
                g.TipoTienda.clear();
            } else {
                const ComputerSettings equipo = platform.computerSettings();
                g.CodigoTienda = equipo.LeerDato(QStringLiteral("tienda"), 1);
                g.TipoTienda = equipo.LeerDato(QStringLiteral("tienda"), 2);
            }

            // 8. This computer's settings.
            const Recordset opciones
                = c.query(QStringLiteral("Select numDecimales, Tipo_Programa, Idioma, rutafotos "
                                         "from Opciones where identificador = ?"),
                          {g.Identificador1});
            if (!opciones.isEmpty()) {
                g.NumeroDecimales = opciones.integer(QStringLiteral("numDecimales"), 0);
                g.TipoPrograma = opciones.text(QStringLiteral("Tipo_Programa"));
                g.Idioma = opciones.isNull(QStringLiteral("Idioma"))
                               ? QStringLiteral("CASTELLANO")
                               : opciones.text(QStringLiteral("Idioma"));
                g.RutaFotos = opciones.isNull(QStringLiteral("rutafotos"))
                                  ? QDir(platform.programFolder()).filePath(QStringLiteral("fotos"))
                                        + QLatin1Char('/')
                                  : opciones.text(QStringLiteral("rutafotos"));
            }

            // 9, 10. The terminal's scheme and employee.
            g.IdColor = variables.id_color(c);
            g.EmpleadoActual = ObtenerEmpleadoTerminal(c, g.Identificador1 + g.Identificador2);
        });
        if (!leidos)
            return FinArranqueStock::Terminado;
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const DbError *>(&e);
        const QString why
            = ExplicarFallo(dbError ? dbError->message() : QString::fromLocal8Bit(e.what()));
        // The log's last line says why the program ends.
        GrabarError(QStringLiteral("MainStock"), why);
        platform.dialogs().error(
            QStringLiteral("No se ha podido iniciar el programa.\n\n%1").arg(why),
            QStringLiteral("Stock"));
        platform.endProgram(1);
        return FinArranqueStock::Terminado;
    }

    // 11. The menu; the program lives on it.
    (menu ? menu : mostrarMenu)();
    return FinArranqueStock::Menu;
}

void LiberarStock()
{
    // The internal store may have hidden the task bar; the desktop keeps it after we end.
    BarraTareas::Restaurar();
    g_menu.reset();
    ConexionSlot().reset();
    g_unaCopia.reset();
}
