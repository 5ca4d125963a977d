/*
 * Turns stored settings into yes/no values. The menu-animation switch is taken from a per-computer
 * value, falling back to a per-terminal one, and both are fetched in a single query.
 */
#include "AjustesGuardados.h"

#include "Connection.h"

namespace AjustesGuardados {

bool Activo(const QVariant &valor)
{
    if (valor.isNull())
        return false;
    if (valor.typeId() == QMetaType::QString) {
        bool numero = false;
        // Trimming first means " 0 " counts as the number 0 (no), while "abc" is not a number and
        // is yes because it is not blank.
        const double d = valor.toString().trimmed().toDouble(&numero);
        return numero ? d != 0 : !valor.toString().trimmed().isEmpty();
    }
    return valor.toDouble() != 0;
}

bool Animaciones(const QVariant &delEquipo, bool delTerminal)
{
    return delEquipo.isNull() ? delTerminal : Activo(delEquipo);
}

bool LeerAnimaciones(Connection &c, const QString &identificador1, const QString &terminal)
{
    const Recordset rs = c.query(
        QStringLiteral("select (select animacioncaja from opciones where identificador = ?) as "
                       "equipo, (select AnimacionesActivas from opciones_terminal where "
                       "identificador = ?) as terminal"),
        {identificador1, terminal});
    return Animaciones(rs.value(QStringLiteral("equipo")),
                       Activo(rs.value(QStringLiteral("terminal"))));
}

} // namespace AjustesGuardados
