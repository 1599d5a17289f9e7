#include "platform/daemon/hid_handle_facts.h"

#include <map>
#include <mutex>

#include "platform/daemon/device_stops.h"

namespace platform::daemon {
namespace {

struct Entry {
  HidHandleFacts facts;
  std::optional<DeviceStopsStamp> learned;  // nullopt: the facts are never used
};

std::mutex mutex;
std::map<uint32_t, Entry> handles;

}  // namespace

void RememberHidHandle(uint32_t handle, const HidHandleFacts& facts) {
  const std::optional<DeviceStopsStamp> now = CurrentDeviceStops();
  std::lock_guard lock(mutex);
  handles[handle] = Entry{facts, now};
}

std::optional<HidHandleFacts> KnownHidHandle(uint32_t handle) {
  std::optional<Entry> entry;
  {
    std::lock_guard lock(mutex);
    const auto found = handles.find(handle);
    if (found == handles.end() || !found->second.learned) return std::nullopt;
    entry = found->second;
  }
  if (CurrentDeviceStops() != entry->learned) return std::nullopt;
  return entry->facts;
}

bool ForgetHidHandle(uint32_t handle) {
  std::optional<DeviceStopsStamp> learned;
  {
    std::lock_guard lock(mutex);
    const auto found = handles.find(handle);
    if (found == handles.end()) return false;
    learned = found->second.learned;
    handles.erase(found);
  }
  // A handle of another daemon (an earlier machine of this process) is not one of ours.
  const std::optional<DeviceStopsStamp> now = CurrentDeviceStops();
  return learned && now && learned->instance == now->instance;
}

}  // namespace platform::daemon
