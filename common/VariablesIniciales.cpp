/*
 * Reads the terminal's display settings and the edition from the shared database on every call,
 * and caches nothing between calls. Each per-terminal reader goes through terminalSetting, which
 * tries the row keyed by Codis() followed by m_identificador2, then the row keyed by Codis()
 * alone. usable then turns a missing row or a Null into that reader's default. The Siguiente
 * methods call the plain readers to step to the next scheme, font type or window size.
 */
#include "VariablesIniciales.h"

#include "Connection.h"
#include "Identidad.h"
#include "Platform.h"

#include <optional>

namespace {

// `column` of the first opciones_terminal row of `key`: nothing when there is no row, a null
// QVariant when the row holds Null.
std::optional<QVariant> valueOf(Connection &base, const QString &column, const QString &key)
{
    // Only the key is bound as a parameter; the column name is pasted into the statement text, so
    // callers pass fixed column names.
    Recordset rs = base.query(
        QStringLiteral("select %1 from opciones_terminal where identificador = ?").arg(column),
        {key});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.value(column);
}

// A setting of the terminal: its own row (part 1 and part 2), or else the row kept under
// part 1 alone, which older copies of the programs wrote.
std::optional<QVariant>
terminalSetting(Connection &base, const QString &column, const QString &part1, const QString &part2)
{
    if (auto v = valueOf(base, column, part1 + part2))
        return v;
    // With an empty part 2 the first look-up already used part 1 alone, so repeating it would be
    // pointless.
    if (!part2.isEmpty())
        return valueOf(base, column, part1);
    return std::nullopt;
}

bool usable(const std::optional<QVariant> &v)
{
    return v && !v->isNull();
}

const char *const kColumnasColor
    = "color_padre, color_hijo, color_nieto, color_bisnieto, color_boton, "
      "color_letra, color_textbox, color_zoom1, color_zoom2, color_zoom3, "
      "color_zoom4, color_barras, color_foco";

} // namespace

VariablesIniciales::VariablesIniciales(QString identificador2)
    : m_identificador2(std::move(identificador2))
{}

QString VariablesIniciales::Codis() const
{
    return ::Codis();
}

bool VariablesIniciales::ColorPredefinido(Connection &base) const
{
    const auto v
        = terminalSetting(base, QStringLiteral("colorpredefinido"), Codis(), m_identificador2);
    // A missing row or a Null counts as predefined, and any non-zero number, -1 included, also
    // gives true.
    return usable(v) ? v->toInt() != 0 : true;
}

QString VariablesIniciales::Color(Connection &base) const
{
    const auto id = terminalSetting(base, QStringLiteral("id_color"), Codis(), m_identificador2);
    if (!usable(id))
        return {};
    Recordset rs = base.query(QStringLiteral("select %1 from colores where id_color = ?")
                                  .arg(QLatin1String(kColumnasColor)),
                              {id->toInt()});
    if (rs.isEmpty())
        return {};
    QString out;
    // One field per column of kColumnasColor, in that order. A Null colour still adds its "|", so
    // slot positions stay fixed.
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QVariant c = rs.value(i);
        out += (c.isNull() ? QString() : c.toString()) + QLatin1Char('|');
    }
    return out;
}

int VariablesIniciales::id_color(Connection &base) const
{
    // Unlike the other readers, there is no fallback to the part-1 row, so a terminal without its
    // own row gets -1 here.
    const auto v = valueOf(base, QStringLiteral("id_color"), Codis() + m_identificador2);
    return usable(v) ? v->toInt() : -1;
}

int VariablesIniciales::SiguienteID(Connection &base) const
{
    const int actual = id_color(base);
    Recordset rs = base.query(
        QStringLiteral("select id_color from colores where id_color > ? order by id_color"),
        {actual});
    // The ascending order puts the smallest larger id first; from -1 that is the lowest scheme,
    // and past the highest it wraps to 1.
    return rs.isEmpty() ? 1 : rs.integer(QStringLiteral("id_color"), 1);
}

QString VariablesIniciales::Tipo_Programa(Connection &base) const
{
    Recordset rs = base.query(QStringLiteral("select tipo_programa from opciones"));
    if (rs.isEmpty() || rs.isNull(QStringLiteral("tipo_programa")))
        return QStringLiteral("1");
    return rs.text(QStringLiteral("tipo_programa"));
}

int VariablesIniciales::Tipo_Letra(Connection &base) const
{
    const auto v = terminalSetting(base, QStringLiteral("tipo_letra"), Codis(), m_identificador2);
    return usable(v) ? v->toInt() : -1;
}

int VariablesIniciales::SiguienteTipo_Letra(Connection &base) const
{
    const int actual = Tipo_Letra(base);
    // Any value other than 3 is simply incremented, so a stored 5 gives 6.
    return actual == 3 ? 1 : actual + 1;
}

double VariablesIniciales::Aumento_X(Connection &base) const
{
    const auto v = terminalSetting(base, QStringLiteral("aumento_x"), Codis(), m_identificador2);
    return usable(v) ? v->toDouble() : -1;
}

double VariablesIniciales::Aumento_Y(Connection &base) const
{
    const auto v = terminalSetting(base, QStringLiteral("aumento_y"), Codis(), m_identificador2);
    return usable(v) ? v->toDouble() : -1;
}

bool VariablesIniciales::SiguienteAumento(Connection &base, double &Ancho, double &Alto) const
{
    bool ok = true;
    double width = 0;
    double height = 0;
    try {
        // A missing width reads -1, giving -501. A failed reading leaves the width at 0. Either
        // way the screen branch supplies both sizes.
        width = Aumento_X(base) - 500;
    } catch (...) {
        ok = false;
    }
    // Example: a saved 15860 gives 15360, which still qualifies; a saved 15800 gives 15300 and
    // falls back to the screen.
    if (width >= 15360) {
        try {
            height = Aumento_Y(base) - 500;
        } catch (...) {
            ok = false;
        }
    } else {
        const QSize screen = Platform::current().screenSize();
        width = double(screen.width()) * Platform::TwipsPerPixel;
        height = double(screen.height()) * Platform::TwipsPerPixel - 350;
    }
    Ancho = width;
    Alto = height;
    return ok;
}
