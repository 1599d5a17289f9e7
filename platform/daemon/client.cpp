#include "platform/daemon/client.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/debug_output.h"
#include "platform/last_error.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace platform::daemon {
namespace {

// Each thread talks over a connection of its own, so a thread blocked in a
// wait holds up nobody else. The daemon keys handles by the pid said in the
// hello, so all of them belong to the process. The first connection of the
// process is its anchor: kept when the thread that opened it ends, so handles
// outlive the threads that made them and go only with the process.
struct ThreadConnection {
  int fd = -1;
  bool owned = false;  // false for the anchor, which the process keeps
  uint64_t generation = 0;
  ~ThreadConnection() {
    if (owned && fd >= 0) close(fd);
  }
};

thread_local ThreadConnection current;
thread_local std::string lastError;

std::mutex anchorMutex;
int anchor = -1;
// Raised by Disconnect(); a thread holding a connection of an older one
// drops it and reconnects.
std::atomic<uint64_t> generation{1};

// The daemon plays the machine's kernel, so a process talks to the daemon of
// one boot only: the boot id its first hello got (0 before, and again after
// Disconnect()). Once that daemon is gone the machine has crashed under the
// process: it does not start or join another one.
std::atomic<uint64_t> daemonBoot{0};
std::atomic<bool> machineLost{false};
std::atomic<uint64_t> roundTrips{0};
constexpr char kMachineLost[] =
    "kvmachined, the kernel of the machine this process ran on, has ended: the machine crashed";
// The exit code of a program of the machine that ends with its crashed machine.
constexpr int kEndedWithMachine = 255;

// How long a client waits for a daemon it started to listen.
constexpr auto kStartTimeout = std::chrono::seconds(5);

bool IsExecutable(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

fs::path FindDaemonExecutable(const Machine& machine) {
  if (const char* given = std::getenv("KV_MACHINED"); given && *given) return given;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && IsExecutable(self.parent_path() / "kvmachined")) return self.parent_path() / "kvmachined";
  if (const fs::path bin = machine.Spec().binFolder; !bin.empty() && IsExecutable(bin / "kvmachined"))
    return bin / "kvmachined";
  if (const char* path = std::getenv("PATH")) {
    std::string folders = path;
    for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      const fs::path candidate = fs::path(folders.substr(start, end - start)) / "kvmachined";
      if (end > start && IsExecutable(candidate)) return candidate;
      start = end + 1;
    }
  }
  return {};
}

int TryConnect(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof(address.sun_path)) return -1;
  std::strcpy(address.sun_path, socketPath.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Double fork so the daemon is nobody's child and holds none of our pipes.
bool StartDaemon(const fs::path& executable, const fs::path& machineRoot) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    close_range(3, ~0u, 0);
    execl(executable.c_str(), "kvmachined", "--machine", machineRoot.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return true;
}

// Connects, starting the daemon under the lock when nothing listens.
int ConnectOrStart(const Machine& machine) {
  const std::string socketPath = (machine.RunDir() / "kvmachined.sock").string();
  if (socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
    lastError = "the machine's path is too long for its daemon socket: " + socketPath;
    return -1;
  }
  if (int fd = TryConnect(socketPath); fd >= 0) return fd;
  std::error_code ec;
  fs::create_directories(machine.RunDir(), ec);
  const int lock = open((machine.RunDir() / "kvmachined.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) close(lock);
    lastError = "cannot lock " + (machine.RunDir() / "kvmachined.lock").string();
    return -1;
  }
  int fd = TryConnect(socketPath);  // another client may have started it meanwhile
  if (fd < 0) {
    const fs::path executable = FindDaemonExecutable(machine);
    if (executable.empty()) {
      lastError = "cannot find kvmachined (set KV_MACHINED, or put it beside this program or on PATH)";
    } else if (!StartDaemon(executable, machine.Root())) {
      lastError = "cannot start " + executable.string();
    } else {
      const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
      while ((fd = TryConnect(socketPath)) < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (fd < 0) lastError = executable.string() + " did not start listening on " + socketPath;
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  return fd;
}

// Whether the machine started this process (it carries the identity the
// daemon gives its programs), rather than a host tool or a test.
bool StartedByMachine() { return std::getenv("KV_MACHINE") && std::getenv("KV_IMAGE_PATH"); }

// The daemon of this process's boot is gone. A program of the machine ends
// at once, as it would in a crash; anything else keeps running, its calls failing.
void LoseMachine() {
  machineLost = true;
  lastError = kMachineLost;
  if (!StartedByMachine()) return;
  OutputDebugStringW(L"kvmachined has ended under this program: it ends with its machine");
  std::fflush(nullptr);
  _exit(kEndedWithMachine);
}

// Connects and says hello; -1 with lastError set. Only a process that has
// not met a daemon yet may start one.
int Hello(const Machine& machine) {
  const bool mayStart = daemonBoot == 0;
  const int fd =
      mayStart ? ConnectOrStart(machine) : TryConnect((machine.RunDir() / "kvmachined.sock").string());
  if (fd < 0) {
    if (!mayStart) lastError = kMachineLost;
    return -1;
  }
  Writer hello;
  hello.U16(static_cast<uint16_t>(Request::Hello)).U32(kProtocolVersion).U32(static_cast<uint32_t>(getpid()));
  std::string answer;
  if (!SendFrame(fd, hello.Data()) || !ReceiveFrame(fd, &answer)) {
    close(fd);
    // Our daemon, which our own open connection keeps from ending idle, was
    // still dying as we connected.
    lastError = mayStart ? "kvmachined closed the connection during hello" : kMachineLost;
    return -1;
  }
  Reader reader(answer);
  if (reader.U32() != ERROR_SUCCESS) {
    close(fd);
    lastError = reader.String();
    return -1;
  }
  const auto boot = static_cast<uint64_t>(reader.I64());
  uint64_t known = 0;
  if (!daemonBoot.compare_exchange_strong(known, boot) && known != boot) {
    close(fd);  // a daemon that started after ours died
    lastError = kMachineLost;
    return -1;
  }
  lastError.clear();
  return fd;
}

// Forgets this thread's connection, closing it unless it is the anchor.
void DropThreadConnection() {
  if (current.owned && current.fd >= 0) close(current.fd);
  current.fd = -1;
  current.owned = false;
}

bool EnsureConnected() {
  const uint64_t now = generation.load();
  if (current.fd >= 0 && current.generation == now) return true;
  DropThreadConnection();
  static std::once_flag hookOnce;
  std::call_once(hookOnce, [] { OnMachineChange(Disconnect); });
  if (machineLost) {
    lastError = kMachineLost;
    return false;
  }
  const Machine* machine = CurrentMachine();
  if (!machine) {
    lastError = MachineLoadError();
    return false;
  }
  // A daemon ending while idle closes connections it had not yet served;
  // the second attempt starts a new one.
  int fd = Hello(*machine);
  if (fd < 0 && daemonBoot == 0 && lastError.find("during hello") != std::string::npos) fd = Hello(*machine);
  if (fd < 0) {
    if (lastError == kMachineLost) LoseMachine();
    return false;
  }
  std::lock_guard lock(anchorMutex);
  current.fd = fd;
  current.generation = now;
  current.owned = anchor >= 0 || generation.load() != now;
  if (!current.owned) anchor = fd;
  return true;
}

}  // namespace

Reply Call(Request kind, const Writer& payload, const int* fds, int fdCount) {
  if (!EnsureConnected()) return {ERROR_NOT_SUPPORTED, {}};
  roundTrips.fetch_add(1, std::memory_order_relaxed);
  Writer head;
  head.U16(static_cast<uint16_t>(kind));
  std::string answer;
  const bool sent = SendFrame(current.fd, head.Data() + payload.Data(), fds, fdCount);
  if (sent && !MayWait(kind)) SpinUntilReadable(current.fd, kQuickFrameSpin);
  if (sent && ReceiveFrame(current.fd, &answer)) {
    Reader reader(answer);
    Reply reply;
    reply.status = reader.U32();
    if (reader.Ok()) {
      reply.payload = answer.substr(4);
      return reply;
    }
  }
  // The process's handles live on while another of its connections is up.
  {
    std::lock_guard lock(anchorMutex);
    if (current.fd == anchor) {
      close(anchor);
      anchor = -1;
      current.owned = false;
      current.fd = -1;
    }
  }
  DropThreadConnection();
  // Reconnecting at once tells a dropped connection from a dead daemon,
  // which a program of the machine does not outlive.
  if (EnsureConnected()) lastError = "lost the connection to kvmachined";
  return {ERROR_INVALID_HANDLE, {}};
}

Reply Ask(Request kind, const Writer& payload, const int* fds, int fdCount) {
  Reply reply = Call(kind, payload, fds, fdCount);
  SetLastError(reply.status);
  return reply;
}

bool CallOneWay(Request kind, const Writer& payload) {
  if (!EnsureConnected()) return false;
  Writer head;
  head.U16(static_cast<uint16_t>(static_cast<uint16_t>(kind) | kOneWayRequest));
  return SendFrame(current.fd, head.Data() + payload.Data());
}

uint64_t RoundTrips() { return roundTrips.load(std::memory_order_relaxed); }

std::string LastDaemonError() { return lastError; }

std::string SocketPath() {
  const Machine* machine = CurrentMachine();
  return machine ? (machine->RunDir() / "kvmachined.sock").string() : std::string();
}

void Disconnect() {
  std::lock_guard lock(anchorMutex);
  ++generation;
  daemonBoot = 0;
  machineLost = false;
  if (current.fd == anchor) current.fd = -1;
  DropThreadConnection();
  if (anchor >= 0) close(anchor);
  anchor = -1;
}

}  // namespace platform::daemon
