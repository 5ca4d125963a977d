#include "CopiaBaseDatos.h"

#include "Connection.h"
#include "FileAccess.h"
#include "NetworkLimits.h"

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
#include <functional>

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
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

QString nombreTemporal(const QString &destino)
{
    return destino + QStringLiteral(".copia-%1.tmp").arg(QCoreApplication::applicationPid());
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
    static const QRegularExpression propio(
        QStringLiteral(R"(^.+\.copia-(\d{1,19})\.tmp(-journal|-wal|-shm)?$)"));
    const QDir folder(carpeta);
    int borrados = 0;
    const QStringList nombres = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nombre : nombres) {
        const QRegularExpressionMatch m = propio.match(nombre);
        // A copy still being written by another program of this computer is left to it.
        if (!m.hasMatch() || procesoVivo(m.captured(1).toLongLong()))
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
    // A copy holds everything the database does: it and its folder are the owner's alone.
    if (!createPrivateFolder(target.absolutePath()))
        return fail(error,
                    QStringLiteral("No se puede crear la carpeta %1").arg(target.absolutePath()));
    BorrarCopiasInterrumpidas(target.absolutePath());
    const QString temp = nombreTemporal(target.absoluteFilePath());
    QFile::remove(temp);
    // Made empty with its mode before anything is written into it; the rename keeps it.
    if (!createPrivateFile(temp))
        return fail(error, QStringLiteral("No se puede crear la copia %1").arg(temp));
    QString why;
    if (!escribir(temp, &why)) {
        QFile::remove(temp);
        return fail(error, why);
    }
    // Flushed, renamed over an earlier copy, its folder flushed: whole after a power cut, and a
    // copy that cannot reach the disk leaves the earlier one in place.
    if (!replaceFileDurably(temp, target.absoluteFilePath())) {
        QFile::remove(temp);
        return fail(
            error,
            QStringLiteral("No se puede guardar la copia %1").arg(target.absoluteFilePath()));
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

// The bytes of `origen` into the file `temp`, which is there already (and keeps its mode).
bool copiarBytes(const QString &origen, const QString &temp, QString *why)
{
    QFile in(origen);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(why, QStringLiteral("No se puede leer la copia %1").arg(origen));
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(why, QStringLiteral("No se puede crear la copia %1").arg(temp));
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(bloque.data(), bloque.size());
        if (n < 0)
            return fail(why, QStringLiteral("No se puede leer la copia %1").arg(origen));
        if (n == 0)
            break;
        if (out.write(bloque.constData(), n) != n)
            return fail(why, QStringLiteral("No se puede escribir la copia %1").arg(temp));
    }
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(why, QStringLiteral("No se puede escribir la copia %1").arg(temp));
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
    return ponerCopia(destino, error, [&origen](const QString &temp, QString *why) {
        return copiarBytes(origen, temp, why);
    });
}
