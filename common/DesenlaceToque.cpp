#include "DesenlaceToque.h"

#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Form.h"
#include "Platform.h"

#include <QList>
#include <QPointer>

#include <algorithm>
#include <map>
#include <utility>

QString TextoConexionRecuperada(QueSePerdio perdido)
{
    switch (perdido) {
    case QueSePerdio::Nada:
        return QStringLiteral("Se perdió la conexión con la base de datos y se ha vuelto a "
                              "conectar.\n\nNo se ha perdido nada; puede seguir trabajando.");
    case QueSePerdio::Lectura:
        return QStringLiteral("Se perdió la conexión con la base de datos y se ha vuelto a "
                              "conectar.\n\nNo se ha guardado ni perdido nada, pero no se ha "
                              "podido leer lo que pidió: puede pedirlo de nuevo.");
    case QueSePerdio::UltimaAccion:
        break;
    case QueSePerdio::QuizaLaUltimaAccion:
        return QStringLiteral("Se perdió la conexión con la base de datos durante la última "
                              "acción, y se ha vuelto a conectar.\n\nNo se sabe si la última "
                              "acción llegó a guardarse: compruébelo antes de hacerla de nuevo.");
    }
    return QStringLiteral("Se perdió la conexión con la base de datos y se ha vuelto a "
                          "conectar.\n\nLa última acción no se ha guardado; puede hacerla de "
                          "nuevo.");
}

namespace {

// What a touch has met since the user was last told.
struct Toque
{
    // What the program's connection had saved when the touch began, or was last told.
    quint64 cambiosAlEmpezar = 0;
    bool perdida = false;
    // The worst of what the losses took, the reads apart.
    QueSePerdio peor = QueSePerdio::Nada;
    // The screens whose read failed and that have not read it again; a failed read of no
    // screen stays.
    QList<QPointer<QWidget>> sinMostrar;
    bool lecturaSinPantalla = false;
    // Where the box goes: the screen the first loss was met on.
    QPointer<QWidget> pantalla;
    // What the user has been told during the touch.
    std::optional<QueSePerdio> dicho;
};

// By touch: a touch waiting for a modal screen it opened keeps its own while that screen's
// touches are told.
std::map<quint64, Toque> g_toques;

// The saves running (Guardando), and what the connection had saved when the first began.
int g_guardando = 0;
quint64 g_cambiosAlGuardar = 0;
// The confirmations being opened (Confirmando).
int g_confirmando = 0;
// The program's own records being written (RegistroPropio).
int g_registrosPropios = 0;
// The program's start (Arrancando).
int g_arrancando = 0;

quint64 cambiosHechos()
{
    const auto &slot = ConexionSlot();
    return slot ? slot->changesMade() : 0;
}

Toque &toque(quint64 id)
{
    auto it = g_toques.find(id);
    if (it == g_toques.end()) {
        it = g_toques.emplace(id, Toque{}).first;
        it->second.cambiosAlEmpezar = cambiosHechos();
    }
    return it->second;
}

void empezar()
{
    g_toques.erase(Form::currentTouch());
    toque(Form::currentTouch());
}

QString textoSinMostrar()
{
    return QStringLiteral("\n\nLa pantalla no ha podido leer de nuevo lo que hay guardado: "
                          "ciérrela y vuelva a abrirla para verlo.");
}

// Tells the user what the touch `id` has met since he was last told, if anything new.
// `siNada`: a loss that took nothing is told too; without it, it waits for the touch's end.
void decir(quint64 id, bool siNada = true)
{
    // A box up lets timers and other screens run, which may meet the loss again.
    for (int vez = 0; vez < 3; ++vez) {
        const auto it = g_toques.find(id);
        if (it == g_toques.end())
            return;
        Toque &t = it->second;
        if (!t.perdida)
            return;
        // The program is ending through the connection-loss notice.
        if (!ConexionSlot() || !ConexionSlot()->isOpen())
            return;
        t.sinMostrar.removeAll(QPointer<QWidget>());
        const bool sinLeer = t.lecturaSinPantalla || !t.sinMostrar.isEmpty();
        const QueSePerdio peor = t.peor;
        QueSePerdio desenlace = peor;
        // A read not shown again: nothing was lost, unless the touch saved something whose
        // screen now shows the database as it was.
        if (sinLeer && desenlace == QueSePerdio::Nada)
            desenlace = cambiosHechos() != t.cambiosAlEmpezar ? QueSePerdio::QuizaLaUltimaAccion
                                                              : QueSePerdio::Lectura;
        if (!siNada && desenlace == QueSePerdio::Nada)
            return;
        const QPointer<QWidget> pantalla = t.pantalla ? t.pantalla.data() : Form::userScreen();
        t.perdida = false;
        t.peor = QueSePerdio::Nada;
        t.sinMostrar.clear();
        t.lecturaSinPantalla = false;
        t.pantalla = nullptr;
        t.cambiosAlEmpezar = cambiosHechos();
        // One touch is told once: a loss met again while it is handled (the server restarting
        // once more while its first box was up) tells nothing new unless more was lost.
        if (t.dicho && (desenlace == QueSePerdio::Nada || desenlace == *t.dicho))
            continue;
        t.dicho = desenlace;
        QString texto = TextoConexionRecuperada(desenlace);
        // A change's fate the user is sent to check, on a screen that could not read it again.
        if (sinLeer && peor != QueSePerdio::Nada)
            texto += textoSinMostrar();
        Platform::current().dialogs().message(texto, QString(), Dialogs::Icon::Warning, pantalla);
        // The screen the user is on stays in front once the box is read.
        if (pantalla && pantalla->isVisible()) {
            pantalla->raise();
            pantalla->activateWindow();
        }
    }
}

void terminar(quint64 id)
{
    decir(id);
    g_toques.erase(id);
}

} // namespace

namespace DesenlaceToque {

QueSePerdio QueSePerdioCon(const Connection &c, std::optional<QueSePerdio> sabido)
{
    using W = Connection::LostWork;
    // A screen being opened loads again, writing nothing twice: the user, who only opened it,
    // lost nothing.
    if (Form::loading())
        return QueSePerdio::Nada;
    // The program makes sure of its own record once it is open again.
    if (g_registrosPropios > 0)
        return QueSePerdio::Nada;
    // A save the loss met is not saved, whatever it was sending then (a check it reads before
    // its transaction too); saved when only a read after its commit failed (the screen reads
    // again what it shows); perhaps saved only when that cannot be known: its commit, or a
    // change on its own, went out and the answer was lost, or a change failed after another
    // was made.
    if (g_guardando > 0 && c.lostWork() != W::Nothing) {
        const bool hecho = c.changesMade() != g_cambiosAlGuardar;
        switch (c.lostWork()) {
        case W::Nothing:
        case W::Read:
            return hecho ? QueSePerdio::Nada : QueSePerdio::UltimaAccion;
        case W::Change:
            return hecho ? QueSePerdio::QuizaLaUltimaAccion : QueSePerdio::UltimaAccion;
        case W::MaybeMade:
            break;
        }
        return QueSePerdio::QuizaLaUltimaAccion;
    }
    switch (c.lostWork()) {
    case W::Nothing:
        return QueSePerdio::Nada;
    case W::Read:
        return QueSePerdio::Lectura;
    case W::Change:
        return sabido.value_or(QueSePerdio::QuizaLaUltimaAccion);
    case W::MaybeMade:
        break;
    }
    return QueSePerdio::QuizaLaUltimaAccion;
}

Guardando::Guardando()
{
    if (g_guardando++ == 0)
        g_cambiosAlGuardar = cambiosHechos();
}

Guardando::~Guardando()
{
    --g_guardando;
}

RegistroPropio::RegistroPropio()
{
    ++g_registrosPropios;
}

RegistroPropio::~RegistroPropio()
{
    --g_registrosPropios;
}

Confirmando::Confirmando()
{
    ++g_confirmando;
}

Confirmando::~Confirmando()
{
    --g_confirmando;
}

Arrancando::Arrancando()
{
    ++g_arrancando;
}

Arrancando::~Arrancando()
{
    --g_arrancando;
}

void anotar(QueSePerdio perdido, QWidget *pantalla)
{
    const quint64 id = Form::currentTouch();
    Toque &t = toque(id);
    t.perdida = true;
    QWidget *donde = pantalla ? pantalla : Form::userScreen();
    if (!t.pantalla)
        t.pantalla = donde;
    if (perdido == QueSePerdio::Lectura) {
        if (donde)
            t.sinMostrar << QPointer<QWidget>(donde);
        else
            t.lecturaSinPantalla = true;
    } else {
        t.peor = std::max(t.peor, perdido);
    }
    if (id != 0)
        return;
    // What a start's loss met it runs again itself: nothing for the user to hear of.
    if (g_arrancando > 0)
        g_toques.erase(0);
    else
        terminar(0);
}

void mostrada(QWidget *pantalla)
{
    const auto it = g_toques.find(Form::currentTouch());
    if (it != g_toques.end())
        it->second.sinMostrar.removeAll(QPointer<QWidget>(pantalla));
}

void Mostrar(Form &pantalla, const QString &donde, const std::function<void()> &mostrar)
{
    for (int vez = 0;; ++vez) {
        try {
            mostrar();
            mostrada(&pantalla);
            return;
        } catch (const DbError &e) {
            if (!ConexionPerdida() || vez == 2)
                throw;
            GrabarError(donde, e.message());
            RecuperarConexion(&pantalla);
            if (!ConexionSlot() || !ConexionSlot()->isOpen())
                return;
        }
    }
}

void Instalar()
{
    // A handler that met the loss, at any depth, opens the connection again as it ends (outside
    // a transaction: one still open is undone first by the handler that holds it); one that the
    // failure ended stopped at it. One that started with the connection already lost runs inside
    // the failure's report (the error window coming up, a timer during a message) and leaves
    // that to the one that met it, or to the next statement. The touch is told as its outermost
    // handler ends.
    Form::setHandlerWatch([]() -> Form::HandlerEnd {
        if (Form::handlerDepth() == 1)
            empezar();
        return [yaPerdida = ConexionPerdida()](Form &formu, bool fallido) {
            if (!yaPerdida)
                RecuperarConexion(
                    &formu, fallido ? std::optional(QueSePerdio::UltimaAccion) : std::nullopt);
            if (Form::handlerDepth() == 1)
                terminar(Form::currentTouch());
        };
    });
    // A screen whose load or activation met the loss runs it again once the connection is open
    // again, so that it never shows what it could not read nor works on without a connection;
    // a run that then meets no loss shows what the database holds.
    Form::setLoadWatch([]() -> Form::LoadAgain {
        return [yaPerdida = ConexionPerdida(), antes = Connection::lossFailures(), otraVez = false](
                   Form &formu) mutable {
            if (!std::exchange(yaPerdida, false))
                RecuperarConexion(&formu);
            const quint64 ahora = Connection::lossFailures();
            // Only on a connection open again: one that could not be is ending the program.
            const bool perdida = ahora != antes && ConexionSlot() && ConexionSlot()->isOpen();
            antes = ahora;
            if (perdida)
                return otraVez = true;
            if (otraVez)
                DesenlaceToque::mostrada(&formu);
            return false;
        };
    });
    // What the touch has met so far is told before a screen it opens modally comes up, whose
    // touches are their own; before a confirmation, only what a loss took (Confirmando).
    Form::setModalWatch([](Form &) { decir(Form::currentTouch(), g_confirmando == 0); });
    // The next statement on a connection found lost opens it again first.
    Connection::setLossHandler([](Connection &c) {
        if (&c == ConexionSlot().get())
            RecuperarConexion();
    });
}

} // namespace DesenlaceToque
