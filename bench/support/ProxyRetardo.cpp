#include "ProxyRetardo.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

using Reloj = std::chrono::steady_clock;

[[noreturn]] void fallo(const char *que)
{
    std::fprintf(stderr, "proxy: %s: %s\n", que, std::strerror(errno));
    std::exit(1);
}

void sinNagle(int fd)
{
    const int si = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
}

bool escribirTodo(int fd, const char *p, size_t n)
{
    while (n > 0) {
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
// no type byte, every later message does.
class LectorProtocolo
{
public:
    LectorProtocolo(std::atomic<long> &sentencias, std::atomic<long> &idas)
        : m_sentencias(sentencias)
        , m_idas(idas)
    {}

    void leer(const char *p, size_t n)
    {
        m_buffer.append(p, qsizetype(n));
        for (;;) {
            const qsizetype cabecera = m_arranque ? 4 : 5;
            if (m_buffer.size() < cabecera)
                return;
            const auto *b = reinterpret_cast<const unsigned char *>(m_buffer.constData());
            const unsigned char *l = m_arranque ? b : b + 1;
            const qsizetype largo = qsizetype((quint32(l[0]) << 24) | (quint32(l[1]) << 16)
                                              | (quint32(l[2]) << 8) | quint32(l[3]));
            const qsizetype total = largo + (m_arranque ? 0 : 1);
            if (largo < 4 || m_buffer.size() < total)
                return;
            if (m_arranque) {
                // An SSL or GSS request comes before the real start-up packet.
                const quint32 codigo = total >= 8 ? (quint32(b[4]) << 24) | (quint32(b[5]) << 16)
                                                        | (quint32(b[6]) << 8) | quint32(b[7])
                                                  : 0;
                if (codigo != 80877103 && codigo != 80877104)
                    m_arranque = false;
            } else if (b[0] == 'Q') {
                ++m_sentencias;
                ++m_idas;
            } else if (b[0] == 'E') {
                ++m_sentencias;
            } else if (b[0] == 'S') {
                ++m_idas;
            }
            m_buffer.remove(0, total);
        }
    }

private:
    std::atomic<long> &m_sentencias;
    std::atomic<long> &m_idas;
    QByteArray m_buffer;
    bool m_arranque = true;
};

// One way of a link: what is read waits in line until its time has come.
struct Sentido
{
    struct Trozo
    {
        Reloj::time_point cuando;
        std::string datos; // empty: the sender has finished
    };
    std::mutex m;
    std::condition_variable cv;
    std::deque<Trozo> cola;
};

void bombear(int desde,
             int hacia,
             std::chrono::microseconds retardo,
             LectorProtocolo *lector,
             std::thread &lectorHilo,
             std::thread &escritorHilo)
{
    auto s = std::make_shared<Sentido>();
    lectorHilo = std::thread([=] {
        char buffer[65536];
        for (;;) {
            const ssize_t r = ::recv(desde, buffer, sizeof buffer, 0);
            if (r < 0 && errno == EINTR)
                continue;
            const auto ahora = Reloj::now();
            if (r > 0 && lector)
                lector->leer(buffer, size_t(r));
            {
                std::lock_guard l(s->m);
                s->cola.push_back({ahora + retardo, r > 0 ? std::string(buffer, size_t(r)) : ""});
            }
            s->cv.notify_one();
            if (r <= 0)
                return;
        }
    });
    escritorHilo = std::thread([=] {
        for (;;) {
            Sentido::Trozo t;
            {
                std::unique_lock l(s->m);
                s->cv.wait(l, [&] { return !s->cola.empty(); });
                t = std::move(s->cola.front());
                s->cola.pop_front();
            }
            std::this_thread::sleep_until(t.cuando);
            if (t.datos.empty() || !escribirTodo(hacia, t.datos.data(), t.datos.size())) {
                ::shutdown(hacia, SHUT_WR);
                ::shutdown(desde, SHUT_RD);
                return;
            }
        }
    });
}

} // namespace

struct ProxyRetardo::Enlace
{
    int cliente = -1;
    int servidor = -1;
    std::unique_ptr<LectorProtocolo> lector;
    std::thread hilos[4];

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
    m_aceptador = std::thread([this] { aceptar(); });
}

ProxyRetardo::~ProxyRetardo()
{
    m_fin = true;
    ::shutdown(m_escucha, SHUT_RDWR);
    m_aceptador.join();
    ::close(m_escucha);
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
        e->lector = std::make_unique<LectorProtocolo>(m_sentencias, m_idas);
        bombear(cliente, servidor, m_retardo, e->lector.get(), e->hilos[0], e->hilos[1]);
        bombear(servidor, cliente, m_retardo, nullptr, e->hilos[2], e->hilos[3]);
        std::lock_guard l(m_mutex);
        m_enlaces.push_back(std::move(e));
    }
}
