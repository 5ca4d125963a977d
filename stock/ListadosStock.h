#pragma once

#include "Entorno.h"

#include <QString>

#include <functional>

class QWidget;
class Report;
class frmListadoInterno;
class frmlistadoMovimientos;

// What the listing screens read of Stock's run. Stock's start fills it (and registers it as
// the screens' Entorno); until Stock's own globals take these fields over, they live here.
struct GlobalesListados : EntornoPantallas
{
    GlobalesListados() { programa = Programa::Stock; }

    QString Idioma = QStringLiteral("CASTELLANO");
    int IdColor = 1;
    // Left and Top of the Stock menu, in twips.
    int XMenu = 0;
    int YMenu = 0;
    // The computer's store role (field 2 of the setting "tienda"); "Servidor Central" marks
    // the central server of several stores.
    QString TipoTienda;

    // Screens of Stock that other parts of the program provide; nothing happens while unset.
    // The kitchen write-off screen (frmTraspasosConsumoInterno in its write-off mode).
    std::function<void(QWidget *encima)> abrirBajaCocina;
    // The product picker for the journal listing (frmRegularizacionStock, search mode 1).
    std::function<void(frmListadoInterno &listado)> abrirBuscadorProducto;
    // The same picker for the movement listing (search mode 2).
    std::function<void(frmlistadoMovimientos &listado)> abrirBuscadorMovimientos;
};

GlobalesListados &Listados();

// The desktop's task bar, hidden while the internal store is shown on an 800 x 600 display.
// Desktops without a task bar the program can hide make this a no-op (the default).
namespace BarraTareas {
void Ocultar();
// Shows it again when it was hidden by us; also run when the program exits.
void Restaurar();
bool Oculta();
// How the task bar is shown (true) or hidden (false) on this desktop.
void setAccion(std::function<void(bool visible)> accion);
} // namespace BarraTareas
