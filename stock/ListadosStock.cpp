/*
 * Keeps the task bar's state in one static Estado. Ocultar calls the desktop action with false and
 * marks the bar hidden; Restaurar calls it with true only when the bar is marked hidden.
 */
#include "ListadosStock.h"

#include <QCoreApplication>

namespace BarraTareas {

namespace {

struct Estado
{
    std::function<void(bool)> accion;
    bool oculta = false;
    bool vigilada = false;
};

Estado &estado()
{
    static Estado e;
    return e;
}

} // namespace

void Ocultar()
{
    Estado &e = estado();
    // The quit hook is connected once. Before an application object exists nothing is connected
    // and vigilada stays false, so a later call tries again.
    if (!e.vigilada && QCoreApplication::instance()) {
        // A program that ends with the bar hidden would leave the desktop without it.
        e.vigilada = true;
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { Restaurar(); });
    }
    if (e.accion)
        e.accion(false);
    e.oculta = true;
}

void Restaurar()
{
    Estado &e = estado();
    if (!e.oculta)
        return;
    if (e.accion)
        e.accion(true);
    e.oculta = false;
}

bool Oculta()
{
    return estado().oculta;
}

void setAccion(std::function<void(bool)> accion)
{
    estado().accion = std::move(accion);
}

} // namespace BarraTareas
