#include "machine/kvmachine/program_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "base/text.h"
#include "machine/kvmachine/program_name.h"
#include "platform/machine.h"
#include "platform/session.h"

namespace kvmachine {
namespace {

using Seconds = std::chrono::duration<double>;
using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(50);
// Our programs open their automation socket right after their application
// window; one that has none by then never will.
constexpr auto kSocketGrace = std::chrono::seconds(2);

// The name AutomationServer::SocketPath gives.
std::filesystem::path SocketPath(DWORD pid) {
  return platform::RequireMachine().RunDir() / ("ui-" + std::to_string(pid) + ".sock");
}

// A connected socket, -1 while nothing listens there yet (the program is
// starting, or a stale socket of an ended one), -2 for a path that cannot be.
int Connect(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof(address.sun_path)) return -2;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -2;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

std::string SecondsText(double seconds) {
  std::ostringstream text;
  text << seconds << " s";
  return text.str();
}

DWORD FindProgram(const std::string& program, bool* several) {
  const std::string wanted = WantedProgramName(program);
  DWORD found = 0;
  for (const auto& window : platform::TopLevelWindows()) {
    if (window.className != L"TApplication") continue;
    const bool matches = Lower(base::WideToUtf8(window.title)) == wanted ||
                         ProgramNameOf(window.processId) == wanted ||
                         std::to_string(window.processId) == program;
    if (!matches) continue;
    if (found && found != window.processId) {
      *several = true;
      return 0;
    }
    found = window.processId;
  }
  return found;
}

int ConnectToProgram(const std::string& program, double timeoutSeconds, DWORD* pid, std::string* why) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(timeoutSeconds));
  DWORD seen = 0;  // the program whose window was found, given kSocketGrace from then
  for (;;) {
    bool several = false;
    *pid = FindProgram(program, &several);
    if (several) {
      *why = "several programs are called " + program + "; give its process id";
      return -1;
    }
    if (*pid) {
      const std::filesystem::path path = SocketPath(*pid);
      const int fd = Connect(path);
      if (fd >= 0) return fd;
      if (fd == -2) {
        *why = "cannot reach " + program + " through " + path.string();
        return -1;
      }
      if (seen != *pid) deadline = std::min(deadline, Clock::now() + kSocketGrace);
      seen = *pid;
    }
    if (Clock::now() >= deadline) {
      if (*pid) {
        *why = program + " (process " + std::to_string(*pid) + ") takes no automation requests";
      } else if (seen) {
        *why = program + " (process " + std::to_string(seen) + ") ended before taking requests";
      } else {
        *why = "no program " + program + " appeared within " + SecondsText(timeoutSeconds);
      }
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

int ConnectToProcess(DWORD pid, std::string* why) {
  const int fd = Connect(SocketPath(pid));
  if (fd < 0) *why = "process " + std::to_string(pid) + " takes no automation requests";
  return fd < 0 ? -1 : fd;
}

ProgramAnswer Exchange(int socket, const std::string& request, double timeoutSeconds) {
  // A program whose GUI thread hangs must not hang the tool as well.
  timeval wait{};
  wait.tv_sec = static_cast<time_t>(timeoutSeconds);
  wait.tv_usec = static_cast<suseconds_t>((timeoutSeconds - static_cast<double>(wait.tv_sec)) * 1e6);
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  ProgramAnswer answer;
  const std::string line = request + "\n";
  // MSG_NOSIGNAL: a program ending just now is an error to report, not SIGPIPE.
  answer.sent = send(socket, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  if (answer.sent) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(socket, buffer, sizeof buffer)) > 0) answer.text.append(buffer, static_cast<size_t>(n));
    answer.timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  close(socket);
  return answer;
}

}  // namespace kvmachine
