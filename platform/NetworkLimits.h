#pragma once

#include <QString>

// How long a connection to a database server may wait on the network, on both of its ends.
//
// A venue's network fails without a word more often than it fails loudly: a cable pulled, a
// switch or a Wi-Fi access point that stops, a till or the server switched off at the plug.
// Nothing then answers and nothing closes: without bounds a statement waits until the kernel
// gives up on it (about 15 minutes), and the server keeps a dead computer's session, with the
// stock postings' lock it may hold, for over two hours (its kernel's keepalive defaults).
//
// The bounds are the client library's (libpq) and the server's own settings, never a timer of
// ours around a blocking call. They only ever end a connection whose other end has stopped
// answering at the network level: a statement the server computes for minutes, a long listing
// read slowly or a whole copy are never cut, since both kernels go on acknowledging.
namespace NetworkLimits {

// This computer's end (libpq's connection keywords). A statement whose bytes nobody
// acknowledges fails after ClientUserTimeoutMs; one sent and awaiting its answer when the
// network goes silent (a posting waiting for another computer's lock) is probed from
// ClientKeepaliveIdleS seconds after the server's last word on, every ClientKeepaliveIntervalS
// seconds, and fails at the first unanswered probe once ClientUserTimeoutMs has passed: about
// 11 seconds. Either way within 15 seconds (both measured: reliability_red_muda and
// reliability_desenlace), after which the program opens its connection again as after a
// server's restart. Without the probes a statement awaiting its answer would wait hours.
inline constexpr int ClientKeepaliveIdleS = 5;
inline constexpr int ClientKeepaliveIntervalS = 2;
inline constexpr int ClientKeepaliveCount = 3;
inline constexpr int ClientUserTimeoutMs = 10000;

// The server's end, which each session sets for itself. A dead computer's session is probed from
// ServerKeepaliveIdleS seconds after its last word on, every ServerKeepaliveIntervalS seconds;
// since ServerUserTimeoutMs is set, Linux ends it at the first unanswered probe once that long
// has passed since its last word (the probes' count no longer decides): about 45 seconds, 50 at
// most (measured: reliability_red_muda), with every lock it held. An answer the server cannot
// deliver ends it after ServerUserTimeoutMs too: nobody acknowledges it, or the reader's window
// stays closed that long (the kernel counts both alike; the programs read their results
// straight through, never waiting on the user in the middle of one). It cannot be shorter: a
// slow reader of a long listing would be cut. A statement of a
// computer that died while the server was computing it is stopped within ServerConnectionCheckMs
// of that being known (servers that can tell, PostgreSQL 14 and later on Linux and the BSDs).
// A session left inside a transaction with nothing sent for IdleInTransactionMs (a frozen or
// dead program: the programs never wait for anyone inside a transaction) is ended sooner, about
// 30 seconds after its last word. So the other computers' "espere un momento" holds: a dead
// computer's postings' lock goes within a minute.
inline constexpr int ServerKeepaliveIdleS = 10;
inline constexpr int ServerKeepaliveIntervalS = 5;
inline constexpr int ServerKeepaliveCount = 3;
inline constexpr int ServerUserTimeoutMs = 45000;
inline constexpr int ServerConnectionCheckMs = 10000;
inline constexpr int IdleInTransactionMs = 30000;

// libpq takes a connect_timeout below 2 seconds as 2.
inline constexpr int MinConnectTimeoutS = 2;

// libpq's keywords for both ends: this computer's ("keepalives=1 keepalives_idle=5 ...") and the
// server's settings that every server takes at the start of a session ("options='-c
// tcp_keepalives_idle=10 ...'"), for every connection the suite opens to a server, the copies'
// pg_dump included. `connectTimeoutS` goes first as libpq's connect_timeout.
QString libpqKeywords(int connectTimeoutS);
// The same server settings as `set_config(...)` calls, for a session that sets itself up again.
QString serverSettings();
// A set_config call a server may refuse (a setting its version or platform does not have).
QString serverOptionalSetting();

} // namespace NetworkLimits
