#include "Horarios.h"

#include "Connection.h"

#include <QRegularExpression>
#include <QTime>

namespace Horarios {

namespace {

// The opening and kitchen ranges: columns, defaults and title.
struct Columnas
{
    const char *desde;
    const char *hasta;
    const char *defectoDesde;
    const char *defectoHasta;
    const char *titulo;
};
const Columnas kRangos[] = {
    {"horaapertura", "horacierre", "00:00", "00:00", "Horario de atencion al publico"},
    {"horaaperturacocina", "horacierrecocina", "08:00", "23:59", "Horario de Cocina"},
};

// A stored time shown as "hh:mm"; a text that is no time is shown as it is.
QString horaMostrada(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time().toString(QStringLiteral("hh:mm"));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("hh:mm"));
    const QString t = v.toString().trimmed();
    for (const char *formato : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"}) {
        const QTime h = QTime::fromString(t, QLatin1String(formato));
        if (h.isValid())
            return h.toString(QStringLiteral("hh:mm"));
    }
    return t;
}

} // namespace

QString Titulo(int tipo)
{
    return QLatin1String(kRangos[tipo].titulo);
}

QString HoraGuardada(const QString &texto)
{
    static const QRegularExpression hora(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = hora.match(texto);
    if (!m.hasMatch())
        return {};
    // The list's last hour is midnight.
    if (texto == QLatin1String("24:00"))
        return QStringLiteral("00:00");
    if (m.captured(1).toInt() > 23 || m.captured(2).toInt() > 59)
        return {};
    return texto;
}

std::optional<Rango> LeerHorario(Connection &c, const QString &identificador, int tipo)
{
    const Columnas &r = kRangos[tipo];
    const QString desde = QLatin1String(r.desde);
    const QString hasta = QLatin1String(r.hasta);
    const Recordset rs = c.query(
        QStringLiteral("select %1, %2 from entradas where identificador = ?").arg(desde, hasta),
        {identificador});
    if (rs.isEmpty())
        return std::nullopt;
    const auto texto = [&](const QString &columna, const char *defecto) {
        const QVariant v = rs.value(columna);
        return v.isNull() || v.toString().isEmpty() ? QString::fromLatin1(defecto)
                                                    : horaMostrada(v);
    };
    return Rango{texto(desde, r.defectoDesde), texto(hasta, r.defectoHasta)};
}

bool GuardarHorario(Connection &c,
                    const QString &identificador,
                    int tipo,
                    const QString &desde,
                    const QString &hasta)
{
    const Columnas &r = kRangos[tipo];
    Transaction t(c);
    const int filas
        = c.execute(QStringLiteral("update entradas set %1 = ?, %2 = ? where identificador = ?")
                        .arg(QLatin1String(r.desde), QLatin1String(r.hasta)),
                    {desde, hasta, identificador});
    t.commit();
    return filas != 0;
}

} // namespace Horarios
