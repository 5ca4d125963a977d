/*
 * Reads a colour scheme from a row of `colores` as texts joined by "|", turns them into colour
 * numbers and paints every control of a form. The colour a control gets depends on its kind, on
 * its frame depth and on a few reserved frame names. After painting, the scheme number is stored
 * for the terminal in `opciones_terminal`. The single-colour accessors return a scheme's stored
 * text without converting it.
 */
#include "Colorear.h"

#include "Connection.h"
#include "Controles.h"
#include "Entorno.h"
#include "Form.h"
#include "VbColor.h"

#include <QHeaderView>
#include <QTableView>

namespace Colorear {

namespace {

// The order must match Posicion: a colour's index in the joined string is its enum value.
const char *kColumnas[NumeroColores] = {"Color_Padre",
                                        "Color_Hijo",
                                        "Color_Nieto",
                                        "Color_BisNieto",
                                        "Color_Boton",
                                        "Color_Letra",
                                        "Color_TextBox",
                                        "Color_Zoom1",
                                        "Color_Zoom2",
                                        "Color_Zoom3",
                                        "Color_Zoom4",
                                        "Color_barras",
                                        "Color_Foco",
                                        "Color_Resalto"};

QString columnas()
{
    QStringList out;
    for (const char *c : kColumnas)
        out << QLatin1String(c);
    return out.join(QStringLiteral(", "));
}

// A full scheme splits into 15 parts, the last one empty after the final "|". An empty table gives
// "", which splits into one part, so every position throws.
QString colorEn(Connection &base, int Color, Posicion pos)
{
    const QStringList partes = ObtenerColor(base, Color).split(QLatin1Char('|'));
    if (partes.size() <= pos + 1)
        throw ErrorPantalla(QStringLiteral("Subindice fuera del intervalo"));
    return partes.at(pos);
}

// The key of the terminal's row: identity part 1, then part 2 except in Clientes, whose copy
// keys the row by part 1 alone.
QString claveTerminal()
{
    const EntornoPantallas &e = Entorno();
    return e.programa == Programa::Clientes ? e.parte1() : e.parte1() + e.Identificador2;
}

// Nothing is written when the terminal has no row, when its id_color is Null, or when it already
// holds this scheme. Otherwise ColorPredefinido is set to -1 together with the new id.
void GuardarColorTerminal(Connection &base, int id_color)
{
    const QString clave = claveTerminal();
    Recordset rs
        = base.query(QStringLiteral("Select id_color, colorPredefinido from opciones_terminal "
                                    "where identificador = ?"),
                     {clave});
    if (rs.eof() || rs.isNull(QStringLiteral("id_color")))
        return;
    if (rs.integer(QStringLiteral("id_color")) == id_color)
        return;
    base.execute(QStringLiteral("Update opciones_terminal set ColorPredefinido = ?, id_color = ? "
                                "where identificador = ?"),
                 {-1, id_color, clave});
}

void pintar(QWidget *w, ControlKind kind, qint64 fore, qint64 back)
{
    Form::applyColours(w, kind, fore, back, Form::colourFlags(w));
}

// Text colour of labels and the like: the letter colour, unless it would not show on the
// colour their container has now.
qint64 colorTexto(const Form &formu, const QWidget *w, const qint64 c[])
{
    // When the letter colour matches the container's background, the Nieto colour is used instead
    // so the text stays visible.
    return c[Letra] == ColorFondoContenedor(formu, w) ? c[Nieto] : c[Letra];
}

void pintarRejilla(QTableView *t, qint64 color)
{
    // Both headers get the same sheet; VbColor::toQColor turns the stored number into a Qt colour
    // name.
    const QString css = QStringLiteral("QHeaderView::section { background-color: %1; }")
                            .arg(VbColor::toQColor(color).name());
    t->horizontalHeader()->setStyleSheet(css);
    t->verticalHeader()->setStyleSheet(css);
}

} // namespace

QString ObtenerColor(Connection &base, int id_color)
{
    Recordset rs = base.query(
        QStringLiteral("select %1 from colores where id_color = ?").arg(columnas()), {id_color});
    // An unknown id falls back to the first row of the table.
    if (rs.eof()) {
        rs = base.query(QStringLiteral("select %1 from colores").arg(columnas()));
        if (rs.eof())
            return {};
        rs.moveFirst();
    }
    QString out;
    for (int i = 0; i < NumeroColores; ++i)
        out += rs.text(QLatin1String(kColumnas[i])) + QLatin1Char('|');
    return out;
}

void Colorear(Form &formu, int Color, Connection &base)
{
    const QStringList partes = ObtenerColor(base, Color).split(QLatin1Char('|'));
    // Only positions up to Barras are parsed, because Foco and Resalto are not used for painting.
    qint64 c[Barras + 1];
    for (int i = 0; i <= Barras; ++i) {
        // A missing part gives -1 and throws. This loop runs before anything is painted, so a bad
        // scheme leaves the form as it was.
        c[i] = i < partes.size() ? VbColor::parse(partes.at(i)) : -1;
        if (c[i] < 0)
            throw ErrorPantalla(QStringLiteral("No coinciden los tipos"));
    }

    formu.setFormBackColour(0xFFFFFF);
    // The launcher's grids keep their own headers.
    const bool conRejillas = Entorno().programa != Programa::Lanzador;
    for (QWidget *w : formu.controls()) {
        const ControlKind kind = formu.kindOf(w);
        switch (kind) {
        case ControlKind::CommandButton:
            pintar(w, kind, Form::foreColour(w), c[Boton]);
            break;
        case ControlKind::TextBox:
        case ControlKind::ComboBox:
            pintar(w, kind, c[Letra], c[TextBox]);
            break;
        case ControlKind::Label:
            pintar(w, kind, colorTexto(formu, w, c), Form::backColour(w));
            break;
        case ControlKind::CheckBox:
        case ControlKind::PictureBox:
        case ControlKind::OptionButton:
            pintar(w, kind, colorTexto(formu, w, c), ColorFondoContenedor(formu, w));
            break;
        case ControlKind::Frame: {
            qint64 fondo = Form::backColour(w);
            const int depth = ProfundidadControl(formu, w);
            // Depths 0 to 3 map onto Padre, Hijo, Nieto and BisNieto; deeper frames keep their
            // current background.
            if (depth <= 3)
                fondo = c[Padre + depth];
            const QString n = w->objectName();
            // These name checks come after the depth, so they win. For example, fr_Zoom1 at depth
            // 1 gets Zoom1, not Hijo.
            if (n == QLatin1String("fr_Zoom1"))
                fondo = c[Zoom1];
            if (n == QLatin1String("fr_Zoom2"))
                fondo = c[Zoom2];
            if (n == QLatin1String("fr_Zoom3"))
                fondo = c[Zoom3];
            if (n == QLatin1String("fr_Zoom4"))
                fondo = c[Zoom4];
            if (n == QLatin1String("fr_SeparacionH1") || n == QLatin1String("fr_SeparacionH2")
                || n == QLatin1String("fr_SeparacionV"))
                fondo = c[Barras];
            pintar(w, kind, Form::foreColour(w), fondo);
            break;
        }
        case ControlKind::Grid:
        case ControlKind::Custom:
            // Only grids that are table views are painted; other Grid or Custom controls are left
            // alone.
            if (auto *t = qobject_cast<QTableView *>(w); t && conRejillas)
                pintarRejilla(t, c[Zoom2]);
            break;
        default:
            break;
        }
    }
    // The scheme is stored only after painting finishes, so a throw above leaves the terminal's
    // stored scheme unchanged.
    GuardarColorTerminal(base, Color);
}

// Returns the text as stored, without converting it, and throws through colorEn when the position
// is missing.
QString ColorZoom1(Connection &base, int Color)
{
    return colorEn(base, Color, Zoom1);
}
QString ColorZoom2(Connection &base, int Color)
{
    return colorEn(base, Color, Zoom2);
}
QString ColorZoom3(Connection &base, int Color)
{
    return colorEn(base, Color, Zoom3);
}
QString ColorZoom4(Connection &base, int Color)
{
    return colorEn(base, Color, Zoom4);
}
QString ColorFoco(Connection &base, int Color)
{
    return colorEn(base, Color, Foco);
}
QString ColorResalto(Connection &base, int Color)
{
    return colorEn(base, Color, Resalto);
}

} // namespace Colorear
