// The machine: a folder that plays one Windows PC.
//
//   machine.ini   what kind of PC it is (MachineSpec)
//   registry.db   the registry
//   drive_c/      drive C:
//   devices/      persistent device state
//   run/          daemon socket, named-object locks, pid files
//   debug.log     one line per debug-output call
//
// The folder is named by KV_MACHINE, or defaults to
// $XDG_DATA_HOME/kvmachine/default (~/.local/share/kvmachine/default).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What kind of PC a machine is; stored in machine.ini.
struct MachineSpec {
  std::string os = "win10-x64";  // the preset name it was made from
  unsigned major = 10;
  unsigned minor = 0;
  unsigned build = 19045;
  unsigned servicePack = 0;  // major service-pack number
  bool is64Bit = true;
  int screenWidth = 1920;
  int screenHeight = 1080;
  int dpi = 96;
  std::string userName = "User";
  std::string computerName = "KVPC";
  double timeScale = 1.0;                  // waits are multiplied by this
  std::vector<std::string> pluggedAtBoot;  // headsets present at boot (later: device serials)
  std::string binFolder;  // where the tools that made it live; clients look for kvmachined there

  // Windows 2000/XP and NT 4 keep user data under "Documents and Settings".
  bool UsesDocumentsAndSettings() const { return major < 6; }
  // NT 4 and Windows 2000 live in C:\WINNT, XP and Server 2003 in C:\WINDOWS,
  // later versions in C:\Windows.
  const wchar_t* WindowsFolderName() const {
    if (major < 5 || (major == 5 && minor == 0)) return L"WINNT";
    return major == 5 ? L"WINDOWS" : L"Windows";
  }
};

// The named presets of `kvmachine new --os NAME`.
std::optional<MachineSpec> OsPreset(const std::string& name);
std::vector<std::string> OsPresetNames();

class Machine {
 public:
  Machine(std::filesystem::path root, MachineSpec spec) : root_(std::move(root)), spec_(std::move(spec)) {}

  const std::filesystem::path& Root() const { return root_; }
  const MachineSpec& Spec() const { return spec_; }

  std::filesystem::path DriveC() const { return root_ / "drive_c"; }
  std::filesystem::path RegistryDb() const { return root_ / "registry.db"; }
  std::filesystem::path DevicesDir() const { return root_ / "devices"; }
  std::filesystem::path RunDir() const { return root_ / "run"; }
  std::filesystem::path DebugLog() const { return root_ / "debug.log"; }
  std::filesystem::path SpecFile() const { return root_ / "machine.ini"; }

 private:
  std::filesystem::path root_;
  MachineSpec spec_;
};

// The folder KV_MACHINE names, or the default one.
std::filesystem::path SelectedMachinePath();

// Reads machine.ini of `root`. On failure returns nullopt and a one-line
// reason naming the folder.
std::optional<Machine> LoadMachine(const std::filesystem::path& root, std::string* error);

// The machine of this process, loaded once from SelectedMachinePath().
// nullptr when there is none; MachineLoadError() then says why in one line.
const Machine* CurrentMachine();
const std::string& MachineLoadError();

// For tools and programs: the current machine, or print the one-line error
// to stderr and exit(1).
const Machine& RequireMachine();

// Makes `root` the machine of this process (tests, and tools given a folder).
// Drops whatever state was tied to the previous one (open registry handles,
// caches). Returns false with `error` filled when it cannot be loaded.
bool UseMachine(const std::filesystem::path& root, std::string* error);

// Creates a new machine: machine.ini, the drive C: folders of its Windows
// layout, run/ and devices/. The registry and its standard keys are made by
// the first registry call.
// Refuses a folder that already holds a machine unless `replace` is set.
bool CreateMachine(const std::filesystem::path& root, const MachineSpec& spec, std::string* error,
                   bool replace = false);

// Called by each area that caches machine-bound state; run by UseMachine().
void OnMachineChange(void (*reset)());

}  // namespace platform
