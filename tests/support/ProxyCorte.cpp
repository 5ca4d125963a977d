#include "ProxyCorte.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The protocol's requests that come before a session and have no type byte.
constexpr quint32 kPideSsl = 80877103;
constexpr quint32 kPideGss = 80877104;

quint32 entero(const QByteArray &b, qsizetype en)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + en);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool escribirTodo(int fd, const QByteArray &datos)
{
    qsizetype hecho = 0;
    while (hecho < datos.size()) {
        const ssize_t n = ::send(fd, datos.constData() + hecho, datos.size() - hecho, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        hecho += n;
    }
    return true;
}

void cerrar(int &fd)
{
    if (fd < 0)
        return;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    fd = -1;
}

} // namespace

struct ProxyCorte::Par
{
    int programa = -1;
    int servidor = -1;
    // What has come from each side and is not yet a whole message.
    QByteArray delPrograma;
    QByteArray delServidor;
    // The program's messages have a type byte once its session has started.
    bool sesion = false;
    // The server process serving the session, once the server has named it; until then the
    // server's bytes are kept here too, to be read as messages, after the one-byte answers to
    // as many requests for encryption.
    int proceso = 0;
    bool procesoLeido = false;
    QByteArray inicioServidor;
    int respuestasCifrado = 0;
    // The name the session gave itself in its start message.
    QString aplicacion;
    // The statements prepared on this session, by name.
    PreparadasSimples preparadas;
    // Cut once the server has answered what went last: nothing more reaches the program.
    bool cortarAlResponder = false;
    // A statement of the extended protocol to be cut once sent or answered: at its Sync, which
    // ends what goes with it.
    std::optional<ProxyCorte::Momento> cortarEnSync;

    void cortar()
    {
        cerrar(programa);
        cerrar(servidor);
    }
    bool abierto() const { return programa >= 0 && servidor >= 0; }
};

QString PreparadasSimples::comoGrabada(const QString &texto, Clase *clase)
{
    static const QRegularExpression preparar(QStringLiteral(R"(^\s*PREPARE\s+(\w+)\s+AS\s+(.*)$)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ejecutar(QStringLiteral(R"(^\s*EXECUTE\s+(\w+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression soltar(QStringLiteral(R"(^\s*DEALLOCATE\s+(\w+)\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    Clase c = Clase::Otra;
    QString grabada = texto;
    if (const auto m = preparar.match(texto); m.hasMatch()) {
        m_textos.insert(m.captured(1), m.captured(2));
        grabada = QStringLiteral("PREPARE ") + m.captured(2);
        c = Clase::Prepara;
    } else if (const auto e = ejecutar.match(texto); e.hasMatch()) {
        grabada = m_textos.value(e.captured(1));
        c = Clase::Ejecuta;
    } else if (const auto d = soltar.match(texto); d.hasMatch()) {
        grabada = QStringLiteral("DEALLOCATE ") + m_textos.value(d.captured(1));
        c = Clase::Suelta;
    }
    if (clase)
        *clase = c;
    return grabada;
}

ProxyCorte::ProxyCorte(const QString &hostServidor, int puertoServidor)
    : m_host(hostServidor)
    , m_puertoServidor(puertoServidor)
{}

ProxyCorte::~ProxyCorte()
{
    m_parar.store(true);
    if (m_despertar[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_despertar[1], &c, 1);
    }
    if (m_hilo.joinable())
        m_hilo.join();
    for (int *fd : {&m_escucha, &m_despertar[0], &m_despertar[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

bool ProxyCorte::arrancar(QString *error)
{
    const auto falla = [error](const QString &por) {
        if (error)
            *error = por + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    m_escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_escucha < 0)
        return falla(QStringLiteral("socket"));
    const int si = 1;
    ::setsockopt(m_escucha, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_escucha, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return falla(QStringLiteral("bind"));
    if (::listen(m_escucha, 16) != 0)
        return falla(QStringLiteral("listen"));
    socklen_t largo = sizeof a;
    ::getsockname(m_escucha, reinterpret_cast<sockaddr *>(&a), &largo);
    m_puerto = ntohs(a.sin_port);
    if (::pipe2(m_despertar, O_CLOEXEC) != 0)
        return falla(QStringLiteral("pipe"));
    m_hilo = std::thread([this] { bucle(); });
    return true;
}

void ProxyCorte::cortarEn(const QString &marca, Momento momento)
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    m_marca = marca;
    m_momento = momento;
    m_armado = true;
    m_exacta = false;
    m_cortado.store(false);
}

void ProxyCorte::cortarEnSentencia(const QString &texto, int vez, Momento momento)
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    m_marca = texto;
    m_momento = momento;
    m_armado = true;
    m_exacta = true;
    m_quedan = vez;
    m_cortado.store(false);
}

void ProxyCorte::grabar(bool si)
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    if (si)
        m_grabadas.clear();
    m_grabando = si;
}

QStringList ProxyCorte::grabadas() const
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    QStringList textos;
    for (const Grabada &g : m_grabadas)
        textos << g.texto;
    return textos;
}

QList<ProxyCorte::Grabada> ProxyCorte::grabadasConProceso() const
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    return m_grabadas;
}

QList<int> ProxyCorte::procesos() const
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    return m_procesos;
}

QHash<int, QString> ProxyCorte::aplicaciones() const
{
    std::lock_guard<std::mutex> bloqueo(m_mutex);
    return m_aplicaciones;
}

void ProxyCorte::bucle()
{
    // The cut asked for has come.
    const auto cortada = [this] {
        if (m_rechazarTrasCortar.load())
            m_rechazar.store(true);
        m_cortado.store(true);
    };
    std::list<Par> pares;
    const QByteArray host = m_host.toLatin1();
    const auto conectarServidor = [&]() -> int {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_puertoServidor));
        ::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.constData(), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        const int si = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
        return fd;
    };
    // The program's whole messages, passed on one by one; the cut where one is the statement.
    const auto delPrograma = [&](Par &p) {
        for (;;) {
            if (!p.sesion) {
                if (p.delPrograma.size() < 8)
                    return;
                const quint32 largo = entero(p.delPrograma, 0);
                if (quint32(p.delPrograma.size()) < largo)
                    return;
                const QByteArray mensaje = p.delPrograma.left(largo);
                p.delPrograma.remove(0, largo);
                // A request for encryption is answered with one byte; the session's start
                // message is the last without a type.
                const quint32 codigo = entero(mensaje, 4);
                if (codigo != kPideSsl && codigo != kPideGss) {
                    p.sesion = true;
                    // Its settings follow, each a name and a value ended by a zero byte.
                    const QList<QByteArray> ajustes = mensaje.mid(8).split('\0');
                    for (qsizetype a = 0; a + 1 < ajustes.size(); a += 2)
                        if (ajustes.at(a) == "application_name")
                            p.aplicacion = QString::fromUtf8(ajustes.at(a + 1));
                } else {
                    ++p.respuestasCifrado;
                }
                if (!escribirTodo(p.servidor, mensaje))
                    return p.cortar();
                continue;
            }
            if (p.delPrograma.size() < 5)
                return;
            const qsizetype largo = qsizetype(entero(p.delPrograma, 1)) + 1;
            if (p.delPrograma.size() < largo)
                return;
            const QByteArray mensaje = p.delPrograma.left(largo);
            p.delPrograma.remove(0, largo);
            bool corta = false;
            Momento momento = Momento::Antes;
            const char tipo = mensaje.at(0);
            // The statement as the sweep names it, and as a chosen mark looks for it (a simple
            // protocol's statement when it runs, not as it is prepared; an extended protocol's
            // as it is parsed, each run parsing it anew).
            QString texto;
            QString sentencia;
            if (tipo == 'Q') {
                sentencia = QString::fromUtf8(mensaje.mid(5).chopped(1));
                PreparadasSimples::Clase clase;
                texto = p.preparadas.comoGrabada(sentencia, &clase);
                if (clase == PreparadasSimples::Clase::Prepara)
                    sentencia.clear(); // preparing runs nothing
                else if (clase == PreparadasSimples::Clase::Ejecuta)
                    sentencia = texto;
            } else if (tipo == 'P') {
                // Parse: the statement's name, then its text.
                const qsizetype nombre = mensaje.indexOf('\0', 5);
                const qsizetype fin = nombre < 0 ? -1 : mensaje.indexOf('\0', nombre + 1);
                if (fin > nombre)
                    sentencia = texto
                        = QString::fromUtf8(mensaje.mid(nombre + 1, fin - nombre - 1));
            }
            {
                std::lock_guard<std::mutex> bloqueo(m_mutex);
                if (m_grabando && !texto.isEmpty())
                    m_grabadas << Grabada{p.proceso, texto};
                if (m_armado && m_exacta && texto == m_marca && m_quedan-- == 0) {
                    m_armado = false;
                    corta = true;
                    momento = m_momento;
                } else if (m_armado && !m_exacta && !sentencia.isEmpty()
                           && sentencia.contains(m_marca, Qt::CaseInsensitive)) {
                    m_armado = false;
                    corta = true;
                    momento = m_momento;
                }
            }
            // Of the extended protocol, what goes with the statement goes too, up to its Sync.
            if (corta && tipo == 'P' && momento != Momento::Antes) {
                p.cortarEnSync = momento;
                corta = false;
            } else if (tipo == 'S' && p.cortarEnSync) {
                corta = true;
                momento = *std::exchange(p.cortarEnSync, std::nullopt);
            }
            if (corta && momento == Momento::Antes) {
                p.cortar();
                cortada();
                return;
            }
            if (!escribirTodo(p.servidor, mensaje))
                return p.cortar();
            if (corta && momento == Momento::Enviada) {
                p.cortar();
                cortada();
                return;
            }
            if (corta)
                p.cortarAlResponder = true;
        }
    };
    // The server's bytes pass as they come, unless the answer to the cut statement is awaited:
    // then they are held until its end ("ready for a query", or a COPY's request for the data
    // the program is to send, which the server then waits for), and dropped with the
    // connection.
    const auto delServidor = [&](Par &p) {
        if (!p.cortarAlResponder) {
            if (!escribirTodo(p.programa, p.delServidor))
                return p.cortar();
            p.delServidor.clear();
            return;
        }
        qsizetype en = 0;
        for (;;) {
            if (p.delServidor.size() - en < 5)
                return;
            const char tipo = p.delServidor.at(en);
            const qsizetype largo = qsizetype(entero(p.delServidor, en + 1)) + 1;
            if (p.delServidor.size() - en < largo)
                return;
            en += largo;
            if (tipo == 'Z' || tipo == 'G' || tipo == 'W') {
                p.cortar();
                cortada();
                return;
            }
        }
    };

    // The server names the session's process (BackendKeyData) before it is first ready for a
    // query; an answer that takes up encryption leaves nothing more to read.
    const auto leerProceso = [&](Par &p, const char *datos, qsizetype n) {
        p.inicioServidor.append(datos, n);
        for (;;) {
            if (p.respuestasCifrado > 0) {
                if (p.inicioServidor.isEmpty())
                    return;
                const char respuesta = p.inicioServidor.at(0);
                p.inicioServidor.remove(0, 1);
                --p.respuestasCifrado;
                if (respuesta == 'N')
                    continue;
            } else {
                if (p.inicioServidor.size() < 5)
                    return;
                const char tipo = p.inicioServidor.at(0);
                const qsizetype largo = qsizetype(entero(p.inicioServidor, 1)) + 1;
                if (p.inicioServidor.size() < largo)
                    return;
                if (tipo == 'K' && largo >= 9) {
                    p.proceso = int(entero(p.inicioServidor, 5));
                    std::lock_guard<std::mutex> bloqueo(m_mutex);
                    m_procesos << p.proceso;
                    m_aplicaciones.insert(p.proceso, p.aplicacion);
                } else if (tipo != 'Z' && tipo != 'E') {
                    p.inicioServidor.remove(0, largo);
                    continue;
                }
                // Ready, or refused, without naming it: it stays unknown.
            }
            p.procesoLeido = true;
            p.inicioServidor.clear();
            return;
        }
    };

    std::vector<char> bloque(64 * 1024);
    while (!m_parar.load()) {
        if (m_cortarTodo.exchange(false))
            for (Par &p : pares)
                p.cortar();
        pares.remove_if([](const Par &p) { return !p.abierto(); });
        std::vector<pollfd> fds;
        fds.push_back({m_despertar[0], POLLIN, 0});
        fds.push_back({m_escucha, POLLIN, 0});
        for (const Par &p : pares) {
            fds.push_back({p.programa, POLLIN, 0});
            fds.push_back({p.servidor, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            const int programa = ::accept4(m_escucha, nullptr, nullptr, SOCK_CLOEXEC);
            if (programa >= 0) {
                const int servidor = m_rechazar.load() ? -1 : conectarServidor();
                if (servidor < 0) {
                    ::close(programa);
                } else {
                    const int si = 1;
                    ::setsockopt(programa, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
                    Par p;
                    p.programa = programa;
                    p.servidor = servidor;
                    pares.push_back(std::move(p));
                }
            }
        }
        std::size_t i = 2;
        for (Par &p : pares) {
            if (i + 1 >= fds.size())
                break;
            const short dePrograma = fds[i].revents;
            const short deServidor = fds[i + 1].revents;
            i += 2;
            if (!p.abierto())
                continue;
            if (dePrograma & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.programa, bloque.data(), bloque.size(), 0);
                if (n <= 0) {
                    p.cortar();
                    continue;
                }
                p.delPrograma.append(bloque.data(), n);
                delPrograma(p);
            }
            if (p.abierto() && (deServidor & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.servidor, bloque.data(), bloque.size(), 0);
                if (n <= 0) {
                    p.cortar();
                    continue;
                }
                if (!p.procesoLeido)
                    leerProceso(p, bloque.data(), n);
                p.delServidor.append(bloque.data(), n);
                delServidor(p);
            }
        }
    }
    for (Par &p : pares)
        p.cortar();
}
