#include "Grabacion_BD.h"

#include "Connection.h"
#include "DbError.h"
#include "Platform.h"

#include <QDateTime>
#include <QRegularExpression>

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

OpcionesGrabacion OpcionesGrabacion::para(Programa programa)
{
    if (programa == Programa::Clientes)
        return {false, false};
    return {true, true};
}

Grabacion_BD::Grabacion_BD(OpcionesGrabacion opciones)
    : m_opciones(opciones)
{}

QList<CampoValor> Grabacion_BD::LeerCampos(const QString &Campos_Valores)
{
    QStringList piezas = Campos_Valores.split(QLatin1Char('|'));
    // Nothing after the last "|" is read: a last element without its "|" is lost.
    piezas.removeLast();
    QList<CampoValor> out;
    for (const QString &pieza : std::as_const(piezas)) {
        if (pieza.isEmpty())
            continue;
        const int igual = pieza.indexOf(QLatin1Char('='));
        if (igual < 0) {
            // A value that held "|" arrives cut in two: the piece goes back to its value.
            if (out.isEmpty())
                throw DbError(
                    QStringLiteral("Lista de campos no valida: falta \"=\" en \"%1\".").arg(pieza));
            out.last().valor += QLatin1Char(' ') + pieza;
            continue;
        }
        const int segundo = pieza.indexOf(QLatin1Char('='), igual + 1);
        out.append(
            {pieza.left(igual).trimmed(),
             segundo < 0 ? pieza.mid(igual + 1) : pieza.mid(igual + 1, segundo - igual - 1)});
    }
    if (out.isEmpty())
        throw DbError(QStringLiteral("Lista de campos vacia."));
    return out;
}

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

DbError valorNoValido(const QString &valor, const QString &columna)
{
    return DbError(
        QStringLiteral("El valor \"%1\" no es valido para la columna %2.").arg(valor, columna));
}

QVariant numero(const QString &texto)
{
    bool ok = false;
    const qlonglong entero = texto.toLongLong(&ok);
    if (ok)
        return entero;
    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (decimal.match(texto).hasMatch())
        return texto.toDouble();
    return {};
}

QDateTime fecha(const QString &texto)
{
    static const char *formatos[] = {"dd/MM/yyyy HH:mm:ss",
                                     "dd/MM/yyyy HH:mm",
                                     "dd/MM/yyyy",
                                     "d/M/yyyy H:mm:ss",
                                     "d/M/yyyy H:mm",
                                     "d/M/yyyy",
                                     "yyyy-MM-dd HH:mm:ss",
                                     "yyyy-MM-ddTHH:mm:ss",
                                     "yyyy-MM-dd"};
    for (const char *f : formatos) {
        const QDateTime dt = QDateTime::fromString(texto, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    // A time alone is a time of the day dates start from.
    for (const char *f : {"H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(texto, QLatin1String(f));
        if (t.isValid())
            return QDateTime(QDate(1899, 12, 30), t);
    }
    return {};
}

} // namespace

QVariant Grabacion_BD::ValorCampo(Clase clase, const QString &valor, const QString &columna)
{
    const QString v = valor.trimmed();
    const bool nulo = v.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    switch (clase) {
    case Clase::Texto:
        // Written exactly as given; an empty text stays empty, never Null.
        return valor.isNull() ? QStringLiteral("") : valor;
    case Clase::Literal: {
        if (nulo)
            return QVariant(QMetaType(QMetaType::LongLong));
        if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return -1;
        if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        const QVariant n = numero(v);
        if (!n.isValid())
            throw valorNoValido(valor, columna);
        return n;
    }
    case Clase::Decimal: {
        if (nulo)
            return QVariant(QMetaType(QMetaType::Double));
        const QVariant n = numero(QString(v).replace(QLatin1Char(','), QLatin1Char('.')));
        if (!n.isValid())
            throw valorNoValido(valor, columna);
        return n.toDouble();
    }
    case Clase::Fecha: {
        if (nulo)
            return QVariant(QMetaType(QMetaType::QDateTime));
        const QDateTime dt = fecha(v);
        if (!dt.isValid())
            throw valorNoValido(valor, columna);
        return dt;
    }
    }
    return valor;
}

QList<TableColumn> Grabacion_BD::columnasDe(Connection &c, const QString &tabla)
{
    const QList<TableColumn> columnas = TableColumns::read(c, tabla);
    if (columnas.isEmpty())
        throw DbError(QStringLiteral("No existe la tabla %1.").arg(tabla));
    return columnas;
}

Grabacion_BD::Preparado Grabacion_BD::preparar(const QList<TableColumn> &columnas,
                                               const QString &tabla,
                                               const QList<CampoValor> &campos)
{
    Preparado p;
    for (const CampoValor &campo : campos) {
        const TableColumn *col = TableColumns::find(columnas, campo.nombre);
        if (!col)
            throw DbError(
                QStringLiteral("No existe la columna %1 en la tabla %2.").arg(campo.nombre, tabla));
        p.columnas << col->name;
        p.valores << ValorCampo(ClaseDe(col->type), campo.valor, col->name);
    }
    return p;
}

void Grabacion_BD::exigirCondicion(const Condicion &condicion)
{
    if (condicion.vacia())
        throw DbError(QStringLiteral(
            "Falta la condicion: un cambio de todas las filas se pide expresamente."));
}

void Grabacion_BD::Insert_BD_Local(Connection &BaseDatos,
                                   const QString &Tabla,
                                   const QString &Campos_Valores,
                                   const QString &tienda)
{
    const QList<CampoValor> campos = LeerCampos(Campos_Valores);
    const QList<TableColumn> columnas = columnasDe(BaseDatos, Tabla);
    Preparado p = preparar(columnas, Tabla, campos);
    if (m_opciones.columnaTienda) {
        const TableColumn *col = TableColumns::find(columnas, QStringLiteral("tienda"));
        if (!col)
            throw DbError(QStringLiteral("No existe la columna tienda en la tabla %1.").arg(Tabla));
        p.columnas << col->name;
        p.valores << ValorCampo(Clase::Texto, tienda);
    }
    QStringList marcas;
    for (int i = 0; i < p.valores.size(); ++i)
        marcas << QStringLiteral("?");
    BaseDatos.execute(
        QStringLiteral("Insert into %1 (%2)  values (%3)")
            .arg(Tabla, p.columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        p.valores);
}

void Grabacion_BD::Update_BD_Local(Connection &BaseDatos,
                                   const QString &Tabla,
                                   const QString &Campos_Valores,
                                   const QString &tienda,
                                   const Condicion &condicion,
                                   int GeneraIncidencia,
                                   const QString &CodIncidencia,
                                   const QString &DetalleModificacion,
                                   const QString &textolibreincidencia)
{
    const QList<CampoValor> campos = LeerCampos(Campos_Valores);
    exigirCondicion(condicion);
    const QList<TableColumn> columnas = columnasDe(BaseDatos, Tabla);
    Preparado p = preparar(columnas, Tabla, campos);
    if (m_opciones.columnaTienda) {
        const TableColumn *col = TableColumns::find(columnas, QStringLiteral("tienda"));
        if (!col)
            throw DbError(QStringLiteral("No existe la columna tienda en la tabla %1.").arg(Tabla));
        p.columnas << col->name;
        p.valores << ValorCampo(Clase::Texto, tienda);
    }
    QStringList asignaciones;
    for (const QString &c : std::as_const(p.columnas))
        asignaciones << c + QStringLiteral("=?");
    QString sql
        = QStringLiteral("Update %1 set %2").arg(Tabla, asignaciones.join(QStringLiteral(", ")));
    QVariantList valores = p.valores;
    if (!condicion.todas) {
        sql += QStringLiteral(" where ") + condicion.sql;
        valores += condicion.valores;
    }
    if (GeneraIncidencia == -1 && m_opciones.incidencias)
        GenerarIncidencia(BaseDatos,
                          Tabla,
                          condicion,
                          campos,
                          DetalleModificacion,
                          CodIncidencia,
                          textolibreincidencia);
    BaseDatos.execute(sql, valores);
}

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

void Grabacion_BD::GenerarIncidencia(Connection &BaseDatos,
                                     const QString &Tabla,
                                     const Condicion &condicion,
                                     const QList<CampoValor> &nuevos,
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
            Dato d{col, rs.eof() ? QString() : rs.text(col), {}};
            for (const CampoValor &c : nuevos)
                if (c.nombre.compare(col, Qt::CaseInsensitive) == 0)
                    d.nuevo = c.valor;
            if (d.anterior.trimmed().toUpper() != d.nuevo.trimmed().toUpper())
                cambia = true;
            datos << d;
        }
        if (!cambia)
            return;
    }

    const QList<TableColumn> columnas = columnasDe(BaseDatos, QStringLiteral("Incidencias"));
    const QDateTime ahora = Platform::current().clock().now();
    QStringList nombresFila;
    QVariantList valores;
    auto poner = [&](const QString &columna, const QString &texto) {
        const TableColumn *col = TableColumns::find(columnas, columna);
        if (!col)
            throw DbError(
                QStringLiteral("No existe la columna %1 en la tabla Incidencias.").arg(columna));
        nombresFila << col->name;
        valores << ValorCampo(ClaseDe(col->type), texto, col->name);
    };
    poner(QStringLiteral("Fecha"), ahora.date().toString(QStringLiteral("dd/MM/yyyy")));
    poner(QStringLiteral("Hora"), ahora.time().toString(QStringLiteral("HH:mm:ss")));
    poner(QStringLiteral("Cod_Incidencia"), codigoIncidencia);
    poner(QStringLiteral("Tabla"), Tabla);
    poner(QStringLiteral("CodTabla"), condicion.todas ? QString() : condicion.texto());
    for (int i = 0; i < 3; ++i) {
        const Dato d = i < datos.size() ? datos.at(i) : Dato{};
        const QString n = QString::number(i + 1);
        poner(QStringLiteral("Dato") + n, d.columna);
        poner(QStringLiteral("Dato%1_Anterior").arg(n), d.anterior);
        poner(QStringLiteral("Dato%1_Nuevo").arg(n), d.nuevo);
    }
    poner(QStringLiteral("TextoLibreIncidencia"), textolibreincidencia);
    QStringList marcas;
    for (int i = 0; i < valores.size(); ++i)
        marcas << QStringLiteral("?");
    BaseDatos.execute(
        QStringLiteral("Insert into Incidencias (%1) values (%2)")
            .arg(nombresFila.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        valores);
}
