#include "machine/daemon/state.h"

#include <unistd.h>

#include <random>

namespace kvdaemon {

uint64_t NewBootId() {
  std::random_device device;
  uint64_t id = 0;
  while (id == 0) id = (static_cast<uint64_t>(device()) << 32) | device();
  return id;
}

State::~State() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  if (powerThread.joinable()) powerThread.join();
  for (const auto& [thread, socket] : queueWatchers) close(socket);
}

void State::WaitForChange(std::unique_lock<std::mutex>& lock,
                          std::chrono::steady_clock::time_point deadline) {
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    changed.wait(lock);
  } else {
    changed.wait_until(lock, deadline);
  }
}

void State::WakeServerLoop() const {
  if (wakeFd < 0) return;
  const uint64_t one = 1;
  const ssize_t written = write(wakeFd, &one, sizeof(one));
  (void)written;  // a full counter wakes the loop as well
}

uint32_t State::AddHandle(uint64_t client, std::shared_ptr<Object> object) {
  auto& table = handles[client];
  uint32_t number = 1;
  while (table.count(number)) ++number;  // lowest free number, as Windows reuses them
  table[number] = std::move(object);
  return number;
}

bool State::AddHandleAt(uint64_t client, uint32_t number, std::shared_ptr<Object> object) {
  return handles[client].emplace(number, std::move(object)).second;
}

std::shared_ptr<Object> State::Find(uint64_t client, uint32_t handle) {
  const auto table = handles.find(client);
  if (table == handles.end()) return nullptr;
  const auto entry = table->second.find(handle);
  return entry == table->second.end() ? nullptr : entry->second;
}

std::shared_ptr<Object> State::FindNamed(const std::string& name) {
  const auto entry = names.find(name);
  if (entry == names.end()) return nullptr;
  auto object = entry->second.lock();
  if (!object) names.erase(entry);
  return object;
}

void State::ReleaseOwnedBy(uint64_t client, const std::shared_ptr<Object>& object) {
  if (object->kind != ObjectKind::Mutex || object->owner != client) return;
  object->owner = 0;
  object->count = 0;
  object->abandoned = true;
  changed.notify_all();
}

void State::Connected(uint64_t client) {
  ++connections[client];
  changed.notify_all();
}

void State::Disconnected(uint64_t client) {
  const auto count = connections.find(client);
  if (count == connections.end() || --count->second > 0) return;
  EndProcess(client);
}

void State::EndProcess(uint64_t client) {
  connections.erase(client);
  std::erase_if(windows, [&](const auto& entry) {
    if (entry.second.pid != client) return false;
    queues.erase(entry.second.thread);
    return true;
  });
  changed.notify_all();  // senders waiting on those windows give up
  const auto table = handles.find(client);
  if (table == handles.end()) return;
  for (const auto& [number, object] : table->second) ReleaseOwnedBy(client, object);
  handles.erase(table);
}

std::string NamespacedName(const std::string& name) {
  if (name.rfind("Global\\", 0) == 0) return name;
  if (name.rfind("Local\\", 0) == 0) return "Session\\" + name.substr(6);
  return "Session\\" + name;
}

}  // namespace kvdaemon
