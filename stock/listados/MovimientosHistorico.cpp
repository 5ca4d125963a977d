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
    QString sql = QStringLiteral("select historicostock.codigo, historicostock.cantidad, "
                                 "historicostock.cantidadbarra, %1, %2 from historicostock "
                                 "left join productos on productos.codigo = historicostock.codigo "
                                 "where historicostock.descripciontipo = ? "
                                 "and historicostock.fecha >= ? and historicostock.fecha < ?")
                      .arg(c.dialect().dateTimeText(QStringLiteral("historicostock.fecha")),
                           detail::columnasProducto(QStringLiteral("productos")));
    QVariantList valores = QVariantList{clase.descripcionTipo} + detail::rango(f);
    if (!f.producto.isEmpty()) {
        sql += QStringLiteral(" and historicostock.codigo = ?");
        valores << f.producto;
    }
    // The column itself, named whole: the date's text is named alike.
    sql += QStringLiteral(" order by historicostock.fecha desc");

    detail::Fechas fechas;
    detail::ProductosDeFilas<QString> productos;
    QList<Fila> filas;
    const TextoComun tipo(QString::fromUtf8(clase.tipo));
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        if (!r.value(1).isNull())
            fila.setCantidad(FieldValue::number(r.value(1), 0));
        if (!r.value(2).isNull())
            fila.setCantidadBarra(FieldValue::number(r.value(2), 0));
        fila.dosCuentas = clase.valor == Valor::Inventario;
        fila.fecha = fechas.fecha(r, 3);
        fila.setTipo(tipo);
        // An empty code names no product, whatever code a product has.
        const QString codigo = r.text(0);
        if (codigo.isEmpty())
            return true;
        const detail::Producto &p = productos.de(codigo, r, 4);
        if (!p.existe)
            return true;
        fila.productoExiste = true;
        fila.setProducto(p.nombre);
        const double coste = p.costeDos;
        switch (clase.valor) {
        case Valor::Costepor:
            fila.setValor(coste * fila.cantidad().value_or(0), Fila::FormatoValor::DosDecimales);
            break;
        case Valor::Inventario:
            fila.setValor(coste * (fila.cantidad().value_or(0) + fila.cantidadBarra().value_or(0)),
                          Fila::FormatoValor::Numero);
            break;
        case Valor::Coste:
            fila.setValor(coste, Fila::FormatoValor::DosDecimales);
            break;
        }
        return true;
    });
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
