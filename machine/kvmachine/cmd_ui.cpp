// kvmachine click|drag|screenshot|ui: automation of a running program's
// windows, and a picture of the machine's whole screen. The program is found by its application window (class
// "TApplication") whose title or program file name is PROGRAM, or by its
// process id; the request goes to the automation socket the program opened
// in the machine's run/ folder (ui/automation_server.h has the protocol).
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/program_name.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/session.h"

namespace kvmachine {
namespace {

// The process id of PROGRAM's application window; 0 when none (or several) match.
DWORD FindProgram(const std::string& program, std::string* why) {
  const std::string wanted = WantedProgramName(program);
  DWORD found = 0;
  for (const auto& window : platform::TopLevelWindows()) {
    if (window.className != L"TApplication") continue;
    const bool matches = Lower(base::WideToUtf8(window.title)) == wanted ||
                         ProgramNameOf(window.processId) == wanted ||
                         std::to_string(window.processId) == program;
    if (!matches) continue;
    if (found && found != window.processId) {
      *why = "several programs are called " + program + "; give its process id";
      return 0;
    }
    found = window.processId;
  }
  if (!found) *why = "no running program " + program + " has an application window";
  return found;
}

// Sends one request line to process `pid`'s automation socket and reads
// the whole answer; nullopt (with `why`) when the request cannot be sent.
std::optional<std::string> Converse(DWORD pid, const std::string& request, std::string* why) {
  // The name AutomationServer::SocketPath gives.
  const std::filesystem::path path =
      platform::RequireMachine().RunDir() / ("ui-" + std::to_string(pid) + ".sock");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof(address.sun_path)) {
    *why = "socket path too long: " + path.string();
    return std::nullopt;
  }
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    *why = "process " + std::to_string(pid) + " takes no automation requests";
    return std::nullopt;
  }
  const std::string line = request + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(fd);
    *why = "cannot reach process " + std::to_string(pid);
    return std::nullopt;
  }
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(fd);
  return answer;
}

int Ask(const std::string& program, const std::string& request, const std::string& command) {
  std::string why;
  const DWORD pid = FindProgram(program, &why);
  if (!pid) return Fail(command + ": " + why);
  const std::optional<std::string> reply = Converse(pid, request, &why);
  if (!reply) return Fail(command + ": " + program + ": " + why);
  std::string answer = *reply;
  if (answer.rfind("ok\n", 0) == 0) {
    std::cout << answer.substr(3);
    return 0;
  }
  if (answer.empty()) return Fail(command + ": " + program + " ended before answering");
  if (answer.back() == '\n') answer.pop_back();
  return Fail(command + ": " + (answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer));
}

// Runs a host program and gives its exit code (-1 when it could not run).
int RunHostProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The compositor is built beside kvmachine, or beside the tools that made the machine.
std::filesystem::path FindCompositor(const platform::Machine& machine) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && std::filesystem::exists(self.parent_path() / "kvscreen"))
    return self.parent_path() / "kvscreen";
  return std::filesystem::path(machine.Spec().binFolder) / "kvscreen";
}

// screenshot --screen FILE: the machine's whole screen. Each program draws
// its own windows (the automation request "render"); kvscreen lays them on
// the desktop, bottom first, since kvmachine itself stays free of Qt.
int ScreenShot(const std::string& file) {
  const platform::Machine& machine = platform::RequireMachine();
  SetLastError(ERROR_SUCCESS);
  std::vector<platform::WindowInfo> windows = platform::TopLevelWindows();
  if (GetLastError() != ERROR_SUCCESS) return Fail("screenshot: the machine's session cannot be reached");
  std::erase_if(windows, [](const platform::WindowInfo& window) {
    return !window.visible || window.minimized || window.rect.right <= window.rect.left ||
           window.rect.bottom <= window.rect.top;
  });
  std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.zOrder > b.zOrder; });
  const std::filesystem::path folder = machine.RunDir() / ("screen-" + std::to_string(getpid()));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::vector<std::string> compose = {
      FindCompositor(machine).string(), std::filesystem::absolute(file).string(),
      std::to_string(machine.Spec().screenWidth), std::to_string(machine.Spec().screenHeight)};
  for (const platform::WindowInfo& window : windows) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(window.window)));
    const std::string picture = (folder / (std::string(handle) + ".png")).string();
    std::string why;
    const std::optional<std::string> answer = Converse(
        window.processId,
        std::string("render\t") + handle + "\t" + picture + (window.foreground ? "\tactive" : ""), &why);
    if (answer && answer->rfind("ok\n", 0) == 0) {
      compose.insert(compose.end(),
                     {std::to_string(window.rect.left), std::to_string(window.rect.top), picture});
      continue;
    }
    if (answer) why = answer->empty() ? "its program ended" : answer->substr(0, answer->find('\n'));
    std::fprintf(stderr, "kvmachine: screenshot: window %s (%s) is left out: %s\n", handle,
                 base::WideToUtf8(window.className).c_str(), why.c_str());
  }
  const int composed = RunHostProgram(compose);
  std::filesystem::remove_all(folder, error);
  if (composed == -1) return Fail("screenshot: cannot run " + compose[0]);
  return composed == 0 ? 0 : 1;  // kvscreen said why
}

std::string Join(const Args& args, size_t from) {
  std::string joined;
  for (size_t i = from; i < args.size(); ++i) joined += (i > from ? "\t" : "") + args[i];
  return joined;
}

}  // namespace

int CmdClick(const Args& args) {
  if (args.size() != 2) return Fail("click: usage: kvmachine click PROGRAM CONTROL");
  return Ask(args[0], "click\t" + args[1], "click");
}

int CmdDrag(const Args& args) {
  if (args.size() != 4) return Fail("drag: usage: kvmachine drag PROGRAM CONTROL DX DY");
  return Ask(args[0], "drag\t" + Join(args, 1), "drag");
}

int CmdScreenshot(const Args& args) {
  if (args.size() == 2 && args[0] == "--screen") return ScreenShot(args[1]);
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--form")) {
    return Fail(
        "screenshot: usage: kvmachine screenshot PROGRAM FILE.png [--form FORM] | kvmachine screenshot "
        "--screen "
        "FILE.png");
  }
  const std::string file = std::filesystem::absolute(args[1]).string();
  return Ask(args[0], "screenshot\t" + (args.size() == 4 ? args[3] : std::string()) + "\t" + file,
             "screenshot");
}

int CmdUi(const Args& args) {
  if (args.size() < 2) return Fail("ui: usage: kvmachine ui PROGRAM REQUEST [ARGS...]");
  return Ask(args[0], Join(args, 1), "ui");
}

}  // namespace kvmachine
