/*
 * Registers this terminal in opciones_terminal at start-up and records program updates against its
 * row. The first start inserts a row sized to the screen, with the edition's initial colour. Later
 * starts read the animation switch and compare the stored version with the running one. When the
 * running version is newer, the new version, the tax line of the ticket and the TipoCaja cleanup
 * are written in one transaction.
 */
#include "RegistroTerminal.h"

#include "AjustesGuardados.h"
#include "Connection.h"
#include "Globales.h"
#include "Mantenimiento.h"
#include "Platform.h"

// Unknown or empty edition names fall through to scheme 0.
int ColorInicialEdicion(const QString &tipoPrograma)
{
    if (tipoPrograma == QLatin1String("FASTFOOD"))
        return 2;
    if (tipoPrograma == QLatin1String("COPAS"))
        return 4;
    if (tipoPrograma == QLatin1String("RESTAURANTE"))
        return 1;
    return 0;
}

std::optional<QString>
RegistrarTerminal(Connection &c, GlobalesPrincipal &g, const VersionPrograma &version)
{
    Platform &platform = Platform::current();
    // Stored as day/month/year text, the same format for both the insert and the update.
    const QString hoy = platform.clock().today().toString(QStringLiteral("dd/MM/yyyy"));
    const Recordset rs
        = c.query(QStringLiteral("Select AnimacionesActivas, version, fechaactualizacion from "
                                 "opciones_terminal where identificador = ?"),
                  {g.IdentificadorTerminal});
    if (rs.isEmpty()) {
        const QSize screen = platform.screenSize();
        // The screen size is stored in twips. The height loses 350 twips; for example, a
        // 1080-pixel height at 15 twips per pixel is stored as 16200 − 350 = 15850.
        c.execute(
            QStringLiteral(
                "insert into opciones_terminal (identificador, ColorPredefinido, Tipo_Letra, "
                "Aumento_X, Aumento_Y, version, fechaactualizacion, AnimacionesActivas, id_color) "
                "values (?, -1, 1, ?, ?, ?, ?, -1, ?)"),
            {g.IdentificadorTerminal,
             double(screen.width() * Platform::TwipsPerPixel),
             double(screen.height() * Platform::TwipsPerPixel - 350),
             version.guardada(),
             hoy,
             ColorInicialEdicion(g.TipoPrograma)});
        // The switch of the run is the row's, the new row's as much as a known one's.
        const QVariant animaciones = c.scalar(
            QStringLiteral(
                "select AnimacionesActivas from opciones_terminal where identificador = ?"),
            {g.IdentificadorTerminal});
        g.AnimacionesActivas = AjustesGuardados::Activo(animaciones);
        return std::nullopt;
    }

    // The terminal's own switch: this computer's, read next, goes before it once set.
    g.AnimacionesActivas = AjustesGuardados::Activo(rs.value(QStringLiteral("AnimacionesActivas")));
    // The stored version has no dots (see guardada), so it is re-dotted before comparing. For
    // example, "1123" becomes "11.2.3".
    const QString guardada = NormalizarVersion(rs.text(QStringLiteral("version")).trimmed());
    // Only a running version strictly newer than the stored one writes anything. An equal or older
    // one returns the row's date unchanged.
    if (!EsVersionNueva(version.comparada(), guardada))
        return rs.text(QStringLiteral("fechaactualizacion"));
    // The update's changes go with the version that marks them done, or none does.
    Transaction t(c);
    c.execute(QStringLiteral("update opciones_terminal set version = ?, fechaactualizacion = ? "
                             "where identificador = ?"),
              {version.guardada(), hoy, g.IdentificadorTerminal});
    c.execute(QStringLiteral("update DatosImpresion set contenido = ? where numlinea = 8"),
              {LineaImpuestosTicket()});
    c.execute(QStringLiteral("delete from relaciones_fijas where indice = ? and datoa = ?"),
              {QStringLiteral("TipoCaja"), g.Identificador1});
    t.commit();
    return std::nullopt;
}
