// kvmachine click|drag|screenshot|ui: automation of a running program's
// windows. The program is found by its application window (class
// "TApplication") whose title or program file name is PROGRAM, or by its
// process id; the request goes to the automation socket the program opened
// in the machine's run/ folder (ui/automation_server.h has the protocol).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/program_name.h"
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

int Ask(const std::string& program, const std::string& request, const std::string& command) {
  const platform::Machine& machine = platform::RequireMachine();
  std::string why;
  const DWORD pid = FindProgram(program, &why);
  if (!pid) return Fail(command + ": " + why);
  // The name AutomationServer::SocketPath gives.
  const std::filesystem::path path = machine.RunDir() / ("ui-" + std::to_string(pid) + ".sock");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof(address.sun_path))
    return Fail(command + ": socket path too long: " + path.string());
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return Fail(command + ": " + program + " (process " + std::to_string(pid) +
                ") takes no automation requests");
  }
  const std::string line = request + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(fd);
    return Fail(command + ": cannot reach " + program);
  }
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (answer.rfind("ok\n", 0) == 0) {
    std::cout << answer.substr(3);
    return 0;
  }
  if (answer.empty()) return Fail(command + ": " + program + " ended before answering");
  if (answer.back() == '\n') answer.pop_back();
  return Fail(command + ": " + (answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer));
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
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--form")) {
    return Fail("screenshot: usage: kvmachine screenshot PROGRAM FILE.png [--form FORM]");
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
