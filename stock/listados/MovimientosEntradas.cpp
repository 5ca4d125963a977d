#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

namespace {

void poner(Fila &fila, const detail::Producto &p)
{
    if (!p.existe)
        return;
    fila.productoExiste = true;
    fila.setProducto(p.nombre);
    // The product's unit cost of today, not the cost of the note's line.
    fila.setValor(p.coste.value_or(0), Fila::FormatoValor::Numero);
}

// Columns: product code, quantity, date, and the order number where there is one. Each row
// takes its product from `productos` when it can; the rows whose product only the database can
// tell go to `preguntar`.
void leer(Connection &c,
          const QString &sql,
          const QVariantList &valores,
          detail::Fechas &fechas,
          detail::Comunes &textos,
          const detail::Productos &productos,
          QList<Fila> &filas,
          QList<std::pair<qsizetype, QString>> &preguntar)
{
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        const QVariant cantidad = r.value(1);
        if (!cantidad.isNull())
            fila.setCantidad(FieldValue::number(cantidad, 0));
        fila.fecha = fechas.fecha(r, 2);
        fila.setTipo(textos.comun(QStringLiteral("Entrada")));
        fila.setDocumento(textos.comun(r.fieldCount() > 3 ? QStringLiteral("Pedido Nº")
                                                                + FieldValue::text(r.value(3))
                                                          : QStringLiteral("Entrada Directa")));
        const QString codigo = r.text(0);
        if (const detail::Producto *p = productos.leido(codigo))
            poner(fila, *p);
        else
            preguntar.append({filas.size() - 1, codigo});
        return true;
    });
}

} // namespace

QList<Fila> CargarEntradas(Connection &c, const Filtro &f)
{
    const bool porProducto = !f.producto.isEmpty();
    detail::Productos productos(c);
    // With no product chosen the rows name many: all are read first, and each row is made
    // whole as it streams in.
    if (!porProducto)
        productos.leerTodos();
    detail::Fechas fechas;
    detail::Comunes textos;
    QList<Fila> filas;
    QList<std::pair<qsizetype, QString>> preguntar;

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
    leer(c, sql, valores, fechas, textos, productos, filas, preguntar);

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
    leer(c, sql, valores, fechas, textos, productos, filas, preguntar);

    for (const auto &[i, codigo] : std::as_const(preguntar))
        poner(filas[i], productos.buscar(codigo));
    return filas;
}

} // namespace Movimientos
