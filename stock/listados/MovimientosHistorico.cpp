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

    const auto poner = [&](Fila &fila, const detail::Producto &p) {
        if (!p.existe)
            return;
        fila.productoExiste = true;
        fila.setProducto(p.nombre);
        const double coste = p.costeDos();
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
    };

    detail::Productos productos(c);
    // With no product chosen the rows name many: all are read first, and each row is made
    // whole as it streams in.
    if (f.producto.isEmpty())
        productos.leerTodos();
    detail::Fechas fechas;
    QList<Fila> filas;
    // The rows whose product only the database can tell, asked once the stream is read.
    QList<std::pair<qsizetype, QString>> preguntar;
    const TextoComun tipo(QString::fromUtf8(clase.tipo));
    c.forEachRow(sql, valores, [&](const QueryRow &r) {
        Fila &fila = filas.emplaceBack();
        // Each value read once: the driver makes it anew at every read.
        const QVariant cantidad = r.value(1);
        if (!cantidad.isNull())
            fila.setCantidad(FieldValue::number(cantidad, 0));
        const QVariant barra = r.value(2);
        if (!barra.isNull())
            fila.setCantidadBarra(FieldValue::number(barra, 0));
        fila.dosCuentas = clase.valor == Valor::Inventario;
        fila.fecha = fechas.fecha(r, 3);
        fila.setTipo(tipo);
        const QString codigo = r.text(0);
        if (const detail::Producto *p = productos.leido(codigo))
            poner(fila, *p);
        else
            preguntar.append({filas.size() - 1, codigo});
        return true;
    });
    for (const auto &[i, codigo] : std::as_const(preguntar))
        poner(filas[i], productos.buscar(codigo));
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
