// kvmachine tray: the icons of the session's notification area, one a line:
//   PID  PROGRAM  0x00010010  ID  shown|hidden  "HINT"
// kvmachine tray click|dblclick|rightclick PROGRAM [ID]: the user's click on
// a program's icon; its window gets the callback messages Explorer posts.
#include <cstdio>
#include <map>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/program_name.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/shell.h"

namespace kvmachine {
namespace {

constexpr const char* kUsage = "tray: usage: kvmachine tray [click|dblclick|rightclick PROGRAM [ID]]";

const std::map<std::string, platform::NotifyIconClick> kClicks = {
    {"click", platform::NotifyIconClick::Click},
    {"dblclick", platform::NotifyIconClick::DoubleClick},
    {"rightclick", platform::NotifyIconClick::RightClick},
};

// The icons, or nullopt after saying why the session could not be read.
std::optional<std::vector<platform::NotifyIconInfo>> ReadIcons() {
  SetLastError(ERROR_SUCCESS);
  auto icons = platform::NotificationAreaIcons();
  if (GetLastError() == ERROR_SUCCESS) return icons;
  DaemonFail("tray");
  return std::nullopt;
}

int List() {
  const auto icons = ReadIcons();
  if (!icons) return 1;
  for (const auto& icon : *icons) {
    std::printf("%u  %s  0x%08X  %u  %s  \"%s\"\n", static_cast<unsigned>(icon.processId),
                ProgramNameOf(icon.processId).c_str(),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(icon.window)), icon.id,
                icon.hidden ? "hidden" : "shown", base::WideToUtf8(icon.tip).c_str());
  }
  return 0;
}

int Click(platform::NotifyIconClick click, const std::string& program, const std::string* id) {
  const auto icons = ReadIcons();
  if (!icons) return 1;
  const std::string wanted = WantedProgramName(program);
  std::vector<platform::NotifyIconInfo> found;
  for (const auto& icon : *icons) {
    if (ProgramNameOf(icon.processId) != wanted && std::to_string(icon.processId) != program) continue;
    if (!id || std::to_string(icon.id) == *id) found.push_back(icon);
  }
  const std::string which = "tray: " + program + " has no tray icon" + (id ? " " + *id : "");
  if (found.empty()) return Fail(which);
  if (found.size() > 1) {
    return Fail("tray: " + program + " has " + std::to_string(found.size()) + " tray icons; give the ID");
  }
  const platform::NotifyIconInfo& icon = found.front();
  if (icon.hidden) return Fail("tray: the tray icon of " + program + " is hidden");
  if (icon.callbackMessage == 0)
    return Fail("tray: the tray icon of " + program + " takes no mouse messages");
  if (!platform::ClickNotifyIcon(icon.window, icon.id, click))
    return Fail("tray: the tray icon of " + program + " went away");
  return 0;
}

}  // namespace

int CmdTray(const Args& args) {
  platform::RequireMachine();
  if (args.empty()) return List();
  const auto click = kClicks.find(args[0]);
  if (click == kClicks.end() || args.size() < 2 || args.size() > 3) return Fail(kUsage);
  return Click(click->second, args[1], args.size() == 3 ? &args[2] : nullptr);
}

}  // namespace kvmachine
