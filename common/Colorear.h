#pragma once

#include <QString>

class Connection;
class Form;

// Colour schemes: a row of `colores` gives 14 colour texts ("&HEBF5EC", blue-green-red) that
// paint a whole screen by kind of control, frame depth and a few reserved frame names.
namespace Colorear {

// Positions in the scheme string.
enum Posicion {
    Padre,
    Hijo,
    Nieto,
    BisNieto,
    Boton,
    Letra,
    TextBox,
    Zoom1,
    Zoom2,
    Zoom3,
    Zoom4,
    Barras,
    Foco,
    Resalto,
    NumeroColores
};

// Paints formu with scheme Color, then stores Color as the terminal's scheme. A scheme that
// cannot be read (no row at all, a colour that is no number) fails before anything is painted.
void Colorear(Form &formu, int Color, Connection &base);

// The 14 colour texts of scheme id_color, each followed by "|"; the first row of the table
// when id_color has none; "" when the table is empty.
QString ObtenerColor(Connection &base, int id_color);

// Single colours of a scheme, as stored (unconverted). Throw when the table is empty.
QString ColorZoom1(Connection &base, int Color);
QString ColorZoom2(Connection &base, int Color);
QString ColorZoom3(Connection &base, int Color);
QString ColorZoom4(Connection &base, int Color);
QString ColorFoco(Connection &base, int Color);
QString ColorResalto(Connection &base, int Color);

} // namespace Colorear
