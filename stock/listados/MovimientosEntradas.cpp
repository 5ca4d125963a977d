#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

namespace {

// Columns: product code, quantity, date, the product (detail::columnasProducto), and the order
// number where there is one.
void leer(Connection &c,
          const QString &sql,
          const QVariantList &valores,
          detail::Fechas &fechas,
          detail::Comunes &textos,
          detail::ProductosDeFilas<QString> &productos,
          QList<Fila> &filas)
{
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        if (!r.value(1).isNull())
            fila.setCantidad(FieldValue::number(r.value(1), 0));
        fila.fecha = fechas.fecha(r, 2);
        fila.setTipo(textos.comun(QStringLiteral("Entrada")));
        fila.setDocumento(textos.comun(r.fieldCount() > 7 ? QStringLiteral("Pedido Nº")
                                                                + FieldValue::text(r.value(7))
                                                          : QStringLiteral("Entrada Directa")));
        // An empty code names no product, whatever code a product has.
        const QString codigo = r.text(0);
        if (codigo.isEmpty())
            return true;
        const detail::Producto &p = productos.de(codigo, r, 3);
        if (p.existe) {
            fila.productoExiste = true;
            fila.setProducto(p.nombre);
            // The product's unit cost of today, not the cost of the note's line.
            fila.setValor(p.coste.value_or(0), Fila::FormatoValor::Numero);
        }
        return true;
    });
}

} // namespace

QList<Fila> CargarEntradas(Connection &c, const Filtro &f)
{
    const bool porProducto = !f.producto.isEmpty();
    const QString producto = detail::columnasProducto(QStringLiteral("productos"));
    detail::Fechas fechas;
    detail::Comunes textos;
    detail::ProductosDeFilas<QString> productos;
    QList<Fila> filas;

    QString sql
        = QStringLiteral("select detalle_entrada.producto, detalle_entrada.unidades, %1, %2, "
                         "cabecera_entrada.cod from detalle_entrada inner join cabecera_entrada "
                         "on detalle_entrada.pedido = cabecera_entrada.cod "
                         "left join productos on productos.codigo = detalle_entrada.producto "
                         "where cabecera_entrada.fecha >= ? and cabecera_entrada.fecha < ?")
              .arg(c.dialect().dateTimeText(QStringLiteral("cabecera_entrada.fecha")), producto);
    QVariantList valores = detail::rango(f);
    if (porProducto) {
        sql += QStringLiteral(" and detalle_entrada.producto = ?");
        valores << f.producto;
    }
    sql += QStringLiteral(" order by cabecera_entrada.fecha desc");
    leer(c, sql, valores, fechas, textos, productos, filas);

    // Goods taken in without an order.
    sql = QStringLiteral("select historicostock.codigo, historicostock.cantidad, %1, %2 "
                         "from historicostock "
                         "left join productos on productos.codigo = historicostock.codigo "
                         "where historicostock.tipo = ? and historicostock.descripciontipo = ? "
                         "and historicostock.fecha >= ? and historicostock.fecha < ?")
              .arg(c.dialect().dateTimeText(QStringLiteral("historicostock.fecha")), producto);
    valores = QVariantList{1, 1} + detail::rango(f);
    if (porProducto) {
        sql += QStringLiteral(" and historicostock.codigo = ?");
        valores << f.producto;
    }
    // The column itself, named whole: the date's text is named alike.
    sql += QStringLiteral(" order by historicostock.fecha desc");
    leer(c, sql, valores, fechas, textos, productos, filas);
    return filas;
}

} // namespace Movimientos
