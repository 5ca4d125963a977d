#pragma once

struct pg_conn;

// Whether the server has ended an idle PostgreSQL session: a restart or an operator's shutdown
// sends its last words and closes the socket, which lies unread until the next statement would
// meet it. Reads only what has already arrived; never waits and never sends anything.
bool pgSessionEnded(pg_conn *session);
