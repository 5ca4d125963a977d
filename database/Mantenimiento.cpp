/*
 * Keeps the shared database's upkeep data in shape. It rebuilds the ticket template in
 * DatosImpresion from the Opciones and Valores_Fijos rows, adds missing zone-1 entries to
 * listados, rewrites old printer drawer sequences and sets the EliminarDatos flag. The demo-data
 * wipe first copies the database through CopiarBaseDatos, and only then empties the business
 * tables and resets the Valores_Fijos settings in one transaction. ModificarDSN takes the working
 * database from an archive path with BaseDatosDeTrabajo, rewrites the data source and reopens the
 * connection. Every function works on the caller's Connection and keeps no state of its own.
 */
#include "Mantenimiento.h"

#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "DataSource.h"
#include "DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A Null column prints as "-", so the company lines of the ticket are never blank for a missing
// address, CIF or phone.
QString orDash(const Recordset &rs, const char *field)
{
    return rs.isNull(QString::fromLatin1(field)) ? QStringLiteral("-")
                                                 : rs.text(QString::fromLatin1(field));
}

// Each template line is keyed by NumLinea; the printed ticket takes its lines in that order.
void insertLine(Connection &c, int line, const QString &text)
{
    c.execute(QStringLiteral("insert into DatosImpresion (NumLinea, Contenido) values (?, ?)"),
              {line, text});
}

// Adds one sales-zone entry to the report list under the next code.
void addListado(Connection &c, const QString &nombre)
{
    // The maximum is taken over every zone, not only zone 1, so the new code clashes with no
    // entry: with a top code of 17 the entry gets 18, inactive (activo 0), porempleado -1, zona 1.
    const QVariant max = c.scalar(QStringLiteral("Select max(codigo) as cod from listados"));
    // An empty list starts at code 1.
    const int codigo = max.isNull() ? 1 : max.toInt() + 1;
    c.execute(
        QStringLiteral(
            "insert into listados (codigo,nombre,activo,porempleado,zona) values (?, ?, 0, -1, 1)"),
        {codigo, nombre});
}

} // namespace

QString LineaImpuestosTicket()
{
    return QStringLiteral("Impuestos: <Impuesto> ");
}

void ComprobarDatosImpresion(Connection &c)
{
    const Recordset rs = c.query(QStringLiteral("Select * from datosimpresion order by numlinea"));
    // Only a table with no line at all is rebuilt; a template that already has lines, even only
    // some, is left alone.
    if (rs.RecordCount() <= 0)
        CrearDatosImpresion(c);
}

void CrearDatosImpresion(Connection &c)
{
    // Whole or not at all: a template cut half-way would hold lines, and never be written
    // again.
    Transaction t(c);
    // Emptied first, so the rebuild replaces lines instead of adding a second set of them.
    c.execute(QStringLiteral("Delete from datosimpresion"));
    const Recordset opciones = c.query(QStringLiteral("Select * from opciones"));
    if (!opciones.isEmpty()) {
        insertLine(c, 0, opciones.text(QStringLiteral("nombre")));
        insertLine(c, 1, orDash(opciones, "Direccion"));
        insertLine(c, 2, opciones.text(QStringLiteral("Poblacion")));
        insertLine(c, 3, orDash(opciones, "CIF"));
        insertLine(c, 4, orDash(opciones, "telefono"));
    }
    insertLine(c, 5, QStringLiteral("Nro. Ticket: <Nro Venta>  <Mesa>"));
    insertLine(c, 6, QStringLiteral("Empleado:  <Empleado que le atendio> <Fecha>"));
    insertLine(c, 7, QString(""));
    insertLine(c, 8, LineaImpuestosTicket());
    insertLine(c, 9, QString(""));
    insertLine(c, 10, QString(""));
    insertLine(c, 11, QString(""));
    insertLine(c, 12, QStringLiteral("    Forma de Pago: <Forma de Pago>"));
    insertLine(c, 13, QStringLiteral("        Impuestos Incluidos"));
    const Recordset fijos
        = c.query(QStringLiteral("Select observacionesticket from valores_fijos"));
    const QString gracias = QStringLiteral("     ** Gracias por su Visita **");
    if (fijos.isEmpty() || fijos.isNull(QStringLiteral("observacionesticket")))
        insertLine(c, 14, gracias);
    else
        insertLine(c, 14, fijos.text(QStringLiteral("observacionesticket")));
    t.commit();
}

void AñadirListadoPromociones(Connection &c)
{
    // The sales zone is counted, not searched by name: the entry goes in while it holds
    // fewer than 20 entries.
    const Recordset rs = c.query(QStringLiteral("Select codigo from listados where zona = 1"));
    // With 20 or more zone-1 entries nothing is added, even when none of them is the promotions
    // entry.
    if (rs.RecordCount() >= 20)
        return;
    // Never a second row of the same name.
    if (c.scalar(QStringLiteral("Select count(*) from listados where zona = 1 and nombre = ?"),
                 {QStringLiteral("Ventas con Promociones")})
            .toInt()
        > 0)
        return;
    addListado(c, QStringLiteral("Ventas con Promociones"));
}

void AñadirListadoGastos(Connection &c)
{
    const Recordset rs
        = c.query(QStringLiteral("Select codigo from listados where zona = 1 and nombre = ?"),
                  {QStringLiteral("Gastos")});
    if (!rs.isEmpty())
        return;
    addListado(c, QStringLiteral("Gastos"));
}

void AñadirListadoPedidosCocina(Connection &c)
{
    const QString nombre = QStringLiteral("Relacion Pedidos Cocina contra Ventas");
    const Recordset rs = c.query(
        QStringLiteral("Select codigo from listados where zona = 1 and nombre = ?"), {nombre});
    if (!rs.isEmpty())
        return;
    addListado(c, nombre);
}

void CorregirSecuenciaImpresoras(Connection &c)
{
    // Each old form is rewritten wherever it stands, whatever the row's code: a printer
    // without a code holds the drawer too.
    Recordset rs = c.query(QStringLiteral("Select distinct secuencia from impresoras"));
    QVariantList antiguas;
    // The old values are gathered first and updated afterwards, one update per distinct value. The
    // prefix test ignores case, so "chr..." is rewritten as well.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant v = rs.value(QStringLiteral("secuencia"));
        if (!v.isNull() && v.toString().left(3).toUpper() == QLatin1String("CHR"))
            antiguas << v;
    }
    for (const QVariant &antigua : std::as_const(antiguas))
        c.execute(QStringLiteral("update impresoras set secuencia = ? where secuencia = ?"),
                  {QStringLiteral("27|112|0|9|9"), antigua});
}

bool OpcionesVacia(Connection &c)
{
    return c.query(QStringLiteral("Select * from opciones")).RecordCount() <= 0;
}

void ActualizarEliminarDatos(Connection &c)
{
    // One Opciones row gives EliminarDatos 0, which keeps the wipe on offer; no row, or two or
    // more, gives 1.
    const int equipos = c.scalar(QStringLiteral("select count(*) from opciones")).toInt();
    c.execute(QStringLiteral("update Valores_Fijos set EliminarDatos = ?"), {equipos == 1 ? 0 : 1});
}

void VaciarBaseDatos(Connection &c)
{
    static const char *const tablas[] = {
        "AperturaCaja",
        "AuxHistoricoStock",
        "Cabecera_Entrada",
        "Cabecera_Factura",
        "Cabecera_Factura_Anulaciones",
        "Cabecera_Factura_temp",
        "Cabecera_Precio",
        "Cierre_Caja",
        "Detalle_entrada",
        "Detalle_Factura",
        "Detalle_Factura_Anulaciones",
        "Detalle_Factura_temp",
        "Empleados",
        "Entradas1",
        "Gastos",
        "HistoricoStock",
        "Menu_Productos",
        "Pedidos",
        "PedidosDet",
        "Perfiles",
        "Precios",
        "ProductoElaborado_Producto",
        "ProductoProveedor",
        "Productos",
        "Proveedores",
        "Reservas",
        "Retiradas",
        "Seccion",
        "Stock",
        "StockConsumoInterno",
        "TerminalEmpleado",
    };
    // One Delete per table from the fixed list, in the list's order.
    for (const char *tabla : tablas)
        c.execute(QStringLiteral("Delete from %1").arg(QLatin1String(tabla)));
    // Restrictions of employees that no longer exist would pass to a new employee who gets
    // the same code; management (employee 0) keeps its rows.
    c.execute(QStringLiteral("Delete from EmpleadosAtributos where CodEmpleado <> 0 "
                             "and CodEmpleado not in (select codigo from Empleados)"));
    // Invoice numbers, the customer code, the ticket and report texts and the display and billing
    // switches all go back to zero or an empty text.
    c.execute(QStringLiteral("Update Valores_fijos set Num_factura = 0"));
    c.execute(QStringLiteral("Update Valores_fijos set cod_cliente = 0"));
    c.execute(QStringLiteral("Update Valores_fijos set Num_facturaReal = 0"));
    c.execute(QStringLiteral("Update Valores_fijos set ObservacionesTicket = ?"), {QString("")});
    c.execute(QStringLiteral("Update Valores_fijos set EmailInformes = ?"), {QString("")});
    c.execute(QStringLiteral("Update Valores_fijos set VerFacturacionTotal = 0"));
    c.execute(QStringLiteral("Update Valores_fijos set ActivadoVisor = 0"));
}

bool EliminarDatosPrueba(Connection &c,
                         const QString &carpetaCopias,
                         QString *error,
                         QString *copia)
{
    // The timestamp, down to milliseconds, keeps two wipes made in the same second from writing to
    // the same copy; ExtensionCopia gives the extension that suits the connection.
    const QString file = QDir(carpetaCopias)
                             .filePath(QStringLiteral("hosteleria_antes_de_eliminar_datos_%1")
                                           .arg(QDateTime::currentDateTime().toString(
                                               QStringLiteral("yyyyMMdd_HHmmss_zzz")))
                                       + ExtensionCopia(c));
    QString why;
    if (!CopiarBaseDatos(c, file, &why)) {
        if (error)
            *error
                = QStringLiteral("No se pudo hacer la copia de seguridad de la base de datos: %1")
                      .arg(why);
        return false;
    }
    // *copia is set as soon as the copy exists, so the caller learns its path even when the wipe
    // then fails.
    if (copia)
        *copia = file;
    try {
        Transaction tx(c);
        VaciarBaseDatos(c);
        // The flag goes in the same transaction as the emptying and after it, so it is committed
        // only together with it.
        c.execute(QStringLiteral("update Valores_Fijos set EliminarDatos = 1"));
        tx.commit();
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

QString BaseDatosDeTrabajo(const QString &rutaArchivo)
{
    // The archive marker is looked for without regard to case, while "fotos" at the next step must
    // match exactly. For example, ".../fotos/cierresanuales/x.db" is cut at the first "fotos" and
    // becomes ".../hosteleria.db".
    if (!rutaArchivo.toLower().contains(QLatin1String("cierresanuales")))
        return {};
    const int fotos = rutaArchivo.indexOf(QLatin1String("fotos"));
    if (fotos < 0)
        return {};
    return rutaArchivo.left(fotos) + QStringLiteral("hosteleria.db");
}

bool ModificarDSN(Connection &c, QString *error)
{
    const QString ruta = c.databaseName();
    // A connection that is not on an archive needs nothing: the function returns true and the
    // connection stays as it is.
    if (!ruta.toLower().contains(QLatin1String("cierresanuales")))
        return true;
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString destino = BaseDatosDeTrabajo(ruta);
    if (destino.isEmpty())
        return fail(
            QStringLiteral("La base de datos abierta es un cierre anual, pero no se encuentra la "
                           "carpeta fotos en su ruta: %1")
                .arg(ruta));
    // Both checks run before the connection is closed, so on these failures it stays open on the
    // archive.
    if (!QFileInfo(destino).isFile())
        return fail(QStringLiteral("No se encuentra la base de datos de trabajo: %1").arg(destino));

    // From here on, a failure leaves the connection closed; only a successful open at the end
    // brings it back.
    c.close();
    QString why;
    const auto info = DataSource::find(QStringLiteral("Hosteleria"));
    QMap<QString, QString> entries{
        {QStringLiteral("Description"), QStringLiteral("Conexión Programa Tezmarin")},
        {QStringLiteral("Database"), destino},
    };
    // The driver is written only when there is no source yet or the source names none; SQLite3 is
    // then used.
    if (!info || info->driver().isEmpty())
        entries.insert(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    // A source found in user scope is rewritten there; a missing source or a system one is written
    // in system scope, under the found name or "Hosteleria".
    const DataSource::Scope scope
        = info && !info->system ? DataSource::Scope::User : DataSource::Scope::System;
    if (!DataSource::write(info ? info->name : QStringLiteral("Hosteleria"), entries, scope, &why))
        return fail(
            QStringLiteral("No se pudo modificar el origen de datos Hosteleria: %1").arg(why));
    if (!c.open(QStringLiteral("hosteleria")))
        return fail(c.lastError());
    return true;
}
