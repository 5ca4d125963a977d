#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP proxy on the loopback that delivers every byte a fixed time after it arrived, each
// way: a slower network between a terminal and its database server without touching the
// system's network settings. Both sockets of a link send at once (no Nagle); each way of a
// link has one thread that reads and delivers, so a delivery adds the delay and nothing more,
// and how late deliveries came beyond it is measured. It also counts the connections, what
// the clients ask the PostgreSQL server to run (simple queries and executes of the extended
// protocol) and the messages they wait on (the login's and the statements' round trips, and
// the login's alone).
class ProxyRetardo
{
public:
    // Forwards to `host`:`puerto`; `retardo` is added each way. A failure ends the program.
    ProxyRetardo(const QString &host, int puerto, std::chrono::microseconds retardo);
    ~ProxyRetardo();
    ProxyRetardo(const ProxyRetardo &) = delete;
    ProxyRetardo &operator=(const ProxyRetardo &) = delete;

    int puerto() const { return m_puerto; }
    // Since the last reset: connections, statements sent, the round trips of the logins and
    // the statements, and how late on average a delivery came beyond the delay.
    long conexiones() const { return m_conexiones.load(); }
    long sentencias() const { return m_sentencias.load(); }
    long idasYVueltas() const { return m_idas.load(); }
    // Of those, the logins' own: the start-up packets and the password messages.
    long idasDeEntrada() const { return m_idasEntrada.load(); }
    double tardanzaMediaUs() const
    {
        const long n = m_entregas.load();
        return n > 0 ? double(m_tardanza.load()) / double(n) : 0.0;
    }
    void reiniciar()
    {
        m_conexiones = 0;
        m_sentencias = 0;
        m_idas = 0;
        m_idasEntrada = 0;
        m_tardanza = 0;
        m_entregas = 0;
    }

private:
    struct Enlace;
    void aceptar();

    QString m_host;
    int m_destino;
    std::chrono::microseconds m_retardo;
    int m_escucha = -1;
    int m_puerto = 0;
    std::atomic<long> m_sentencias{0};
    std::atomic<long> m_idas{0};
    std::atomic<long> m_idasEntrada{0};
    std::atomic<long> m_conexiones{0};
    std::atomic<long> m_tardanza{0};
    std::atomic<long> m_entregas{0};
    std::atomic<bool> m_fin{false};
    std::thread m_aceptador;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Enlace>> m_enlaces;
};
