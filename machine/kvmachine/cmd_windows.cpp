// kvmachine windows: the session's top-level windows, one a line:
//   0x00010010  PID  CLASS  "TITLE"  STATE[  owner 0x00010012]
// where STATE is hidden, shown, minimised or maximised, and "foreground";
// the owner is given for an owned window.
// kvmachine send-message NAME [--timeout MS]: registers NAME and broadcasts
// it to every top-level window, as a program tells the others to close.
#include <cstdio>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/session.h"

namespace kvmachine {
namespace {

unsigned HandleNumber(HWND window) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)); }

std::string StateText(const platform::WindowInfo& window) {
  std::string text = !window.visible    ? "hidden"
                     : window.minimized ? "minimised"
                     : window.maximized ? "maximised"
                                        : "shown";
  return window.foreground ? text + " foreground" : text;
}

}  // namespace

int CmdWindows(const Args& args) {
  if (!args.empty()) return Fail("windows: usage: kvmachine windows");
  platform::RequireMachine();
  SetLastError(ERROR_SUCCESS);
  const auto windows = platform::TopLevelWindows();
  if (GetLastError() != ERROR_SUCCESS) return DaemonFail("windows");
  for (const auto& window : windows) {
    std::printf("0x%08X  %u  %s  \"%s\"  %s", HandleNumber(window.window),
                static_cast<unsigned>(window.processId), base::WideToUtf8(window.className).c_str(),
                base::WideToUtf8(window.title).c_str(), StateText(window).c_str());
    if (window.owner) std::printf("  owner 0x%08X", HandleNumber(window.owner));
    std::printf("\n");
  }
  return 0;
}

int CmdSendMessage(const Args& args) {
  const char* usage = "send-message: usage: kvmachine send-message NAME [--timeout MS]";
  if (args.empty() || args[0].empty()) return Fail(usage);
  UINT timeout = 5000;
  if (args.size() == 3 && args[1] == "--timeout") {
    try {
      timeout = static_cast<UINT>(std::stoul(args[2]));
    } catch (const std::exception&) {
      return Fail("send-message: bad --timeout '" + args[2] + "'");
    }
  } else if (args.size() != 1) {
    return Fail(usage);
  }
  platform::RequireMachine();
  const UINT message = RegisterWindowMessageW(base::Utf8ToWide(args[0]).c_str());
  if (message == 0) return DaemonFail("send-message");
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, timeout, &result)) {
    return DaemonFail("send-message");
  }
  std::printf("%s = 0x%04X broadcast\n", args[0].c_str(), message);
  return 0;
}

}  // namespace kvmachine
