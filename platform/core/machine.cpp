/*
 * Reads, writes and creates machines, each a host folder described by its machine.ini, and holds
 * the one the process currently uses. CurrentMachine() loads that one on first use from a path the
 * environment selects; UseMachine() replaces it and then runs the registered hooks, so that state
 * derived from the old machine is dropped. CreateMachine() builds the folders and program links
 * before it writes the description. The current machine, its load state and the hooks share
 * machineMutex.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>

#include "base/text.h"
#include "platform/known_folders.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::mutex machineMutex;
std::unique_ptr<Machine> currentMachine;
// Set once a load was tried, even a failed one, so a missing machine is not searched for again
// until UseMachine() succeeds.
bool currentMachineLoaded = false;
std::string currentMachineError;

// A function-local static exists from its first use, so a hook can be registered even during
// static initialisation. Callers hold machineMutex.
std::vector<void (*)()>& ResetHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// Also strips "\r", so a machine.ini with Windows line endings loads.
std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// machine.ini holds plain "Key=Value" lines under [Machine] and [Devices].
std::string FormatSpec(const MachineSpec& spec) {
  // Each key written here must be one ApplySpecLine() knows under the same spelling. The section
  // headings are skipped on loading, so a key has to be unique across sections.
  std::ostringstream out;
  out << "[Machine]\n"
      << "Os=" << spec.os << "\n"
      << "Major=" << spec.major << "\n"
      << "Minor=" << spec.minor << "\n"
      << "Build=" << spec.build << "\n"
      << "ServicePack=" << spec.servicePack << "\n"
      << "Architecture=" << (spec.is64Bit ? "x64" : "x86") << "\n"
      << "ScreenWidth=" << spec.screenWidth << "\n"
      << "ScreenHeight=" << spec.screenHeight << "\n"
      << "Dpi=" << spec.dpi << "\n"
      << "UserName=" << spec.userName << "\n"
      << "ComputerName=" << spec.computerName << "\n"
      << "TimeScale=" << spec.timeScale << "\n"
      << "Bin=" << spec.binFolder << "\n"
      << "\n[Devices]\n"
      << "PluggedAtBoot=";
  for (size_t i = 0; i < spec.pluggedAtBoot.size(); ++i) out << (i ? "," : "") << spec.pluggedAtBoot[i];
  out << "\n";
  return out.str();
}

// Accepts digits only, with no sign or blank. The limit of nine digits keeps the value at or below
// 999999999, so it fits 32 bits and std::stoul cannot throw.
bool ParseUnsigned(const std::string& text, unsigned* out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = static_cast<unsigned>(std::stoul(text));
  return true;
}

// False means a known key with a bad value, which makes LoadMachine() reject the whole file.
bool ApplySpecLine(MachineSpec& spec, const std::string& key, const std::string& value) {
  unsigned number = 0;
  if (key == "Os") {
    spec.os = value;
  } else if (key == "Major" || key == "Minor" || key == "Build" || key == "ServicePack") {
    if (!ParseUnsigned(value, &number)) return false;
    (key == "Major"   ? spec.major
     : key == "Minor" ? spec.minor
     : key == "Build" ? spec.build
                      : spec.servicePack) = number;
  } else if (key == "Architecture") {
    if (value != "x64" && value != "x86") return false;
    spec.is64Bit = value == "x64";
  } else if (key == "ScreenWidth" || key == "ScreenHeight" || key == "Dpi") {
    if (!ParseUnsigned(value, &number) || number == 0) return false;
    (key == "ScreenWidth"    ? spec.screenWidth
     : key == "ScreenHeight" ? spec.screenHeight
                             : spec.dpi) = static_cast<int>(number);
  } else if (key == "UserName") {
    // The name becomes a folder in the profile path, so it must not be empty or hold characters
    // that Windows forbids in file names.
    if (value.empty() || value.find_first_of("\\/:*?\"<>|") != std::string::npos) return false;
    spec.userName = value;
  } else if (key == "ComputerName") {
    spec.computerName = value;
  } else if (key == "TimeScale") {
    char* end = nullptr;
    const double scale = std::strtod(value.c_str(), &end);
    // The whole value must be a number, so "2x" fails. Written as !(scale > 0), the test refuses
    // NaN as well as zero and negative values.
    if (end == value.c_str() || *end != '\0' || !(scale > 0)) return false;
    spec.timeScale = scale;
  } else if (key == "Bin") {
    spec.binFolder = value;
  } else if (key == "PluggedAtBoot") {
    // The line replaces the list instead of adding to it, and blank items are dropped: "a, ,b"
    // gives "a" and "b".
    spec.pluggedAtBoot.clear();
    std::istringstream items(value);
    for (std::string item; std::getline(items, item, ',');) {
      if (!Trim(item).empty()) spec.pluggedAtBoot.push_back(Trim(item));
    }
  }
  return true;  // unknown keys are left for newer versions
}

// The host path of an absolute Windows path on drive C: ("C:\\a\\b" -> drive_c/a/b).
fs::path HostPathOnDriveC(const Machine& machine, const std::wstring& windowsPath) {
  // Cuts off "C:\". What remains must be relative, because joining an absolute path would discard
  // DriveC().
  std::string relative = base::WideToUtf8(windowsPath.substr(3));
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return machine.DriveC() / relative;
}

// The programs of Windows itself that the machine comes with: ours, found
// beside the tools that make the machine, linked under their Windows names
// into the system folders (links keep a new machine cheap). 64-bit Windows
// has a 32-bit copy of each in its 32-bit system folder.
void PlaceWindowsPrograms(const Machine& machine, std::error_code& ec) {
  fs::path bin = machine.Spec().binFolder;
  // Without a Bin setting, the programs are looked for beside the running executable.
  if (bin.empty()) bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  struct Program {
    const char* nativeImage;
    const char* image32;
    const char* windowsName;
  };
  const Program programs[] = {{"wusa", "wusa32", "wusa.exe"}};
  const bool is64Bit = machine.Spec().is64Bit;
  for (const Program& program : programs) {
    // 64-bit Windows gets the native image in System32 and the 32-bit one in SysWOW64. On 32-bit
    // Windows both entries name System32 and the same image, so the second just renews the link.
    const std::pair<KnownFolder, const char*> places[] = {
        {KnownFolder::System, is64Bit ? program.nativeImage : program.image32},
        {KnownFolder::SystemX86, program.image32}};
    for (const auto& [folder, image] : places) {
      // A program that was not built is skipped, and the machine is still created.
      if (!fs::exists(bin / image, ec)) continue;
      const fs::path target =
          HostPathOnDriveC(machine, KnownFolderPath(machine.Spec(), folder, 64)) / program.windowsName;
      // A link cannot be created over an existing file, so an old one goes first. The link's own
      // target is made absolute, since a relative one would be resolved from the folder the link
      // lies in.
      fs::remove(target, ec);
      fs::create_symlink(fs::absolute(bin / image), target, ec);
      if (ec) return;
    }
  }
}

}  // namespace

// The first variable that is set and not empty wins. KV_MACHINE names the machine's folder itself,
// while the others name a base to which a default path is added.
fs::path SelectedMachinePath() {
  if (const char* selected = std::getenv("KV_MACHINE"); selected && *selected) return selected;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return fs::path(data) / "kvmachine/default";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local/share/kvmachine/default";
}

// Keys absent from the file keep the values a new MachineSpec starts with. The error text is
// written on failure only, and the pointer must not be null.
std::optional<Machine> LoadMachine(const fs::path& root, std::string* error) {
  std::ifstream in(root / "machine.ini");
  if (!in) {
    *error = "no machine at " + root.string() + " (create one with: kvmachine new " + root.string() + ")";
    return std::nullopt;
  }
  MachineSpec spec;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    line = Trim(line);
    if (line.empty() || line[0] == '[' || line[0] == ';') continue;
    const auto equals = line.find('=');
    // Splits at the first "=", so a value may contain more of them.
    if (equals == std::string::npos ||
        !ApplySpecLine(spec, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)))) {
      *error = "bad line " + std::to_string(lineNumber) + " in " + (root / "machine.ini").string();
      return std::nullopt;
    }
  }
  return Machine(root, spec);
}

// The pointer is good until UseMachine() replaces the machine, which destroys the old object; ask
// again instead of keeping it.
const Machine* CurrentMachine() {
  std::lock_guard lock(machineMutex);
  if (!currentMachineLoaded) {
    currentMachineLoaded = true;
    if (auto loaded = LoadMachine(SelectedMachinePath(), &currentMachineError)) {
      currentMachine = std::make_unique<Machine>(std::move(*loaded));
    }
  }
  return currentMachine.get();
}

// Triggers the load first, so the text is meaningful even if nobody has asked for the machine yet.
// It is empty when a machine is loaded.
const std::string& MachineLoadError() {
  CurrentMachine();
  return currentMachineError;
}

const Machine& RequireMachine() {
  if (const Machine* machine = CurrentMachine()) return *machine;
  std::cerr << "kvmachine: " << MachineLoadError() << std::endl;
  std::exit(1);
}

// Hooks run in the order they were registered, after each successful UseMachine() but not after
// the first load in CurrentMachine().
void OnMachineChange(void (*reset)()) {
  std::lock_guard lock(machineMutex);
  ResetHooks().push_back(reset);
}

bool UseMachine(const fs::path& root, std::string* error) {
  // Loading comes before any change to the shared state, so a failure leaves the current machine
  // in use.
  auto loaded = LoadMachine(root, error);
  if (!loaded) return false;
  std::vector<void (*)()> hooks;
  {
    std::lock_guard lock(machineMutex);
    currentMachine = std::make_unique<Machine>(std::move(*loaded));
    currentMachineLoaded = true;
    currentMachineError.clear();
    // The hooks are copied and run after the lock is released: one that calls CurrentMachine()
    // would otherwise wait forever on the same mutex.
    hooks = ResetHooks();
  }
  for (auto reset : hooks) reset();
  return true;
}

bool CreateMachine(const fs::path& root, const MachineSpec& spec, std::string* error, bool replace) {
  std::error_code ec;
  if (!replace && fs::exists(root / "machine.ini", ec)) {
    *error = "a machine already exists at " + root.string() + " (use --force to replace it)";
    return false;
  }
  if (replace) {
    // Removes just the named parts, so other files in the folder survive.
    for (const char* part :
         {"drive_c", "registry.db", "registry.db-wal", "registry.db-shm", "devices", "run", "debug.log"}) {
      fs::remove_all(root / part, ec);
    }
  }
  const Machine machine(root, spec);
  for (const fs::path& folder : {machine.DevicesDir(), machine.RunDir()}) fs::create_directories(folder, ec);
  for (const std::wstring& folder : InitialFolders(spec)) {
    fs::create_directories(HostPathOnDriveC(machine, folder), ec);
    // Stops at once, because the next call would overwrite the error that is reported below.
    if (ec) break;
  }
  if (!ec) PlaceWindowsPrograms(machine, ec);
  if (ec) {
    *error = "cannot create " + root.string() + ": " + ec.message();
    return false;
  }
  // machine.ini last: its presence marks a complete machine.
  const fs::path temporary = root / "machine.ini.tmp";
  {
    // The inner block closes the file before it is renamed.
    std::ofstream out(temporary, std::ios::trunc);
    out << FormatSpec(spec);
    if (!out) {
      *error = "cannot write " + temporary.string();
      return false;
    }
  }
  // The temporary file lies in the same folder, so the rename replaces machine.ini in one step and
  // a reader does not see it half written.
  fs::rename(temporary, machine.SpecFile(), ec);
  if (ec) {
    *error = "cannot write " + machine.SpecFile().string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace platform
