#include "NetworkLimits.h"

#include <QList>

#include <utility>

namespace NetworkLimits {

namespace {

// The server's settings every server takes, whatever its platform: one without a TCP setting
// only notes that in its log.
QList<std::pair<QLatin1String, int>> serverValues()
{
    return {{QLatin1String("tcp_keepalives_idle"), ServerKeepaliveIdleS},
            {QLatin1String("tcp_keepalives_interval"), ServerKeepaliveIntervalS},
            {QLatin1String("tcp_keepalives_count"), ServerKeepaliveCount},
            {QLatin1String("tcp_user_timeout"), ServerUserTimeoutMs},
            {QLatin1String("idle_in_transaction_session_timeout"), IdleInTransactionMs}};
}

QString setConfig(QLatin1String name, int value)
{
    return QStringLiteral("set_config('%1', '%2', false)").arg(name).arg(value);
}

} // namespace

QString libpqKeywords(int connectTimeoutS)
{
    QStringList options;
    for (const auto &[name, value] : serverValues())
        options << QStringLiteral("-c %1=%2").arg(name).arg(value);
    return QStringLiteral("connect_timeout=%1 keepalives=1 keepalives_idle=%2 "
                          "keepalives_interval=%3 keepalives_count=%4 tcp_user_timeout=%5 "
                          "options='%6'")
        .arg(qMax(connectTimeoutS, MinConnectTimeoutS))
        .arg(ClientKeepaliveIdleS)
        .arg(ClientKeepaliveIntervalS)
        .arg(ClientKeepaliveCount)
        .arg(ClientUserTimeoutMs)
        .arg(options.join(QLatin1Char(' ')));
}

QString serverSettings()
{
    QStringList calls;
    for (const auto &[name, value] : serverValues())
        calls << setConfig(name, value);
    return calls.join(QStringLiteral(", "));
}

QString serverOptionalSetting()
{
    // Refused by a server before 14, and by one on a platform that cannot tell a closed
    // connection (Windows).
    return setConfig(QLatin1String("client_connection_check_interval"), ServerConnectionCheckMs);
}

} // namespace NetworkLimits
