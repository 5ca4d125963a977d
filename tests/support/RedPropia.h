#pragma once

// A network of the test's own in which it can go silent: the test program started again in a
// network namespace of its own, where an nftables rule drops every packet to or from a port of
// its loopback, so that neither side's kernel acknowledges anything (a proxy's would). A cable
// pulled, a switch that stops, a computer switched off at the plug.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

class Connection;
class ServidorPg;
class Silencio;

namespace RedPropia {

// Runs a command of the system, at most 30 seconds; whether it ended well, with what it said.
bool correr(const QString &programa, const QStringList &args, QString *salida = nullptr);

// Starts the program again in a network namespace of its own, as root the namespace alone,
// otherwise with a user namespace whose capabilities the test's own commands (ip, nft) keep.
// Returns only in the namespace, or when it could not be made (dentro() then says so).
void entrar(int argc, char **argv);
// Whether the program runs in a namespace of its own.
bool dentro();
// Brings the namespace's loopback up.
bool levantarLoopback(QString *error);
// What a silent-network test starts from, in the namespace: its loopback up, the test's own
// PostgreSQL server on it with the template `plantilla` filled by `llenar` (reached as
// `hosteleria`), and `silencio` ready to drop the server's port. False with why otherwise.
bool prepararServidor(ServidorPg &servidor,
                      Silencio &silencio,
                      const QString &plantilla,
                      const std::function<void(Connection &)> &llenar,
                      QString *error);

} // namespace RedPropia

// The rule that drops every packet to or from a port on the namespace's loopback.
class Silencio
{
public:
    bool preparar(int puerto, QString *error);
    // Silent from now on; false when the rule could not be added. Callable from any thread.
    bool empezar();
    // Callable from any thread.
    bool acabar();
    // Closes this computer's connections to the port, as its kernel would on giving up on them.
    // Callable from any thread.
    bool cerrarConexiones();
    // Milliseconds since the silence began.
    qint64 desde() const { return m_empezado.elapsed(); }

private:
    int m_puerto = 0;
    QElapsedTimer m_empezado;
};

// The silence is lifted after `ms` whatever happens: a bound that does not hold ends in a
// failed comparison of times, not in a test that hangs as a till would.
class Guardia
{
public:
    Guardia(Silencio &s, int ms);
    ~Guardia();
    Guardia(const Guardia &) = delete;
    Guardia &operator=(const Guardia &) = delete;

private:
    std::atomic<bool> m_fin{false};
    std::thread m_hilo;
};
