#include "Horarios.h"

#include "Connection.h"

#include <QTime>

#include <algorithm>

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

// Plain digits only: a sign, a blank or a letter makes no number of a time.
bool digitos(const QString &parte)
{
    return !parte.isEmpty() && std::all_of(parte.cbegin(), parte.cend(), [](QChar ch) {
        return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    });
}

// Minutes or seconds: two digits, 00 to 59.
bool deSesenta(const QString &parte)
{
    return parte.size() == 2 && digitos(parte) && parte.toInt() < 60;
}

} // namespace

QString Titulo(int tipo)
{
    return QLatin1String(kRangos[tipo].titulo);
}

bool EsFormatoHora(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(':'));
    if (partes.size() < 2 || partes.size() > 3)
        return false;
    const QString &hora = partes.at(0);
    bool numero = false;
    if (hora.size() < 2 || !digitos(hora) || hora.toInt(&numero) > 24 || !numero)
        return false;
    // Seconds, when typed, are checked as the minutes are: anything else there would be
    // stored as part of a time.
    return deSesenta(partes.at(1)) && (partes.size() == 2 || deSesenta(partes.at(2)));
}

bool EsHoraValida(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(':'));
    return partes.size() >= 2 && !partes.at(0).isEmpty() && partes.at(0).size() <= 2
           && partes.at(1).size() <= 2;
}

QString HoraGuardada(const QString &texto)
{
    if (texto.startsWith(QLatin1String("24:")))
        return QStringLiteral("00") + texto.mid(2);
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
