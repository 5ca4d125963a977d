#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

QList<Fila> cargarVentas(Connection &c, const Filtro &f)
{
    // A sale whose zone has no room row is still a sale: its zone reads empty.
    QString sql
        = QStringLiteral("select detalle_factura.num_factura, detalle_factura.codigo, "
                         "detalle_factura.unidades, %1, salones.nombre from cabecera_factura "
                         "inner join detalle_factura on cabecera_factura.numero = "
                         "detalle_factura.num_factura "
                         "left join salones on salones.codigo = cabecera_factura.zona_venta "
                         "where cabecera_factura.fecha >= ? and cabecera_factura.fecha < ? "
                         "and detalle_factura.menu = ?")
              .arg(c.dialect().dateTimeText(QStringLiteral("cabecera_factura.fecha")));
    QVariantList valores = detail::rango(f);
    valores << false;
    std::optional<qint64> producto;
    if (!f.producto.isEmpty()) {
        // Sale lines carry the code as a number: another code has no sale line.
        bool ok = false;
        producto = f.producto.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        sql += QStringLiteral(" and detalle_factura.codigo = ?");
        valores << *producto;
    }
    sql += QStringLiteral(" order by cabecera_factura.fecha desc");

    // The products are read first, so each row is made whole as it streams in: a year of sale
    // lines is not gone through a second time.
    detail::Productos productos(c);
    productos.leerAntes(producto);
    detail::Fechas fechas;
    QList<Fila> filas;
    QHash<QString, TextoComun> tipos;
    // The lines of one sale come together: their document and kind texts are made once and
    // shared.
    QVariant venta;
    TextoComun documento;
    QString zonaVenta;
    TextoComun tipoVenta;
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        const bool primera = filas.isEmpty();
        Fila &fila = filas.emplaceBack();
        fila.fecha = fechas.fecha(r, 3);
        const QVariant unidades = r.value(2);
        if (!unidades.isNull())
            fila.setCantidad(FieldValue::number(unidades, 0));
        const QVariant numero = r.value(0);
        if (primera || numero.typeId() != venta.typeId() || numero != venta) {
            venta = numero;
            documento = TextoComun(QStringLiteral("V. Nro. ") + FieldValue::text(numero));
        }
        fila.setDocumento(documento);
        const QString zona = FieldValue::text(r.value(4));
        if (primera || zona != zonaVenta) {
            // A few zones sell everything: one kind text each.
            auto tipo = tipos.constFind(zona);
            if (tipo == tipos.constEnd())
                tipo = tipos.insert(zona, TextoComun(QStringLiteral("Venta / zona = ") + zona));
            zonaVenta = zona;
            tipoVenta = *tipo;
        }
        fila.setTipo(tipoVenta);
        const QVariant codigo = r.value(1);
        if (codigo.isNull())
            return true;
        const detail::Producto &p = productos.buscar(codigo.toLongLong());
        if (p.existe) {
            fila.productoExiste = true;
            fila.setProducto(p.nombre);
            // The cost is cut to two decimals before it is multiplied.
            fila.setValor(p.costeDos() * fila.cantidad().value_or(0),
                          Fila::FormatoValor::DosDecimales);
        }
        return true;
    });
    return filas;
}

} // namespace Movimientos
