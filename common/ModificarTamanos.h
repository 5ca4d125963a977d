#pragma once

#include "Entorno.h"

#include <QStringList>

class Form;
class QFont;
class QWidget;

// The ratios of the screen at hand to the reference screen of 15360 x 11280 twips, left by
// the last call of ModificarTamaños (0 before the first) for screens that place things
// themselves.
extern double ProporcionAncho;
extern double ProporcionAlto;

// What tells the programs' screen scaling apart. How a screen's window is sized is the
// screen's own rule (FormSpec::scaling).
struct ReglasEscalado
{
    // Controls moved but not resized (combo boxes never are).
    QStringList controlesSinRedimensionar;
    // Grids whose column widths are scaled.
    QStringList rejillas;
    // Month views shrink their fonts as well.
    bool calendarios = false;
    // Every form takes the back colour of the program's menu (Entorno().colorFondoMenu).
    bool colorDelMenu = false;
    // Failures are skipped and the last one logged under "ModificarTamaños"; otherwise the
    // first one ends the scaling and reaches the caller.
    bool ignorarFallos = true;

    static ReglasEscalado para(Programa programa);
};

// Sizes formu's window by its own rule (FormSpec::scaling), and moves, resizes and (on smaller
// screens) shrinks the fonts of its controls by the ratios, working from each control's current
// twips. Sets ProporcionAncho and ProporcionAlto.
void ModificarTamaños(Form &formu);
void ModificarTamaños(Form &formu, const ReglasEscalado &reglas);

// Gives a widget made of parts (a month view: its header, its days) the letter `letra` and
// carries it to every part, each keeping its own weight: under a container's style sheet Qt
// stops handing a widget's letter down to its parts once they have been drawn.
void LetraConPartes(QWidget *w, const QFont &letra);

// Whether the screens have help (always: the help button is never hidden). Sets n to 0.
bool HayAyuda(int &n);
