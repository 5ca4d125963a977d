#pragma once

#include "Connection.h"

#include <functional>

// Runs `work` in a transaction of its own, or inside the caller's when one is open.
inline void withTransaction(Connection &c, const std::function<void()> &work)
{
    if (c.inTransaction()) {
        work();
        return;
    }
    Transaction tx(c);
    work();
    tx.commit();
}
