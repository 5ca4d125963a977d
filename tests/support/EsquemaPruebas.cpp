#include "EsquemaPruebas.h"

#include "Connection.h"
#include "TableColumns.h"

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
