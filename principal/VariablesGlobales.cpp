#include "VariablesGlobales.h"

#include "AjustesGuardados.h"
#include "ComputerSettings.h"
#include "Connection.h"
#include "ErrorTrap.h"
#include "Globales.h"
#include "Mantenimiento.h"
#include "Platform.h"
#include "VariablesIniciales.h"
#include "Version.h"

#include <QDir>

namespace {

const QString kOpciones = QStringLiteral("Select * from opciones where identificador = ?");

} // namespace

bool CargarVariablesGlobales(Connection &c,
                             GlobalesPrincipal &g,
                             const std::optional<QString> &fechaActualizacion)
{
    Platform &platform = Platform::current();
    const QString fotosPorDefecto
        = QDir(platform.programFolder()).filePath(QStringLiteral("fotos")) + QLatin1Char('/');

    // This computer's row, read once for steps 1, 2 and 4 (a round trip each on a server):
    // in between the load writes only columns that those steps do not read (rutaFotos and
    // version). Should the first read fail, steps 2 and 4 each read it again, as on their own.
    ErrorTrap trap;
    Recordset fila;
    const bool leida = trap.run([&] { fila = c.query(kOpciones, {g.Identificador1}); });

    // 1. Each setting on its own: a missing column leaves its global.
    if (!leida)
        trap.logIfPending(QStringLiteral("**Error Nro:  1"));
    else if (!fila.isEmpty()) {
        const Recordset &rs = fila;
        trap.run([&] { g.CajaFastFood = rs.integer(QStringLiteral("CajaFastFood"), 0); });
        trap.run([&] { g.NombreTerminal = rs.text(QStringLiteral("Terminal")); });
        trap.run([&] {
            if (rs.isNull(QStringLiteral("rutaFotos"))) {
                g.RutaFotos = fotosPorDefecto;
                c.execute(
                    QStringLiteral("update opciones set rutaFotos = ? where identificador = ?"),
                    {g.RutaFotos, g.Identificador1});
            } else {
                g.RutaFotos = rs.text(QStringLiteral("rutaFotos"));
            }
        });
        trap.run([&] {
            const QString logo = rs.text(QStringLiteral("logo"));
            g.RutaLogo = logo.isEmpty() ? QString() : g.RutaFotos + logo;
        });
        trap.run([&] {
            const QString idioma = rs.text(QStringLiteral("Idioma"));
            g.Idioma = idioma.isEmpty() ? QStringLiteral("CASTELLANO") : idioma;
        });
        trap.run([&] {
            c.execute(QStringLiteral("update opciones set version = ? where identificador = ?"),
                      {VersionPrograma::actual().guardada(), g.Identificador1});
        });
        // The terminal's switch, read by its registration, stands in while this one is Null.
        trap.run([&] {
            g.AnimacionesActivas = AjustesGuardados::Animaciones(
                rs.value(QStringLiteral("animacioncaja")), g.AnimacionesActivas);
        });
    }

    // 2. Company name and the login switch; a Null gives empty text and "no login".
    {
        const Recordset rs = leida ? fila : c.query(kOpciones, {g.Identificador1});
        if (!rs.isEmpty()) {
            g.NombreEmpresa = rs.text(QStringLiteral("nombre"));
            g.PedirContraseña
                = AjustesGuardados::Activo(rs.value(QStringLiteral("pedircontraseña")));
        }
    }

    // 3. The management password and its switch.
    {
        g.ClaveGerencia.clear();
        const Recordset rs = c.query(QStringLiteral("select * from valores_fijos"));
        if (rs.isEmpty()) {
            g.PedirClaveGerencia = false;
        } else {
            g.ClaveGerencia = rs.text(QStringLiteral("ClaveGerencia"));
            g.PedirClaveGerencia
                = AjustesGuardados::Activo(rs.value(QStringLiteral("pedirClaveGerencia")));
        }
    }

    // 4. The edition of the run is this computer's; the per-computer setting fills a Null.
    {
        ErrorTrap trap4;
        Recordset rs = fila;
        if (!leida && !trap4.run([&] { rs = c.query(kOpciones, {g.Identificador1}); }))
            trap4.logIfPending(QStringLiteral("**Error Nro:  2"));
        else if (!rs.isEmpty()) {
            trap4.run([&] {
                if (rs.isNull(QStringLiteral("Tipo_Programa"))) {
                    const QString edicion
                        = platform.computerSettings().LeerDato(QStringLiteral("Programa"), 1);
                    c.execute(QStringLiteral(
                                  "update opciones set Tipo_Programa = ? where identificador = ?"),
                              {edicion, g.Identificador1});
                    g.TipoPrograma = edicion;
                } else {
                    g.TipoPrograma = rs.text(QStringLiteral("Tipo_Programa"));
                }
            });
        }
    }

    // 6. Promotions.
    g.PromocionesActivas = false;
    if (g.TipoPrograma == QLatin1String("FASTFOOD")) {
        g.PromocionesActivas
            = !c.query(QStringLiteral("Select basexmenu from seccion where basexmenu = -1"))
                   .isEmpty();
    } else if (g.TipoPrograma == QLatin1String("COPAS")) {
        g.PromocionesActivas = true;
        AñadirListadoPromociones(c);
    }

    // 7. The report entries of every edition.
    AñadirListadoGastos(c);
    AñadirListadoPedidosCocina(c);

    // 8. The terminal's colour scheme.
    g.IdColor = VariablesIniciales(g.Identificador2).id_color(c);

    // 9. The terminal's last update, unless the caller has just read it.
    if (fechaActualizacion)
        g.FechaActualizacion = *fechaActualizacion;
    else
        CargarFechaActualizacion(c, g);
    return leida && !fila.isEmpty();
}

void CargarFechaActualizacion(Connection &c, GlobalesPrincipal &g)
{
    const Recordset rs = c.query(
        QStringLiteral("Select fechaactualizacion from opciones_terminal where identificador = ?"),
        {g.Identificador1 + g.Identificador2});
    if (!rs.isEmpty())
        g.FechaActualizacion = rs.text(QStringLiteral("fechaactualizacion"));
}
