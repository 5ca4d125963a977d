#pragma once

class Connection;
class Form;

// Clientes scales its screens with this class of its own: a screen is stretched to the
// monitor's width and its height less 450 twips (the task bar), every control is moved and
// resized by the two ratios, and fonts shrink on smaller monitors but never grow. The size it
// scaled to is kept in this computer's terminal row.
class Proporcion
{
public:
    // Scales formu. The four sizes (twips) are written with the values the scaling works
    // with: the monitor's width and height less 450, and the screen's size before it.
    // Failing steps are skipped.
    void ModificarTamaños(Connection &base,
                          Form &formu,
                          double &AnchoNuevo,
                          double &AltoNuevo,
                          double &AnchoAnt,
                          double &AltoAnt);

    double ProporcionAncho() const { return m_ancho; }
    double ProporcionAlto() const { return m_alto; }

    // The record screen's size at design, border and caption included: on a monitor of that
    // width and that height plus the task bar it is left as it is.
    static constexpr int AnchoDisenoClientes = 15330;
    static constexpr int AltoDisenoClientes = 11055;
    // What the task bar keeps of the monitor's height.
    static constexpr int AltoBarraTareas = 450;

private:
    // Writes the size into the terminal row of identity part 1, only when it differs.
    void GuardarAumento(Connection &base, double AnchoNuevo, double AltoNuevo);

    double m_ancho = 1;
    double m_alto = 1;
};

// The one instance both screens of the program share.
Proporcion &ProporcionClientes();
