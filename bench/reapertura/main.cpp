// bench_reapertura: opening a connection to a PostgreSQL server on a slow network, timed
// through a loopback proxy that adds a delay each way, beside the floor: libpq itself opening
// a session with the same keywords and sending the same session set-up.
//
//   bench_reapertura [--runs N] [--delay-ms MS]
//
// The server comes from TEZ_TEST_PG ("host=...;port=...;user=...;password=..."), as the
// tests take it; the bench's database is dropped at the end. Two cases:
//  - an ordinary open: the connection names its session in the login, the floor does not; the
//    login's round trips tell what the name costs;
//  - the same object opened again after its session was lost with a change on its way: another
//    session holds a lock on a table, the insert sent waits for it on the server, and the
//    connection's socket is then shut under it. The open first ends the lost session's server
//    process and waits for it to go; the floor sends one plain pg_terminate_backend and then
//    reads pg_stat_activity until the process is gone. After each run the process must be gone
//    and, once the lock is released, the held insert must not have been made: otherwise the
//    bench stops with the reason.
// Round trips, the logins' alone and statements are the proxy's counts; the median of the runs
// is shown, with the range when the runs differ.

#include "BancoComun.h"
#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "Dialect.h"
#include "NetworkLimits.h"
#include "ProxyRetardo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_reapertura: %s\n", qPrintable(texto));
    std::exit(1);
}

// The connect_timeout of a data source that sets no Timeout, as the connection takes it.
constexpr int kEsperaConexionS = 10;

QByteArray valorConninfo(const QString &v)
{
    QString s = v;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return "'" + s.toUtf8() + "'";
}

// libpq's connection string for a data source: its server, database and login.
QByteArray conninfo(const DataSourceInfo &info)
{
    const QString host = info.server().isEmpty() ? QStringLiteral("localhost") : info.server();
    QByteArray out = "host=" + valorConninfo(host) + " dbname=" + valorConninfo(info.database())
                     + " user=" + valorConninfo(info.user())
                     + " password=" + valorConninfo(info.password());
    const QString port = info.entry(QStringLiteral("Port"));
    if (!port.isEmpty())
        out += " port=" + valorConninfo(port);
    return out;
}

// A libpq session of the bench's own.
class SesionPg
{
public:
    explicit SesionPg(const QByteArray &conninfo)
        : m_pg(PQconnectdb(conninfo.constData()))
    {}
    ~SesionPg() { PQfinish(m_pg); }
    SesionPg(const SesionPg &) = delete;
    SesionPg &operator=(const SesionPg &) = delete;

    bool abierta() const { return PQstatus(m_pg) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_pg)).trimmed(); }

    // A statement without values, by the simple protocol.
    bool ejecutar(const QString &sql)
    {
        PGresult *r = PQexec(m_pg, sql.toUtf8().constData());
        const ExecStatusType e = PQresultStatus(r);
        PQclear(r);
        return e == PGRES_COMMAND_OK || e == PGRES_TUPLES_OK;
    }

    // The rows of `sql` with `valor` bound at $1, in one round trip; -1 when it failed.
    int filas(const char *sql, int valor)
    {
        const QByteArray texto = QByteArray::number(valor);
        const char *valores[] = {texto.constData()};
        PGresult *r = PQexecParams(m_pg, sql, 1, nullptr, valores, nullptr, nullptr, 0);
        const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : -1;
        PQclear(r);
        return n;
    }

private:
    pg_conn *m_pg;
};

const char *const kEsperaBloqueo = "select 1 from pg_locks where pid = $1 and not granted";
const char *const kProceso = "select 1 from pg_stat_activity where pid = $1";

pg_conn *sesionDe(const Connection &c)
{
    const QVariant h = c.database().driver()->handle();
    if (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)
        salir(QStringLiteral("the driver holds no libpq session"));
    return *static_cast<pg_conn *const *>(h.constData());
}

// What the bench needs to make a loss and look at it: the session holding the lock, and one
// that watches the server's processes. Both reach the server straight.
struct Escena
{
    Connection &tenedor;
    SesionPg &vigia;
    std::unique_ptr<Transaction> bloqueo;
};

// `c` loses a change on its own that went out whole and waits on the server for the lock the
// scene's holder takes: the connection's socket is shut once the server process waits. Returns
// that process, checked to be still there waiting.
int perderCambio(Connection &c, Escena &e, int marca)
{
    // Prepared before the lock: preparing an insert waits for it too.
    c.execute(QStringLiteral("insert into t (n) values (?)"), {0});
    pg_conn *pg = sesionDe(c);
    const int pid = PQbackendPID(pg);
    const int socket = PQsocket(pg);
    e.bloqueo = std::make_unique<Transaction>(e.tenedor);
    e.tenedor.execute(QStringLiteral("lock table t in exclusive mode"));
    std::atomic<bool> esperaba{false};
    std::thread corte([&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            if (e.vigia.filas(kEsperaBloqueo, pid) > 0) {
                esperaba = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Shut in any case, so that the insert returns.
        ::shutdown(socket, SHUT_RDWR);
    });
    bool hecho = false;
    try {
        c.execute(QStringLiteral("insert into t (n) values (?)"), {marca});
        hecho = true;
    } catch (const DbError &) {
    }
    corte.join();
    if (hecho)
        salir(QStringLiteral("the insert was made while another session held the lock"));
    if (!esperaba)
        salir(QStringLiteral("the insert never waited for the lock on the server"));
    if (!c.commitCut())
        salir(QStringLiteral("the connection does not take the lost insert as maybe made"));
    if (e.vigia.filas(kEsperaBloqueo, pid) <= 0)
        salir(QStringLiteral("the lost process no longer waits for the lock"));
    return pid;
}

// After the ending: the lost process gone, and once the lock goes, its insert not made.
void comprobar(Escena &e, int pid, int marca)
{
    const int quedan = e.vigia.filas(kProceso, pid);
    if (quedan != 0)
        salir(quedan < 0 ? e.vigia.error()
                         : QStringLiteral("the lost process %1 is still there").arg(pid));
    e.bloqueo->commit();
    e.bloqueo.reset();
    const int hechas
        = e.tenedor.scalar(QStringLiteral("select count(*) from t where n = ?"), {marca}).toInt();
    if (hechas != 0)
        salir(QStringLiteral("the held insert was made after the lock went"));
}

// A case's runs: times, the proxy's counts, and the runs of the statement that ends the lost
// session.
struct Cifras
{
    QList<qint64> ns;
    QList<long> idas, entrada, sentencias, finales;

    void anotar(qint64 t, const ProxyRetardo &p)
    {
        ns << t;
        idas << p.idasYVueltas();
        entrada << p.idasDeEntrada();
        sentencias << p.sentencias();
    }
};

long medianaCuenta(QList<long> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// "n", or "n (min-max)" when the runs differ.
QString cuenta(QList<long> v)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    const QString m = QString::number(medianaCuenta(v));
    return v.front() == v.back() ? m : m + QStringLiteral(" (%1-%2)").arg(v.front()).arg(v.back());
}

QList<long> menos(QList<long> v, long n)
{
    for (long &x : v)
        x -= n;
    return v;
}

void fila(const char *que, const Cifras &c, const QString &finales = QStringLiteral("-"))
{
    // Three counts, then what the ending took.
    std::printf("  %-18s %9.1f  %-12s %-9s %-11s %s\n",
                que,
                MedianaMs(c.ns),
                qPrintable(cuenta(c.idas)),
                qPrintable(cuenta(c.entrada)),
                qPrintable(cuenta(c.sentencias)),
                qPrintable(finales));
}

void razon(const Cifras &medida, const Cifras &suelo)
{
    const double s = MedianaMs(suelo.ns);
    std::printf("  %-18s %9.2f\n", "ratio", s > 0 ? MedianaMs(medida.ns) / s : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Our own odbc.ini files: unixODBC reads ODBCSYSINI once, so they are set before anything.
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times opening a PostgreSQL connection, and opening it again after a "
                       "change on its way was lost, against libpq doing the same."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("timed runs of each case"),
                      QStringLiteral("n"),
                      QStringLiteral("15")});
    parser.addOption({QStringLiteral("delay-ms"),
                      QStringLiteral("milliseconds the proxy adds each way"),
                      QStringLiteral("ms"),
                      QStringLiteral("20")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const double retardo = std::max(0.0, parser.value(QStringLiteral("delay-ms")).toDouble());
    const auto servidor = ServidorPg();
    if (servidor.isEmpty())
        salir(QStringLiteral("TEZ_TEST_PG is not set"));

    BasesBanco bases(true, carpeta.path());
    bases.nueva(QStringLiteral("directa"));
    const auto directa = DataSource::find(QStringLiteral("directa"));
    if (!directa)
        salir(QStringLiteral("no data source"));
    ProxyRetardo proxy(servidor.value(QStringLiteral("host")),
                       servidor.value(QStringLiteral("port")).toInt(),
                       std::chrono::microseconds(qRound64(retardo * 1000)));
    {
        auto entradas = directa->entries;
        entradas.insert(QStringLiteral("Servername"), QStringLiteral("127.0.0.1"));
        entradas.insert(QStringLiteral("Port"), QString::number(proxy.puerto()));
        QString error;
        if (!DataSource::write(QStringLiteral("lenta"), entradas, DataSource::Scope::User, &error))
            salir(error);
    }
    const QString lenta = QStringLiteral("lenta");
    const auto porProxy = DataSource::find(lenta);
    if (!porProxy)
        salir(QStringLiteral("no data source"));
    const QByteArray conninfoSuelo
        = conninfo(*porProxy) + ' ' + NetworkLimits::libpqKeywords(kEsperaConexionS).toUtf8();
    const QStringList preparacion = Dialect(Dialect::Engine::PostgreSQL).sessionSetup();

    Connection tenedor;
    if (!tenedor.open(QStringLiteral("directa")))
        salir(tenedor.lastError());
    tenedor.execute(QStringLiteral("create table t (n integer)"));
    SesionPg vigia(conninfo(*directa));
    if (!vigia.abierta())
        salir(vigia.error());
    Escena escena{tenedor, vigia, nullptr};

    // libpq opening a session with the connection's keywords and its set-up, then `despues` on
    // it; the session ends once the time and the proxy's counts are taken.
    const auto suelo = [&](Cifras &cifras, const std::function<void(SesionPg &)> &despues) {
        proxy.reiniciar();
        QElapsedTimer t;
        t.start();
        SesionPg s(conninfoSuelo);
        if (!s.abierta())
            salir(s.error());
        for (const QString &p : preparacion)
            if (!s.ejecutar(p))
                salir(s.error());
        despues(s);
        cifras.anotar(t.nsecsElapsed(), proxy);
    };

    // --- an ordinary open -----------------------------------------------------------------
    Cifras abrir, abrirSuelo;
    for (int i = 0; i < runs; ++i) {
        {
            Connection c;
            proxy.reiniciar();
            QElapsedTimer t;
            t.start();
            if (!c.open(lenta))
                salir(c.lastError());
            abrir.anotar(t.nsecsElapsed(), proxy);
        }
        suelo(abrirSuelo, [](SesionPg &) {});
    }

    // --- opened again after a loss with a change on its way -------------------------------
    Cifras reabrir, reabrirSuelo;
    // Records what it sends, so that the ending statement's runs are told from its preparing.
    ConexionGrabadora c;
    if (!c.open(lenta))
        salir(c.lastError());
    int marca = 1;
    for (int i = 0; i < runs; ++i) {
        int pid = perderCambio(c, escena, marca);
        c.grabacion().sentencias.clear();
        proxy.reiniciar();
        QElapsedTimer t;
        t.start();
        if (!c.open(lenta))
            salir(c.lastError());
        reabrir.anotar(t.nsecsElapsed(), proxy);
        reabrir.finales << std::count_if(c.grabacion().sentencias.cbegin(),
                                         c.grabacion().sentencias.cend(),
                                         [](const Sentencia &s) {
                                             return s.sql.contains(
                                                 QLatin1String("pg_terminate_backend"));
                                         });
        comprobar(escena, pid, marca++);

        pid = perderCambio(c, escena, marca);
        suelo(reabrirSuelo, [&](SesionPg &s) {
            if (s.filas("select pg_terminate_backend($1)", pid) != 1)
                salir(s.error());
            reabrirSuelo.finales << 1;
            // Read again at once until the process is gone, as a plain client would.
            QElapsedTimer espera;
            espera.start();
            for (;;) {
                const int n = s.filas(kProceso, pid);
                if (n < 0)
                    salir(s.error());
                ++reabrirSuelo.finales.back();
                if (n == 0)
                    break;
                if (espera.elapsed() > 5000)
                    salir(QStringLiteral("the lost process %1 outlived its ending").arg(pid));
            }
        });
        comprobar(escena, pid, marca++);
        // Its lost session is gone already: this open only sees that, untimed.
        if (!c.open(lenta))
            salir(c.lastError());
    }

    // What the ending sent beyond an ordinary open's statements: the connection's one
    // statement, prepared on the server as the driver prepares it, and its runs; the floor's
    // ending and its reads.
    const QList<long> enviadas = menos(reabrir.sentencias, medianaCuenta(abrir.sentencias));
    QList<long> preparadas;
    for (qsizetype i = 0; i < enviadas.size(); ++i)
        preparadas << enviadas.at(i) - reabrir.finales.at(i);
    std::printf("PostgreSQL through a loopback proxy adding %.1f ms each way, median of %d runs\n"
                "(round trips, the login's and the statements as the proxy saw them)\n\n",
                retardo,
                runs);
    std::printf("  %-18s %9s  %-12s %-9s %-11s %s\n",
                "",
                "ms",
                "round trips",
                "login's",
                "statements",
                "ending the lost session");
    std::printf("ordinary open\n");
    fila("Connection::open", abrir);
    fila("libpq floor", abrirSuelo);
    razon(abrir, abrirSuelo);
    std::printf("opened again after a loss with a change on its way\n");
    fila("Connection::open",
         reabrir,
         QStringLiteral("%1 statements: %2 prepare, %3 runs")
             .arg(cuenta(enviadas), cuenta(preparadas), cuenta(reabrir.finales)));
    fila("libpq floor",
         reabrirSuelo,
         QStringLiteral("%1 statements: 1 terminate, %2 read(s)")
             .arg(cuenta(reabrirSuelo.finales), cuenta(menos(reabrirSuelo.finales, 1))));
    razon(reabrir, reabrirSuelo);
    std::printf("\nevery run: the lost process gone after the open, its insert not made once the "
                "lock went\n");
    return 0;
}
