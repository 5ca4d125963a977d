#include "PgSession.h"

#include <libpq-fe.h>

#include <poll.h>

bool pgSessionEnded(pg_conn *session)
{
    if (!session)
        return true;
    // An idle session has nothing to read unless the server spoke by itself: its farewell
    // first, then the end of the connection, which libpq notices on the read after. Once the
    // server has spoken, the end it may be about to send is given a moment to arrive.
    int esperaMs = 0;
    for (int i = 0; i < 4; ++i) {
        if (PQstatus(session) != CONNECTION_OK)
            return true;
        const int socket = PQsocket(session);
        if (socket < 0)
            return true;
        pollfd p{socket, POLLIN, 0};
        const int ready = poll(&p, 1, esperaMs);
        if (ready <= 0)
            return false;
        if (PQconsumeInput(session) == 0)
            return true;
        esperaMs = 100;
    }
    return PQstatus(session) != CONNECTION_OK;
}
