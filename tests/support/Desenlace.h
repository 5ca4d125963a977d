#pragma once

// One touch, one outcome, told as it is: the real screens of Principal, Stock and Clientes, on a
// server of the test's own, meet the loss of their connection at a chosen moment of a touch: a
// wire-level proxy cuts it at a chosen statement (before it goes, once it has gone, once it was
// answered), or the network goes silent (its packets dropped, so that neither kernel answers).
// Each time the user is told once, and what he is told matches the database and what ran after
// the box: nothing is written once the box is up, a change the box says was not saved is not in
// the database, and the screen shows what the database holds, where he checks before acting
// again. The rows live with each program's test (tst_desenlace*.cpp), which ctest runs side by
// side; the driver is here.

#include "DesenlaceToque.h"
#include "Entorno.h"
#include "ProxyCorte.h"

#include <QMetaType>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class Form;
class ProxyCorte;
class TestInstallation;

namespace Desenlace {

// The venue's database holds, besides the demo data, a product with stock in the warehouse and
// in the kitchen, its supplier with one open order of it, and an employee.
inline const QString kProducto = QStringLiteral("990001");
inline const QString kNombre = QStringLiteral("Producto del desenlace");
inline const QString kProveedor = QStringLiteral("990");
constexpr qint64 kPedido = 990;
constexpr int kEmpleado = 7;

// How the connection is lost.
enum class Corte {
    Proxy,                // the proxy cuts it at the statement holding `marca`, at `momento`
    MudaAlConfirmar,      // the network goes silent as the confirmation's "Aceptar" is touched
    MudaEnLaConfirmacion, // ... as the posting's COMMIT goes out
    MudaEsperandoCerrojo, // ... while the posting waits for the lock another computer holds
};

// What the database holds of what the rows change: the test's product and order, and what a
// row reads besides (its `leer`).
struct Estado
{
    double stock = 0;
    double cocina = 0;
    int historia = 0;
    double recibidas = 0;
    QString pedido;
    QStringList otros;

    bool operator==(const Estado &) const = default;
};
char *toString(const Estado &e);

class Prueba
{
public:
    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<ProxyCorte> proxy;
    // Another computer: the same database through the server's local socket, which no silence
    // reaches.
    std::unique_ptr<Connection> otro;
    std::vector<std::unique_ptr<Form>> pantallas;

    Prueba();
    ~Prueba();

    Connection &leer() { return *otro; }
    template<class F>
    F &pantalla()
    {
        pantallas.push_back(std::make_unique<F>());
        return static_cast<F &>(*pantallas.back());
    }
};

struct Caso
{
    // The program whose globals the screen runs with.
    Programa programa = Programa::Stock;
    // Shows the screen the user is on, ready for the touch.
    std::function<Form *(Prueba &)> abrir;
    Corte corte = Corte::Proxy;
    QString marca;
    ProxyCorte::Momento momento = ProxyCorte::Momento::Antes;
    // The touch; a posting's confirmation (frmAviso) is accepted.
    std::function<void(Prueba &, Form &)> tocar;
    // Whether the touch asks its confirmation on the posting's own screen (frmAviso).
    bool confirma = true;
    QueSePerdio dicho = QueSePerdio::Nada;
    // What the row reads of the database besides the product and the order (Estado::otros).
    std::function<QStringList(Connection &)> leer;
    // The database after the touch, from before it; nothing changed when empty.
    std::function<Estado(Estado)> cambio;
    // The screen against the database.
    std::function<void(Prueba &, Form &)> cifras;
    // The user, told that he may act again, checks the screen and acts again where it shows
    // nothing kept; then the database holds what one such action leaves (`cambioUnaVez`, from
    // before the touch).
    std::function<void(Prueba &, Form &)> deNuevo;
    std::function<Estado(Estado)> cambioUnaVez;
};

// What the database holds now, as `caso` reads it.
Estado estado(Connection &c, const Caso &caso);

// A touch that saves, swept: run once whole, with every statement it sends written down (as the
// server's log has them, so that none goes uncut); then once for each of them, the connection
// cut at that statement at `momento`. No statement is chosen: whichever the loss meets, each run
// holds to what must always hold. The user is told once; "nothing lost" only when the database
// holds the whole change, "not saved" only when it holds none of it (and never "could not read":
// he asked to save); "perhaps" only when the program cannot know: the cut statement, a COMMIT or a
// change outside a transaction, left it and no answer came back; never half of it; nothing
// written once the box is up; the screen shows what the database holds; and the user who does
// what the box says ends with the change stored once.
struct Barrido
{
    Programa programa = Programa::Stock;
    // Shows the screen the user is on, ready for the touch.
    std::function<Form *(Prueba &)> abrir;
    // The touch; a posting's confirmation (frmAviso) is accepted.
    std::function<void(Prueba &, Form &)> tocar;
    ProxyCorte::Momento momento = ProxyCorte::Momento::Antes;
    // What the row reads of the database besides the product and the order (Estado::otros).
    std::function<QStringList(Connection &)> leer;
    // The database after the touch made whole, from before it.
    std::function<Estado(Estado)> cambio;
    // The screen against the database, whichever of the two it holds.
    std::function<void(Prueba &, Form &)> cifras;
    // The user, told that the last action was not saved (he does it again as the screen holds
    // it, which must be ready for it) or that it may have been (he checks the screen and does
    // it again only where it shows it not kept), does what the box says.
    std::function<void(Prueba &, Form &, QueSePerdio)> deNuevo;
    // A touch whose only write is the program's own record (a wrong password's try): the user
    // asked to save nothing, so a read it could not make may be told as one, nothing stored.
    bool soloRegistroPropio = false;
    // A touch that sends too many statements for one program's time is swept in `partes` rows
    // (programs): this one cuts the `parte`-th (from 0) of as many equal runs of them.
    int parte = 0;
    int partes = 1;
};

// A touch of the user: `control` must be shown and enabled, as a finger needs it.
void tocarVisible(Form &f, const QString &control);

// Runs the rows that `filas` adds (QTest::newRow(...) << Caso{...}) and those `barridos` adds
// (QTest::newRow(...) << Barrido{...}) as a QtTest program, with its command line.
int ejecutar(int argc,
             char **argv,
             const std::function<void()> &filas,
             const std::function<void()> &barridos = {});

} // namespace Desenlace

Q_DECLARE_METATYPE(Desenlace::Caso)
Q_DECLARE_METATYPE(Desenlace::Barrido)
