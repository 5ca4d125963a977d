#pragma once

#include "ButtonPanel.h"

// Fills a button panel with one button per record that has a code, in array order, with
// white buttons; then sets the panel's colour option and its animation (1 when the
// terminal's animations are on, else 0).
void CargarPanelBotones(ButtonPanel &panel,
                        const QVector<DatosBotonPanel> &registros,
                        bool opcionColor);
