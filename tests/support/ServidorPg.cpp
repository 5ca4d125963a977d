/*
 * Runs a private PostgreSQL server through the pg-test-server bash script, one order per call, on
 * a "pg" folder inside the object's temporary directory. arrancar() parses the script's start
 * output into m_ajustes, and sesion() and registrarOrigen() use those settings to reach the
 * server. parar, reanudar and reiniciar stop and restart it while keeping its data, either
 * synchronously or, through m_reanudacion, in the background. crearPlantilla() and copiar() create
 * template databases and numbered copies of them, and the log helpers read server.log, whole or
 * from a byte offset.
 */
#include "ServidorPg.h"

#include "Connection.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

QString scriptServidor()
{
    return QStringLiteral(TEZ_SOURCE_DIR "/scripts/pg-test-server");
}

} // namespace

ServidorPg::~ServidorPg()
{
    // A pending background resume is given up to a minute to finish, so that stop does not run
    // alongside it. Stop is sent only when arrancar() obtained settings.
    if (m_reanudacion.state() != QProcess::NotRunning)
        m_reanudacion.waitForFinished(60000);
    if (!m_ajustes.isEmpty())
        script(QStringLiteral("stop"), nullptr);
}

QString ServidorPg::carpeta() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("pg"));
}

bool ServidorPg::script(const QString &orden, QString *salida)
{
    QProcess p;
    // With procesosPropios() set, the script sees TEZ_PG_PIDNS=1 in its environment.
    if (m_procesosPropios) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("TEZ_PG_PIDNS"), QStringLiteral("1"));
        p.setProcessEnvironment(entorno);
    }
    p.start(QStringLiteral("/bin/bash"), {scriptServidor(), orden, carpeta()});
    // Success needs the script to finish within two minutes and exit normally with code 0. The
    // output is stdout followed by stderr.
    const bool ok
        = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString texto
        = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    if (salida)
        *salida = texto;
    return ok;
}

bool ServidorPg::arrancar(QString *error)
{
    QString salida;
    if (!script(QStringLiteral("start"), &salida)) {
        *error = salida;
        return false;
    }
    // The trimmed output of the start order holds the connection settings.
    m_ajustes = pgSettingsFrom(salida.trimmed());
    return true;
}

bool ServidorPg::parar(QString *error)
{
    QString salida;
    const bool ok = script(QStringLiteral("halt"), &salida);
    if (!ok && error)
        *error = salida;
    return ok;
}

bool ServidorPg::reanudar(QString *error)
{
    QString salida;
    const bool ok = script(QStringLiteral("resume"), &salida);
    if (!ok && error)
        *error = salida;
    return ok;
}

void ServidorPg::reanudarSinEsperar()
{
    // This does not wait; esperarReanudacion() collects the result.
    m_reanudacion.start(QStringLiteral("/bin/bash"),
                        {scriptServidor(), QStringLiteral("resume"), carpeta()});
}

bool ServidorPg::esperarReanudacion()
{
    // Finished already when an event loop has run since.
    if (m_reanudacion.state() != QProcess::NotRunning && !m_reanudacion.waitForFinished(120000))
        return false;
    return m_reanudacion.exitStatus() == QProcess::NormalExit && m_reanudacion.exitCode() == 0;
}

bool ServidorPg::reiniciar(QString *error)
{
    // Resume runs only after a successful stop, and error holds the output of whichever step
    // failed.
    return parar(error) && reanudar(error);
}

bool ServidorPg::administrar(const QString &sentencia, QString *error) const
{
    const QString nombre = QStringLiteral("tez_servidor_propio");
    bool ok = false;
    {
        QSqlDatabase db = sesion(nombre, QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sentencia);
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

QSqlDatabase ServidorPg::sesion(const QString &nombre, const QString &base) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
    db.setHostName(m_ajustes.value(QStringLiteral("host")));
    db.setPort(m_ajustes.value(QStringLiteral("port")).toInt());
    db.setUserName(m_ajustes.value(QStringLiteral("user")));
    db.setPassword(m_ajustes.value(QStringLiteral("password")));
    db.setDatabaseName(base);
    return db;
}

QString ServidorPg::registro() const
{
    QFile f(QDir(carpeta()).filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

qint64 ServidorPg::largoRegistro() const
{
    return QFileInfo(QDir(carpeta()).filePath(QStringLiteral("server.log"))).size();
}

// Taking largoRegistro() before an action and passing it here gives only the lines that the action
// logged.
QByteArray ServidorPg::registroDesde(qint64 desde) const
{
    QFile f(QDir(carpeta()).filePath(QStringLiteral("server.log")));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(desde))
        return {};
    return f.readAll();
}

bool ServidorPg::registrarSentencias(QString *error)
{
    // alter system stores each setting, and pg_reload_conf() then asks the server to read them
    // again.
    for (const char *ajuste : {"log_statement = 'all'",
                               "log_line_prefix = '%m [%p] '",
                               "log_min_error_statement = 'error'"})
        if (!administrar(QStringLiteral("alter system set %1").arg(QLatin1String(ajuste)), error))
            return false;
    if (!administrar(QStringLiteral("select pg_reload_conf()"), error))
        return false;
    // The server reads its settings again on its own time; a session started after it has done
    // so logs as they say.
    const QString nombre = QStringLiteral("tez_ajustes_registro");
    bool hecho = false;
    // Up to 100 tries, 50 ms apart, each on a fresh session, until one of them shows log_statement
    // as "all".
    for (int vez = 0; vez < 100 && !hecho; ++vez) {
        {
            QSqlDatabase db = sesion(nombre, QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                hecho = q.exec(QStringLiteral("show log_statement")) && q.next()
                        && q.value(0).toString() == QLatin1String("all");
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
        if (!hecho)
            QThread::msleep(50);
    }
    if (!hecho && error)
        *error = QStringLiteral("the server does not log every statement");
    return hecho;
}

void ServidorPg::registrarOrigen(const QString &nombre, const QString &baseDatos) const
{
    writePgSource(nombre, m_ajustes, baseDatos);
}

bool ServidorPg::crearPlantilla(const QString &plantilla,
                                const QString &origen,
                                const std::function<void(Connection &)> &llenar,
                                QString *error)
{
    if (!administrar(QStringLiteral("create database %1").arg(plantilla), error))
        return false;
    // The data source is registered within the local installation inst, which lives until this
    // function returns, and the template is filled through it.
    TestInstallation inst;
    registrarOrigen(origen, plantilla);
    Connection c;
    if (!c.open(origen)) {
        *error = c.lastError();
        return false;
    }
    llenar(c);
    return true;
}

bool ServidorPg::copiar(const QString &plantilla, const QString &origen, QString *error)
{
    // Copies are numbered per object: "base" gives "base_1", then "base_2".
    const QString base = QStringLiteral("%1_%2").arg(plantilla).arg(++m_copias);
    if (!administrar(QStringLiteral("create database %1 template %2").arg(base, plantilla), error))
        return false;
    registrarOrigen(origen, base);
    return true;
}

std::unique_ptr<TestInstallation> instalacionAnteReinicios(const QDateTime &ahora)
{
    auto inst = std::make_unique<TestInstallation>();
    inst->clock().set(ahora);
    inst->platform().setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    // 600000 ms is ten minutes of waiting for the server to come back.
    inst->platform().setReconnectWaitMs(600000);
    return inst;
}
