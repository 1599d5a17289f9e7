// Requests on any kind of object: waiting and closing handles.
#include <poll.h>

#include <chrono>

#include "machine/daemon/handlers.h"

namespace kvdaemon {
namespace {

constexpr uint32_t kInfinite = 0xFFFFFFFF;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitAbandoned = 0x80;
constexpr uint32_t kWaitTimeout = 258;

// Takes the object for `client` when it is signaled; the wait result or
// kWaitTimeout when not yet.
uint32_t TryAcquire(Object& object, uint64_t client) {
  switch (object.kind) {
    case ObjectKind::Process:
      return object.exited ? kWaitObject0 : kWaitTimeout;
    case ObjectKind::Mutex: {
      if (object.owner != 0 && object.owner != client) return kWaitTimeout;
      object.owner = client;
      ++object.count;
      const bool abandoned = object.abandoned;
      object.abandoned = false;
      return abandoned ? kWaitAbandoned : kWaitObject0;
    }
    case ObjectKind::Event:
      if (!object.signaled) return kWaitTimeout;
      if (!object.manualReset) object.signaled = false;
      return kWaitObject0;
    case ObjectKind::ServiceManager:
    case ObjectKind::Service:
    case ObjectKind::Device:
      break;
  }
  return kWaitTimeout;
}

}  // namespace

std::shared_ptr<Object> Lookup(Call& call, uint32_t handle, ObjectKind kind) {
  auto object = call.state.Find(call.client, handle);
  if (!object || object->kind != kind) {
    call.status = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  return object;
}

bool HungUp(int socket) {
  pollfd entry{socket, POLLRDHUP, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void HandleWait(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t milliseconds = call.request.U32();
  if (call.Malformed()) return;
  std::unique_lock lock(call.state.mutex);
  const auto object = call.state.Find(call.client, handle);
  if (!object || !Waitable(object->kind)) {
    call.status = ERROR_INVALID_HANDLE;
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      milliseconds == kInfinite
          ? Clock::time_point::max()
          : Clock::now() +
                std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double, std::milli>(milliseconds * call.state.timeScale));
  for (;;) {
    const uint32_t result = TryAcquire(*object, call.client);
    if (result != kWaitTimeout || Clock::now() >= deadline) {
      call.reply.U32(result);
      return;
    }
    // Looked at before each sleep: the client may have hung up before the
    // first one, when the notice of it has gone by already.
    if (call.state.stopping || HungUp(call.socket)) {
      call.reply.U32(kWaitTimeout);  // nobody will read it
      return;
    }
    call.state.WaitForChange(lock, deadline);
  }
}

void HandleCloseHandle(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  auto& table = call.state.handles[call.client];
  const auto entry = table.find(handle);
  if (entry == table.end()) {
    call.status = ERROR_INVALID_HANDLE;
    return;
  }
  const auto object = entry->second;
  table.erase(entry);
  for (const auto& [number, other] : table) {
    if (other == object) return;  // still held through another handle
  }
  call.state.ReleaseOwnedBy(call.client, object);
}

}  // namespace kvdaemon
