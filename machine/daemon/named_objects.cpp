// Mutexes and events, named in the session or global namespace.
#include "machine/daemon/handlers.h"

namespace kvdaemon {
namespace {


// Creates the object, or opens the named one of the same kind. Replies with
// the handle and whether the name existed; nullptr when `kind` mismatched.
std::shared_ptr<Object> CreateOrOpen(Call& call, ObjectKind kind, const std::string& name) {
  State& state = call.state;
  const std::string key = name.empty() ? std::string() : NamespacedName(name);
  auto object = key.empty() ? nullptr : state.FindNamed(key);
  const bool existed = object != nullptr;
  if (existed && object->kind != kind) {
    call.status = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (!existed) {
    object = std::make_shared<Object>(kind);
    object->name = key;
    if (!key.empty()) state.names[key] = object;
  }
  call.reply.U32(state.AddHandle(call.client, object)).U32(existed ? 1 : 0);
  return existed ? nullptr : object;
}

}  // namespace

void HandleCreateMutex(Call& call) {
  const std::string name = call.request.String();
  const bool initialOwner = call.request.U32() != 0;
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  // Windows ignores the initial ownership of a mutex that already existed.
  if (auto created = CreateOrOpen(call, ObjectKind::Mutex, name); created && initialOwner) {
    created->owner = call.client;
    created->count = 1;
  }
}

void HandleOpenMutex(Call& call) {
  const std::string name = call.request.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto object = call.state.FindNamed(NamespacedName(name));
  if (!object) {
    call.status = ERROR_FILE_NOT_FOUND;
  } else if (object->kind != ObjectKind::Mutex) {
    call.status = ERROR_INVALID_HANDLE;
  } else {
    call.reply.U32(call.state.AddHandle(call.client, object));
  }
}

void HandleReleaseMutex(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto mutex = Lookup(call, handle, ObjectKind::Mutex);
  if (!mutex) return;
  if (mutex->owner != call.client) {
    call.status = ERROR_NOT_OWNER;
    return;
  }
  if (--mutex->count == 0) {
    mutex->owner = 0;
    call.state.changed.notify_all();
  }
}

void HandleCreateEvent(Call& call) {
  const std::string name = call.request.String();
  const bool manualReset = call.request.U32() != 0;
  const bool initialState = call.request.U32() != 0;
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (auto created = CreateOrOpen(call, ObjectKind::Event, name)) {
    created->manualReset = manualReset;
    created->signaled = initialState;
  }
}

void HandleSetEvent(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (const auto event = Lookup(call, handle, ObjectKind::Event)) {
    event->signaled = true;
    call.state.changed.notify_all();
  }
}

void HandleResetEvent(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (const auto event = Lookup(call, handle, ObjectKind::Event)) event->signaled = false;
}

}  // namespace kvdaemon
