// One handler per request kind of platform/daemon/protocol.h, each defined in
// the file of the object kind it serves (processes.cpp, named_objects.cpp,
// waits.cpp, session.cpp, services.cpp, power.cpp, windows.cpp, tray.cpp).
// The dispatch table is built from the same list.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "machine/daemon/state.h"
#include "platform/daemon/protocol.h"
#include "platform/win_errors.h"  // the codes a handler answers with

namespace kvdaemon {

// What a handler sees of the request and where its reply goes.
struct Call {
  State& state;
  uint64_t client;  // the calling process: the pid its hello said
  int socket;       // this connection (one per thread), to notice it closing mid-wait
  platform::daemon::Reader& request;
  int* fds;  // descriptors that came with the request
  int fdCount;
  uint32_t status = 0;  // a Windows error code
  platform::daemon::Writer reply;
  bool replied = false;  // another thread already wrote the reply to `socket`

  // True (and the client is dropped) when the payload was truncated or too
  // long; handlers read every field, then check this before acting.
  bool Malformed() const { return !request.AtEnd(); }
};

// True when the client at the other end of `socket` has gone; blocking
// handlers check it so a dead waiter does not hold the daemon.
bool HungUp(int socket);

// Writes a reply frame: the status, then the payload.
bool SendReply(int socket, uint32_t status, const platform::daemon::Writer& payload);

// Sends `message` to `window` as the system does, from no thread of the
// session: the answer, or nullopt when the window went or its thread did not
// answer within `milliseconds` of machine time. Expects `lock` held on the
// state's mutex; lets it go while waiting.
std::optional<int64_t> SendSystemMessage(State& state, std::unique_lock<std::mutex>& lock, uint32_t window,
                                         uint32_t message, int64_t wParam, int64_t lParam,
                                         uint32_t milliseconds);

// The client's object behind `handle` when it is of `kind`; otherwise nullptr
// with the call's status set to ERROR_INVALID_HANDLE.
std::shared_ptr<Object> Lookup(Call& call, uint32_t handle, ObjectKind kind);

// Hands `message` to `thread`: straight to its GetMessageW when that is
// parked on an empty queue, else into the queue. Expects `state.mutex` held.
void Deliver(State& state, uint32_t thread, const QueuedMessage& message);

#define KV_DAEMON_HANDLER(name) void Handle##name(Call& call);
KV_DAEMON_REQUESTS(KV_DAEMON_HANDLER)
#undef KV_DAEMON_HANDLER

}  // namespace kvdaemon
