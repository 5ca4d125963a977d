#include "PgParameters.h"

#include "DbError.h"

#include <QDateTime>

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The session's table the values are copied into; made and dropped by each run.
const char *const kTabla = "pg_temp.tez_valores_secretos";

using Resultado = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// Why the server refused: its main message and SQLSTATE only. Its detail lines may quote a
// value (a key that clashes), and the message goes where values must not.
QString motivo(pg_conn *session, const PGresult *r)
{
    const char *principal = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString why = QString::fromUtf8(principal ? principal : PQerrorMessage(session)).trimmed();
    if (const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr)
        why += QStringLiteral(" (%1)").arg(QLatin1String(state));
    return why;
}

// Runs `sql`; what it gives back when the server answered as `esperado` (a command done, by
// default, or rows).
Resultado
ejecutar(pg_conn *session, const QByteArray &sql, ExecStatusType esperado = PGRES_COMMAND_OK)
{
    Resultado r(PQexec(session, sql.constData()), PQclear);
    const ExecStatusType estado = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (estado != esperado && !(esperado == PGRES_COMMAND_OK && estado == PGRES_TUPLES_OK))
        throw DbError(motivo(session, r.get()));
    return r;
}

// A value as COPY's text format reads it, and the column type that keeps its kind; nothing for
// Null.
struct Valor
{
    std::optional<QByteArray> texto;
    const char *tipo = "text";
};

Valor valor(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return {QByteArray::number(v.toLongLong()), "bigint"};
    case QMetaType::ULongLong:
        return {QByteArray::number(v.toULongLong()), "numeric"};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QByteArray::number(v.toDouble(), 'g', 17), "double precision"};
    // Dates as the venue's wall-clock time; one that is no date is Null, as a bound one is.
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return {};
        return {v.toDate().toString(Qt::ISODate).toUtf8(), "date"};
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return {};
        return {v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8(),
                "timestamp"};
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return {};
        return {v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8(), "time"};
    default:
        return {v.toString().toUtf8(), "text"};
    }
}

// One field of a line of COPY's text format.
QByteArray campo(const std::optional<QByteArray> &texto)
{
    if (!texto)
        return QByteArrayLiteral("\\N");
    QByteArray out;
    out.reserve(texto->size() + 8);
    for (const char ch : *texto) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace

QByteArray
withPlaceholders(const QString &sql, const std::function<QString(int)> &place, int &count)
{
    QString out;
    out.reserve(sql.size() + 64);
    QChar quote;
    int n = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?')) {
            out += place(++n);
            continue;
        }
        out += ch;
    }
    count = n;
    return out.toUtf8();
}

int runWithCopiedValues(pg_conn *session, const QString &sql, const QVariantList &values)
{
    if (!session)
        throw DbError(QStringLiteral("La conexión está cerrada."));
    QList<Valor> valores;
    QStringList columnas;
    QByteArray linea;
    for (const QVariant &v : values) {
        valores << valor(v);
        if (!valores.last().texto)
            continue;
        columnas
            << QStringLiteral("v%1 %2").arg(valores.size()).arg(QLatin1String(valores.last().tipo));
        if (!linea.isEmpty())
            linea += '\t';
        linea += campo(valores.last().texto);
    }
    int lugares = 0;
    const QByteArray sentencia = withPlaceholders(
        sql,
        [&](int n) {
            if (n > valores.size() || !valores.at(n - 1).texto)
                return QStringLiteral("null");
            return QStringLiteral("(select v%1 from %2)").arg(n).arg(QLatin1String(kTabla));
        },
        lugares);
    if (lugares != values.size())
        throw DbError(QStringLiteral("Parameter count mismatch"));
    if (columnas.isEmpty())
        return QByteArray(PQcmdTuples(ejecutar(session, sentencia).get())).toInt();

    ejecutar(session,
             QStringLiteral("create temporary table tez_valores_secretos (%1)")
                 .arg(columnas.join(QStringLiteral(", ")))
                 .toUtf8(),
             PGRES_COMMAND_OK);
    // The values reach the server as data, never in a statement.
    ejecutar(session, QByteArray("copy ") + kTabla + " from stdin", PGRES_COPY_IN);
    linea += '\n';
    if (PQputCopyData(session, linea.constData(), int(linea.size())) != 1
        || PQputCopyEnd(session, nullptr) != 1)
        throw DbError(motivo(session, nullptr));
    // The copy's own result, then nothing.
    QString fallo;
    while (PGresult *r = PQgetResult(session)) {
        const Resultado fin(r, PQclear);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && fallo.isEmpty())
            fallo = motivo(session, r);
    }
    if (!fallo.isEmpty())
        throw DbError(fallo);

    const int filas = QByteArray(PQcmdTuples(ejecutar(session, sentencia).get())).toInt();
    ejecutar(session, QByteArray("drop table ") + kTabla);
    return filas;
}
