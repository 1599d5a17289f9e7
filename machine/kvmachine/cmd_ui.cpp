// kvmachine click|drag|screenshot|ui: automation of a running program's
// windows, through the automation socket the program opened in the
// machine's run/ folder (program_link.h). Like a person, the tool waits for
// the program to appear (it may just have been started) and for its answer,
// up to --timeout SECONDS each. `screenshot --screen` is the whole screen
// (screen_capture.cpp).
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/program_link.h"

namespace kvmachine {
namespace {

constexpr double kDefaultTimeoutSeconds = 30;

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

int Ask(const UiArgs& ui, const std::string& request, const std::string& command) {
  const std::string& program = ui.args[0];
  DWORD pid = 0;
  std::string why;
  const int fd = ConnectToProgram(program, ui.timeoutSeconds, &pid, &why);
  if (fd < 0) return Fail(command + ": " + why);
  ProgramAnswer answer = Exchange(fd, request, ui.timeoutSeconds);
  if (!answer.sent) return Fail(command + ": cannot reach " + program);
  std::string& text = answer.text;
  if (text.rfind("ok\n", 0) == 0) {
    std::cout << text.substr(3);
    return 0;
  }
  if (answer.timedOut) {
    return Fail(command + ": " + program + " (process " + std::to_string(pid) + ") did not answer within " +
                SecondsText(ui.timeoutSeconds));
  }
  if (text.empty()) return Fail(command + ": " + program + " ended before answering");
  if (text.back() == '\n') text.pop_back();
  return Fail(command + ": " + program + ": " + (text.rfind("error: ", 0) == 0 ? text.substr(7) : text));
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
  if (args.size() == 2 && args[0] == "--screen") return ScreenShot(args[1], ui.timeoutSeconds);
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--form")) {
    return Fail(
        "screenshot: usage: kvmachine screenshot PROGRAM FILE.png [--form FORM] [--timeout SECONDS] | "
        "kvmachine screenshot --screen FILE.png");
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
