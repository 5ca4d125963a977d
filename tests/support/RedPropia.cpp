/*
 * Builds and drives the silent network. entrar() starts the program again under unshare, carrying
 * a marker variable, and dentro() checks that variable. prepararServidor() brings loopback up,
 * starts the server, creates the nftables table and chain, and builds the template, stopping at
 * the first failure. Silencio adds the drop rules for the server's port on empezar() and flushes
 * the chain on acabar(). Guardia calls acabar() from a thread of its own after a delay or when it
 * is destroyed.
 */
#include "RedPropia.h"

#include "ServidorPg.h"

#include <QProcess>

#include <unistd.h>

#include <chrono>
#include <vector>

namespace RedPropia {

bool correr(const QString &programa, const QStringList &args, QString *salida)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    const bool ok
        = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (salida)
        *salida = QString::fromLocal8Bit(p.readAll());
    return ok;
}

void entrar(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("TEZ_RED_PROPIA"))
        return;
    // Set before exec so the restarted program inherits it and returns at once instead of starting
    // unshare again.
    qputenv("TEZ_RED_PROPIA", "1");
    std::vector<const char *> args{"unshare"};
    if (geteuid() != 0)
        for (const char *a : {"--user", "--map-current-user", "--keep-caps"})
            args.push_back(a);
    args.push_back("--net");
    args.push_back("--");
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    // On success execvp does not return; the variable is cleared so dentro() reports false.
    execvp("unshare", const_cast<char *const *>(args.data()));
    // Could not: the test says so.
    qunsetenv("TEZ_RED_PROPIA");
}

bool dentro()
{
    return qEnvironmentVariableIsSet("TEZ_RED_PROPIA");
}

bool levantarLoopback(QString *error)
{
    return correr(
        QStringLiteral("ip"),
        {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
        error);
}

bool prepararServidor(ServidorPg &servidor,
                      Silencio &silencio,
                      const QString &plantilla,
                      const std::function<void(Connection &)> &llenar,
                      QString *error)
{
    if (!dentro()) {
        *error = QStringLiteral("the test needs a network namespace of its own (unshare failed)");
        return false;
    }
    return levantarLoopback(error) && servidor.arrancar(error)
           && silencio.preparar(servidor.ajustes().value(QStringLiteral("port")).toInt(), error)
           && servidor.crearPlantilla(plantilla, QStringLiteral("hosteleria"), llenar, error);
}

} // namespace RedPropia

bool Silencio::preparar(int puerto, QString *error)
{
    m_puerto = puerto;
    return RedPropia::correr(QStringLiteral("nft"), {QStringLiteral("add table inet tez")}, error)
           && RedPropia::correr(QStringLiteral("nft"),
                                {QStringLiteral("add chain inet tez entrada { type filter hook "
                                                "input priority 0 ; }")},
                                error);
}

bool Silencio::empezar()
{
    m_empezado.start();
    // One rule for each direction: the destination port catches packets to the server, the source
    // port its replies.
    return RedPropia::correr(
               QStringLiteral("nft"),
               {QStringLiteral("add rule inet tez entrada tcp dport %1 drop").arg(m_puerto)})
           && RedPropia::correr(
               QStringLiteral("nft"),
               {QStringLiteral("add rule inet tez entrada tcp sport %1 drop").arg(m_puerto)});
}

bool Silencio::acabar()
{
    return RedPropia::correr(QStringLiteral("nft"),
                             {QStringLiteral("flush chain inet tez entrada")});
}

bool Silencio::cerrarConexiones()
{
    return RedPropia::correr(QStringLiteral("ss"),
                             {QStringLiteral("-K"),
                              QStringLiteral("dport"),
                              QStringLiteral("="),
                              QStringLiteral(":%1").arg(m_puerto)});
}

Guardia::Guardia(Silencio &s, int ms)
    : m_hilo([this, &s, ms] {
        // Sleeps in 100 ms steps, so the destructor waits at most one step; ms = 250 gives two
        // steps, 200 ms.
        for (int i = 0; i < ms / 100 && !m_fin.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Runs whether the time ran out or the guard was destroyed, so the rules are flushed in
        // either case.
        s.acabar();
    })
{}

Guardia::~Guardia()
{
    m_fin.store(true);
    m_hilo.join();
}
