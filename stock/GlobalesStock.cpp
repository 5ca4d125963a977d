/*
 * Holds Stock's single run state, built on first use and registered as the shared Entorno; the
 * menu colour asks the live menu first.
 */
#include "GlobalesStock.h"

#include "Identidad.h"
#include "frmMenu.h"

GlobalesStock::GlobalesStock()
{
    programa = Programa::Stock;
    codis = [] { return Codis(); };
    colorFondoMenu = [] {
        const frmMenu *menu = MenuStock();
        // With no menu, or a negative colour, the colour falls back to frmMenu::ColorFondo.
        const qint64 color = menu ? menu->formBackColour() : -1;
        return color >= 0 ? color : frmMenu::ColorFondo;
    };
}

GlobalesStock &GlobalesDeStock()
{
    static GlobalesStock g;
    return g;
}

void RegistrarEntornoStock()
{
    RegistrarEntorno(GlobalesDeStock());
}
