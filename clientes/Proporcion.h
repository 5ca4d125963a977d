#pragma once

class Connection;
class Form;

// Clientes scales its screens with this class of its own: a screen is stretched to the part of
// the monitor the window manager leaves free (its panels take the place the task bar took on
// the system this was designed for), every control is moved and resized by the two ratios, and
// fonts shrink on smaller monitors but never grow. The monitor's size, less the 450 twips of
// that task bar, is kept in this computer's terminal row.
class Proporcion
{
public:
    // Scales formu. The four sizes (twips) are written with the values the scaling works
    // with: the free part's width and height, and the screen's size before it.
    // Failing steps are skipped.
    void ModificarTamaños(Connection &base,
                          Form &formu,
                          double &AnchoNuevo,
                          double &AltoNuevo,
                          double &AnchoAnt,
                          double &AltoAnt);

    double ProporcionAncho() const { return m_ancho; }
    double ProporcionAlto() const { return m_alto; }

    // The record screen's size at design, border and caption included: where the free part of
    // the monitor has that size it is left as it is.
    static constexpr int AnchoDisenoClientes = 15330;
    static constexpr int AltoDisenoClientes = 11055;
    // What the task bar kept of the monitor's height, in the size stored for the terminal.
    static constexpr int AltoBarraTareas = 450;

private:
    // Writes the size into the terminal row of identity part 1, only when it differs.
    void GuardarAumento(Connection &base, double AnchoNuevo, double AltoNuevo);

    double m_ancho = 1;
    double m_alto = 1;
};

// The one instance both screens of the program share.
Proporcion &ProporcionClientes();
