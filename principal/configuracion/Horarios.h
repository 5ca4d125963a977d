#pragma once

#include <QString>

#include <optional>

class Connection;

// This computer's two time ranges in its `Entradas` row: the hours the venue serves the
// public (opening hours) and the kitchen's working hours. The tills read them.
namespace Horarios {

// Which range: the opening hours or the kitchen hours.
enum Tipo { Apertura = 0, Cocina = 1 };

// The title of a range's dialog.
QString Titulo(int tipo);

// The dialog checks a box twice. First its form: an hour of two or more digits worth 24 at
// most, ":", two minute digits below 60, and optionally ":" and two second digits below 60.
bool EsFormatoHora(const QString &texto);
// Then the hour's length: one or two characters ("012:30" passes the first check only).
bool EsHoraValida(const QString &texto);
// The stored form of a text that passed both: an hour 24 is the next day's 00 ("24:00" is
// midnight, "00:00"; "24:30" is "00:30"); any other text is stored as typed.
QString HoraGuardada(const QString &texto);

// A range as shown: "hh:mm" each, the range's default for a time never stored.
struct Rango
{
    QString desde, hasta;
};
// The stored range of the computer `identificador`; nothing when it has no `Entradas` row.
std::optional<Rango> LeerHorario(Connection &c, const QString &identificador, int tipo);

// Stores a range's stored forms in the computer's `Entradas` row, in one transaction. False,
// storing nothing, when the computer has no row.
bool GuardarHorario(Connection &c,
                    const QString &identificador,
                    int tipo,
                    const QString &desde,
                    const QString &hasta);

} // namespace Horarios
