// A small file in the machine's run/ folder, shared by memory mapping, in
// which kvmachined counts device stops (unplug, disable, restart). What a
// client learned about an open device — its HID attributes and capabilities —
// holds until a device stops, so while the count stays the same the client
// answers those queries itself instead of asking the daemon each time (the
// panel opens every HID interface for each register write).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::daemon {

constexpr char kDeviceStopsFile[] = "device-stops";

// The file's layout. `instance` changes whenever a daemon starts, so counts
// of different daemons never compare equal.
struct DeviceStopsPage {
  std::atomic<uint64_t> instance;
  std::atomic<uint64_t> stops;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the page is shared between processes");

struct DeviceStopsStamp {
  uint64_t instance = 0;
  uint64_t stops = 0;
  bool operator==(const DeviceStopsStamp&) const = default;
};

// The daemon's side: creates (or reuses) `runDir`/device-stops, stamps a new
// instance and maps it; nullptr when it cannot (clients then always ask).
DeviceStopsPage* MapDeviceStopsForDaemon(const std::string& runDir);

// The client's side: the current stamp of the connected machine's daemon;
// nullopt when the file cannot be mapped.
std::optional<DeviceStopsStamp> CurrentDeviceStops();

}  // namespace platform::daemon
