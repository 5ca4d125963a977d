#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

QList<Fila> cargarVentas(Connection &c, const Filtro &f)
{
    // A sale whose zone has no room row is still a sale: its zone reads empty.
    QString sql = QStringLiteral(
        "select detalle_factura.num_factura, detalle_factura.codigo, detalle_factura.unidades, "
        "cabecera_factura.fecha, salones.nombre from cabecera_factura "
        "inner join detalle_factura on cabecera_factura.numero = detalle_factura.num_factura "
        "left join salones on salones.codigo = cabecera_factura.zona_venta "
        "where cabecera_factura.fecha >= ? and cabecera_factura.fecha < ? "
        "and detalle_factura.menu = ?");
    QVariantList valores = detail::rango(f);
    valores << false;
    if (!f.producto.isEmpty()) {
        // Sale lines carry the code as a number: another code has no sale line.
        bool ok = false;
        const qint64 codigo = f.producto.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        sql += QStringLiteral(" and detalle_factura.codigo = ?");
        valores << codigo;
    }
    sql += QStringLiteral(" order by cabecera_factura.fecha desc");

    // The rows are built in place; their products are read once the stream has ended.
    detail::Textos textos;
    QList<Fila> filas;
    QList<std::optional<qint64>> codigos;
    QHash<QString, QString> tipos;
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        fila.fecha = textos.fecha(r, 3);
        if (!r.value(2).isNull())
            fila.cantidad = FieldValue::number(r.value(2), 0);
        // A few zones sell everything: one kind text each.
        const QString zona = FieldValue::text(r.value(4));
        auto tipo = tipos.constFind(zona);
        if (tipo == tipos.constEnd())
            tipo = tipos.insert(zona, QStringLiteral("Venta / zona = ") + zona);
        fila.tipo = *tipo;
        fila.documento = QStringLiteral("V. Nro. ") + FieldValue::text(r.value(0));
        codigos << (r.value(1).isNull() ? std::nullopt
                                        : std::optional<qint64>(r.value(1).toLongLong()));
        return true;
    });

    detail::Productos productos(c);
    for (int i = 0; i < filas.size(); ++i) {
        Fila &fila = filas[i];
        fila.textoFecha = textos.textoFecha(fila.fecha);
        if (fila.cantidad)
            fila.textoCantidad = textos.numero(*fila.cantidad);
        const std::optional<qint64> &codigo = codigos.at(i);
        const detail::Producto &p = productos.buscar(codigo ? QString::number(*codigo) : QString());
        if (p.existe) {
            fila.productoExiste = true;
            fila.producto = p.nombre;
            // The cost is cut to two decimals before it is multiplied.
            fila.valor = p.costeDos * fila.cantidad.value_or(0);
            fila.textoValor = textos.fijo(*fila.valor, 2);
        }
    }
    return filas;
}

} // namespace Movimientos
