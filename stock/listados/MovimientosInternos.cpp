#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

#include <algorithm>
#include <vector>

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

    // Beside each row, what its texts are made of once its products are known.
    struct Codigos
    {
        qint64 codigo = 0;
        qint64 elaborado = 0;
        bool hayCodigo = false;
        bool hayElaborado = false;
    };
    detail::Fechas fechas;
    detail::Comunes textos;
    QList<Fila> filas;
    QList<Codigos> codigos;
    // Rows of one ticket come together: its document text is made once.
    const TextoComun manual = textos.comun(QStringLiteral("Traspaso manual"));
    QVariant ticketAnterior;
    TextoComun documento;
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        Codigos &k = codigos.emplaceBack();
        fila.fecha = fechas.fecha(r, 0);
        const QVariant codigo = r.value(1);
        k.hayCodigo = !codigo.isNull();
        k.codigo = codigo.toLongLong();
        const QVariant cantidad = r.value(2);
        if (!cantidad.isNull())
            fila.setCantidad(FieldValue::number(cantidad, 0));
        const QVariant elaborado = r.value(4);
        k.elaborado = elaborado.toLongLong();
        k.hayElaborado = !elaborado.isNull() && k.elaborado > -1;
        const QVariant ticket = r.value(5);
        if (filas.size() == 1 || ticket.isNull() != ticketAnterior.isNull()
            || ticket.typeId() != ticketAnterior.typeId() || ticket != ticketAnterior) {
            documento = !ticket.isNull() && ticket.toLongLong() == 0
                            ? manual
                            : textos.comun(QStringLiteral("V. Nro. ") + FieldValue::text(ticket));
            ticketAnterior = ticket;
        }
        fila.setDocumento(documento);
        return true;
    });

    detail::Productos productos(c);
    // With no product chosen the rows name many: all are read at once.
    if (f.producto.isEmpty()) {
        std::vector<qint64> todos;
        todos.reserve(codigos.size());
        for (const Codigos &k : std::as_const(codigos)) {
            if (k.hayCodigo)
                todos.push_back(k.codigo);
            if (k.hayElaborado)
                todos.push_back(k.elaborado);
        }
        std::sort(todos.begin(), todos.end());
        todos.erase(std::unique(todos.begin(), todos.end()), todos.end());
        productos.leerNumeros(QSet<qint64>(todos.cbegin(), todos.cend()));
    }
    // The place a product is made in: 1 the bar, 2 the kitchen.
    const auto lugarDe = [](const detail::Producto &p) {
        return !p.hechoEn.isNull() && p.hechoEn.toLongLong() == 1 ? 1 : 2;
    };
    // The kind texts, one per place and elaborated product (-1: none).
    QHash<std::pair<qint64, int>, TextoComun> tipos;
    for (qsizetype i = 0; i < filas.size(); ++i) {
        Fila &fila = filas[i];
        const Codigos &k = codigos.at(i);
        // The elaborated product the move was made for gives the place and the name.
        int lugar = 0;
        const detail::Producto *elaborado = nullptr;
        if (k.hayElaborado) {
            const detail::Producto &e = productos.buscar(k.elaborado);
            if (e.existe) {
                lugar = lugarDe(e);
                elaborado = &e;
            }
        }
        if (k.hayCodigo) {
            const detail::Producto &p = productos.buscar(k.codigo);
            if (p.existe) {
                if (lugar == 0)
                    lugar = lugarDe(p);
                fila.productoExiste = true;
                fila.setProducto(p.nombre);
                fila.setValor(p.coste.value_or(0) * fila.cantidad().value_or(0),
                              Fila::FormatoValor::TresDecimales);
            }
        }
        // Every row is of the kind asked for.
        if (tipoMovimiento < 1 || tipoMovimiento > 3)
            continue;
        // An elaborated product without a name adds nothing to the text.
        const bool conNombre = elaborado && !elaborado->nombre.texto().isEmpty();
        const std::pair<qint64, int> clave{conNombre ? k.elaborado : -1, lugar};
        auto tipo = tipos.constFind(clave);
        if (tipo == tipos.constEnd()) {
            const QString nombreLugar = lugar == 1   ? QStringLiteral("Barra")
                                        : lugar == 2 ? QStringLiteral("Cocina")
                                                     : QString();
            const QString sufijo
                = conNombre ? QStringLiteral(" / ") + elaborado->nombre.texto() : QString();
            QString texto;
            if (tipoMovimiento == 2)
                texto = QStringLiteral("Baja de ") + nombreLugar + sufijo;
            else if (tipoMovimiento == 1)
                texto = QStringLiteral("Traspaso a ") + nombreLugar + sufijo;
            else
                texto = QStringLiteral("Devolución a Almacen");
            tipo = tipos.insert(clave, textos.comun(texto));
        }
        fila.setTipo(*tipo);
    }
    return filas;
}

} // namespace Movimientos
