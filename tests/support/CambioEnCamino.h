#pragma once

// A change on its own whose answer the network lost while the server holds it, waiting for a lock
// another computer holds: the lost session's process is still there, about to make the change
// once the lock goes. What a reopening must settle before it reads.

#include <QString>
#include <QVariant>

#include <memory>

class Connection;
class ProxyCorte;
class Transaction;
struct DataSourceInfo;

// Registers the user data source `nombre`, reaching the server of `directo` through `proxy`.
void escribirOrigenPorProxy(const QString &nombre,
                            const DataSourceInfo &directo,
                            const ProxyCorte &proxy);

// On the table t (n integer): `c`, which reaches the server through `proxy`, stores 1; `otro` takes
// the table's lock in `bloqueo`; `c`'s insert of 5 reaches the server, which holds it waiting for
// the lock, and the connection is cut before its answer. Returns the lost session's server
// process; the running test has failed when that could not be brought about.
QVariant perderCambioEsperandoCerrojo(Connection &c,
                                      Connection &otro,
                                      ProxyCorte &proxy,
                                      std::unique_ptr<Transaction> &bloqueo);

// A role of the test's own with no right beyond the table t, as the one a venue's programs log in
// with (the test server's own is its superuser, whom no revoked right holds back): the data source
// `nombre` reaches the server of `directo` through `proxy` as that role. Made by the server's
// superuser on `admin`, connected to the database of t, which must outlive it; dropped with it.
class RolOrdinario
{
public:
    RolOrdinario(Connection &admin,
                 const QString &nombre,
                 const DataSourceInfo &directo,
                 const ProxyCorte &proxy);
    ~RolOrdinario();
    RolOrdinario(const RolOrdinario &) = delete;
    RolOrdinario &operator=(const RolOrdinario &) = delete;

private:
    Connection &m_admin;
    QString m_rol;
};

// The rows of a test of a lost session the server will not let the programs' role end: what a
// server's administrator may take from every role but the superuser ("revocado", the statement
// that takes it), and the words the log names it by ("falta").
void filasFinalRehusado();
