#include "EsquemaPruebas.h"

#include "Connection.h"
#include "TableColumns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>

namespace {

QString clase(TableColumn::Type t)
{
    using T = TableColumn::Type;
    switch (t) {
    case T::Integer:
    case T::Boolean: // stored as -1/0 on every engine
        return QStringLiteral("entero");
    case T::Single:
    case T::Double:
    case T::Decimal:
    case T::Currency:
        return QStringLiteral("fraccion");
    case T::Text:
        return QStringLiteral("texto");
    case T::Date:
        return QStringLiteral("fecha");
    case T::Binary:
        return QStringLiteral("binario");
    case T::Other:
        break;
    }
    return QStringLiteral("otro");
}

} // namespace

QStringList tablas(Connection &c)
{
    const Recordset rs
        = c.dialect().engine() == Dialect::Engine::PostgreSQL
              ? c.query(QStringLiteral("select table_name from information_schema.tables "
                                       "where table_schema = current_schema()"))
              : c.query(QStringLiteral("select name from sqlite_master where type = ?"),
                        {QStringLiteral("table")});
    QStringList out;
    for (int i = 0; i < rs.RecordCount(); ++i)
        out << rs.row(i).at(0).toString().toLower();
    out.sort();
    return out;
}

QStringList volcado(Connection &c)
{
    QStringList out;
    for (const QString &t : tablas(c)) {
        const Recordset rs = c.query(QStringLiteral("select * from %1").arg(t));
        QStringList campos;
        for (const QString &f : rs.fields())
            campos << f.toLower();
        out << t + QLatin1Char('(') + campos.join(QLatin1Char(',')) + QLatin1Char(')');
        QStringList filas;
        for (int i = 0; i < rs.RecordCount(); ++i) {
            QStringList valores;
            for (const QVariant &v : rs.row(i))
                valores << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            filas << valores.join(QLatin1Char('|'));
        }
        filas.sort();
        for (const QString &f : filas)
            out << QStringLiteral("  ") + f;
    }
    return out;
}

QMap<QString, QStringList> esquema(Connection &c)
{
    QMap<QString, QStringList> out;
    for (const QString &t : tablas(c)) {
        QStringList columnas;
        for (const TableColumn &col : TableColumns::read(c, t))
            columnas << col.name.toLower() + QLatin1Char(':') + clase(col.type);
        columnas.sort();
        out.insert(t, columnas);
    }
    return out;
}

namespace {

// The scans of a PostgreSQL plan in JSON, node by node. `ventana`: the node's rows are read
// only as far as a Limit above it asks.
void escaneos(const QJsonObject &nodo, PlanConsulta &plan, int hondo, bool ventana)
{
    const QString tipo = nodo.value(QStringLiteral("Node Type")).toString();
    const QString tabla = nodo.value(QStringLiteral("Relation Name")).toString().toLower();
    QString linea = QString(hondo * 2, QLatin1Char(' ')) + tipo;
    if (!tabla.isEmpty())
        linea += QStringLiteral(" on ") + tabla;
    const QString indice = nodo.value(QStringLiteral("Index Name")).toString();
    if (!indice.isEmpty())
        linea += QStringLiteral(" using ") + indice;
    const QString condicion = nodo.value(QStringLiteral("Index Cond")).toString();
    if (!condicion.isEmpty())
        linea += QStringLiteral(" (") + condicion + QLatin1Char(')');
    plan.texto += linea + QLatin1Char('\n');
    const bool entera
        = tipo == QLatin1String("Seq Scan")
          || ((tipo == QLatin1String("Index Scan") || tipo == QLatin1String("Index Only Scan"))
              && condicion.isEmpty() && !ventana);
    if (entera && !tabla.isEmpty() && !plan.leidasEnteras.contains(tabla))
        plan.leidasEnteras << tabla;
    // An incremental sort reads on only as far as its groups are asked for.
    const bool sigueVentana
        = tipo == QLatin1String("Limit") || (ventana && tipo == QLatin1String("Incremental Sort"));
    for (const QJsonValue &hijo : nodo.value(QStringLiteral("Plans")).toArray())
        escaneos(hijo.toObject(), plan, hondo + 1, sigueVentana);
}

} // namespace

PlanConsulta planDe(Connection &c, const QString &sql, const QVariantList &valores)
{
    PlanConsulta plan;
    if (c.dialect().engine() == Dialect::Engine::SQLite) {
        const Recordset rs = c.query(QStringLiteral("explain query plan ") + sql, valores);
        QStringList pasos;
        for (int i = 0; i < rs.RecordCount(); ++i)
            pasos << rs.row(i).last().toString();
        // A window of the rows in an index's order reads the index only as far as it asks;
        // "USE TEMP B-TREE FOR ORDER BY" sorts every row first ("FOR RIGHT PART OF ORDER BY"
        // sorts each group of equal leading keys as it comes).
        static const QRegularExpression limite(QStringLiteral("\\blimit\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        const bool ventana = sql.contains(limite)
                             && !pasos.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY"));
        for (const QString &paso : std::as_const(pasos)) {
            plan.texto += paso + QLatin1Char('\n');
            // "SCAN t", "SCAN t USING INDEX ...": every row of the table or of the index.
            const bool enOrden = ventana && paso.contains(QLatin1String(" USING "))
                                 && paso.contains(QLatin1String("INDEX "));
            if (paso.startsWith(QLatin1String("SCAN ")) && !enOrden) {
                const QString tabla = paso.section(QLatin1Char(' '), 1, 1).toLower();
                if (!plan.leidasEnteras.contains(tabla))
                    plan.leidasEnteras << tabla;
            }
        }
        return plan;
    }
    // EXPLAIN cannot be prepared there: the driver quotes the values into it, as its own
    // EXECUTE does.
    QString texto = sql;
    const QSqlDriver *driver = c.database().driver();
    for (QVariant v : valores) {
        if (v.typeId() == QMetaType::Bool)
            v = v.toBool() ? Dialect::True : Dialect::False;
        QSqlField campo(QStringLiteral("v"), v.metaType());
        campo.setValue(v);
        texto.replace(texto.indexOf(QLatin1Char('?')), 1, driver->formatValue(campo));
    }
    c.execute(QStringLiteral("set enable_seqscan to off"));
    const Recordset rs = c.query(QStringLiteral("explain (format json) ") + texto);
    c.execute(QStringLiteral("reset enable_seqscan"));
    const QJsonArray raiz = QJsonDocument::fromJson(rs.value(0).toString().toUtf8()).array();
    escaneos(raiz.at(0).toObject().value(QStringLiteral("Plan")).toObject(), plan, 0, false);
    return plan;
}
