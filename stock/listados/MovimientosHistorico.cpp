#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos {

namespace {

enum class Valor { Costepor, Inventario, Coste };

struct Clase
{
    int descripcionTipo;
    Valor valor;
    const char *tipo;
};

QList<Fila> cargar(Connection &c, const Filtro &f, const Clase &clase)
{
    // Only the kind decides: both directions and every store are listed.
    QString sql = QStringLiteral("select codigo, cantidad, cantidadbarra, %1 from historicostock "
                                 "where descripciontipo = ? and fecha >= ? and fecha < ?")
                      .arg(c.dialect().dateTimeText(QStringLiteral("fecha")));
    QVariantList valores = QVariantList{clase.descripcionTipo} + detail::rango(f);
    if (!f.producto.isEmpty()) {
        sql += QStringLiteral(" and codigo = ?");
        valores << f.producto;
    }
    // The column itself, named whole: the date's text is named alike.
    sql += QStringLiteral(" order by historicostock.fecha desc");

    struct Leida
    {
        Fila fila;
        QString codigo;
    };
    detail::Fechas fechas;
    QList<Leida> leidas;
    const TextoComun tipo(QString::fromUtf8(clase.tipo));
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Leida l;
        l.codigo = FieldValue::text(r.value(0));
        if (!r.value(1).isNull())
            l.fila.setCantidad(FieldValue::number(r.value(1), 0));
        if (!r.value(2).isNull())
            l.fila.setCantidadBarra(FieldValue::number(r.value(2), 0));
        l.fila.dosCuentas = clase.valor == Valor::Inventario;
        l.fila.fecha = fechas.fecha(r, 3);
        l.fila.setTipo(tipo);
        leidas << std::move(l);
        return true;
    });

    detail::Productos productos(c);
    QList<Fila> filas;
    filas.reserve(leidas.size());
    for (Leida &l : leidas) {
        Fila &fila = l.fila;
        const detail::Producto &p = productos.buscar(l.codigo);
        if (p.existe) {
            fila.productoExiste = true;
            fila.setProducto(p.nombre);
            const double coste = p.costeDos;
            switch (clase.valor) {
            case Valor::Costepor:
                fila.setValor(coste * fila.cantidad().value_or(0),
                              Fila::FormatoValor::DosDecimales);
                break;
            case Valor::Inventario:
                fila.setValor(
                    coste * (fila.cantidad().value_or(0) + fila.cantidadBarra().value_or(0)),
                    Fila::FormatoValor::Numero);
                break;
            case Valor::Coste:
                fila.setValor(coste, Fila::FormatoValor::DosDecimales);
                break;
            }
        }
        filas << std::move(fila);
    }
    return filas;
}

} // namespace

QList<Fila> cargarRegularizaciones(Connection &c, const Filtro &f)
{
    return cargar(c, f, {3, Valor::Costepor, "Regularizacion"});
}

QList<Fila> cargarMermas(Connection &c, const Filtro &f)
{
    return cargar(c, f, {10, Valor::Costepor, "Merma/Consumo"});
}

QList<Fila> cargarInventarios(Connection &c, const Filtro &f)
{
    return cargar(c, f, {4, Valor::Inventario, "Inventario"});
}

QList<Fila> CargarDevProveedor(Connection &c, const Filtro &f)
{
    return cargar(c, f, {9, Valor::Coste, "D. Proveedor"});
}

} // namespace Movimientos
