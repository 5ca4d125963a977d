#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A session's statements prepared through the simple protocol, as Qt's driver prepares them
// ("PREPARE name AS text", run by "EXECUTE name (...)", let go by "DEALLOCATE name"), and each
// such statement as the sweep writes it down: a PREPARE as "PREPARE text", an EXECUTE as the
// text it runs, a DEALLOCATE as "DEALLOCATE text"; any other as it is.
class PreparadasSimples
{
public:
    enum class Clase { Otra, Prepara, Ejecuta, Suelta };
    QString comoGrabada(const QString &texto, Clase *clase = nullptr);

private:
    QHash<QString, QString> m_textos;
};

// A wire-level proxy on loopback between a program and a PostgreSQL server, which cuts the
// connection once at a chosen statement, as a cable pulled or a switch that fails does at the
// wrong moment: before the statement goes to the server, once it has gone, or once the server
// has answered it (the answer never reaching the program). Both ends are closed then, so each
// side finds its connection gone. Every other byte passes both ways untouched; connections
// made after the cut pass whole. Runs on a thread of its own, since the program waits for its
// answers on the test's.
class ProxyCorte
{
public:
    enum class Momento {
        Antes,      // the statement never reaches the server
        Enviada,    // the statement has reached the server; nothing more goes either way
        Respondida, // the server has answered it whole; the answer is dropped
    };

    ProxyCorte(const QString &hostServidor, int puertoServidor);
    ~ProxyCorte();
    ProxyCorte(const ProxyCorte &) = delete;
    ProxyCorte &operator=(const ProxyCorte &) = delete;

    // Listens on 127.0.0.1; false with why when it cannot.
    bool arrancar(QString *error = nullptr);
    int puerto() const { return m_puerto; }

    // The next statement whose text holds `marca` (without regard to case) cuts the connection
    // it goes on, at `momento`. A prepared statement counts by the text it was prepared with,
    // when it runs.
    void cortarEn(const QString &marca, Momento momento);
    // The statements that pass from now on are written down, in order, until grabar(false); each
    // by its text (a prepared statement's EXECUTE by the text it was prepared with, its PREPARE
    // and DEALLOCATE marked as such), as cortarEnSentencia() takes it.
    void grabar(bool si);
    QStringList grabadas() const;
    // A statement written down, with the server process of the session it went on (0 when the
    // server's words naming it were not seen).
    struct Grabada
    {
        int proceso = 0;
        QString texto;
        bool operator==(const Grabada &) const = default;
    };
    QList<Grabada> grabadasConProceso() const;
    // The server process of every session that has passed, as the server named it when the
    // session began (its BackendKeyData), in order.
    QList<int> procesos() const;
    // The name each session gave itself at its start (application_name; "" when it gave none),
    // by its server process.
    QHash<int, QString> aplicaciones() const;
    // The `vez`-th statement (0 for the first) from now on whose text is `texto`, as grabadas()
    // gives it, cuts the connection it goes on at `momento`.
    void cortarEnSentencia(const QString &texto, int vez, Momento momento);
    // Whether the cut asked for has happened.
    bool cortado() const { return m_cortado.load(); }
    // New connections are refused (the server's address answers nobody), or taken again.
    void rechazar(bool si) { m_rechazar.store(si); }
    // From the cut asked for on, new connections are refused: the server is gone for good.
    void rechazarTrasCortar(bool si) { m_rechazarTrasCortar.store(si); }
    // Every connection open now is cut at once.
    void cortarTodo() { m_cortarTodo.store(true); }

private:
    struct Par;
    void bucle();

    QString m_host;
    int m_puertoServidor;
    int m_puerto = 0;
    int m_escucha = -1;
    int m_despertar[2] = {-1, -1};
    std::thread m_hilo;
    mutable std::mutex m_mutex;
    QString m_marca;
    Momento m_momento = Momento::Antes;
    bool m_armado = false;
    // The cut at a statement of the sweep: its text and how many of the same text go before it.
    bool m_exacta = false;
    int m_quedan = 0;
    bool m_grabando = false;
    QList<Grabada> m_grabadas;
    QList<int> m_procesos;
    QHash<int, QString> m_aplicaciones;
    std::atomic<bool> m_cortado{false};
    std::atomic<bool> m_rechazar{false};
    std::atomic<bool> m_rechazarTrasCortar{false};
    std::atomic<bool> m_cortarTodo{false};
    std::atomic<bool> m_parar{false};
};

// The word a row's name gives the moment of a cut.
inline const char *nombreMomento(ProxyCorte::Momento m)
{
    switch (m) {
    case ProxyCorte::Momento::Antes:
        return "antes";
    case ProxyCorte::Momento::Enviada:
        return "enviada";
    case ProxyCorte::Momento::Respondida:
        break;
    }
    return "respondida";
}
