#include "ListadosStock.h"

#include "ComputerSettings.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QWidget>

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

bool DeslizarListado()
{
    const QString animaciones
        = Platform::current().computerSettings().LeerDato(QStringLiteral("Animaciones"), 1);
    const auto valor = Platform::current().formats().toNumber(animaciones);
    return !valor || *valor == 1;
}

bool DeslizarHastaMenu(QWidget &pantalla)
{
    const int destino = GlobalesDeStock().XMenu / Platform::TwipsPerPixel;
    if (pantalla.x() >= destino) {
        pantalla.move(destino, pantalla.y());
        return true;
    }
    pantalla.move(qMin(destino, pantalla.x() + 400 / Platform::TwipsPerPixel), pantalla.y());
    return false;
}

void VaivenBarra(QProgressBar &barra, int &sentido, int paso)
{
    if (sentido == 1) {
        if (barra.value() >= 100)
            sentido = 2;
        else
            barra.setValue(barra.value() + paso);
    } else if (sentido == 2) {
        if (barra.value() <= 0)
            sentido = 1;
        else
            barra.setValue(barra.value() - paso);
    }
}
