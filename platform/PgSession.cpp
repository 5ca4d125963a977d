#include "PgSession.h"

#include "DbError.h"
#include "PgParameters.h"

#include <QDateTime>
#include <QLocale>

#include <libpq-fe.h>

#include <poll.h>

#include <cmath>
#include <optional>
#include <vector>

bool pgSessionEnded(pg_conn *session)
{
    if (!session)
        return true;
    // An idle session has nothing to read unless the server spoke by itself: its farewell
    // first, then the end of the connection, which libpq notices on the read after. Once the
    // server has spoken, the end it may be about to send is given a moment to arrive.
    int esperaMs = 0;
    for (int i = 0; i < 4; ++i) {
        if (PQstatus(session) != CONNECTION_OK)
            return true;
        const int socket = PQsocket(session);
        if (socket < 0)
            return true;
        pollfd p{socket, POLLIN, 0};
        const int ready = poll(&p, 1, esperaMs);
        if (ready <= 0)
            return false;
        if (PQconsumeInput(session) == 0)
            return true;
        esperaMs = 100;
    }
    return PQstatus(session) != CONNECTION_OK;
}

namespace {

// The server's type numbers (pg_type) whose values Qt's driver makes other than text.
enum : unsigned {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    AbstimeOid = 702,
    ReltimeOid = 703,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

// The value type Qt's driver makes of a server type.
int valueType(unsigned oid)
{
    switch (oid) {
    case BoolOid:
        return QMetaType::Bool;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType::Double;
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
    case TimeTzOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType::QDateTime;
    case ByteaOid:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// A failure as Qt's driver words it: the session's message, then the condition's code in
// brackets (empty when no server sent one: the client library's own, as when the connection
// closed).
QString failure(pg_conn *session, const PGresult *result)
{
    QString why = QString::fromUtf8(PQerrorMessage(session));
    if (result)
        why += QStringLiteral("(%1)").arg(
            QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
    return why.trimmed();
}

// A bound value as the server is to read it; nothing for Null. Bytes go as they are, in the
// binary form, typed as bytes: as text they would have to be escaped, and how the server reads
// an escape depends on its settings (standard_conforming_strings).
struct Parameter
{
    std::optional<QByteArray> data;
    bool bytes = false;
};

Parameter parameter(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return {QByteArray(v.toBool() ? "true" : "false")};
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return {QByteArray::number(v.toLongLong())};
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return {QByteArray::number(v.toULongLong())};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return {QByteArray("NaN")};
        if (std::isinf(d))
            return {QByteArray(d < 0 ? "-Infinity" : "Infinity")};
        return {QByteArray::number(d, 'g', QLocale::FloatingPointShortest)};
    }
    case QMetaType::QByteArray:
        return {v.toByteArray(), true};
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return {};
        return {v.toDate().toString(Qt::ISODate).toLatin1()};
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return {};
        return {v.toTime().toString(Qt::ISODateWithMs).toLatin1()};
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return {};
        return {v.toDateTime().toString(Qt::ISODateWithMs).toLatin1()};
    default:
        return {v.toString().toUtf8()};
    }
}

} // namespace

PgRows::PgRows(pg_conn *session, const QString &sql, const QVariantList &values)
    : m_session(session)
{
    std::vector<Parameter> parameters;
    parameters.reserve(size_t(values.size()));
    for (const QVariant &v : values)
        parameters.push_back(parameter(v));
    // Per parameter: its data, its type (0: the server's choice), its size and form (both
    // read only for bytes, which go in the binary form).
    std::vector<const char *> pointers;
    std::vector<Oid> types;
    std::vector<int> sizes;
    std::vector<int> forms;
    for (const Parameter &p : parameters) {
        pointers.push_back(p.data ? p.data->constData() : nullptr);
        types.push_back(p.bytes ? Oid(ByteaOid) : Oid(0));
        sizes.push_back(p.data ? int(p.data->size()) : 0);
        forms.push_back(p.bytes ? 1 : 0);
    }
    int count = 0;
    // The server's numbered parameters for the statement's `?`.
    const QByteArray text = withPlaceholders(
        sql, [](int n) { return QStringLiteral("$%1").arg(n); }, count);
    // What the driver's last statement left unread goes first, as the driver itself lets it go
    // before its next statement.
    while (PGresult *r = PQgetResult(session))
        PQclear(r);
    if (PQsendQueryParams(session,
                          text.constData(),
                          int(pointers.size()),
                          types.data(),
                          pointers.data(),
                          sizes.data(),
                          forms.data(),
                          0)
            != 1
        || PQsetSingleRowMode(session) != 1) {
        m_done = true;
        const QString why = failure(session, nullptr);
        drain();
        throw DbError(why);
    }
}

PgRows::~PgRows()
{
    if (m_row)
        PQclear(m_row);
    if (!m_done && m_session)
        drain();
}

void PgRows::drain()
{
    while (PGresult *r = PQgetResult(m_session))
        PQclear(r);
    m_done = true;
}

void PgRows::describe()
{
    m_described = true;
    const int columns = PQnfields(m_row);
    for (int i = 0; i < columns; ++i) {
        m_fields << QString::fromUtf8(PQfname(m_row, i));
        m_types << unsigned(PQftype(m_row, i));
        m_valueTypes << valueType(m_types.constLast());
    }
}

bool PgRows::step()
{
    if (m_row) {
        PQclear(m_row);
        m_row = nullptr;
    }
    if (m_done || !m_session)
        return false;
    PGresult *r = PQgetResult(m_session);
    if (!r) {
        m_done = true;
        return false;
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_SINGLE_TUPLE) {
        m_row = r;
        if (!m_described)
            describe();
        return true;
    }
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        // The end: the columns of a result without rows are known all the same.
        m_row = r;
        if (!m_described)
            describe();
        PQclear(m_row);
        m_row = nullptr;
        drain();
        return false;
    }
    const QString why = failure(m_session, r);
    PQclear(r);
    drain();
    throw DbError(why);
}

QVariant PgRows::value(int column) const
{
    const int type = m_valueTypes.at(column);
    if (PQgetisnull(m_row, 0, column))
        return QVariant(QMetaType(type), nullptr);
    const char *val = PQgetvalue(m_row, 0, column);
    switch (type) {
    case QMetaType::Bool:
        return QVariant(bool(val[0] == 't'));
    case QMetaType::QString:
        return QString::fromUtf8(val, PQgetlength(m_row, 0, column));
    case QMetaType::LongLong: {
        const QByteArray digits = QByteArray::fromRawData(val, PQgetlength(m_row, 0, column));
        if (val[0] == '-')
            return digits.toLongLong();
        return digits.toULongLong();
    }
    case QMetaType::Int:
        return atoi(val);
    case QMetaType::Double: {
        bool ok = false;
        double d = QByteArray::fromRawData(val, PQgetlength(m_row, 0, column)).toDouble(&ok);
        if (!ok) {
            if (qstricmp(val, "NaN") == 0)
                d = qQNaN();
            else if (qstricmp(val, "Infinity") == 0)
                d = qInf();
            else if (qstricmp(val, "-Infinity") == 0)
                d = -qInf();
            else
                return QVariant();
        }
        return d;
    }
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(val), Qt::ISODate));
    case QMetaType::QTime:
        return QVariant(QTime::fromString(QString::fromLatin1(val), Qt::ISODate));
    case QMetaType::QDateTime:
        return QVariant(QDateTime::fromString(QString::fromLatin1(val), Qt::ISODate).toLocalTime());
    case QMetaType::QByteArray: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &size);
        const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant();
    }
}
