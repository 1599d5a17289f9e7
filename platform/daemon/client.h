// This process's connection to the machine's kvmachined. The first request
// connects; when nothing listens on run/kvmachined.sock the daemon is started
// (as wineserver is): the kvmachined executable named by $KV_MACHINED, else
// the one beside this executable, else the one in the machine.ini's Bin=
// folder, else the first on PATH. A lock file in run/ keeps two processes from
// starting two daemons. Each thread has a connection of its own (opened on its
// first request, closed when it ends), so a thread blocked in a wait holds up
// no other; the daemon keys handles by process, and the process's first
// connection stays open until Disconnect() or exit so its handles outlive the
// thread that made them.
//
// The daemon plays the machine's kernel, so a process talks to the daemon of
// one boot only (the hello says which). When a connection breaks and that
// daemon no longer answers, the machine has crashed under the process: a
// program the machine started ends at once (exit code 255); a host tool or a
// test keeps running, every call failing with LastDaemonError() saying the
// machine crashed, and starts no daemon until Disconnect().
#pragma once

#include <cstdint>
#include <string>

#include "platform/daemon/protocol.h"
#include "platform/win_types.h"

namespace platform::daemon {

struct Reply {
  DWORD status = ERROR_SUCCESS;  // a Windows error code
  std::string payload;
};

// Sends one request and waits for its reply. When the daemon cannot be
// reached (or refused this client) the reply's status is an error code and
// LastDaemonError() says why in one line.
Reply Call(Request kind, const Writer& payload, const int* fds = nullptr, int fdCount = 0);

// Call, leaving the reply's status as the thread's last error, as the
// Windows function the request serves leaves it.
Reply Ask(Request kind, const Writer& payload, const int* fds = nullptr, int fdCount = 0);

// Sends a one-way request (kOneWayRequest): no reply is read. False when the
// daemon cannot be reached.
bool CallOneWay(Request kind, const Writer& payload);

// How many requests this process has sent and waited for an answer to, on
// all its threads (benchmarks count a call's round trips with it).
uint64_t RoundTrips();

// Why this thread's last connection attempt failed; empty when connected.
std::string LastDaemonError();

// The socket path of the current machine's daemon.
std::string SocketPath();

// Drops the process's connections and forgets its daemon (tests; a forked
// child must not share them; on a machine change): the next request may
// start a daemon again. Threads still in a request must not be running.
void Disconnect();

}  // namespace platform::daemon
