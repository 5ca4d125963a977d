// Transactions, nested through savepoints.

#include "Connection.h"

#include "DbError.h"

#include <algorithm>

namespace {
QString savepoint(int level)
{
    return QStringLiteral("tez_nivel_%1").arg(level);
}
} // namespace

int Connection::beginLevel()
{
    try {
        if (m_depth == 0)
            execute(m_dialect.beginStatement());
        else
            execute(QStringLiteral("SAVEPOINT ") + savepoint(m_depth + 1));
    } catch (const DbError &) {
        // The change the transaction was opened for is not made.
        if (lost())
            m_lostWork = std::max(m_lostWork, LostWork::Change);
        throw;
    }
    return ++m_depth;
}

void Connection::commitLevel(int level)
{
    if (level != m_depth)
        throw DbError(QStringLiteral("Una transacción interior sigue abierta; la exterior no se "
                                     "puede confirmar."));
    if (m_spoilt != 0 && m_spoilt <= level)
        throw DbError(QStringLiteral("Un error anterior anuló la transacción; no se ha grabado."));
    if (level > 1) {
        execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(level));
        m_depth = level - 1;
        return;
    }
    // A session already found lost never got the COMMIT.
    const bool sent = isOpen();
    try {
        execute(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        // Sent, perhaps carried out, and the answer lost with the session.
        if (sent && lost())
            m_lostWork = LostWork::MaybeMade;
        throw;
    }
    m_depth = 0;
    ++m_changesMade;
}

void Connection::rollbackLevel(int level)
{
    if (level < 1 || level > m_depth)
        return;
    m_depth = level - 1;
    // The server ended the session and undid the whole transaction with it.
    if (lost()) {
        m_spoilt = m_depth > 0 ? 1 : 0;
        return;
    }
    if (level == 1) {
        m_spoilt = 0;
        execute(QStringLiteral("ROLLBACK"));
        return;
    }
    if (m_spoilt >= level)
        m_spoilt = 0;
    try {
        // Rolling back to a savepoint keeps it (and drops those opened after it).
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(level));
        execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(level));
    } catch (const DbError &) {
        // The inner work may still be there: the outer transaction must not commit it.
        m_spoilt = 1;
        throw;
    }
}

Transaction::Transaction(Connection &c)
    : m_c(c)
    , m_level(c.beginLevel())
{
    // The session the transaction began on: a lost one is opened again before its BEGIN.
    m_session = c.m_session;
}

Transaction::~Transaction()
{
    // A connection closed, reopened or destroyed since has ended this transaction already
    // (the session is owned by the connection alone, so a live one is still the current one).
    if (m_done || m_session.expired())
        return;
    try {
        m_c.rollbackLevel(m_level);
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_session.expired())
        throw DbError(QStringLiteral("La conexión se cerró antes de confirmar la transacción; "
                                     "no se ha grabado."));
    m_c.commitLevel(m_level);
    m_done = true;
}
