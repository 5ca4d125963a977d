#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

QList<Fila> CargarGrid(Connection &c, const Filtro &f, int tipoMovimiento)
{
    QString sql
        = QStringLiteral("select %1, codigoproducto, cantidadentrada, tipomovimiento, "
                         "cod_productoelaborado, ticket from stockconsumointerno where fecha >= ? "
                         "and fecha < ? and tipomovimiento = ?")
              .arg(c.dialect().dateTimeText(QStringLiteral("fecha")));
    QVariantList valores = detail::rango(f);
    valores << tipoMovimiento;
    if (!f.producto.isEmpty()) {
        // Journal codes are numbers: another code has no row.
        bool ok = false;
        const qint64 codigo = f.producto.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        sql += QStringLiteral(" and codigoproducto = ?");
        valores << codigo;
    }

    struct Leida
    {
        Fila fila;
        QVariant codigo;
        QVariant elaborado;
        int tipo = 0;
        QVariant ticket;
    };
    detail::Fechas fechas;
    detail::Comunes textos;
    QList<Leida> leidas;
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Leida l;
        l.fila.fecha = fechas.fecha(r, 0);
        l.codigo = r.value(1);
        if (!r.value(2).isNull())
            l.fila.setCantidad(FieldValue::number(r.value(2), 0));
        l.tipo = FieldValue::integer(r.value(3), 0);
        l.elaborado = r.value(4);
        l.ticket = r.value(5);
        leidas << std::move(l);
        return true;
    });

    detail::Productos productos(c);
    QList<Fila> filas;
    filas.reserve(leidas.size());
    for (Leida &l : leidas) {
        Fila &fila = l.fila;
        // The elaborated product the move was made for gives the place and the name.
        QString lugar;
        QString elaborado;
        if (!l.elaborado.isNull() && l.elaborado.toLongLong() > -1) {
            const detail::Producto &e = productos.buscar(QString::number(l.elaborado.toLongLong()));
            if (e.existe) {
                lugar = !e.hechoEn.isNull() && e.hechoEn.toLongLong() == 1
                            ? QStringLiteral("Barra")
                            : QStringLiteral("Cocina");
                elaborado = e.nombre.texto();
            }
        }
        const detail::Producto &p = productos.buscar(
            l.codigo.isNull() ? QString() : QString::number(l.codigo.toLongLong()));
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
        const QString sufijo = elaborado.isEmpty() ? QString() : QStringLiteral(" / ") + elaborado;
        if (l.tipo == 2)
            fila.setTipo(textos.comun(QStringLiteral("Baja de ") + lugar + sufijo));
        else if (l.tipo == 1)
            fila.setTipo(textos.comun(QStringLiteral("Traspaso a ") + lugar + sufijo));
        else if (l.tipo == 3)
            fila.setTipo(textos.comun(QStringLiteral("Devolución a Almacen")));
        if (!l.ticket.isNull() && l.ticket.toLongLong() == 0)
            fila.setDocumento(textos.comun(QStringLiteral("Traspaso manual")));
        else
            fila.setDocumento(
                textos.comun(QStringLiteral("V. Nro. ") + FieldValue::text(l.ticket)));
        filas << std::move(fila);
    }
    return filas;
}

} // namespace Movimientos
