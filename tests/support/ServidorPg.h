#pragma once

#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Connection;
class QDateTime;
class TestInstallation;

// A PostgreSQL server of the test's own (scripts/pg-test-server in a folder of its own), which
// the test stops and starts again as a venue's server restarts, without disturbing the shared
// server the other tests use meanwhile.
class ServidorPg
{
public:
    ~ServidorPg();

    // Creates and starts it; false with the script's output when it cannot.
    bool arrancar(QString *error);
    // Before arrancar(): the server runs alone in a process namespace made anew at each start,
    // as a server in a container does, so that each start numbers its processes from the same
    // low values: a session's number after a restart may be a lost session's.
    void procesosPropios() { m_procesosPropios = true; }
    // Stops it the way a restart does (open transactions rolled back, sessions ended) and
    // returns once it is down.
    bool parar(QString *error = nullptr);
    // Starts it again on its port and returns once it takes connections.
    bool reanudar(QString *error = nullptr);
    // Starts it again without waiting for it.
    void reanudarSinEsperar();
    // Waits for the start reanudarSinEsperar() asked for; whether it went well.
    bool esperarReanudacion();
    // Stops it and starts it again, as a venue's server restarts.
    bool reiniciar(QString *error = nullptr);

    // Runs one statement on the server's administration database.
    bool administrar(const QString &sentencia, QString *error = nullptr) const;
    // A session of its own on `base`, as another computer's (added as the connection
    // `nombre`, not opened).
    QSqlDatabase sesion(const QString &nombre, const QString &base) const;
    // What the server has logged so far.
    QString registro() const;
    // How many bytes the log holds so far, and those from `desde` on.
    qint64 largoRegistro() const;
    QByteArray registroDesde(qint64 desde) const;
    // From now on every statement of every session is logged, each line led by its time and
    // server process ("%m [%p] "), and a failing one's text after its error: as
    // RegistroSentencias reads them. Returns once new sessions log so.
    bool registrarSentencias(QString *error);
    // Where the server listens on loopback ("host", "port") and who logs in ("user",
    // "password").
    QMap<QString, QString> ajustes() const { return m_ajustes; }
    // The folder of the server's local socket: a data source naming it as its server connects
    // without the network.
    QString carpetaSocket() const { return carpeta(); }
    // Registers the user data source `nombre` on the database `baseDatos` of this server.
    void registrarOrigen(const QString &nombre, const QString &baseDatos) const;

    // Makes the database `plantilla`, filled once by `llenar` on a connection opened through
    // the data source `origen`, as the template of the databases copiar() makes: each test case
    // then works on a database of its own without building one. The data source is an
    // installation's of its own: call it before the test makes its own (in initTestCase).
    bool crearPlantilla(const QString &plantilla,
                        const QString &origen,
                        const std::function<void(Connection &)> &llenar,
                        QString *error);
    // A new copy of `plantilla`, which the user data source `origen` of the current
    // installation names from now on.
    bool copiar(const QString &plantilla, const QString &origen, QString *error);

private:
    bool script(const QString &orden, QString *salida);
    QString carpeta() const;

    QTemporaryDir m_dir;
    QMap<QString, QString> m_ajustes;
    QProcess m_reanudacion;
    int m_copias = 0;
    bool m_procesosPropios = false;
};

// An installation whose programs run on a server the test restarts: its clock at `ahora`, in
// Spain's Spanish, and a wait for the server after a restart that only the server's coming back
// ends (the machine may be slow).
std::unique_ptr<TestInstallation> instalacionAnteReinicios(const QDateTime &ahora);
