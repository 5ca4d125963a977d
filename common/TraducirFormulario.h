#pragma once

class Form;

// Replaces the captions of a screen's frames, labels and command buttons by their
// translations in `traducciones` (caption -> traduccion), on Conexion. A row without a
// translation still gives the caption the row's own letter case; a caption without a row is
// left as designed. Screens call it only when the language is not "CASTELLANO". A failing
// query ends the walk at that control and reaches the caller.
void TraducirFormulario(Form &formu);
