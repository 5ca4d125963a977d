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
// system's network settings. It also counts what the clients ask the PostgreSQL server to run
// (simple queries and executes of the extended protocol) and the messages they wait on (a
// simple query or a sync each).
class ProxyRetardo
{
public:
    // Forwards to `host`:`puerto`; `retardo` is added each way. A failure ends the program.
    ProxyRetardo(const QString &host, int puerto, std::chrono::microseconds retardo);
    ~ProxyRetardo();
    ProxyRetardo(const ProxyRetardo &) = delete;
    ProxyRetardo &operator=(const ProxyRetardo &) = delete;

    int puerto() const { return m_puerto; }
    // Statements sent since the last reset, and the round trips they took.
    long sentencias() const { return m_sentencias.load(); }
    long idasYVueltas() const { return m_idas.load(); }
    void reiniciar()
    {
        m_sentencias = 0;
        m_idas = 0;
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
    std::atomic<bool> m_fin{false};
    std::thread m_aceptador;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Enlace>> m_enlaces;
};
