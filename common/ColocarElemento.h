#pragma once

#include "Entorno.h"

#include <QString>

class Form;
class QWidget;

// What tells the programs' tile layouts apart.
struct OpcionesMosaico
{
    // Twips between a tile and its label (Principal 20; Stock puts the label right under).
    int separacionEtiqueta = 20;
    // Principal's copy skips failing steps and logs the last one under "**Error Nro:  5";
    // Stock's lets the first one reach the caller.
    bool ignorarFallos = true;

    static OpcionesMosaico para(Programa programa);
};

// Loads the next tile of the control array `elementos` (element 0 is the template) and, with
// conEtiqueta, the label of the same index from `etiquetas`: to the right of the last tile
// (posY, posX: its top and left, in twips) or at the start of a new row inside `contenedor`.
// Tiles are 200 twips apart, rows 100. Returns false, loading nothing, when a new row is
// needed and does not fit. The caller reads the new tile's top and left back for the next
// call. `color` and `colorEtiqueta` are colour numbers as text (decimal or "&H..."); a
// picture that cannot be read falls back to "defecto.gif" in the pictures folder, then to
// none.
bool ColocarElemento(Form &formu,
                     const QString &elementos,
                     QWidget *contenedor,
                     bool conEtiqueta,
                     bool conTexto,
                     int posY,
                     int posX,
                     bool conColor,
                     const QString &color,
                     const QString &etiquetas,
                     const QString &textoEtiqueta,
                     const QString &rutaImagen,
                     const QString &colorEtiqueta,
                     const QString &texto,
                     const OpcionesMosaico &opciones = OpcionesMosaico::para(Entorno().programa));

// Counts the openings of a screen by an employee in `entradas1`; from the seventh opening on
// it switches off the screen's help animations (timers tmrMovAyuda and tmrMovAyuda2) and the
// count stays at 6. Failures are skipped and the last one is logged under "**Error Nro:  2".
void ContarEntradaFormulario(Form &formu, int empleado);
