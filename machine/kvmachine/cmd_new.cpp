#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "machine/kvmachine/commands.h"
#include "platform/machine.h"

namespace kvmachine {
namespace {

bool ParsePositive(const std::string& text, int* out) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = std::stoi(text);
  return *out > 0;
}

bool ParseScreen(const std::string& text, platform::MachineSpec& spec) {
  const auto x = text.find('x');
  return x != std::string::npos && ParsePositive(text.substr(0, x), &spec.screenWidth) &&
         ParsePositive(text.substr(x + 1), &spec.screenHeight);
}

std::string PresetList() {
  std::string list;
  for (const auto& name : platform::OsPresetNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

int CmdNew(const Args& args) {
  std::string folder;
  std::string os = "win10-x64";
  std::string screen, dpi, user, timeScale;
  bool force = false;
  bool headset = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--force") {
      force = true;
    } else if (arg == "--no-headset") {
      headset = false;
    } else if ((arg == "--os" || arg == "--screen" || arg == "--dpi" || arg == "--user" ||
                arg == "--time-scale") &&
               hasValue) {
      const std::string& value = args[++i];
      (arg == "--os"       ? os
       : arg == "--screen" ? screen
       : arg == "--dpi"    ? dpi
       : arg == "--user"   ? user
                           : timeScale) = value;
    } else if (arg.rfind("--", 0) == 0) {
      return Fail("new: unknown or incomplete option '" + arg + "'");
    } else if (folder.empty()) {
      folder = arg;
    } else {
      return Fail("new: more than one folder given");
    }
  }
  if (folder.empty()) return Fail("new: usage: kvmachine new DIR [--os NAME] [--screen WxH] [--dpi N]");

  auto spec = platform::OsPreset(os);
  if (!spec) return Fail("new: unknown OS '" + os + "' (known: " + PresetList() + ")");
  if (!screen.empty() && !ParseScreen(screen, *spec)) return Fail("new: bad screen size '" + screen + "'");
  if (!dpi.empty() && !ParsePositive(dpi, &spec->dpi)) return Fail("new: bad DPI '" + dpi + "'");
  if (!user.empty()) {
    if (user.find_first_of("\\/:*?\"<>|") != std::string::npos)
      return Fail("new: bad user name '" + user + "'");
    spec->userName = user;
  }
  if (!timeScale.empty()) {
    char* end = nullptr;
    spec->timeScale = std::strtod(timeScale.c_str(), &end);
    if (*end != '\0' || !(spec->timeScale > 0)) return Fail("new: bad time scale '" + timeScale + "'");
  }
  // A new PC comes with the headset plugged in, unless asked otherwise.
  if (headset) spec->pluggedAtBoot = {"KV721F-0001"};
  // Programs of the machine start kvmachined from here when they find it nowhere else.
  std::error_code ec;
  spec->binFolder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  std::string error;
  if (!platform::CreateMachine(folder, *spec, &error, force)) return Fail("new: " + error);
  return 0;
}

}  // namespace kvmachine
