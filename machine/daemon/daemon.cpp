#include "machine/daemon/daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "machine/daemon/power.h"
#include "machine/daemon/process_records.h"
#include "machine/daemon/session.h"
#include "machine/daemon/spawn.h"
#include "machine/daemon/state.h"
#include "platform/debug_output.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace kvdaemon {
namespace {

// How often the loop looks at a process it could not get a pidfd for. The
// loop sleeps otherwise until a descriptor or the idle time wakes it.
constexpr int kReapLookMilliseconds = 50;

struct ClientThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
  int socket;
};

int Listen(const fs::path& socketPath, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.string().size() >= sizeof(address.sun_path)) {
    *error = "socket path too long: " + socketPath.string();
    return -1;
  }
  std::strcpy(address.sun_path, socketPath.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(socketPath.c_str());  // left by a daemon that did not end cleanly; nobody listens
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, 64) != 0) {
    *error = "cannot listen on " + socketPath.string() + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// The whole exit code a process left as it ended (see platform/core/process.cpp).
std::optional<uint32_t> TakeExitCodeLeft(const State& state, pid_t pid) {
  const std::string path = state.machineRoot + "/run/exit-" + std::to_string(pid);
  std::ifstream in(path);
  uint32_t code = 0;
  const bool read = static_cast<bool>(in >> code);
  in.close();
  unlink(path.c_str());
  return read ? std::optional<uint32_t>(code) : std::nullopt;
}

// Records the exit of every spawned process that has ended.
void Reap(State& state, const std::vector<pollfd>& polled) {
  std::lock_guard lock(state.mutex);
  for (auto entry = state.running.begin(); entry != state.running.end();) {
    Object& process = *entry->second;
    bool ready = process.pidfd < 0;  // without a pidfd, look on every tick
    for (const pollfd& p : polled) ready |= p.fd == process.pidfd && p.revents != 0;
    int status = 0;
    if (!ready || waitpid(process.pid, &status, WNOHANG) != process.pid) {
      ++entry;
      continue;
    }
    process.exited = true;
    const std::optional<uint32_t> left = TakeExitCodeLeft(state, process.pid);
    // What the process left is whole where the host status kept its low byte.
    const bool whole =
        WIFEXITED(status) && left && (*left & 0xFF) == static_cast<uint32_t>(WEXITSTATUS(status));
    process.exitCode = process.terminateRequested ? process.terminateCode
                       : whole                    ? *left
                       : WIFEXITED(status)        ? static_cast<uint32_t>(WEXITSTATUS(status))
                                                  : 128 + static_cast<uint32_t>(WTERMSIG(status));
    if (process.pidfd >= 0) close(process.pidfd);
    process.pidfd = -1;
    ForgetProcess(state.machineRoot + "/run", process.pid);
    state.EndProcess(static_cast<uint64_t>(process.pid));
    entry = state.running.erase(entry);
    state.changed.notify_all();
  }
}

// A daemon that finds the last one's mark was not ended cleanly: its
// machine crashed. What it left running ends, and the machine boots afresh.
void RecoverFromCrash(State& state, const std::string& runFolder) {
  const int leftovers = EndLeftoverProcesses(runFolder);
  OutputDebugStringW(base::Utf8ToWide("kvmachined: the machine had crashed (its kvmachined ended without "
                                      "shutting down; " +
                                      std::to_string(leftovers) +
                                      " programs left running ended); it starts afresh")
                         .c_str());
  BootAfterCrash(state);
}

// The programs still running as the daemon ends have been killed with the
// spawner's thread; they are reaped here, as nobody else will.
void ReapKilled(State& state) {
  for (const auto& [pid, process] : state.running) {
    if (process->pidfd >= 0) close(process->pidfd);
    waitpid(pid, nullptr, 0);
    ForgetProcess(state.machineRoot + "/run", pid);
  }
}

// Wakes the waiters once some client has hung up: edge-triggered, each
// connection's hang-up is reported once (a closed socket leaves the set).
void NoteHangUps(State& state, int hangUps) {
  epoll_event events[16];
  while (epoll_wait(hangUps, events, 16, 0) == 16) {
  }
  std::lock_guard lock(state.mutex);
  state.changed.notify_all();
}

// Drops the queue watchers whose peer has closed (their thread or process
// ended) once one of those `polled` holds from `first` on says so. They are
// looked at again under the lock: a descriptor polled may have been dropped
// meanwhile and its number given to a new watcher.
void DropClosedWatchers(State& state, const std::vector<pollfd>& polled, size_t first) {
  if (std::none_of(polled.begin() + static_cast<ptrdiff_t>(first), polled.end(),
                   [](const pollfd& entry) { return entry.revents != 0; })) {
    return;
  }
  std::lock_guard lock(state.mutex);
  std::vector<std::pair<uint32_t, pollfd>> watchers;
  for (const auto& [thread, socket] : state.queueWatchers) watchers.push_back({thread, {socket, 0, 0}});
  for (auto& [thread, entry] : watchers) {
    if (poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR))) state.DropQueueWatcher(thread);
  }
}

// Milliseconds until the loop must look again by itself; -1 for never.
int LoopTimeout(const State& state, bool idle, std::chrono::steady_clock::duration idleLeft) {
  int timeout = -1;
  for (const auto& [pid, process] : state.running) {
    if (process->pidfd < 0) timeout = kReapLookMilliseconds;
  }
  if (!idle) return timeout;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(idleLeft).count();
  const int idleTimeout = static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
  return timeout < 0 ? idleTimeout : std::min(timeout, idleTimeout);
}

}  // namespace

int Daemon::Run(std::string* error) {
  auto machine = platform::LoadMachine(options_.machineRoot, error);
  if (!machine) return 1;
  State state;
  state.timeScale = machine->Spec().timeScale;
  state.screenWidth = machine->Spec().screenWidth;
  state.screenHeight = machine->Spec().screenHeight;
  state.machineRoot = fs::absolute(options_.machineRoot).string();
  std::error_code ec;
  fs::create_directories(machine->RunDir(), ec);
  state.deviceStops = platform::daemon::MapDeviceStopsForDaemon(machine->RunDir().string());
  const fs::path socketPath = machine->RunDir() / "kvmachined.sock";
  const int listenFd = Listen(socketPath, error);
  if (listenFd < 0) return 1;
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  state.wakeFd = wakeFd;
  auto spawner = std::make_unique<Spawner>();
  state.spawner = spawner.get();
  const std::string runFolder = machine->RunDir().string();
  if (MarkDaemonRunning(runFolder)) RecoverFromCrash(state, runFolder);
  wakeFd_ = wakeFd;
  // Waiting requests notice their client hanging up through this, not by looking on a timer.
  const int hangUps = epoll_create1(EPOLL_CLOEXEC);

  std::list<ClientThread> clients;
  // Every change of what keeps the daemon busy wakes the loop (a client
  // thread ending, a process reaped), so the idle time counts from the
  // first look that found it idle.
  auto lastBusy = std::chrono::steady_clock::now();
  bool wasBusy = false;
  int timeout = static_cast<int>(options_.idleExit.count());
  while (!stopping_) {
    std::vector<pollfd> polled{{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}, {hangUps, POLLIN, 0}};
    size_t firstWatcher = 0;
    {
      std::lock_guard lock(state.mutex);
      for (const auto& [pid, process] : state.running) {
        if (process->pidfd >= 0) polled.push_back({process->pidfd, POLLIN, 0});
      }
      firstWatcher = polled.size();
      // No events asked: a watcher only wakes the loop when its peer closes.
      for (const auto& [thread, socket] : state.queueWatchers) polled.push_back({socket, 0, 0});
    }
    poll(polled.data(), polled.size(), timeout);
    if (polled[1].revents) {
      uint64_t count;
      const ssize_t got = read(wakeFd, &count, sizeof(count));
      (void)got;
    }
    if (polled[2].revents) NoteHangUps(state, hangUps);
    if (polled[0].revents & POLLIN) {
      if (const int socket = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC); socket >= 0) {
        epoll_event hangUp{};
        hangUp.events = EPOLLRDHUP | EPOLLET;
        hangUp.data.fd = socket;
        epoll_ctl(hangUps, EPOLL_CTL_ADD, socket, &hangUp);
        auto done = std::make_shared<std::atomic<bool>>(false);
        clients.push_back({std::thread([&state, socket, done] {
                             ServeClient(state, socket);
                             *done = true;
                             state.WakeServerLoop();  // to join this thread
                           }),
                           done, socket});
      }
    }
    Reap(state, polled);
    DropClosedWatchers(state, polled, firstWatcher);
    for (auto client = clients.begin(); client != clients.end();) {
      if (!*client->done) {
        ++client;
        continue;
      }
      client->thread.join();
      client = clients.erase(client);
    }
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(state.mutex);
    const bool busy = state.clients > 0 || !state.running.empty() || !clients.empty() || state.powerBusy;
    if (busy || wasBusy) lastBusy = now;
    wasBusy = busy;
    if (!busy && now - lastBusy >= options_.idleExit) break;
    timeout = LoopTimeout(state, !busy, options_.idleExit - (now - lastBusy));
  }
  wakeFd_ = -1;

  // Stop taking clients first; a client that connected meanwhile sees the
  // connection close during its hello and starts a new daemon.
  unlink(socketPath.c_str());
  close(listenFd);
  {
    std::lock_guard lock(state.mutex);
    state.stopping = true;
    state.changed.notify_all();
  }
  for (auto& client : clients) shutdown(client.socket, SHUT_RDWR);
  for (auto& client : clients) client.thread.join();
  JoinPowerThread(state);
  // The machine's programs end with their kernel.
  state.spawner = nullptr;
  spawner.reset();
  ReapKilled(state);
  close(hangUps);
  close(wakeFd);
  ClearDaemonMark(runFolder);
  return 0;
}

void Daemon::Stop() {
  stopping_ = true;
  if (const int fd = wakeFd_; fd >= 0) {
    const uint64_t one = 1;
    const ssize_t written = write(fd, &one, sizeof(one));
    (void)written;
  }
}

}  // namespace kvdaemon
