#pragma once

#include "Connection.h"

#include <functional>

// Runs `work` as one transaction; inside the caller's open one it nests (a savepoint), so a
// failure undoes only `work`.
inline void withTransaction(Connection &c, const std::function<void()> &work)
{
    Transaction tx(c);
    work();
    tx.commit();
}
