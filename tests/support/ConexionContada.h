#pragma once

#include "Connection.h"

#include <functional>

// A connection that counts the statements it sends: what a screen or a loader costs in round
// trips on a network.
class ConexionContada : public Connection
{
public:
    int sentencias = 0;

    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        ++sentencias;
        return Connection::query(sql, params);
    }
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        ++sentencias;
        return Connection::execute(sql, params);
    }
    void forEachRow(const QString &sql,
                    const QVariantList &params,
                    const std::function<bool(const QueryRow &)> &row) override
    {
        ++sentencias;
        Connection::forEachRow(sql, params, row);
    }
};
