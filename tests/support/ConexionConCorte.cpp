/*
 * Wraps each of Connection's statement paths so that a test's cut can run once, just before the
 * first statement whose text matches. The `ciega` flag can hide one server-ended session from the
 * next check.
 */
#include "ConexionConCorte.h"

#include <utility>

void ConexionConCorte::cortarAntesDe(const QString &marca, std::function<void()> corte)
{
    m_marca = marca;
    m_corte = std::move(corte);
}

Recordset ConexionConCorte::query(const QString &sql, const QVariantList &params)
{
    antes(sql);
    return Connection::query(sql, params);
}

int ConexionConCorte::execute(const QString &sql, const QVariantList &params)
{
    antes(sql);
    return Connection::execute(sql, params);
}

void ConexionConCorte::forEachRow(const QString &sql,
                                  const QVariantList &params,
                                  const std::function<bool(const QueryRow &)> &row)
{
    antes(sql);
    Connection::forEachRow(sql, params, row);
}

bool ConexionConCorte::serverEndedSession()
{
    // std::exchange clears `ciega` as it is read, so only one check is hidden.
    if (std::exchange(ciega, false))
        return false;
    return Connection::serverEndedSession();
}

void ConexionConCorte::antes(const QString &sql)
{
    // Taken out before it runs: what it runs may send statements of its own.
    if (m_corte && sql.contains(m_marca, Qt::CaseInsensitive))
        std::exchange(m_corte, {})();
}
