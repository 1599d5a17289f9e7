/*
 * Maps the page shared by the daemon, which creates, sizes and writes it, and its clients, which
 * map it read-only. The daemon stamps a fresh instance when it maps the page; a client reads that
 * instance and the stop count together as one stamp.
 */
#include "platform/daemon/device_stops.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <random>

#include "platform/daemon/client.h"

namespace platform::daemon {
namespace {

DeviceStopsPage* Map(const std::string& path, bool forDaemon) {
  const int fd = open(path.c_str(), (forDaemon ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  void* page = MAP_FAILED;
  if (!forDaemon || ftruncate(fd, sizeof(DeviceStopsPage)) == 0) {
    page = mmap(nullptr, sizeof(DeviceStopsPage), forDaemon ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                fd, 0);
  }
  close(fd);
  return page == MAP_FAILED ? nullptr : static_cast<DeviceStopsPage*>(page);
}

}  // namespace

DeviceStopsPage* MapDeviceStopsForDaemon(const std::string& runDir) {
  DeviceStopsPage* page = Map(runDir + "/" + kDeviceStopsFile, true);
  // The lowest bit is forced on so that an instance is never 0, which CurrentDeviceStops takes as
  // not yet stamped: a newly created file reads as zeros.
  if (page) page->instance.store(std::random_device{}() | (uint64_t{std::random_device{}()} << 32) | 1);
  return page;
}

std::optional<DeviceStopsStamp> CurrentDeviceStops() {
  // One mapping per machine; a test process moves between machines.
  static std::mutex mutex;
  static std::string mappedFor;
  static const DeviceStopsPage* page = nullptr;
  const std::string socket = SocketPath();
  const std::string path = socket.substr(0, socket.find_last_of('/') + 1) + kDeviceStopsFile;
  std::lock_guard lock(mutex);
  // A failed mapping is tried again on the next call, so a client that asked before the file
  // existed finds it later.
  if (path != mappedFor || !page) {
    if (page) munmap(const_cast<DeviceStopsPage*>(page), sizeof(DeviceStopsPage));
    page = Map(path, false);
    mappedFor = path;
  }
  if (!page || page->instance.load() == 0) return std::nullopt;
  return DeviceStopsStamp{page->instance.load(), page->stops.load()};
}

}  // namespace platform::daemon
