/*
 * Loads what the login screen needs from the database. At start-up it loads the active employees
 * as panel buttons and the employee-panel colour option into the shared GlobalesPrincipal. When a
 * choice is confirmed it reads an employee's or management's password straight from the tables.
 */
#include "Login.h"

#include "Connection.h"
#include "Globales.h"

void CargarEmpleados(Connection &c, GlobalesPrincipal &g)
{
    // Ordered by code, the order the buttons always came in; no password is read here.
    Recordset rs
        = c.query(QStringLiteral("select codigo, nombre, apellidos, foto, color from empleados "
                                 "where baja = ? order by codigo"),
                  {false});
    if (rs.isEmpty())
        return;
    // One slot more than there are rows: the loop fills the first RecordCount() slots, and the
    // last stays default-constructed as the closing empty record.
    QVector<DatosBotonPanel> empleados(rs.RecordCount() + 1);
    for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
        DatosBotonPanel &b = empleados[i];
        b.Codigo = rs.text(QStringLiteral("codigo"));
        b.Caption = rs.text(QStringLiteral("nombre")) + QLatin1Char(' ')
                    + rs.text(QStringLiteral("apellidos"));
        // A Null photo leaves Imagen empty; otherwise the file name is appended to the configured
        // photo folder.
        b.Imagen = rs.isNull(QStringLiteral("foto"))
                       ? QString()
                       : g.RutaFotos + rs.text(QStringLiteral("foto"));
        b.Color = rs.isNull(QStringLiteral("color"))
                      ? QStringLiteral("16777215")
                      : QString::number(rs.value(QStringLiteral("color")).toLongLong());
    }
    g.EmpleadosActivos = empleados;
}

void CargarOpcionColorPanel(Connection &c, GlobalesPrincipal &g)
{
    const Recordset rs
        = c.query(QStringLiteral("select DatoN from relaciones_fijas where indice = ?"),
                  {QStringLiteral("opcion_color_panel_empleados")});
    if (rs.isEmpty())
        return;
    const QVariant dato = rs.value(QStringLiteral("DatoN"));
    // Only a non-Null -1 turns the option on; 0, any other number or Null turns it off.
    g.ColorPanelEmpleados = !dato.isNull() && dato.toInt() == -1;
}

namespace Login {

std::optional<QString> ClaveEmpleadoActivo(Connection &c, int codigo)
{
    const Recordset rs
        = c.query(QStringLiteral("select clave, baja from empleados where codigo = ?"), {codigo});
    if (rs.isEmpty())
        return std::nullopt;
    // Only employees the panel would list (baja false) may log in.
    const QVariant baja = rs.value(QStringLiteral("baja"));
    // A Null baja counts as dismissed, as does any non-zero value.
    if (baja.isNull() || baja.toInt() != 0)
        return std::nullopt;
    return rs.text(QStringLiteral("clave"));
}

QString ClaveGerencia(Connection &c)
{
    const Recordset rs = c.query(QStringLiteral("select ClaveGerencia from VALORES_FIJOS"));
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("ClaveGerencia"));
}

} // namespace Login
