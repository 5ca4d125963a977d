#include "ListadosStock.h"

#include "ComputerSettings.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QProgressBar>
#include <QWidget>
#include <QWindow>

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

DeslizamientoListado::DeslizamientoListado(QWidget &pantalla)
    : m_pantalla(pantalla)
{}

void DeslizamientoListado::empezar(int xTwips)
{
    vigilar(false);
    m_destino = xTwips / Platform::TwipsPerPixel;
    m_x = (xTwips - 15360) / Platform::TwipsPerPixel;
    m_y.reset();
    m_esperando = false;
    m_final = false;
    m_pantalla.move(m_x, m_pantalla.y());
}

QPoint DeslizamientoListado::lugar() const
{
    return {m_destino, m_y.value_or(m_pantalla.y())};
}

bool DeslizamientoListado::paso()
{
    if (!m_y)
        m_y = m_pantalla.y();
    // Watched from the first step that has a window (the window system may answer at once).
    if (!m_ventana)
        vigilar(true);
    m_x = qMin(m_destino, m_x + 400 / Platform::TwipsPerPixel);
    if (m_x < m_destino) {
        if (!m_esperando)
            pedir(QPoint(m_x, *m_y));
        return false;
    }
    m_final = true;
    m_reintentos = 5;
    pedir(lugar());
    return true;
}

void DeslizamientoListado::pedir(QPoint punto)
{
    const QPoint antes = m_ventana ? m_ventana->position() : QPoint();
    m_pantalla.move(punto);
    // The window system is asked only for a place the window did not hold already, and only
    // then does it answer.
    m_esperando = m_ventana && m_ventana->position() != antes;
}

void DeslizamientoListado::vigilar(bool si)
{
    if (m_ventana)
        m_ventana->removeEventFilter(this);
    m_ventana = si ? m_pantalla.windowHandle() : nullptr;
    if (m_ventana)
        m_ventana->installEventFilter(this);
}

bool DeslizamientoListado::eventFilter(QObject *objeto, QEvent *evento)
{
    // A window's move events are the window system's reports of where it is: the answer to
    // the step asked for last (or to a later change).
    if (objeto != m_ventana || evento->type() != QEvent::Move)
        return false;
    m_esperando = false;
    if (!m_final)
        return false;
    if (static_cast<QMoveEvent *>(evento)->pos() == lugar()) {
        vigilar(false);
    } else if (m_reintentos > 0) {
        --m_reintentos;
        // Once the screen has taken the report in: until then it holds the place asked for
        // last, and a move there would ask for nothing.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_ventana)
                    pedir(lugar());
            },
            Qt::QueuedConnection);
    }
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
