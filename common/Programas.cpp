/*
 * Starts, closes and waits for the suite's programs through the platform's program control and
 * program starter. EsperarHasta is the shared polling loop: CerrarPrograma and EsperarFinPrograma
 * give it a test of whether the program still runs (and, for closing, a close request repeated
 * each round), and warn the user through the platform's dialogs when the wait runs out.
 * EjecutarPrograma and CerrarProgramas run their steps through an ErrorTrap and log what it holds
 * afterwards, each under its own code. CerrarYEjecutarPrograma chains a close and a start.
 */
#include "Programas.h"

#include "ErrorTrap.h"
#include "Platform.h"
#include "ProgramControl.h"
#include "ProgramStarter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {
// The longest pause between two checks, so a program's end is seen within about a tenth of a
// second.
constexpr int kPollMs = 100;
} // namespace

bool EsperarHasta(const std::function<bool()> &hecho,
                  const std::function<void()> &paso,
                  int limiteMs)
{
    // EsperaSinLimite becomes a deadline that never expires; any other limit counts down from now.
    const QDeadlineTimer deadline = limiteMs == EsperaSinLimite
                                        ? QDeadlineTimer(QDeadlineTimer::Forever)
                                        : QDeadlineTimer(limiteMs);
    for (;;) {
        // The condition is checked before the deadline, so a condition that already holds gives
        // true without running `paso` or pausing, even with a limit of 0.
        if (hecho())
            return true;
        // Once the program is ending no event loop runs any more: waiting would only spin.
        if (deadline.hasExpired() || Platform::current().ending())
            return false;
        // `paso` runs before each pause; CerrarPrograma uses it to send the close request again
        // each round.
        paso();
        QEventLoop loop;
        // The pause is the poll interval cut to the time left, so the wait does not overshoot its
        // limit; with a 250 ms limit the pauses are 100, 100 and 50 ms. The floor of 1 ms keeps
        // the timer positive when the time left has just reached 0.
        const qint64 pausa = deadline.isForever()
                                 ? kPollMs
                                 : qMin<qint64>(kPollMs, qMax<qint64>(1, deadline.remainingTime()));
        QTimer::singleShot(pausa, &loop, &QEventLoop::quit);
        // The local loop quits when the single-shot timer fires; excluding user input lets
        // repaints and timers run while clicks and keys wait.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

bool EjecutarPrograma(const QString &nombre)
{
    Platform &platform = Platform::current();
    const QString folder = platform.programFolder();
    ErrorTrap trap;
    bool started = false;
    trap.run([&] {
        if (!QDir::setCurrent(folder))
            throw std::runtime_error(
                QStringLiteral("No se encuentra la ruta de acceso '%1'").arg(folder).toStdString());
    });
    trap.run([&] {
        QString error;
        if (!platform.programStarter().start(folder, nombre, &error))
            throw std::runtime_error(error.toStdString());
        // Set only after the starter reported success, so a throw from either step leaves the
        // result false.
        started = true;
    });
    QCoreApplication::processEvents();
    trap.logIfPending(QStringLiteral("**Error Nro:  48"));
    return started;
}

QStringList ListaCerrarProgramas()
{
    return {
        QStringLiteral("Brodmix"),  QStringLiteral("Gorvelin"), QStringLiteral("Stock"),
        QStringLiteral("wembrisa"), QStringLiteral("quendral"), QStringLiteral("Hiltavor"),
        QStringLiteral("Obrilque"), QStringLiteral("Murandel"), QStringLiteral("Yastrino"),
        QStringLiteral("Truvesk"),  QStringLiteral("Nambrel"),  QStringLiteral("Lupintor"),
        QStringLiteral("Sadwinel"), QStringLiteral("Dorquesa"), QStringLiteral("Rembolat"),
        QStringLiteral("Vintaruc"), QStringLiteral("Ulzameri"), QStringLiteral("Zoracund"),
        QStringLiteral("Clientes"),
    };
}

void CerrarProgramas()
{
    ProgramControl *control = nullptr;
    ErrorTrap trap;
    // When the program control cannot be obtained, `control` stays null and each name below throws
    // in its own run, so every request is accounted for and a failure is logged.
    trap.run([&] { control = &Platform::current().programControl(); });
    for (const QString &nombre : ListaCerrarProgramas())
        trap.run([&] {
            if (!control)
                throw ProgramControlError(
                    QStringLiteral("No se puede usar el control de programas"));
            control->TerminarPrograma(nombre);
        });
    trap.logIfPending(QStringLiteral("**Error Nro:  42"));
}

bool CerrarPrograma(const QString &nombre, QWidget *parent)
{
    Platform &platform = Platform::current();
    ProgramControl &control = platform.programControl();
    const bool gone = EsperarHasta([&] { return !control.ProgramaActivo(nombre); },
                                   [&] { control.TerminarPrograma(nombre); },
                                   platform.programWaitMs());
    if (!gone)
        platform.dialogs().message(
            QStringLiteral("No se ha podido cerrar el programa %1. Ciérrelo y vuelva a intentarlo.")
                .arg(ProgramControl::programName(nombre)),
            {},
            Dialogs::Icon::Warning,
            parent);
    return gone;
}

bool CerrarYEjecutarPrograma(const QString &nombre, QWidget *parent)
{
    // The name from programName is used both to close the program and, with ".exe" added, to start
    // it; "Stock" closes Stock and then starts "Stock.exe".
    const QString programa = ProgramControl::programName(nombre);
    if (!CerrarPrograma(programa, parent))
        return false;
    return EjecutarPrograma(programa + QStringLiteral(".exe"));
}

bool EsperarFinPrograma(const QString &nombre, int limiteMs, QWidget *parent)
{
    Platform &platform = Platform::current();
    ProgramControl &control = platform.programControl();
    // The step does nothing: this only watches and never asks the program to close. Only -1 is
    // swapped for the platform's limit; EsperaSinLimite and other values pass through.
    const bool ended = EsperarHasta([&] { return !control.ProgramaActivo(nombre); },
                                    [] {},
                                    limiteMs == -1 ? platform.programWaitMs() : limiteMs);
    // While the whole program is ending no warning is shown, since the false may come from that
    // end rather than from the time-out.
    if (!ended && !platform.ending())
        platform.dialogs().message(
            QStringLiteral("El programa %1 sigue abierto. Ciérrelo y vuelva a intentarlo.")
                .arg(ProgramControl::programName(nombre)),
            {},
            Dialogs::Icon::Warning,
            parent);
    return ended;
}

void AbrirDocumento(const QString &texto)
{
    Platform::current().openDocument(texto);
}
