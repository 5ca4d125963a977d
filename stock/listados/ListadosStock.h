#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QProgressBar;
class QWidget;
class QWindow;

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

// Whether a listing slides in from the left as it opens: field 1 of this computer's setting
// "Animaciones", read as a number. Only a number other than 1 places it at once; a setting
// that is empty, missing or no number slides it in as 1 does.
bool DeslizarListado();
// A listing sliding in from the left to the menu's place, a step at each tick of its timer.
// The steps are counted here, never read back from the window. Each step is asked of the
// window system only once it has answered the one before (a report of where the window is):
// a window manager that lags, held up by a busy computer, shows fewer and longer steps and
// never has a queue of earlier places to work through after the last one, so the listing is at
// its place as soon as the window manager has its turn after the count ends. The place is
// asked for as the count reaches it, whatever is still unanswered; after that every report of
// another place asks for it again, until the listing is reported there.
class DeslizamientoListado : public QObject
{
public:
    explicit DeslizamientoListado(QWidget &pantalla);

    // Puts the screen a display's width (15360 twips) left of `xTwips`, from where it slides.
    void empezar(int xTwips);
    // One tick, 400 twips to the right; true once its place has been asked for.
    bool paso();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QPoint lugar() const;
    // Asks for `punto`; an answer is awaited when the window system was asked.
    void pedir(QPoint punto);
    void vigilar(bool si);

    QWidget &m_pantalla;
    int m_x = 0;
    int m_destino = 0;
    // The height of the first step, kept to the end (the load may still move the screen).
    std::optional<int> m_y;
    // A step asked of the window system and not answered yet.
    bool m_esperando = false;
    // The count has reached the place, and the place has been asked for.
    bool m_final = false;
    // How often a report may still ask for the place again: a step answered after it, and a
    // few more for the window manager's own moves; a manager that will not have the screen
    // there is not fought for ever.
    int m_reintentos = 0;
    QPointer<QWindow> m_ventana;
};
// One tick of the "preparing" bar going back and forth by `paso`; `sentido` 1 up, 2 down.
void VaivenBarra(QProgressBar &barra, int &sentido, int paso);
