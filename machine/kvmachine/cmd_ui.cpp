// kvmachine click|drag|screenshot|ui: automation of a running program's
// windows. The program is found by its application window (class
// "TApplication") whose title or program file name is PROGRAM, or by its
// process id; the request goes to the automation socket the program opened
// in the machine's run/ folder (ui/automation_server.h has the protocol).
// Like a person, the tool waits for the program to appear (it may just have
// been started) and for its answer, up to --timeout SECONDS each.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "platform/machine.h"
#include "platform/session.h"

namespace kvmachine {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr double kDefaultTimeoutSeconds = 30;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// Our programs open their automation socket right after their application
// window; one that has none by then never will.
constexpr auto kSocketGrace = std::chrono::seconds(2);

// The arguments of a command with "--timeout SECONDS" taken out.
struct UiArgs {
  Args args;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  std::string error;  // set when --timeout is malformed
};

UiArgs ParseUiArgs(const Args& given, const std::string& command) {
  UiArgs parsed;
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] != "--timeout") {
      parsed.args.push_back(given[i]);
      continue;
    }
    const std::string value = i + 1 < given.size() ? given[++i] : "";
    char* end = nullptr;
    parsed.timeoutSeconds = std::strtod(value.c_str(), &end);
    if (value.empty() || *end || !(parsed.timeoutSeconds > 0) || parsed.timeoutSeconds > 86400)
      parsed.error = command + ": --timeout needs a number of seconds above 0, not '" + value + "'";
  }
  return parsed;
}

std::string SecondsText(double seconds) {
  std::ostringstream text;
  text << seconds << " s";
  return text.str();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The program file's name without ".exe", as the application's default title is.
std::string ProgramNameOf(DWORD pid) {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? "" : Lower(exe.stem().string());
}

// The process id of PROGRAM's application window; 0 when none matches, or
// when several do (then *several is set).
DWORD FindProgram(const std::string& program, bool* several) {
  const std::string wanted = Lower(program.size() > 4 && Lower(program.substr(program.size() - 4)) == ".exe"
                                       ? program.substr(0, program.size() - 4)
                                       : program);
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

// The program's automation socket, connected; waits for the program's
// application window and for the socket it opens right after. On failure
// -1 and *why says what was missing.
int ConnectToProgram(const std::string& program, double timeoutSeconds, DWORD* pid, std::string* why) {
  using Clock = std::chrono::steady_clock;
  const platform::Machine& machine = platform::RequireMachine();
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
      // The name AutomationServer::SocketPath gives.
      const auto path = machine.RunDir() / ("ui-" + std::to_string(*pid) + ".sock");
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

int Ask(const UiArgs& ui, const std::string& request, const std::string& command) {
  const std::string& program = ui.args[0];
  DWORD pid = 0;
  std::string why;
  const int fd = ConnectToProgram(program, ui.timeoutSeconds, &pid, &why);
  if (fd < 0) return Fail(command + ": " + why);
  // A program whose GUI thread hangs must not hang the tool as well.
  const Seconds limit(ui.timeoutSeconds);
  timeval wait{};
  wait.tv_sec = static_cast<time_t>(limit.count());
  wait.tv_usec = static_cast<suseconds_t>((limit.count() - static_cast<double>(wait.tv_sec)) * 1e6);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  const std::string line = request + "\n";
  // MSG_NOSIGNAL: a program ending just now is an error to report, not SIGPIPE.
  if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    close(fd);
    return Fail(command + ": cannot reach " + program);
  }
  std::string answer;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<size_t>(n));
  const bool timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  close(fd);
  if (answer.rfind("ok\n", 0) == 0) {
    std::cout << answer.substr(3);
    return 0;
  }
  if (timedOut) {
    return Fail(command + ": " + program + " (process " + std::to_string(pid) + ") did not answer within " +
                SecondsText(ui.timeoutSeconds));
  }
  if (answer.empty()) return Fail(command + ": " + program + " ended before answering");
  if (answer.back() == '\n') answer.pop_back();
  return Fail(command + ": " + program + ": " +
              (answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer));
}

std::string Join(const Args& args, size_t from) {
  std::string joined;
  for (size_t i = from; i < args.size(); ++i) joined += (i > from ? "\t" : "") + args[i];
  return joined;
}

}  // namespace

int CmdClick(const Args& given) {
  const UiArgs ui = ParseUiArgs(given, "click");
  const Args& args = ui.args;
  if (!ui.error.empty()) return Fail(ui.error);
  if (args.size() != 2) return Fail("click: usage: kvmachine click PROGRAM CONTROL [--timeout SECONDS]");
  return Ask(ui, "click\t" + args[1], "click");
}

int CmdDrag(const Args& given) {
  const UiArgs ui = ParseUiArgs(given, "drag");
  const Args& args = ui.args;
  if (!ui.error.empty()) return Fail(ui.error);
  if (args.size() != 4) return Fail("drag: usage: kvmachine drag PROGRAM CONTROL DX DY [--timeout SECONDS]");
  return Ask(ui, "drag\t" + Join(args, 1), "drag");
}

int CmdScreenshot(const Args& given) {
  const UiArgs ui = ParseUiArgs(given, "screenshot");
  const Args& args = ui.args;
  if (!ui.error.empty()) return Fail(ui.error);
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--form")) {
    return Fail("screenshot: usage: kvmachine screenshot PROGRAM FILE.png [--form FORM] [--timeout SECONDS]");
  }
  const std::string file = std::filesystem::absolute(args[1]).string();
  return Ask(ui, "screenshot\t" + (args.size() == 4 ? args[3] : std::string()) + "\t" + file, "screenshot");
}

int CmdUi(const Args& given) {
  const UiArgs ui = ParseUiArgs(given, "ui");
  const Args& args = ui.args;
  if (!ui.error.empty()) return Fail(ui.error);
  if (args.size() < 2) return Fail("ui: usage: kvmachine ui PROGRAM REQUEST [ARGS...] [--timeout SECONDS]");
  return Ask(ui, Join(args, 1), "ui");
}

}  // namespace kvmachine
