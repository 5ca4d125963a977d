#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

namespace {

struct LeidaEntrada
{
    Fila fila;
    QString codigo;
};

// Columns: product code, quantity, date, and the order number where there is one.
void leer(Connection &c,
          const QString &sql,
          const QVariantList &valores,
          detail::Fechas &fechas,
          detail::Comunes &textos,
          QList<LeidaEntrada> &leidas)
{
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        LeidaEntrada l;
        l.codigo = FieldValue::text(r.value(0));
        if (!r.value(1).isNull())
            l.fila.setCantidad(FieldValue::number(r.value(1), 0));
        l.fila.fecha = fechas.fecha(r, 2);
        l.fila.setTipo(textos.comun(QStringLiteral("Entrada")));
        l.fila.setDocumento(textos.comun(r.fieldCount() > 3 ? QStringLiteral("Pedido Nº")
                                                                  + FieldValue::text(r.value(3))
                                                            : QStringLiteral("Entrada Directa")));
        leidas << std::move(l);
        return true;
    });
}

} // namespace

QList<Fila> CargarEntradas(Connection &c, const Filtro &f)
{
    const bool porProducto = !f.producto.isEmpty();
    detail::Fechas fechas;
    detail::Comunes textos;
    QList<LeidaEntrada> leidas;

    QString sql
        = QStringLiteral("select detalle_entrada.producto, detalle_entrada.unidades, %1, "
                         "cabecera_entrada.cod from detalle_entrada inner join cabecera_entrada "
                         "on detalle_entrada.pedido = cabecera_entrada.cod "
                         "where cabecera_entrada.fecha >= ? and cabecera_entrada.fecha < ?")
              .arg(c.dialect().dateTimeText(QStringLiteral("cabecera_entrada.fecha")));
    QVariantList valores = detail::rango(f);
    if (porProducto) {
        sql += QStringLiteral(" and detalle_entrada.producto = ?");
        valores << f.producto;
    }
    sql += QStringLiteral(" order by cabecera_entrada.fecha desc");
    leer(c, sql, valores, fechas, textos, leidas);

    // Goods taken in without an order.
    sql = QStringLiteral("select codigo, cantidad, %1 from historicostock "
                         "where tipo = ? and descripciontipo = ? and fecha >= ? and fecha < ?")
              .arg(c.dialect().dateTimeText(QStringLiteral("fecha")));
    valores = QVariantList{1, 1} + detail::rango(f);
    if (porProducto) {
        sql += QStringLiteral(" and codigo = ?");
        valores << f.producto;
    }
    // The column itself, named whole: the date's text is named alike.
    sql += QStringLiteral(" order by historicostock.fecha desc");
    leer(c, sql, valores, fechas, textos, leidas);

    detail::Productos productos(c);
    QList<Fila> filas;
    filas.reserve(leidas.size());
    for (LeidaEntrada &l : leidas) {
        Fila &fila = l.fila;
        const detail::Producto &p = productos.buscar(l.codigo);
        if (p.existe) {
            fila.productoExiste = true;
            fila.setProducto(p.nombre);
            // The product's unit cost of today, not the cost of the note's line.
            fila.setValor(p.coste.value_or(0), Fila::FormatoValor::Numero);
        }
        filas << std::move(fila);
    }
    return filas;
}

} // namespace Movimientos
