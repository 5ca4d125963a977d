#pragma once

#include <QList>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A database server on loopback that takes every connection and never answers, until the test
// hangs up. A client reading from it is kept waiting for as long as the test likes: a caller
// that waits for the read itself never gets its turn back.
class MuteServer
{
public:
    MuteServer();

    bool isListening() const { return m_server.isListening(); }
    // Registers `dataSource` as a PostgreSQL source on this server, with a connection time-out
    // longer than any test may run.
    void registerSource(const QString &dataSource) const;
    // Whether a client has connected and is waiting for its answer (takes the connections in).
    bool hasCaller();
    // Stops listening and drops every connection taken: a client still waiting fails at once.
    void hangUp();

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_callers;
};
