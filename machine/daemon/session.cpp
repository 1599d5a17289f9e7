// One client connection: the hello, then requests dispatched through the
// table built from the protocol's request list, until the client goes away
// or sends something malformed.
#include "machine/daemon/session.h"

#include <unistd.h>

#include <chrono>

#include "base/text.h"
#include "machine/daemon/handlers.h"
#include "platform/debug_output.h"

namespace kvdaemon {
namespace {

using platform::daemon::Reader;
using platform::daemon::Request;

using Clock = std::chrono::steady_clock;
// Above any pid: a connection whose hello has not been served.
constexpr uint64_t kNoClient = ~uint64_t{0};

using Handler = void (*)(Call&);
constexpr Handler kHandlers[] = {
#define KV_DAEMON_ENTRY(name) &Handle##name,
    KV_DAEMON_REQUESTS(KV_DAEMON_ENTRY)
#undef KV_DAEMON_ENTRY
};
static_assert(std::size(kHandlers) == static_cast<size_t>(Request::Count));

bool Drop(uint16_t kind) {
  OutputDebugStringW(base::Utf8ToWide(std::string("kvmachined: dropped a client after a malformed ") +
                                      platform::daemon::RequestName(kind) + " request")
                         .c_str());
  return false;
}

// Serves one request; false when the client is to be dropped.
bool Serve(State& state, uint64_t& client, int socket, const std::string& message, int* fds, int fdCount,
           bool first) {
  Reader request(message);
  const uint16_t word = request.U16();
  const bool oneWay = (word & platform::daemon::kOneWayRequest) != 0;
  const uint16_t kind = word & ~platform::daemon::kOneWayRequest;
  if (!request.Ok() || kind >= static_cast<uint16_t>(Request::Count)) return Drop(kind);
  if (first != (kind == static_cast<uint16_t>(Request::Hello))) return Drop(kind);
  if (oneWay && kind != static_cast<uint16_t>(Request::CloseHandle)) return Drop(kind);
  Call call{state, client, socket, request, fds, fdCount, 0, {}};
  kHandlers[kind](call);
  client = call.client;
  // A refused hello of another version may carry fields this one does not know.
  if (call.Malformed() && call.status == 0) return Drop(kind);
  if (call.replied || oneWay) return true;
  return SendReply(socket, call.status, call.reply) && !(first && call.status != 0);
}

}  // namespace

bool SendReply(int socket, uint32_t status, const platform::daemon::Writer& payload) {
  platform::daemon::Writer reply;
  reply.U32(status);
  return platform::daemon::SendFrame(socket, reply.Data() + payload.Data());
}

void HandleHello(Call& call) {
  const uint32_t version = call.request.U32();
  if (version == platform::daemon::kProtocolVersion) {
    // Every thread of a process connects; the pid makes them one client.
    const uint32_t pid = call.request.U32();
    if (call.Malformed()) return;
    if (pid == 0) {  // 0 marks a free mutex
      call.status = ERROR_INVALID_PARAMETER;
      call.reply.String("a hello must carry the client's pid");
      return;
    }
    call.client = pid;
    std::lock_guard lock(call.state.mutex);
    call.state.Connected(pid);
    call.reply.I64(static_cast<int64_t>(call.state.bootId));
    return;
  }
  call.status = ERROR_REVISION_MISMATCH;
  call.reply.String("kvmachined speaks protocol " + std::to_string(platform::daemon::kProtocolVersion) +
                    ", this program " + std::to_string(version) +
                    ": the daemon and the program come from different builds; let the running daemon end "
                    "(it does once idle) or put the matching kvmachined first (KV_MACHINED)");
}

void ServeClient(State& state, int socket) {
  uint64_t client = kNoClient;  // the pid, once the hello is served
  {
    std::lock_guard lock(state.mutex);
    ++state.clients;
  }
  std::string message;
  // A client that sent its request soon after the last reply is making a
  // run of calls: its next one is looked for before the thread sleeps.
  bool inRun = false;
  for (bool first = true;; first = false) {
    int fds[3];
    int fdCount = 0;
    const auto repliedAt = Clock::now();
    if (inRun) platform::daemon::SpinUntilReadable(socket, platform::daemon::kQuickFrameSpin);
    const bool received = platform::daemon::ReceiveFrame(socket, &message, fds, &fdCount);
    inRun = Clock::now() - repliedAt < platform::daemon::kQuickFrameSpin;
    const bool keep = received && Serve(state, client, socket, message, fds, fdCount, first);
    for (int i = 0; i < fdCount; ++i) close(fds[i]);
    if (!keep) break;
  }
  close(socket);
  std::lock_guard lock(state.mutex);
  if (client != kNoClient) state.Disconnected(client);
  --state.clients;
  state.changed.notify_all();
}

}  // namespace kvdaemon
