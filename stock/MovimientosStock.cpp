/*
 * Helpers for the stock movement listings: a per-connection product cache, the date range of a
 * filter, reading dates from query values, and rounding costs.
 */
#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos::detail {

const Producto &Productos::buscar(const QString &codigo)
{
    // Codes are cached even when the product does not exist, so each code is queried at most once.
    // An empty code stores a Producto with existe false without asking the database.
    auto it = m_leidos.find(codigo);
    if (it != m_leidos.end())
        return *it;
    Producto p;
    if (!codigo.isEmpty()) {
        const Recordset rs = m_c.query(
            QStringLiteral("select nombre, coste, hechoen from productos where codigo = ?"),
            {codigo});
        if (!rs.isEmpty()) {
            p.existe = true;
            p.nombre = rs.text(QStringLiteral("nombre")).trimmed();
            const QVariant coste = rs.value(QStringLiteral("coste"));
            // A null cost keeps the Producto's default instead of becoming 0.
            if (!coste.isNull())
                p.coste = FieldValue::number(coste, 0);
            p.hechoEn = rs.value(QStringLiteral("hechoen"));
        }
    }
    return *m_leidos.insert(codigo, p);
}

QVariantList rango(const Filtro &f)
{
    // The end moves to the next day so that a range ending before it covers all of `hasta`'s day:
    // days 1 to 3 give 1 and 4.
    return {f.desde, f.hasta.addDays(1)};
}

QDateTime fecha(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // Other values are read as text; the first 19 characters hold the date and time to the second,
    // so any fraction is dropped. Text in another layout gives an invalid date.
    return QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString textoFecha(const QDateTime &d)
{
    return d.isValid() ? Formats::generalDate(d) : QString();
}

double costeDosDecimales(double coste)
{
    const Formats f = Platform::current().formats();
    // Rounds by formatting with two decimals in the platform's formats and reading the result
    // back; text that cannot be read back gives 0.
    return f.toNumber(f.fixed(coste, 2, false)).value_or(0);
}

} // namespace Movimientos::detail
