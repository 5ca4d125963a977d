/*
 * Implements the customer record operations over a Connection. The record set is only an ascending
 * vector of codes plus a position, and the full row is read by its code each time it is shown. The
 * sales look-ups read cabecera_factura, and save and delete go through Grabacion_BD inside a
 * transaction. Requery refreshes the codes and puts the position on 0. GuardarCliente and
 * Borrar_Datos call it after a successful write, and a save then moves back to the saved code. The
 * in-memory TablaClientes changes only after a commit, so the list never gains or loses a row the
 * database refused.
 */
#include "ModeloClientes.h"

#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "Grabacion_BD.h"
#include "StorableText.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The name and address boxes store a backquote for each apostrophe, as the customer file
// has always kept them (other programs read them so); the other boxes store what was typed.
QString sinApostrofes(const QString &texto)
{
    // Works on a copy because QString::replace changes the text in place.
    QString t = texto;
    return t.replace(QLatin1Char('\''), QLatin1Char('`'));
}

qint64 aCodigo(const QString &texto, bool *ok = nullptr)
{
    // Surrounding spaces are allowed. A text such as "12a" sets ok to false and yields 0.
    return texto.trimmed().toLongLong(ok);
}

QString textoFecha(const QVariant &v)
{
    // A null value gives an empty text, and a value that is no date-time gives its raw text. A
    // midnight time shows the date alone; any other time shows the date and the time.
    if (v.isNull())
        return {};
    const QDateTime f = v.toDateTime();
    if (!f.isValid())
        return v.toString();
    if (f.time() == QTime(0, 0))
        return f.date().toString(QStringLiteral("dd/MM/yyyy"));
    return f.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

qint64 maximo(Connection &base, const QString &sql, const QVariantList &valores = {})
{
    const QVariant v = base.scalar(sql, valores);
    // max over an empty table returns null, which counts as 0.
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace

ModeloClientes::ModeloClientes(Connection &base, long empleado, std::function<QDate()> hoy)
    : m_base(base)
    , m_empleado(empleado)
    , m_hoy(std::move(hoy))
{}

void ModeloClientes::Abrir()
{
    m_tabla.CargarTablaClientes(m_base);
    Requery();
}

void ModeloClientes::Requery()
{
    QVector<qint64> codigos;
    // Only codes above 0 are read, so a code 0 row never joins the record set.
    m_base.forEachRow(
        QStringLiteral("select codigo from Clientes where codigo > ? order by codigo"),
        {0},
        [&](const QueryRow &fila) {
            codigos.append(fila.value(0).toLongLong());
            return true;
        });
    m_codigos = std::move(codigos);
    // The position goes to 0 even for an empty set; hayFilaActual is then false because
    // RecordCount is 0.
    m_pos = 0;
}

qint64 ModeloClientes::codigoFilaActual() const
{
    return hayFilaActual() ? m_codigos.at(m_pos) : 0;
}

void ModeloClientes::moveFirst()
{
    m_pos = 0;
}

void ModeloClientes::moveLast()
{
    // On an empty set this stays at 0 rather than -1.
    m_pos = std::max(0, RecordCount() - 1);
}

bool ModeloClientes::moveNext()
{
    // At the end the position stays on the last row. For example, with 3 rows at position 2, it
    // returns false and stays on 2.
    if (m_pos + 1 >= RecordCount()) {
        moveLast();
        return false;
    }
    ++m_pos;
    return true;
}

bool ModeloClientes::movePrevious()
{
    if (m_pos <= 0) {
        m_pos = 0;
        return false;
    }
    --m_pos;
    return true;
}

bool ModeloClientes::IrACodigo(qint64 codigo)
{
    // A linear search; a code not in the set leaves m_pos unchanged.
    const int i = int(m_codigos.indexOf(codigo));
    if (i < 0)
        return false;
    m_pos = i;
    return true;
}

FichaCliente ModeloClientes::LimpiarFicha(const QString &codigo)
{
    FichaCliente f;
    f.Codigo = codigo;
    return f;
}

FichaCliente ModeloClientes::MostrarCliente(const QString &codigoMostrado) const
{
    if (!hayFilaActual())
        return LimpiarFicha(codigoMostrado);
    const qint64 codigo = codigoFilaActual();
    const Recordset rs
        = m_base.query(QStringLiteral("select * from Clientes where codigo = ?"), {codigo});
    // The row may have been deleted since the last requery; the screen then shows empty boxes with
    // the code it had.
    if (rs.isEmpty())
        return LimpiarFicha(codigoMostrado);
    FichaCliente f;
    f.Codigo = QString::number(codigo);
    f.Nombre = rs.text(QStringLiteral("Nombre"));
    f.Apellidos = rs.text(QStringLiteral("Apellidos"));
    f.CIF = rs.text(QStringLiteral("CIF"));
    f.Telefono = rs.text(QStringLiteral("Telefono"));
    f.Fax = rs.text(QStringLiteral("Fax"));
    f.Direccion = rs.text(QStringLiteral("Direccion"));
    f.numero = rs.text(QStringLiteral("numero"));
    f.piso = rs.text(QStringLiteral("piso"));
    f.puerta = rs.text(QStringLiteral("puerta"));
    f.Poblacion = rs.text(QStringLiteral("Poblacion"));
    f.Provincia = rs.text(QStringLiteral("Provincia"));
    f.codigo_postal = rs.text(QStringLiteral("codigo_postal"));
    f.E_mail = rs.text(QStringLiteral("E_mail"));
    const QVariant descuento = rs.value(QStringLiteral("descuento"));
    // A null discount becomes "0"; otherwise up to 15 significant digits with no trailing zeros,
    // so 12.5 shows as "12.5" and 10 as "10".
    f.Descuento
        = descuento.isNull() ? QStringLiteral("0") : QString::number(descuento.toDouble(), 'g', 15);
    f.Atendido = UltimoCamarero(codigo);
    f.UltimaVisita = UltimaVisita(codigo);
    return f;
}

QString ModeloClientes::NuevoCodigoCliente() const
{
    // Each maximum is 0 when its table is empty, so an empty database gives code 1. For example,
    // customers up to 40 and sales up to 55 give "56".
    const qint64 alto = std::max(
        {maximo(m_base, QStringLiteral("select max(codigo) from Clientes")),
         maximo(m_base, QStringLiteral("select max(cliente) from cabecera_factura")),
         maximo(m_base, QStringLiteral("select max(cliente) from cabecera_factura_temp"))});
    return QString::number(std::max<qint64>(1, alto + 1));
}

QString ModeloClientes::UltimoCamarero(qint64 codigo) const
{
    // The newest sale number comes first, so the waiter read is the one of the customer's latest
    // sale.
    const Recordset rs = m_base.query(
        QStringLiteral(
            "Select camarero from cabecera_factura where cliente = ? order by numero desc"),
        {codigo});
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("camarero"));
}

QString ModeloClientes::UltimaVisita(qint64 codigo) const
{
    const Recordset rs = m_base.query(
        QStringLiteral(
            "Select fechaventa from cabecera_factura where cliente = ? order by numero desc"),
        {codigo});
    return rs.isEmpty() ? QString() : textoFecha(rs.value(QStringLiteral("fechaventa")));
}

bool ModeloClientes::TieneVentasActivas(qint64 codigo) const
{
    // Only the temporary sales headers count as open sales.
    return maximo(m_base,
                  QStringLiteral("select count(*) from cabecera_factura_temp where cliente = ?"),
                  {codigo})
           > 0;
}

bool ModeloClientes::Permitido(DerechoCliente derecho) const
{
    // Mode 0 bypasses the catalogue, and an unknown employee is denied before any query.
    if (m_empleado == 0)
        return true;
    if (m_empleado < 0)
        return false;
    const QVariant n = m_base.scalar(QStringLiteral("select count(*) from empleadosatributos "
                                                    "where codempleado = ? and codatributo = ?"),
                                     {qlonglong(m_empleado), int(derecho)});
    // A row for the employee and right denies it, so an employee with no rows may do everything.
    return n.toLongLong() == 0;
}

bool ModeloClientes::TextoPermitido(const QString &texto)
{
    return !texto.contains(QLatin1Char('|')) && !texto.contains(QLatin1Char('='));
}

ModeloClientes::Respuesta ModeloClientes::GuardarCliente(const FichaCliente &f)
{
    bool ok = false;
    const qint64 codigo = aCodigo(f.Codigo, &ok);
    // A code that does not parse stops the save before any database read beyond this.
    if (!ok)
        return {Resultado::Fallo, QStringLiteral("Código de cliente no válido: %1").arg(f.Codigo)};
    const auto contar = [&] {
        return m_base
            .scalar(QStringLiteral("select count(*) from Clientes where Codigo = ?"), {codigo})
            .toLongLong();
    };
    const qint64 existentes = contar();
    // Changing to a code another customer already holds is refused. Saving under CodigoActual
    // passes, because that is the record being edited.
    if (CodigoActual != f.Codigo && existentes != 0)
        return {Resultado::CodigoExiste, {}};
    if (f.Nombre.isEmpty())
        return {Resultado::FaltaNombre, {}};
    // The first offending box stops the checks, and "|" or "=" is reported before storability. The
    // discount is not checked here.
    for (const QString *texto : {&f.Nombre,
                                 &f.Apellidos,
                                 &f.CIF,
                                 &f.Telefono,
                                 &f.Fax,
                                 &f.Direccion,
                                 &f.numero,
                                 &f.piso,
                                 &f.puerta,
                                 &f.Poblacion,
                                 &f.Provincia,
                                 &f.codigo_postal,
                                 &f.E_mail})
        if (!TextoPermitido(*texto))
            return {Resultado::CaracteresNoPermitidos, {}};
        else if (!isStorableText(*texto))
            return {Resultado::TextoNoGuardable, {}};
    const bool alta = AltaEnCurso;
    if (!Permitido(alta ? DerechoCliente::Nuevo : DerechoCliente::Modificar))
        return {Resultado::SinPermiso, {}};
    // A new customer whose code equals CodigoActual and already exists is caught here, after the
    // permission check.
    if (alta && existentes != 0)
        return {Resultado::CodigoExiste, {}};

    const QString descuento = f.Descuento.trimmed();
    QList<Campo> campos{
        {QStringLiteral("Codigo"), codigo},
        {QStringLiteral("Nombre"), sinApostrofes(f.Nombre)},
        {QStringLiteral("Apellidos"), sinApostrofes(f.Apellidos)},
        {QStringLiteral("CIF"), f.CIF},
        {QStringLiteral("Telefono"), f.Telefono},
        {QStringLiteral("Fax"), f.Fax},
        {QStringLiteral("Direccion"), sinApostrofes(f.Direccion)},
        {QStringLiteral("Poblacion"), sinApostrofes(f.Poblacion)},
        {QStringLiteral("Provincia"), sinApostrofes(f.Provincia)},
        {QStringLiteral("codigo_postal"), f.codigo_postal},
        {QStringLiteral("E_mail"), f.E_mail},
        {QStringLiteral("numero"), f.numero},
        {QStringLiteral("piso"), f.piso},
        {QStringLiteral("puerta"), f.puerta},
        {QStringLiteral("descuento"), descuento.isEmpty() ? 0.0 : descuento.toDouble()},
    };
    // The registration date is the day the customer was added; a change keeps it.
    if (alta)
        campos.append({QStringLiteral("ingreso"), m_hoy()});

    Grabacion_BD escritor(OpcionesGrabacion::para(Programa::Clientes));
    try {
        Transaction t(m_base);
        if (alta) {
            // Another terminal may have saved a customer under this code since it was offered.
            if (contar() != 0)
                return {Resultado::CodigoExiste, {}};
            escritor.Insert_BD_Local(m_base, QStringLiteral("Clientes"), campos);
        } else {
            // Deleted on another terminal since it was shown: an update would change nothing.
            if (contar() == 0)
                return {Resultado::YaNoExiste, {}};
            escritor.Update_BD_Local(m_base,
                                     QStringLiteral("Clientes"),
                                     campos,
                                     QString(),
                                     {QStringLiteral("Codigo = ?"), {codigo}});
        }
        t.commit();
    } catch (const DbError &e) {
        // On a server the other terminal's insert is seen only when its key clashes with ours.
        if (alta && m_base.dialect().isKeyClash(e.message()))
            return {Resultado::CodigoExiste, {}};
        return {Resultado::Fallo, e.message()};
    }

    // The list entry keeps the backquoted name and surnames, as stored, and the mobile comes from
    // Fax.
    const EntradaCliente entrada{.codigo = codigo,
                                 .nombre = sinApostrofes(f.Nombre),
                                 .apellidos = sinApostrofes(f.Apellidos),
                                 .telefono = f.Telefono,
                                 .movil = f.Fax,
                                 .cif = f.CIF};
    if (alta) {
        m_tabla.AñadirClienteEnTablaClientes(entrada, m_hoy());
        AltaEnCurso = false;
    } else {
        m_tabla.ModificarClienteEnTablaClientes(entrada);
    }
    CodigoActual = f.Codigo;
    // Requery puts the position on the first row, so IrACodigo brings it back to the saved
    // customer.
    Requery();
    IrACodigo(codigo);
    return {};
}

bool ModeloClientes::Cancelar_Datos()
{
    AltaEnCurso = false;
    // The code "0" means no customer was on screen, so there is nothing to show again.
    return CodigoActual != QLatin1String("0");
}

ModeloClientes::Respuesta ModeloClientes::Borrar_Datos(qint64 codigo)
{
    // Permission is checked before open sales, so a denied employee gets SinPermiso even for a
    // customer with open sales.
    if (!Permitido(DerechoCliente::Eliminar))
        return {Resultado::SinPermiso, {}};
    if (TieneVentasActivas(codigo))
        return {Resultado::TieneVentas, {}};
    // Code 0 skips the delete but still requeries and answers Hecho.
    if (codigo != 0) {
        try {
            Transaction t(m_base);
            Grabacion_BD(OpcionesGrabacion::para(Programa::Clientes))
                .Delete_BD_Local(
                    m_base, QStringLiteral("Clientes"), {QStringLiteral("Codigo = ?"), {codigo}});
            t.commit();
        } catch (const DbError &e) {
            return {Resultado::Fallo, e.message()};
        }
        // The list loses the customer only after the delete has committed.
        m_tabla.BorrarClienteEnTablaClientes(codigo);
    }
    Requery();
    return {};
}
