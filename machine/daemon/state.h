// What kvmachined keeps for the machine: kernel objects, the names of the
// named ones, and each process's handle table (a process holds a connection
// per thread; its handles go when the last one closes). One mutex guards it
// all; a client thread that waits sleeps on the condition variable.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/daemon/audio.h"
#include "machine/daemon/devices.h"
#include "machine/daemon/spawn.h"
#include "platform/daemon/device_stops.h"

namespace kvdaemon {

enum class ObjectKind { Process, Mutex, Event, ServiceManager, Service, Device };

// Handles to the service manager and to services cannot be waited on.
inline bool Waitable(ObjectKind kind) {
  return kind != ObjectKind::ServiceManager && kind != ObjectKind::Service && kind != ObjectKind::Device;
}

struct Object {
  explicit Object(ObjectKind kind) : kind(kind) {}
  ObjectKind kind;
  std::string name;  // namespaced ("Session\x" or "Global\x"); empty when unnamed
  // Process
  pid_t pid = 0;
  int pidfd = -1;  // readable when the process has ended
  bool exited = false;
  uint32_t exitCode = 0;
  bool terminateRequested = false;
  uint32_t terminateCode = 0;
  // Mutex: owning process (0 = free), recursion count, abandoned by its owner
  uint64_t owner = 0;
  uint32_t count = 0;
  bool abandoned = false;
  // Event
  bool manualReset = false;
  bool signaled = false;
  // ServiceManager, Service: the rights the handle was opened with; a
  // service's handle keeps its key name in `name`
  uint32_t access = 0;
  // Device: a HID interface's own exchanges with the chip, since a device
  // answers the handle that asked (devices_io.cpp)
  std::optional<kvchip::Channel> chipChannel;
};

// What the service manager knows of a service that has been started.
struct ServiceRuntime {
  uint32_t status[7] = {0x10, 1, 0, 0, 0, 0, 0};  // SERVICE_STATUS: own process, stopped
  uint32_t fault = 0;                             // the key's KvFault when it was started
  bool stopRequested = false;
  std::shared_ptr<Object> process;
  std::deque<uint32_t> controls;  // sent, not yet taken by the service's dispatcher
};

// A message in a thread's queue; a sent one carries the id its sender waits on.
struct QueuedMessage {
  uint32_t window = 0;
  uint32_t message = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  uint64_t sendId = 0;
};

// A call waiting for another client's thread to write its reply (`served`
// then); it lives on the waiting handler's stack while it is registered.
struct ParkedCall {
  int socket;
  bool served = false;
};

// A top-level window of the session.
struct Window {
  uint64_t pid = 0;
  uint32_t thread = 0;
  std::string className;
  std::string title;
  // Windows are made hidden; ShowWindow changes these.
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  uint64_t zOrder = 0;  // higher is nearer the top
  // The window that owns this one (0: none; a destroyed owner counts as
  // none): an owned window is kept above its owner.
  uint32_t owner = 0;
  // The window rectangle in screen coordinates, frame included; right and
  // bottom are exclusive.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// An icon of the session's notification area (Shell_NotifyIconW), named by
// its window and id; it goes with its window (tray.cpp).
struct NotifyIcon {
  uint32_t window = 0;
  uint32_t id = 0;
  uint32_t callbackMessage = 0;  // 0: none
  int64_t icon = 0;
  std::string tip;
  bool hidden = false;
  uint32_t version = 0;
};

// A random id for a daemon's boot, never 0.
uint64_t NewBootId();

struct State {
  State() = default;
  // Ends and joins a power sequence still under way.
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::mutex mutex;
  std::condition_variable changed;      // notified whenever an object may have become signaled
  int clients = 0;                      // open connections
  std::map<uint64_t, int> connections;  // process → its open connections
  std::map<uint64_t, std::map<uint32_t, std::shared_ptr<Object>>> handles;  // process → handle → object
  std::map<std::string, std::weak_ptr<Object>> names;
  std::map<pid_t, std::shared_ptr<Object>> running;  // processes not yet reaped
  std::map<std::string, ServiceRuntime> services;    // lower-case service name → its runtime
  double timeScale = 1.0;                            // machine time → real time
  std::string machineRoot;
  // Counted device stops clients read (platform/daemon/device_stops.h);
  // nullptr in a daemon state hosted by a test.
  platform::daemon::DeviceStopsPage* deviceStops = nullptr;
  // The desktop session: registered message numbers by upper-case name,
  // top-level windows by handle, each thread's message queue, and the
  // answers of sent messages (empty until the window's thread replies).
  std::map<std::string, uint32_t> windowMessages;
  std::map<uint32_t, Window> windows;
  uint32_t nextWindow = 0x10010;
  uint64_t nextZOrder = 1;
  uint32_t foregroundWindow = 0;  // 0: none, or one that is gone
  std::map<uint32_t, std::deque<QueuedMessage>> queues;
  std::map<uint64_t, std::optional<int64_t>> answers;
  uint64_t nextSendId = 1;
  // Calls parked on an empty queue or an unanswered send, by thread and by
  // send id: whoever brings what they wait for writes their reply straight
  // to their socket, which spares the round trip through the parked thread.
  std::map<uint32_t, ParkedCall*> parkedReceivers;
  std::map<uint64_t, ParkedCall*> parkedSenders;
  // The notification area, in the order the icons were added, and the
  // screen it sits at the bottom right of.
  std::vector<NotifyIcon> notifyIcons;
  int screenWidth = 1920;
  int screenHeight = 1080;
  // Threads that wait in a loop of their own rather than in GetMessage
  // (WatchQueue): the socket each is told through that its queue holds
  // messages. The server loop drops one whose peer has closed.
  std::map<uint32_t, int> queueWatchers;
  int wakeFd = -1;  // written to make the server loop look at `running` and `queueWatchers` again
  bool stopping = false;
  // Said in every hello: a process talks to the daemon of one boot only, as
  // a program does not outlive its machine's kernel.
  const uint64_t bootId = NewBootId();
  // Starts the machine's programs tied to the daemon; nullptr in a daemon
  // state hosted by a test, whose programs are not tied.
  Spawner* spawner = nullptr;
  // Restarts, shutdowns and the boot after a crash run one at a time on a
  // thread of their own (power.cpp), joined as the daemon ends.
  std::thread powerThread;
  bool powerBusy = false;
  uint64_t powerStarted = 0;   // sequences begun
  uint64_t powerFinished = 0;  // the last one that has ended
  DeviceTree devices;          // the device stack; see Devices()
  AudioState audio;            // capture devices and their endpoints (audio*.cpp)

  // Spawns a program of the machine (through `spawner` when there is one);
  // needs no lock.
  uint32_t Spawn(const SpawnRequest& request, pid_t* pid);

  // All of these expect `mutex` held.
  // Takes a spawned process in: the server loop watches and reaps it, and
  // it is recorded in run/ until then.
  std::shared_ptr<Object> AdoptProcess(pid_t pid);
  uint32_t AddHandle(uint64_t client, std::shared_ptr<Object> object);
  // Adds it under the number the client chose; false when that is taken.
  bool AddHandleAt(uint64_t client, uint32_t number, std::shared_ptr<Object> object);
  std::shared_ptr<Object> Find(uint64_t client, uint32_t handle);
  std::shared_ptr<Object> FindNamed(const std::string& name);
  // Counts a connection of `client`; the one closing ends the process when
  // it was its last: its handles go and the mutexes it owned are released.
  // Wakes those waiting for a process to connect.
  void Connected(uint64_t client);
  void Disconnected(uint64_t client);
  // Drops the process's handles, windows and message queues and releases
  // the mutexes it owned; called as it is reaped too, so a wait on the
  // process sees its handles gone, as on Windows, however late its
  // connections are seen closing.
  void EndProcess(uint64_t client);
  void ReleaseOwnedBy(uint64_t client, const std::shared_ptr<Object>& object);
  // The window's platform::daemon::kWindow* flags; 0 for a window that is gone.
  uint32_t WindowFlags(uint32_t handle) const;
  // The window's owner while that still exists, else 0.
  uint32_t OwnerOf(uint32_t handle) const;
  // Tells the thread's watcher, if it has one, that its queue holds
  // messages; a watcher that cannot be told any more is dropped.
  void SignalQueue(uint32_t thread);
  // Takes `socket` as the thread's watcher, closing the one it replaces.
  void WatchQueue(uint32_t thread, int socket);
  void DropQueueWatcher(uint32_t thread);
  // Makes the server loop look at its descriptors again (no-op without one).
  void WakeServerLoop() const;
  // Sleeps on `changed` until it is notified or `deadline` passes. A client
  // hanging up notifies it too (the server loop watches every connection),
  // so a waiter looks at HungUp() after each wake, not on a timer.
  void WaitForChange(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline =
                                                             std::chrono::steady_clock::time_point::max());
};

// The namespaced key of a Windows object name: "Global\x" apart from the
// session's "x" and "Local\x".
std::string NamespacedName(const std::string& name);

}  // namespace kvdaemon
