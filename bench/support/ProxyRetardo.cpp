/*
 * Forwards TCP connections from a loopback port to a PostgreSQL server, holding every chunk of
 * bytes back by a fixed delay in each direction, and counts as it goes the client's statements,
 * its round trips and those of the login. The constructor opens the listening socket and starts
 * the accepting thread. Each accepted client gets a link with its own server socket and two
 * pumping threads, one per direction; only the client-to-server one reads the protocol. All links
 * add to the same atomic counters. The destructor stops the accepting thread first, then drops the
 * links, each of which stops and joins its own threads.
 */
#include "ProxyRetardo.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

using Reloj = std::chrono::steady_clock;

// Any socket failure ends the whole program, with errno's text.
[[noreturn]] void fallo(const char *que)
{
    std::fprintf(stderr, "proxy: %s: %s\n", que, std::strerror(errno));
    std::exit(1);
}

// Small protocol messages then leave at once instead of waiting to be merged, which would add to
// the delay being imposed.
void sinNagle(int fd)
{
    const int si = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
}

bool escribirTodo(int fd, const char *p, size_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL makes a peer that has closed give an error here instead of a SIGPIPE that
        // would kill the process.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Reads the client's side of the PostgreSQL protocol as it passes: the start-up packets carry
// no type byte, every later message does. A round trip is a message the client then waits on:
// an encryption request, the start-up packet, each password message of the login, a simple
// query, and a sync of the extended protocol.
class LectorProtocolo
{
public:
    LectorProtocolo(std::atomic<long> &sentencias,
                    std::atomic<long> &idas,
                    std::atomic<long> &idasEntrada)
        : m_sentencias(sentencias)
        , m_idas(idas)
        , m_idasEntrada(idasEntrada)
    {}

    void leer(const char *p, size_t n)
    {
        m_buffer.append(p, qsizetype(n));
        for (;;) {
            // A start-up packet is a 4-byte length; any later message is a type byte and then the
            // length. The length counts itself but not the type byte, so a sync, 'S' followed by a
            // length of 4, takes 5 bytes.
            const qsizetype cabecera = m_arranque ? 4 : 5;
            if (m_buffer.size() < cabecera)
                return;
            const auto *b = reinterpret_cast<const unsigned char *>(m_buffer.constData());
            const unsigned char *l = m_arranque ? b : b + 1;
            const qsizetype largo = qsizetype((quint32(l[0]) << 24) | (quint32(l[1]) << 16)
                                              | (quint32(l[2]) << 8) | quint32(l[3]));
            const qsizetype total = largo + (m_arranque ? 0 : 1);
            // A message not yet whole stays in the buffer until later bytes complete it.
            if (largo < 4 || m_buffer.size() < total)
                return;
            if (m_arranque) {
                ++m_idas;
                ++m_idasEntrada;
                // An SSL or GSS request comes before the real start-up packet.
                const quint32 codigo = total >= 8 ? (quint32(b[4]) << 24) | (quint32(b[5]) << 16)
                                                        | (quint32(b[6]) << 8) | quint32(b[7])
                                                  : 0;
                // After an encryption request the next packet is still a start-up one; any other
                // code ends the start-up phase.
                if (codigo != 80877103 && codigo != 80877104)
                    m_arranque = false;
            } else if (b[0] == 'Q') {
                ++m_sentencias;
                ++m_idas;
            } else if (b[0] == 'E') {
                // An execute is a statement, but its round trip is counted at the sync that
                // follows it.
                ++m_sentencias;
            } else if (b[0] == 'p') {
                ++m_idas;
                ++m_idasEntrada;
            } else if (b[0] == 'S') {
                ++m_idas;
            }
            // The parsed message is dropped and the loop tries the next one already buffered.
            m_buffer.remove(0, total);
        }
    }

private:
    std::atomic<long> &m_sentencias;
    std::atomic<long> &m_idas;
    std::atomic<long> &m_idasEntrada;
    QByteArray m_buffer;
    bool m_arranque = true;
};

// One way of a link, in one thread: what is read waits in line until its time has come, and
// the thread sleeps until the next of its deliveries or the next bytes, whichever comes first.
// Each delivery is as late as it was due and no later; one that waits does not hold back the
// reading of what follows it.
void bombear(int desde,
             int hacia,
             std::chrono::microseconds retardo,
             LectorProtocolo *lector,
             std::atomic<long> *tardanza,
             std::atomic<long> *entregas)
{
    // The kernel's default slack of 50 us on every timer would come on top of each delay.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    struct Trozo
    {
        Reloj::time_point cuando;
        std::string datos;
    };
    std::deque<Trozo> cola;
    bool fin = false;
    char buffer[65536];
    for (;;) {
        // The thread ends only once every chunk read has been delivered; shutting the write half
        // passes the end of stream on.
        if (fin && cola.empty()) {
            ::shutdown(hacia, SHUT_WR);
            return;
        }
        timespec espera{};
        timespec *limite = nullptr;
        if (!cola.empty()) {
            // A front chunk already due gives a zero wait, so ppoll returns at once.
            const auto falta
                = std::max(Reloj::duration::zero(), cola.front().cuando - Reloj::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count();
            espera.tv_sec = time_t(ns / 1000000000);
            espera.tv_nsec = long(ns % 1000000000);
            limite = &espera;
        }
        pollfd pf{desde, short(fin ? 0 : POLLIN), 0};
        // With nothing queued the limit is null and ppoll blocks until bytes arrive; after the end
        // it watches no socket and just sleeps until the next delivery.
        const int listos = ::ppoll(&pf, fin ? 0 : 1, limite, nullptr);
        if (listos < 0 && errno != EINTR)
            return;
        if (listos > 0 && (pf.revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t r = ::recv(desde, buffer, sizeof buffer, MSG_DONTWAIT);
            if (r > 0) {
                if (lector)
                    lector->leer(buffer, size_t(r));
                // Each chunk is stamped with its arrival time plus the delay, so the queue stays
                // in arrival order and deliveries keep that order.
                cola.push_back({Reloj::now() + retardo, std::string(buffer, size_t(r))});
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                fin = true;
            }
        }
        while (!cola.empty() && cola.front().cuando <= Reloj::now()) {
            // The lateness of each delivery is summed in microseconds beside a delivery count, so
            // their quotient is the mean lateness.
            const auto tarde = Reloj::now() - cola.front().cuando;
            if (!escribirTodo(hacia, cola.front().datos.data(), cola.front().datos.size())) {
                ::shutdown(desde, SHUT_RD);
                return;
            }
            *tardanza += long(std::chrono::duration_cast<std::chrono::microseconds>(tarde).count());
            ++*entregas;
            cola.pop_front();
        }
    }
}

} // namespace

struct ProxyRetardo::Enlace
{
    int cliente = -1;
    int servidor = -1;
    std::unique_ptr<LectorProtocolo> lector;
    std::thread hilos[2];

    // The shutdowns wake both pumps out of ppoll or recv; the sockets are closed only after the
    // joins, so no thread uses a descriptor that could already be reused.
    ~Enlace()
    {
        for (int fd : {cliente, servidor})
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        for (std::thread &h : hilos)
            if (h.joinable())
                h.join();
        for (int fd : {cliente, servidor})
            if (fd >= 0)
                ::close(fd);
    }
};

ProxyRetardo::ProxyRetardo(const QString &host, int puerto, std::chrono::microseconds retardo)
    : m_host(host)
    , m_destino(puerto)
    , m_retardo(retardo)
{
    // Port 0 on loopback lets the kernel choose a free port, which getsockname then reads into
    // m_puerto.
    m_escucha = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_escucha < 0)
        fallo("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(m_escucha, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        fallo("bind");
    if (::listen(m_escucha, 64) != 0)
        fallo("listen");
    socklen_t largo = sizeof a;
    ::getsockname(m_escucha, reinterpret_cast<sockaddr *>(&a), &largo);
    m_puerto = ntohs(a.sin_port);
    // The accepting thread starts only after m_puerto is known.
    m_aceptador = std::thread([this] { aceptar(); });
}

ProxyRetardo::~ProxyRetardo()
{
    // m_fin is set before the shutdown, so the failure it causes in accept is taken as the end.
    m_fin = true;
    ::shutdown(m_escucha, SHUT_RDWR);
    m_aceptador.join();
    ::close(m_escucha);
    // Each link's destructor joins its threads, so clearing the list waits for every pump to stop.
    std::lock_guard l(m_mutex);
    m_enlaces.clear();
}

void ProxyRetardo::aceptar()
{
    for (;;) {
        const int cliente = ::accept(m_escucha, nullptr, nullptr);
        if (cliente < 0) {
            if (m_fin)
                return;
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        addrinfo pista{};
        pista.ai_family = AF_INET;
        pista.ai_socktype = SOCK_STREAM;
        addrinfo *destino = nullptr;
        const QByteArray host = m_host.toUtf8();
        const QByteArray puerto = QByteArray::number(m_destino);
        // The server's address is looked up again for every client, and a failed lookup ends the
        // program.
        if (::getaddrinfo(host.constData(), puerto.constData(), &pista, &destino) != 0)
            fallo("getaddrinfo");
        const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        if (servidor < 0 || ::connect(servidor, destino->ai_addr, destino->ai_addrlen) != 0)
            fallo("connect");
        ::freeaddrinfo(destino);
        sinNagle(cliente);
        sinNagle(servidor);
        auto e = std::make_shared<Enlace>();
        e->cliente = cliente;
        e->servidor = servidor;
        // The reader belongs to the link, but the counters it adds to are the proxy's and are
        // shared by every link.
        e->lector = std::make_unique<LectorProtocolo>(m_sentencias, m_idas, m_idasEntrada);
        e->hilos[0] = std::thread(
            bombear, cliente, servidor, m_retardo, e->lector.get(), &m_tardanza, &m_entregas);
        e->hilos[1]
            = std::thread(bombear, servidor, cliente, m_retardo, nullptr, &m_tardanza, &m_entregas);
        ++m_conexiones;
        std::lock_guard l(m_mutex);
        m_enlaces.push_back(std::move(e));
    }
}
