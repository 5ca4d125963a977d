#pragma once

#include "Connection.h"

#include <QString>

#include <functional>

// The program's connection as a test of a lost server needs it: it runs something of the
// test's (the server stopped, the session ended from another one) once, before a chosen
// statement goes out, and can let a statement go out on a session the server has just ended,
// as when the server goes while the statement is on its way.
class ConexionConCorte : public Connection
{
public:
    // Runs `corte` once, before the first statement whose text holds `marca` ("" for any),
    // however it is sent (a transaction's COMMIT too).
    void cortarAntesDe(const QString &marca, std::function<void()> corte);
    // Whether what cortarAntesDe() asked for has run (so too when nothing was asked).
    bool cortada() const { return !m_corte; }
    // The next look at the session sees nothing of its end.
    bool ciega = false;

    Recordset query(const QString &sql, const QVariantList &params = {}) override;
    int execute(const QString &sql, const QVariantList &params = {}) override;
    void forEachRow(const QString &sql,
                    const QVariantList &params,
                    const std::function<bool(const QueryRow &)> &row) override;

protected:
    bool serverEndedSession() override;

private:
    void antes(const QString &sql);

    QString m_marca;
    std::function<void()> m_corte;
};
