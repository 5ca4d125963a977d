#pragma once

#include <QString>

#include <functional>
#include <optional>

class Connection;
class Form;
class QWidget;

// What became of the user's touch when the connection to the database was lost under it, and
// the one box that says so. Why a box says what it says is decided here, and only here.
//
// A touch (Form::currentTouch) is a handler and everything it leads to: the handlers inside it,
// the screens it opens with their loads and activations, the posting engine. The loss can meet
// any of them. Whatever finds it opens the connection again (RecuperarConexion) and reports
// here what the loss took: read from the connection (Connection::LostWork) and from the caller
// that knows better (a posting undone whole). A screen that shows again what the database holds
// after the loss says so (mostrada). The touch is told once it has ended, or as it hands over to
// a screen it opens modally (before that screen comes up), so that nothing the touch runs after
// the box says otherwise; with no touch running, at once; while a program starts (Arrancando),
// not at all:
//
// - perhaps the last action: a COMMIT or a change on its own went out and its answer was lost;
//   or a change failed and the work went on past it; or a read failed, was not read again, and
//   the touch saved something: only the user can tell what was kept. The screen shows what the
//   database holds (the posting screens read it again), since that is where he checks.
// - the last action: a change failed before it was made (undone whole) and its handler stopped.
// - a read: a read failed and its screen has not read it again; nothing was saved or lost.
// - nothing: the loss was found before a statement met it, or what met it was read again (a
//   screen's load or activation runs again, a posting screen reads its figures again), or a
//   save's commit was answered before the loss met its reads.
//
// A box that cannot be shown again says so after its meaning. A loss met again while the touch
// is handled says nothing unless more was lost.
enum class QueSePerdio { Nada, Lectura, UltimaAccion, QuizaLaUltimaAccion };

QString TextoConexionRecuperada(QueSePerdio perdido);

namespace DesenlaceToque {

// What the loss that `c` met took with it. `sabido`: what a caller knows of a change that failed
// (a handler that the failure ended, a posting undone whole); without it, the work went on past
// the change and may have kept something. While a save runs (Guardando), the loss took the
// save, whichever of its statements it met.
QueSePerdio QueSePerdioCon(const Connection &c, std::optional<QueSePerdio> sabido);

// While alive, a save the user asked for runs (GuardarYMostrar): a loss that any of its
// statements meets, a read it makes before its transaction too, is told as the save's fate:
// not saved; saved ("nothing lost") when only a read after its commit failed; perhaps saved
// only when its confirmation was cut or a change failed after it had kept something; never
// "could not read", which is for touches that save nothing. A loss found before any statement
// met it takes nothing, and the save goes on. Nests.
class Guardando
{
public:
    Guardando();
    ~Guardando();
    Guardando(const Guardando &) = delete;
    Guardando &operator=(const Guardando &) = delete;
};

// While alive, the program writes a record of its own, not what the user asked for (the count of
// wrong tries at a password), and makes sure of it once the connection is open again, writing it
// then if the loss took it: a loss its statements meet took nothing. Nests.
class RegistroPropio
{
public:
    RegistroPropio();
    ~RegistroPropio();
    RegistroPropio(const RegistroPropio &) = delete;
    RegistroPropio &operator=(const RegistroPropio &) = delete;
};

// While alive, the screen the touch opens modally asks the user to confirm what the touch does
// once it closes (a posting's confirmation): a loss met so far that took nothing (the
// confirmation's own load, run again) is told when the touch is over, with what it then did, not
// before that screen comes up, after which the touch may still save. What a loss took is told
// before it comes up as ever. Nests.
class Confirmando
{
public:
    Confirmando();
    ~Confirmando();
    Confirmando(const Confirmando &) = delete;
    Confirmando &operator=(const Confirmando &) = delete;
};

// While alive, the program is starting: a loss met outside any touch (a step of the start, the
// load of a screen the start shows) is not told. The start runs again what the loss met, on the
// connection opened again (PasoArranque, the loads running again): its reads are read again and
// its own writes made once, and the user, who has asked for nothing yet, has nothing to check or
// do again. A touch the start waits for (the login's) is told as ever. Nests.
class Arrancando
{
public:
    Arrancando();
    ~Arrancando();
    Arrancando(const Arrancando &) = delete;
    Arrancando &operator=(const Arrancando &) = delete;
};

// The connection is open again after a loss that took `perdido`, met on `pantalla` (the screen
// the user is on when null). Told now when no touch is running, unless the program is starting.
void anotar(QueSePerdio perdido, QWidget *pantalla);

// `pantalla` shows again what the database holds: a read of it that the loss failed counts no
// more.
void mostrada(QWidget *pantalla);

// Runs `mostrar`, which shows on `pantalla` what the database holds (after a change whose fate
// the loss may have hidden). When the loss cuts its reads, the failure is logged under `donde`,
// the connection opened again and `mostrar` run again, twice more at most; a failure of any
// other kind leaves as it came.
void Mostrar(Form &pantalla, const QString &donde, const std::function<void()> &mostrar);

// Makes the screens, the program's connection and the reopening report here: the handlers'
// watch (the touch's start and end, a handler that met the loss reopening as it ends), the
// loads' and activations' watch (run again on the connection open again), the watch on a touch
// handing over to a modal screen, and the connection's loss handler (reopening before the next
// statement). InstalarAvisoFallos calls it.
void Instalar();

} // namespace DesenlaceToque
