#include "PgParameters.h"

#include "DbError.h"

#include <QDateTime>

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <vector>

QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    QChar quote;
    int n = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

namespace {

// A value as the text PostgreSQL reads it; nothing for Null.
std::optional<QByteArray> parameterText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

int runWithParameters(pg_conn *session, const QString &sql, const QVariantList &values)
{
    if (!session)
        throw DbError(QStringLiteral("La conexión está cerrada."));
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(values.size());
    for (const QVariant &v : values)
        texts.push_back(parameterText(v));
    std::vector<const char *> pointers;
    pointers.reserve(texts.size());
    for (const auto &t : texts)
        pointers.push_back(t ? t->constData() : nullptr);
    const QByteArray text = numberedPlaceholders(sql);
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(PQexecParams(session,
                                                                              text.constData(),
                                                                              int(pointers.size()),
                                                                              nullptr,
                                                                              pointers.data(),
                                                                              nullptr,
                                                                              nullptr,
                                                                              0),
                                                                 PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        QString why = QString::fromUtf8(result ? PQresultErrorMessage(result.get())
                                               : PQerrorMessage(session))
                          .trimmed();
        if (const char *state
            = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr)
            why += QStringLiteral(" (%1)").arg(QLatin1String(state));
        throw DbError(why);
    }
    return QByteArray(PQcmdTuples(result.get())).toInt();
}
