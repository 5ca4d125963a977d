/*
 * Runs a loopback TCP listener, registered as a PostgreSQL ODBC source, that accepts connections
 * but never writes, so a client blocks reading. hasCaller moves pending connections into
 * m_callers; hangUp gathers once more, closes the listener and aborts each socket so waiting
 * clients fail.
 */
#include "MuteServer.h"

#include "DataSource.h"

#include <QTcpSocket>

MuteServer::MuteServer()
{
    // No port is given, so a free one is picked; registerSource publishes it.
    m_server.listen(QHostAddress::LocalHost);
}

void MuteServer::registerSource(const QString &dataSource) const
{
    DataSource::write(dataSource,
                      {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                       {QStringLiteral("Servername"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("Port"), QString::number(m_server.serverPort())},
                       {QStringLiteral("Database"), QStringLiteral("avisos")},
                       {QStringLiteral("Timeout"), QStringLiteral("86400")}},
                      DataSource::Scope::User);
}

bool MuteServer::hasCaller()
{
    while (QTcpSocket *s = m_server.nextPendingConnection())
        m_callers << s;
    return !m_callers.isEmpty();
}

void MuteServer::hangUp()
{
    hasCaller();
    m_server.close();
    for (QTcpSocket *s : std::as_const(m_callers))
        s->abort();
}
