#pragma once

#include <QString>

class Connection;

// The terminal's display settings (colour scheme, font type, window size) and the edition,
// read from the shared database at each call. The terminal is this computer's live identity
// part 1 (`Codis`) followed by the program's part 2. The readers of a single setting look up
// the terminal's row first and, when it has none, the row kept under part 1 alone.
// Failing statements reach the caller, except in SiguienteAumento.
class VariablesIniciales
{
public:
    explicit VariablesIniciales(QString identificador2 = {});

    // Identity part 1, worked out afresh.
    QString Codis() const;

    // `ColorPredefinido` of the terminal; true when it has no row.
    bool ColorPredefinido(Connection &base) const;
    // The colours of the terminal's scheme, `Color_Padre` to `Color_Foco`, each followed by
    // "|"; "" when the terminal or its scheme has no row.
    QString Color(Connection &base) const;
    // The terminal's colour scheme (`Id_Color`); -1 when it has no row.
    int id_color(Connection &base) const;
    // The scheme after the terminal's: the smallest `id_color` above it, 1 when there is none.
    int SiguienteID(Connection &base) const;
    // `tipo_programa` of the first `Opciones` row; "1" when there is no row.
    QString Tipo_Programa(Connection &base) const;
    // The terminal's font type (1 to 3); -1 when it has no row.
    int Tipo_Letra(Connection &base) const;
    // The next font type: 1 -> 2 -> 3 -> 1 (a terminal without a row gets 0).
    int SiguienteTipo_Letra(Connection &base) const;
    // The terminal's saved window width and height in twips; -1 when it has no row.
    double Aumento_X(Connection &base) const;
    double Aumento_Y(Connection &base) const;
    // The next smaller window size: both sides 500 twips less while the width stays at least
    // 15360, else the whole screen less 350 twips of height. Always writes both sizes;
    // returns false when a reading failed.
    bool SiguienteAumento(Connection &base, double &Ancho, double &Alto) const;

private:
    QString m_identificador2;
};
