/*
 * Empties the panel before loading, so no button of an earlier load is left, and sets the white
 * colour before the buttons are loaded and drawn.
 */
#include "CargarPanelBotones.h"

#include "Entorno.h"

void CargarPanelBotones(ButtonPanel &panel,
                        const QVector<DatosBotonPanel> &registros,
                        bool opcionColor)
{
    panel.LimpiarBotones();
    panel.setColorBotones(0xFFFFFF);
    panel.CargarBotones(registros);
    panel.DibujarBotones();
    panel.setOpcionColor(opcionColor);
    panel.setAnimacion(Entorno().AnimacionesActivas ? 1 : 0);
}
