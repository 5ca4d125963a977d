#pragma once

#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of the test's own (scripts/pg-test-server in a folder of its own), which
// the test stops and starts again as a venue's server restarts, without disturbing the shared
// server the other tests use meanwhile.
class ServidorPg
{
public:
    ~ServidorPg();

    // Creates and starts it; false with the script's output when it cannot.
    bool arrancar(QString *error);
    // Stops it the way a restart does (open transactions rolled back, sessions ended) and
    // returns once it is down.
    bool parar(QString *error = nullptr);
    // Starts it again on its port and returns once it takes connections.
    bool reanudar(QString *error = nullptr);
    // Starts it again without waiting for it.
    void reanudarSinEsperar();
    // Waits for the start reanudarSinEsperar() asked for; whether it went well.
    bool esperarReanudacion();

    // Runs one statement on the server's administration database.
    bool administrar(const QString &sentencia, QString *error = nullptr) const;
    // A session of its own on `base`, as another computer's (added as the connection
    // `nombre`, not opened).
    QSqlDatabase sesion(const QString &nombre, const QString &base) const;
    // What the server has logged so far.
    QString registro() const;
    // Registers the user data source `nombre` on the database `baseDatos` of this server.
    void registrarOrigen(const QString &nombre, const QString &baseDatos) const;

private:
    bool script(const QString &orden, QString *salida);
    QString carpeta() const;

    QTemporaryDir m_dir;
    QMap<QString, QString> m_ajustes;
    QProcess m_reanudacion;
};
