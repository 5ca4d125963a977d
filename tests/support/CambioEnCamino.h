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
