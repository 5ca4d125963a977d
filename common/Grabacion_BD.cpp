/*
 * Turns a caller's columns and values into parameterized Insert, Update and Delete statements,
 * plus an audit row in Incidencias for some updates. The public entry points either take typed
 * fields or parse a "col=value|" text with LeerCampos, then go through insertar or actualizar into
 * preparar. preparar looks up the table's real columns, rejects unknown or repeated names, and
 * converts each value to its column's class with ValorCampo or ValorTipado before any statement
 * runs. m_opciones decides whether the "tienda" column is added and whether audit rows are
 * written. For an audited update, actualizar opens a transaction, runs GenerarIncidencia first so
 * the old values are read, then runs the update and commits.
 */
#include "Grabacion_BD.h"

#include "Connection.h"
#include "DbError.h"
#include "Formats.h"
#include "Platform.h"
#include "StorableText.h"

#include <QDateTime>
#include <QSet>

#include <cmath>
#include <limits>

// Walks the SQL one character at a time and writes the next value in place of each "?". Int,
// LongLong and Double values are written bare and every other value goes in single quotes. A "?"
// beyond the last value is kept as it is. Example: "cod=? and n=?" with {"A7", 3} gives "cod='A7'
// and n=3".
QString Condicion::texto() const
{
    QString out;
    int next = 0;
    for (const QChar ch : sql) {
        if (ch == QLatin1Char('?') && next < valores.size()) {
            const QVariant &v = valores.at(next++);
            const bool numero = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                                || v.typeId() == QMetaType::Double;
            out += numero ? v.toString() : QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        } else {
            out += ch;
        }
    }
    return out;
}

// Clientes writes neither the tienda column nor audit rows; every other program writes both.
OpcionesGrabacion OpcionesGrabacion::para(Programa programa)
{
    if (programa == Programa::Clientes)
        return {false, false};
    return {true, true};
}

Grabacion_BD::Grabacion_BD(OpcionesGrabacion opciones)
    : m_opciones(opciones)
{}

// Splitting "a=1|b=x|" gives "a=1", "b=x" and a last empty piece, which shows the list ended with
// its mark.
QList<Campo> Grabacion_BD::LeerCampos(const QString &Campos_Valores)
{
    auto rechazar = [](const QString &porque) {
        return DbError(QStringLiteral("Lista de campos no valida: %1").arg(porque));
    };
    QStringList piezas = Campos_Valores.split(QLatin1Char('|'));
    // Every element ends with "|": text after the last one would be an element cut short.
    if (!piezas.constLast().isEmpty())
        throw rechazar(QStringLiteral("falta \"|\" al final de \"%1\".").arg(piezas.constLast()));
    // Removes that last empty piece, which the check above has just proved empty.
    piezas.removeLast();
    QList<Campo> out;
    for (const QString &pieza : std::as_const(piezas)) {
        if (pieza.isEmpty())
            continue;
        const int igual = pieza.indexOf(QLatin1Char('='));
        // A piece without "=" is a value that held "|"; a second "=" is a value that held "=".
        // Neither can be told apart from the list's own marks, so neither is guessed at.
        if (igual < 0)
            throw rechazar(QStringLiteral("falta \"=\" en \"%1\".").arg(pieza));
        if (pieza.indexOf(QLatin1Char('='), igual + 1) >= 0)
            throw rechazar(QStringLiteral("hay mas de un \"=\" en \"%1\".").arg(pieza));
        // The name is trimmed but the value is kept as written, so a text keeps its spaces.
        // ValorCampo trims only for non-text classes.
        out.append({pieza.left(igual).trimmed(), pieza.mid(igual + 1)});
    }
    // A list made only of marks, such as "||", passes every check above yet yields no field.
    if (out.isEmpty())
        throw DbError(QStringLiteral("Lista de campos vacia."));
    return out;
}

// Currency is taken as Texto, so its value is bound as a text and not parsed as a number.
Grabacion_BD::Clase Grabacion_BD::ClaseDe(TableColumn::Type tipo)
{
    using T = TableColumn::Type;
    switch (tipo) {
    case T::Integer:
    case T::Boolean:
    case T::Binary:
        return Clase::Literal;
    case T::Single: // taken like a double, so "12,5" is 12.5 and not a malformed value
    case T::Double:
    case T::Decimal:
        return Clase::Decimal;
    case T::Date:
        return Clase::Fecha;
    case T::Currency:
    case T::Text:
    case T::Other:
        return Clase::Texto;
    }
    return Clase::Texto;
}

namespace {

DbError valorNoValido(const QVariant &valor, const QString &columna)
{
    return DbError(QStringLiteral("El valor \"%1\" no es valido para la columna %2.")
                       .arg(valor.toString(), columna));
}

// Returns a null value that still has its class's type, so Null is bound as an empty integer,
// double, date-time or text.
QVariant nulo(Grabacion_BD::Clase clase)
{
    using C = Grabacion_BD::Clase;
    switch (clase) {
    case C::Literal:
        return QVariant(QMetaType(QMetaType::LongLong));
    case C::Decimal:
        return QVariant(QMetaType(QMetaType::Double));
    case C::Fecha:
        return QVariant(QMetaType(QMetaType::QDateTime));
    case C::Texto:
        break;
    }
    return QVariant(QMetaType(QMetaType::QString));
}

// Beyond 2^53 a double no longer holds every whole number.
constexpr double kEnteroExacto = 9007199254740992.0;

// Accepts only a finite, whole double within ±2^53. For example, 12.0 gives 12, while 12.5 and
// 1e300 give nothing.
std::optional<qlonglong> entero(double v)
{
    if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) > kEnteroExacto)
        return {};
    return qlonglong(v);
}

// A bound value as a text, the way Recordset::text reads a stored one.
QString textoDe(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// A Texto value is returned untrimmed, and a null one becomes an empty text. Every other class is
// trimmed first, and "null" in any letter case gives a typed null. Literal reads "true" as -1 and
// "false" as 0, and otherwise needs a whole plain number: "7" and "7.0" give 7, while "7.5"
// throws. Decimal first turns "," into ".", so "12,5" gives 12.5. Fecha is read by the regional
// date formats.
QVariant Grabacion_BD::ValorCampo(Clase clase, const QString &valor, const QString &columna)
{
    if (clase == Clase::Texto)
        return valor.isNull() ? QStringLiteral("") : valor;
    const QString v = valor.trimmed();
    if (v.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return nulo(clase);
    switch (clase) {
    case Clase::Literal: {
        if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return -1;
        if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        const std::optional<double> n = Formats::toPlainNumber(v);
        const std::optional<qlonglong> e = n ? entero(*n) : std::nullopt;
        if (!e)
            throw valorNoValido(valor, columna);
        return *e;
    }
    case Clase::Decimal: {
        const std::optional<double> n
            = Formats::toPlainNumber(QString(v).replace(QLatin1Char(','), QLatin1Char('.')));
        if (!n)
            throw valorNoValido(valor, columna);
        return *n;
    }
    case Clase::Fecha: {
        const std::optional<QDateTime> d = Platform::current().formats().toDate(v);
        if (!d)
            throw valorNoValido(valor, columna);
        return *d;
    }
    case Clase::Texto:
        break;
    }
    return valor;
}

// A null value gives the class's typed null. Texto takes a QString as it is (a null one becomes an
// empty text) and writes a whole number as its digits; a decimal, bool or date throws. Literal
// takes signed integers directly and everything else through comoNumero, so 3.0 gives 3 and true
// gives -1. Decimal takes any value comoNumero accepts. Fecha takes a QDateTime or QDate as it is,
// a QTime on 1899-12-30, or a text read by the regional date formats.
QVariant Grabacion_BD::ValorTipado(Clase clase, const QVariant &valor, const QString &columna)
{
    if (valor.isNull())
        return nulo(clase);
    const int tipo = valor.typeId();
    const bool esEntero = tipo == QMetaType::Int || tipo == QMetaType::UInt
                          || tipo == QMetaType::LongLong || tipo == QMetaType::ULongLong
                          || tipo == QMetaType::Short || tipo == QMetaType::UShort
                          || tipo == QMetaType::Long || tipo == QMetaType::ULong
                          || tipo == QMetaType::SChar || tipo == QMetaType::UChar;
    const bool esDecimal = tipo == QMetaType::Double || tipo == QMetaType::Float;
    const bool esTexto = tipo == QMetaType::QString;

    // The value as a number, when it is one exactly (a bool as -1/0).
    auto comoNumero = [&]() -> std::optional<double> {
        if (tipo == QMetaType::Bool)
            return valor.toBool() ? -1.0 : 0.0;
        // An unsigned value is compared as unsigned, because it may be too large for the signed
        // test below.
        if (tipo == QMetaType::ULongLong && valor.toULongLong() > quint64(kEnteroExacto))
            return {};
        if (esEntero) {
            const qlonglong n = valor.toLongLong();
            if (n > qlonglong(kEnteroExacto) || n < -qlonglong(kEnteroExacto))
                return {};
            return double(n);
        }
        if (esDecimal) {
            const double d = valor.toDouble();
            return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
        }
        if (esTexto)
            return Platform::current().formats().toNumber(valor.toString());
        return {};
    };

    switch (clase) {
    case Clase::Texto:
        if (esTexto)
            return valor.toString().isNull() ? QStringLiteral("") : valor.toString();
        // A whole number has one text; a decimal, a bool or a date would need a choice.
        if (esEntero)
            return tipo == QMetaType::ULongLong ? QString::number(valor.toULongLong())
                                                : QString::number(valor.toLongLong());
        break;
    case Clase::Literal: {
        // Every integer type except ULongLong fits a qlonglong without loss.
        if (esEntero && tipo != QMetaType::ULongLong)
            return valor.toLongLong();
        // A ULongLong up to 2^63-1 is kept exact. A larger one goes on to comoNumero, which
        // refuses anything above 2^53, so the call throws.
        if (tipo == QMetaType::ULongLong
            && valor.toULongLong() <= quint64(std::numeric_limits<qlonglong>::max()))
            return qlonglong(valor.toULongLong());
        const std::optional<double> n = comoNumero();
        const std::optional<qlonglong> e = n ? entero(*n) : std::nullopt;
        if (e)
            return *e;
        break;
    }
    case Clase::Decimal:
        if (const std::optional<double> n = comoNumero())
            return *n;
        break;
    case Clase::Fecha:
        if (tipo == QMetaType::QDateTime || tipo == QMetaType::QDate)
            return valor;
        // A time alone is a time of the day dates count from.
        if (tipo == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), valor.toTime());
        if (esTexto)
            if (const auto d = Platform::current().formats().toDate(valor.toString()))
                return *d;
        break;
    }
    // Every case that found no value of its class ends here.
    throw valorNoValido(valor, columna);
}

// Takes the table's columns from TableColumns::cached and treats an empty list as a missing table.
// Delete_BD_Local calls it only for this check.
QList<TableColumn> Grabacion_BD::columnasDe(Connection &c, const QString &tabla)
{
    const QList<TableColumn> columnas = TableColumns::cached(c, tabla);
    if (columnas.isEmpty())
        throw DbError(QStringLiteral("No existe la tabla %1.").arg(tabla));
    return columnas;
}

// Gives the values in field order, the same order that insertar and actualizar use to write their
// "?" marks.
QVariantList Grabacion_BD::Preparado::valores() const
{
    QVariantList out;
    for (const Campo &c : campos)
        out << c.valor;
    return out;
}

// Adds the tienda field when conTienda is set, with a null tienda written as an empty text. Each
// given name is matched to its real column, so the statement uses the table's own spelling. A
// column given twice is refused whatever its letter case: {Precio, precio} throws on the second.
Grabacion_BD::Preparado Grabacion_BD::preparar(Connection &c,
                                               const QString &tabla,
                                               const QList<Campo> &campos,
                                               bool deLista,
                                               bool conTienda,
                                               const QString &tienda) const
{
    if (campos.isEmpty())
        throw DbError(QStringLiteral("Lista de campos vacia."));
    const QList<TableColumn> columnas = columnasDe(c, tabla);
    QList<Campo> todos = campos;
    if (conTienda)
        todos.append({QStringLiteral("tienda"), tienda.isNull() ? QStringLiteral("") : tienda});

    Preparado p;
    QSet<QString> vistas;
    for (int i = 0; i < todos.size(); ++i) {
        const Campo &campo = todos.at(i);
        const TableColumn *col = TableColumns::find(columnas, campo.nombre);
        if (!col)
            throw DbError(
                QStringLiteral("No existe la columna %1 en la tabla %2.").arg(campo.nombre, tabla));
        if (vistas.contains(col->name.toLower()))
            throw DbError(QStringLiteral("La columna %1 se da mas de una vez.").arg(col->name));
        vistas.insert(col->name.toLower());
        const Clase clase = ClaseDe(col->type);
        // The store text is the program's own, never a field-list text.
        const QVariant v = deLista && i < campos.size()
                               ? ValorCampo(clase, campo.valor.toString(), col->name)
                               : ValorTipado(clase, campo.valor, col->name);
        // Refused before anything is sent, the audit row's reads included.
        if (v.typeId() == QMetaType::QString && !isStorableText(v.toString()))
            throw DbError(unstorableTextMessage());
        p.campos.append({col->name, v});
    }
    return p;
}

// A condition that is not todas and whose SQL is blank or only spaces counts as empty.
void Grabacion_BD::exigirCondicion(const Condicion &condicion)
{
    if (condicion.vacia())
        throw DbError(QStringLiteral(
            "Falta la condicion: un cambio de todas las filas se pide expresamente."));
}

// Builds "Insert into T (a, b)  values (?, ?)" with one mark for each prepared field, in the same
// order as p.valores().
void Grabacion_BD::insertar(Connection &c,
                            const QString &tabla,
                            const QList<Campo> &campos,
                            bool deLista,
                            const QString &tienda)
{
    const Preparado p = preparar(c, tabla, campos, deLista, m_opciones.columnaTienda, tienda);
    QStringList nombres;
    QStringList marcas;
    for (const Campo &campo : p.campos) {
        nombres << campo.nombre;
        marcas << QStringLiteral("?");
    }
    c.execute(
        QStringLiteral("Insert into %1 (%2)  values (%3)")
            .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        p.valores());
}

// The condition is checked before the table is looked up. Its values come after the set values
// because the where clause follows the set marks. With todas, there is no where clause and no
// condition values are bound.
void Grabacion_BD::actualizar(Connection &c,
                              const QString &tabla,
                              const QList<Campo> &campos,
                              bool deLista,
                              const QString &tienda,
                              const Condicion &condicion,
                              int GeneraIncidencia,
                              const QString &CodIncidencia,
                              const QString &DetalleModificacion,
                              const QString &textolibreincidencia)
{
    exigirCondicion(condicion);
    const Preparado p = preparar(c, tabla, campos, deLista, m_opciones.columnaTienda, tienda);
    QStringList asignaciones;
    for (const Campo &campo : p.campos)
        asignaciones << campo.nombre + QStringLiteral("=?");
    QString sql
        = QStringLiteral("Update %1 set %2").arg(tabla, asignaciones.join(QStringLiteral(", ")));
    QVariantList valores = p.valores();
    if (!condicion.todas) {
        sql += QStringLiteral(" where ") + condicion.sql;
        valores += condicion.valores;
    }
    // The audit row is written only when GeneraIncidencia is -1 and the program's options allow
    // it. Any other value, such as the default 0, runs the update alone.
    if (GeneraIncidencia != -1 || !m_opciones.incidencias) {
        c.execute(sql, valores);
        return;
    }
    // The audit row reads the values before the change, and stands or falls with it.
    Transaction t(c);
    GenerarIncidencia(
        c, tabla, condicion, p.campos, DetalleModificacion, CodIncidencia, textolibreincidencia);
    c.execute(sql, valores);
    t.commit();
}

// Typed values, so preparar uses ValorTipado for each one.
void Grabacion_BD::Insert_BD_Local(Connection &BaseDatos,
                                   const QString &Tabla,
                                   const QList<Campo> &campos,
                                   const QString &tienda)
{
    insertar(BaseDatos, Tabla, campos, false, tienda);
}

void Grabacion_BD::Insert_BD_Local_Lista(Connection &BaseDatos,
                                         const QString &Tabla,
                                         const QString &Campos_Valores,
                                         const QString &tienda)
{
    // The list is parsed before the connection is used, so a malformed list fails with nothing
    // read or sent.
    insertar(BaseDatos, Tabla, LeerCampos(Campos_Valores), true, tienda);
}

void Grabacion_BD::Update_BD_Local(Connection &BaseDatos,
                                   const QString &Tabla,
                                   const QList<Campo> &campos,
                                   const QString &tienda,
                                   const Condicion &condicion,
                                   int GeneraIncidencia,
                                   const QString &CodIncidencia,
                                   const QString &DetalleModificacion,
                                   const QString &textolibreincidencia)
{
    actualizar(BaseDatos,
               Tabla,
               campos,
               false,
               tienda,
               condicion,
               GeneraIncidencia,
               CodIncidencia,
               DetalleModificacion,
               textolibreincidencia);
}

void Grabacion_BD::Update_BD_Local_Lista(Connection &BaseDatos,
                                         const QString &Tabla,
                                         const QString &Campos_Valores,
                                         const QString &tienda,
                                         const Condicion &condicion,
                                         int GeneraIncidencia,
                                         const QString &CodIncidencia,
                                         const QString &DetalleModificacion,
                                         const QString &textolibreincidencia)
{
    actualizar(BaseDatos,
               Tabla,
               LeerCampos(Campos_Valores),
               true,
               tienda,
               condicion,
               GeneraIncidencia,
               CodIncidencia,
               DetalleModificacion,
               textolibreincidencia);
}

// The condition check and the table lookup both come before the statement. With todas, the delete
// has no where clause and binds no values.
void Grabacion_BD::Delete_BD_Local(Connection &BaseDatos,
                                   const QString &Tabla,
                                   const Condicion &condicion)
{
    exigirCondicion(condicion);
    columnasDe(BaseDatos, Tabla);
    if (condicion.todas)
        BaseDatos.execute(QStringLiteral("Delete from %1").arg(Tabla));
    else
        BaseDatos.execute(QStringLiteral("Delete from %1 where %2").arg(Tabla, condicion.sql),
                          condicion.valores);
}

// Only the first three names in DetalleModificacion are used, and each must be a column of the
// table. Their old values are read with the same condition as the update. A column missing from
// `nuevos` counts as changing to an empty text. When no audited column changes, no row is written.
// The row itself goes through preparar, so each value is converted to its Incidencias column's
// class.
void Grabacion_BD::GenerarIncidencia(Connection &BaseDatos,
                                     const QString &Tabla,
                                     const Condicion &condicion,
                                     const QList<Campo> &nuevos,
                                     const QString &DetalleModificacion,
                                     const QString &codigoIncidencia,
                                     const QString &textolibreincidencia)
{
    // Up to three audited columns: name, value before, value after.
    struct Dato
    {
        QString columna, anterior, nuevo;
    };
    QList<Dato> datos;
    const QStringList nombres = DetalleModificacion.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!nombres.isEmpty()) {
        const QList<TableColumn> columnas = columnasDe(BaseDatos, Tabla);
        QStringList reales;
        for (const QString &n : nombres.mid(0, 3)) {
            const TableColumn *col = TableColumns::find(columnas, n.trimmed());
            if (!col)
                throw DbError(
                    QStringLiteral("No existe la columna %1 en la tabla %2.").arg(n, Tabla));
            reales << col->name;
        }
        QString sql
            = QStringLiteral("Select %1 from %2").arg(reales.join(QStringLiteral(", ")), Tabla);
        if (!condicion.todas)
            sql += QStringLiteral(" where ") + condicion.sql;
        Recordset rs = BaseDatos.query(sql, condicion.todas ? QVariantList() : condicion.valores);
        bool cambia = false;
        for (const QString &col : std::as_const(reales)) {
            // Reads only the row the recordset stands on after the query. When nothing matches,
            // the old value is empty.
            Dato d{col, rs.eof() ? QString() : rs.text(col), {}};
            for (const Campo &c : nuevos)
                if (c.nombre.compare(col, Qt::CaseInsensitive) == 0)
                    d.nuevo = textoDe(c.valor);
            // Letter case and surrounding spaces are ignored, so "abc " and "ABC" count as
            // unchanged.
            if (d.anterior.trimmed().toUpper() != d.nuevo.trimmed().toUpper())
                cambia = true;
            datos << d;
        }
        if (!cambia)
            return;
    }

    // The date and time come from the platform's clock and are stored in separate columns.
    const QDateTime ahora = Platform::current().clock().now();
    QList<Campo> fila
        = {{QStringLiteral("Fecha"), ahora.date()},
           {QStringLiteral("Hora"), ahora.time()},
           {QStringLiteral("Cod_Incidencia"), codigoIncidencia},
           {QStringLiteral("Tabla"), Tabla},
           {QStringLiteral("CodTabla"), condicion.todas ? QString() : condicion.texto()}};
    for (int i = 0; i < 3; ++i) {
        // A slot with no audited column is written as three empty texts, so Dato2 and Dato3 are
        // always filled.
        const Dato d = i < datos.size() ? datos.at(i) : Dato{};
        const QString n = QString::number(i + 1);
        fila.append({QStringLiteral("Dato") + n, d.columna});
        fila.append({QStringLiteral("Dato%1_Anterior").arg(n), d.anterior});
        fila.append({QStringLiteral("Dato%1_Nuevo").arg(n), d.nuevo});
    }
    fila.append({QStringLiteral("TextoLibreIncidencia"), textolibreincidencia});
    // The audit table has no store column, whichever program writes.
    const Preparado p = preparar(BaseDatos, QStringLiteral("Incidencias"), fila, false, false, {});
    // Builds the insert in the same way as insertar, with one "?" for each prepared field.
    QStringList columnas;
    QStringList marcas;
    for (const Campo &campo : p.campos) {
        columnas << campo.nombre;
        marcas << QStringLiteral("?");
    }
    BaseDatos.execute(
        QStringLiteral("Insert into Incidencias (%1) values (%2)")
            .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        p.valores());
}
