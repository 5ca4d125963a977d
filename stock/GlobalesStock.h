#pragma once

#include "CargaPantalla.h"
#include "Entorno.h"

#include <QString>

#include <functional>

class QWidget;

// The shared state of one run of Stock, read by its start and kept until the program ends.
// The part the screen services read (edition, part 2, pictures folder, the menu's colour) is
// the shared base: once registered, Entorno() and GlobalesDeStock() are one object.
struct GlobalesStock : EntornoPantallas
{
    GlobalesStock();

    QString Identificador1;
    QString CodigoTienda;
    QString TipoTienda;
    int NumeroDecimales = 0;
    QString Idioma;
    int IdColor = 0;
    long EmpleadoActual = 0;
    // The answer of the last confirmation: "ACEPTAR" or "CANCELAR".
    QString RespuestaAviso;
    // The menu's place in twips, for the listings.
    int XMenu = 0;
    int YMenu = 0;
    // Text-box colours of the scheme: focused as colour text ("&H..."), normal as decimal text.
    QString ColorFocoCajas;
    QString ColorNormalCajas;

    // Screens of Stock that other parts of the program provide; nothing happens while unset.
    // The kitchen write-off screen (frmTraspasosConsumoInterno in its write-off mode).
    std::function<void(QWidget *encima)> abrirBajaCocina;
};

// The run's state of Stock.
GlobalesStock &GlobalesDeStock();

// Makes Stock's state what the screen services read (Entorno()). Stock's main does it before
// anything else; the tools and tests that show Stock's screens beside other programs' do it
// for as long as they work with them.
void RegistrarEntornoStock();

// What the standard load of Stock's screens reads: the scheme, the language and the employee.
inline DatosCarga DatosCargaStock()
{
    const GlobalesStock &g = GlobalesDeStock();
    return {g.IdColor, g.Idioma, g.EmpleadoActual};
}
