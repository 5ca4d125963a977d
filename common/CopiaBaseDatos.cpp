#include "CopiaBaseDatos.h"

#include "Connection.h"
#include "ExplicarFallo.h"
#include "FileAccess.h"
#include "Identity.h"
#include "NetworkLimits.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A step on the copy `copia` (named as it is to be called, not by the temporary file the step
// was on) that the system refused with the error number `numero` (0: none known): a full disk
// told as one and where, then the step; any other cause after the step, in the system's words.
bool failCopia(QString *error, int numero, const QString &paso, const QString &copia)
{
    const QString donde = QDir::toNativeSeparators(copia);
    const QString que = QStringLiteral("%1 %2.").arg(paso, donde);
    if (numero == ENOSPC || numero == EDQUOT)
        return fail(
            error, TextoDiscoLleno(QFileInfo(copia).absolutePath()) + QStringLiteral("\n\n") + que);
    if (numero == 0)
        return fail(error, que);
    return fail(error,
                QStringLiteral("%1 %2: %3.")
                    .arg(paso, donde, QString::fromLocal8Bit(std::strerror(numero))));
}

// Seconds pg_dump waits for the server to take its connection.
constexpr int kEsperaServidorS = 10;

// A value of a libpq connection string, quoted: whatever it holds stays that one value.
QString valorConexion(QString valor)
{
    valor.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    valor.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + valor + QLatin1Char('\'');
}

bool dumpPostgres(const Connection &c, const QString &file, QString *error)
{
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        return fail(error,
                    QStringLiteral("No se encuentra el programa de copia del servidor (pg_dump)."));
    const DataSourceInfo &info = c.dataSource();
    const QString host = info.server();
    const QString user = info.user();
    // The connection as a string, so that it bounds its waits on the network as the programs'
    // own connections do (NetworkLimits): a copy whose computer or server goes silent ends.
    QStringList conexion{QStringLiteral("dbname=") + valorConexion(info.database())};
    if (!host.isEmpty())
        conexion << QStringLiteral("host=") + valorConexion(host);
    if (!info.entry(QStringLiteral("Port")).isEmpty())
        conexion << QStringLiteral("port=") + valorConexion(info.entry(QStringLiteral("Port")));
    if (!user.isEmpty())
        conexion << QStringLiteral("user=") + valorConexion(user);
    conexion << NetworkLimits::libpqKeywords(kEsperaServidorS);
    // A table another computer holds fails the copy instead of holding up the start.
    // The fastest compression: the copy before an upgrade holds up the start while it is made.
    const QStringList args{QStringLiteral("--format=custom"),
                           QStringLiteral("--compress=1"),
                           QStringLiteral("--no-password"),
                           QStringLiteral("--lock-wait-timeout=%1").arg(Dialect::LockWaitMs),
                           QStringLiteral("--file"),
                           file,
                           QStringLiteral("--dbname"),
                           conexion.join(QLatin1Char(' '))};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment of the child only, never on its command line.
    env.insert(QStringLiteral("PGPASSWORD"), info.password());
    p.setProcessEnvironment(env);
    p.start(pgDump, args);
    if (!p.waitForFinished(10 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        p.kill();
        return fail(error,
                    why.isEmpty() ? QStringLiteral("La copia del servidor no terminó.") : why);
    }
    return true;
}

// This computer, among those that may write into the same folder: a process number alone is
// also another computer's.
QString equipo()
{
    return Platform::current().identity().part2();
}

QString nombreTemporal(const QString &destino)
{
    const QString propio = equipo();
    return destino
           + QStringLiteral(".copia-%1%2.tmp")
                 .arg(propio.isEmpty() ? QString() : propio + QLatin1Char('-'))
                 .arg(QCoreApplication::applicationPid());
}

bool procesoVivo(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int BorrarCopiasInterrumpidas(const QString &carpeta)
{
    static const QRegularExpression temporal(
        QStringLiteral(R"(^.+\.copia-(?:([0-9A-F]{10})-)?(\d{1,19})\.tmp(-journal|-wal|-shm)?$)"));
    const QString propio = equipo();
    const QDir folder(carpeta);
    int borrados = 0;
    const QStringList nombres = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nombre : nombres) {
        const QRegularExpressionMatch m = temporal.match(nombre);
        // Another computer's copy is its own business; one still being written by another
        // program of this computer is left to it.
        if (!m.hasMatch() || (!m.captured(1).isEmpty() && m.captured(1) != propio)
            || procesoVivo(m.captured(2).toLongLong()))
            continue;
        if (QFile::remove(folder.filePath(nombre)))
            ++borrados;
    }
    return borrados;
}

QString ExtensionCopia(const Connection &c)
{
    if (c.dialect().engine() == Dialect::Engine::SQLite) {
        const QString suffix = QFileInfo(c.databaseName()).suffix();
        return suffix.isEmpty() ? QStringLiteral(".db") : QLatin1Char('.') + suffix;
    }
    return QStringLiteral(".dump");
}

namespace {

// Puts a copy in place at `destino`: `escribir` fills the temporary file it is given, which
// is then put in place of `destino` (replaceFileDurably).
bool ponerCopia(const QString &destino,
                QString *error,
                const std::function<bool(const QString &temp, QString *why)> &escribir)
{
    const QFileInfo target(destino);
    const QString copia = target.absoluteFilePath();
    // A copy holds everything the database does: it and its folder are the owner's alone. (A
    // file in the folder's place fails with no number of the system's.)
    errno = 0;
    if (!createPrivateFolder(target.absolutePath()))
        return failCopia(
            error, errno, QStringLiteral("No se puede crear la carpeta de la copia"), copia);
    BorrarCopiasInterrumpidas(target.absolutePath());
    const QString temp = nombreTemporal(copia);
    QFile::remove(temp);
    // Made empty with its mode before anything is written into it; the rename keeps it.
    if (!createPrivateFile(temp))
        return failCopia(error, errno, QStringLiteral("No se puede crear la copia"), copia);
    QString why;
    if (!escribir(temp, &why)) {
        QFile::remove(temp);
        return fail(error, why);
    }
    // Flushed, renamed over an earlier copy, its folder flushed: whole after a power cut, and a
    // copy that cannot reach the disk leaves the earlier one in place.
    if (!replaceFileDurably(temp, copia)) {
        const int numero = errno;
        QFile::remove(temp);
        return failCopia(error, numero, QStringLiteral("No se puede guardar la copia"), copia);
    }
    // File names compare without regard to case, as on the computers the suite's copies were
    // first made on: "Hosteleria14.db" is the copy "hosteleria14.db" replaces, not a second one.
    const QDir folder = target.absoluteDir();
    const QStringList others = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &other : others)
        if (other != target.fileName()
            && other.compare(target.fileName(), Qt::CaseInsensitive) == 0)
            QFile::remove(folder.filePath(other));
    return true;
}

// The bytes of `origen` into the file `temp`, which is there already (and keeps its mode), the
// copy `copia` under its temporary name: a failure is told by the copy's name and its cause.
bool copiarBytes(const QString &origen, const QString &temp, const QString &copia, QString *why)
{
    const int entrada = ::open(QFile::encodeName(origen).constData(), O_RDONLY | O_CLOEXEC);
    if (entrada < 0)
        return failCopia(why, errno, QStringLiteral("No se puede leer la copia"), origen);
    const int salida
        = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (salida < 0) {
        const int numero = errno;
        ::close(entrada);
        return failCopia(why, numero, QStringLiteral("No se puede crear la copia"), copia);
    }
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    const auto terminar = [&](int numero, const QString &paso, const QString &de) {
        ::close(entrada);
        ::close(salida);
        return failCopia(why, numero, paso, de);
    };
    for (;;) {
        const ssize_t leidos = ::read(entrada, bloque.data(), size_t(bloque.size()));
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos < 0)
            return terminar(errno, QStringLiteral("No se puede leer la copia"), origen);
        if (leidos == 0)
            break;
        for (ssize_t hecho = 0; hecho < leidos;) {
            const ssize_t n = ::write(salida, bloque.constData() + hecho, size_t(leidos - hecho));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return terminar(errno, QStringLiteral("No se puede escribir la copia"), copia);
            hecho += n;
        }
    }
    ::close(entrada);
    // Some file systems tell a write that found no room only as the file closes.
    if (::close(salida) != 0)
        return failCopia(why, errno, QStringLiteral("No se puede escribir la copia"), copia);
    return true;
}

} // namespace

bool CopiarBaseDatos(Connection &c, const QString &destino, QString *error)
{
    return ponerCopia(destino, error, [&c](const QString &temp, QString *why) {
        switch (c.dialect().engine()) {
        case Dialect::Engine::SQLite:
            return c.backupTo(temp, why);
        case Dialect::Engine::PostgreSQL:
            return dumpPostgres(c, temp, why);
        case Dialect::Engine::Odbc:
            break;
        }
        return fail(why, QStringLiteral("Este origen de datos no permite copias."));
    });
}

bool CopiarArchivoCopia(const QString &origen, const QString &destino, QString *error)
{
    const QString copia = QFileInfo(destino).absoluteFilePath();
    return ponerCopia(destino, error, [&origen, &copia](const QString &temp, QString *why) {
        return copiarBytes(origen, temp, copia, why);
    });
}
