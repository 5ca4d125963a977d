#pragma once

#include "Connection.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

#include <memory>

// What the benchmarks share: the recorded statements of a run, the engine's own client library
// (LibreriaMotor, below: the floors the data layer is measured against), the test server's
// settings, and odbc.ini files of their own.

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

// The staging statements of the print just made, sent through the sqlite3 library: the lines
// now in the reports database's staging table (the columns it filled) deleted, written again in
// one transaction by one prepared insert and read back; nanoseconds, -1 when a statement
// failed.
qint64 EscrituraInformesDirecta(QSqlDatabase &informes);

// The movement listing's databases in `carpeta`: the large database "hosteleria.db" (a copy of
// `guardada` when that file exists; otherwise built by `llenar` and kept in `guardada` when one
// is named), with the columns and the index the schema upgrade adds and the listing reads, and
// an empty reports database "informes.db"; the data sources "hosteleria" and "informes" point
// at them. "" when all went well, else what failed.
QString PrepararBasesListado(const QString &carpeta,
                             const QString &guardada,
                             const std::function<void(const QString &archivo)> &llenar);

class ProxyRetardo;
struct pg_conn;
struct sqlite3;
struct sqlite3_stmt;

// The engine's own client library on the database a connection works on, beside the data
// layer: libpq on a server (reached as the connection reaches it, through the proxy when it goes
// through one), the sqlite3 library on a file. The floor a figure is measured against is the
// fastest plain read this library offers of the same rows: one statement, its values bound as
// the data layer binds them, every value of every row fetched as the library hands it over
// (libpq's text, SQLite's stored type) and nothing made of it.
class LibreriaMotor
{
public:
    // How libpq hands a result over: whole, once every row has arrived (PQexecParams), or a
    // row at a time as they arrive (its single-row mode). SQLite has one way.
    enum class Modo { Entero, FilaAFila };

    // Opens a session of its own, with the engine's session set-up run; check abierta().
    explicit LibreriaMotor(const Connection &c);
    ~LibreriaMotor();
    LibreriaMotor(const LibreriaMotor &) = delete;
    LibreriaMotor &operator=(const LibreriaMotor &) = delete;

    bool abierta() const { return m_pg || m_sqlite; }
    bool sqlite() const { return m_sqlite != nullptr; }
    QString error() const { return m_error; }
    // The library's own session, for what a floor asks of it beyond reads (a server's COPY).
    pg_conn *sesionPg() const { return m_pg; }
    sqlite3 *sesionSqlite() const { return m_sqlite; }

    // One plain read of `sql` with `valores` at its `?`; nanoseconds, -1 when it failed
    // (error() says why). `filas` gets the rows read. On SQLite a statement is prepared once
    // and kept (its first read includes that); on a server each read is one round trip.
    qint64 leer(const QString &sql,
                const QVariantList &valores,
                Modo modo = Modo::Entero,
                qint64 *filas = nullptr);
    // The statements sent one by one as plainly, each in one round trip on a server, the rows
    // of each read whole. False when one failed (error() says why); the rest are sent.
    bool enviar(const QList<Sentencia> &sentencias);

private:
    qint64 leerPg(const QByteArray &sql, const QVariantList &valores, Modo modo, qint64 *filas);
    qint64 leerSqlite(const QString &sql, const QVariantList &valores, qint64 *filas);

    pg_conn *m_pg = nullptr;
    sqlite3 *m_sqlite = nullptr;
    // SQLite's statements kept prepared by their text, as a program runs a statement again.
    QHash<QByteArray, sqlite3_stmt *> m_preparadas;
    QString m_error;
};

// A statement whose rows a floor reads.
struct LecturaSuelo
{
    QString sql;
    QVariantList valores;
};

// The runs of a floor made of plain reads: on a server libpq's two ways, each with the round
// trips of its last run when they went through the proxy (-1: not counted); on SQLite the one
// read, in `entero`.
struct SuelosLectura
{
    QList<qint64> entero, filaAFila;
    QList<qint64> cpuEntero, cpuFilaAFila; // this thread's CPU time (TiempoCpuNs)
    long idasEntero = -1, idasFilaAFila = -1;
    qint64 filas = 0; // of the last run

    // One run: each statement read plainly in each way, one way after the other, the times of
    // each way added up. A failure ends the program.
    void
    medir(LibreriaMotor &m, const QList<LecturaSuelo> &lecturas, ProxyRetardo *proxy = nullptr);
    // "libpq whole result   X ms (n round trips) ratio r   single-row   Y ms ... ratio s", or
    // "sqlite3   X ms ratio r" on SQLite: `ms` beside each way.
    QString texto(double ms) const;
};
