#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

QList<Fila> CargarGrid(Connection &c, const Filtro &f, int tipoMovimiento)
{
    // Each row brings the product it moves and the elaborated product it was moved for, each
    // found by its number's digits as a code.
    QString sql = QStringLiteral(
                      "select %1, stockconsumointerno.codigoproducto, "
                      "stockconsumointerno.cantidadentrada, stockconsumointerno.tipomovimiento, "
                      "stockconsumointerno.cod_productoelaborado, stockconsumointerno.ticket, %2, "
                      "%3 from stockconsumointerno "
                      "left join productos elaborados on elaborados.codigo = "
                      "cast(stockconsumointerno.cod_productoelaborado as varchar(50)) "
                      "left join productos on productos.codigo = "
                      "cast(stockconsumointerno.codigoproducto as varchar(50)) "
                      "where stockconsumointerno.fecha >= ? and stockconsumointerno.fecha < ? "
                      "and stockconsumointerno.tipomovimiento = ?")
                      .arg(c.dialect().dateTimeText(QStringLiteral("stockconsumointerno.fecha")),
                           detail::columnasProducto(QStringLiteral("elaborados")),
                           detail::columnasProducto(QStringLiteral("productos")));
    QVariantList valores = detail::rango(f);
    valores << tipoMovimiento;
    if (!f.producto.isEmpty()) {
        // Journal codes are numbers: another code has no row.
        bool ok = false;
        const qint64 codigo = f.producto.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        sql += QStringLiteral(" and stockconsumointerno.codigoproducto = ?");
        valores << codigo;
    }

    detail::Fechas fechas;
    detail::Comunes textos;
    // A number names the same product in either column.
    detail::ProductosDeFilas<qint64> productos;
    QList<Fila> filas;
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        fila.fecha = fechas.fecha(r, 0);
        const QVariant codigo = r.value(1);
        if (!r.value(2).isNull())
            fila.setCantidad(FieldValue::number(r.value(2), 0));
        const int tipo = FieldValue::integer(r.value(3), 0);
        const QVariant elaborado = r.value(4);
        const QVariant ticket = r.value(5);
        // The elaborated product the move was made for gives the place and the name.
        QString lugar;
        QString nombreElaborado;
        if (!elaborado.isNull() && elaborado.toLongLong() > -1) {
            const detail::Producto &e = productos.de(elaborado.toLongLong(), r, 6);
            if (e.existe) {
                lugar = !e.hechoEn.isNull() && e.hechoEn.toLongLong() == 1
                            ? QStringLiteral("Barra")
                            : QStringLiteral("Cocina");
                nombreElaborado = e.nombre.texto();
            }
        }
        if (!codigo.isNull()) {
            const detail::Producto &p = productos.de(codigo.toLongLong(), r, 10);
            if (p.existe) {
                if (lugar.isEmpty())
                    lugar = !p.hechoEn.isNull() && p.hechoEn.toLongLong() == 1
                                ? QStringLiteral("Barra")
                                : QStringLiteral("Cocina");
                fila.productoExiste = true;
                fila.setProducto(p.nombre);
                fila.setValor(p.coste.value_or(0) * fila.cantidad().value_or(0),
                              Fila::FormatoValor::TresDecimales);
            }
        }
        const QString sufijo
            = nombreElaborado.isEmpty() ? QString() : QStringLiteral(" / ") + nombreElaborado;
        if (tipo == 2)
            fila.setTipo(textos.comun(QStringLiteral("Baja de ") + lugar + sufijo));
        else if (tipo == 1)
            fila.setTipo(textos.comun(QStringLiteral("Traspaso a ") + lugar + sufijo));
        else if (tipo == 3)
            fila.setTipo(textos.comun(QStringLiteral("Devolución a Almacen")));
        if (!ticket.isNull() && ticket.toLongLong() == 0)
            fila.setDocumento(textos.comun(QStringLiteral("Traspaso manual")));
        else
            fila.setDocumento(textos.comun(QStringLiteral("V. Nro. ") + FieldValue::text(ticket)));
        return true;
    });
    return filas;
}

} // namespace Movimientos
