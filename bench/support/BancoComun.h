#pragma once

#include "Connection.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

#include <memory>

// What the benchmarks share: the recorded statements of a run and their replay straight on
// the engine (the floor the data layer is measured against), the test server's settings,
// and odbc.ini files of their own.

struct Sentencia
{
    QString sql;
    QVariantList valores;
    bool consulta = false;
    QString fuente; // the data source of the connection that sent it
};

struct Grabacion
{
    QList<Sentencia> sentencias;
    int aperturas = 0;
    QStringList abiertas; // the data source of each open, in order
    int consultas() const;
};

// A connection that writes down what it opens and sends.
class ConexionGrabadora : public Connection
{
public:
    explicit ConexionGrabadora(std::shared_ptr<Grabacion> g = std::make_shared<Grabacion>())
        : m_g(std::move(g))
    {}
    Grabacion &grabacion() { return *m_g; }
    bool open(const QString &dataSourceName) override;
    Recordset query(const QString &sql, const QVariantList &params = {}) override;
    int execute(const QString &sql, const QVariantList &params = {}) override;

private:
    std::shared_ptr<Grabacion> m_g;
};

// The PostgreSQL test server of TEZ_TEST_PG ("host=...;port=...;user=...;password=...").
QMap<QString, QString> ServidorPg();
// A connection to the server's "postgres" database, for making and dropping databases.
QSqlDatabase administracionPg();

// Fresh databases behind data sources for a run: SQLite files in a folder, or databases on the
// PostgreSQL server of TEZ_TEST_PG, dropped when the object goes. A failure ends the program.
class BasesBanco
{
public:
    BasesBanco(bool pg, QString carpeta);
    ~BasesBanco();
    BasesBanco(const BasesBanco &) = delete;
    BasesBanco &operator=(const BasesBanco &) = delete;

    bool pg() const { return m_pg; }
    // Points the user data source `fuente` at a new, empty database; on SQLite at `archivo`
    // instead when given (created empty when missing, kept as it is otherwise).
    void nueva(const QString &fuente, const QString &archivo = {});
    // Points `fuente` at the SQLite file `archivo` whatever the engine (a reports database is
    // always this computer's own), created empty when missing.
    void local(const QString &fuente, const QString &archivo);
    // Points `fuente` at a new copy of the database `origen` (an SQLite file, or the name of a
    // PostgreSQL database nobody is connected to), made outside any timing.
    void copia(const QString &fuente, const QString &origen);
    // The PostgreSQL data sources written from now on reach the server through a proxy on this
    // computer's `puerto` (0: straight); databases are still made and dropped straight.
    void porProxy(int puerto) { m_proxy = puerto; }

private:
    bool m_pg;
    int m_proxy = 0;
    QString m_carpeta;
    int m_n = 0;
    QStringList m_creadas;
};

// odbc.ini files in `carpeta`: unixODBC reads ODBCSYSINI once, so this comes before anything.
void UsarOdbcPropio(const QString &carpeta);

double MedianaMs(QList<qint64> ns);

// The CPU time this thread has used, in nanoseconds: beside a wall-clock time, it tells what
// the work cost from what other processes took of the machine meanwhile.
qint64 TiempoCpuNs();

// Delivers every event waiting (repaints, window-system events and what they post) until a
// pass finds none: what the user sees before the next click, which no figure includes.
void VaciarEventos();

// A plain Qt connection named `nombre` on the database `c` works on, with the engine's
// session set-up run. Check isOpen().
QSqlDatabase AbrirDirecta(const Connection &c, const QString &nombre);

// The floor of one read: `sql` straight through QSqlQuery, forward only, the values bound by
// position and every column of every row read; nanoseconds, -1 when it failed
// (db.lastError() says why).
qint64 LeerDirecto(QSqlDatabase &db, const QString &sql, const QVariantList &valores = {});

// Sends the statements through QSqlQuery, binding values as the data layer does and reading
// every row of the queries. False when one failed (db.lastError() says why); the rest are sent.
bool EnviarDirecto(QSqlDatabase &db, bool sqlite, const QList<Sentencia> &sentencias);

// The staging statements of the print just made, sent straight to the engine: the lines now in
// the reports database's staging table (the columns it filled) deleted, written again in one
// transaction and read back; nanoseconds, -1 when a statement failed.
qint64 EscrituraInformesDirecta(QSqlDatabase &informes);

// The movement listing's databases in `carpeta`: the large database "hosteleria.db" (a copy of
// `guardada` when that file exists; otherwise built by `llenar` and kept in `guardada` when one
// is named), with the columns and the index the schema upgrade adds and the listing reads, and
// an empty reports database "informes.db"; the data sources "hosteleria" and "informes" point
// at them. "" when all went well, else what failed.
QString PrepararBasesListado(const QString &carpeta,
                             const QString &guardada,
                             const std::function<void(const QString &archivo)> &llenar);
