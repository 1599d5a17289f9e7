// STEP1–STEP4 and STEP8/8.1: the driver, the service and the programs, each
// written from the setup program's own resources.
#include "common/app_messages.h"
#include "common/driver_service_key.h"
#include "common/payload_files.h"
#include "common/run_entry.h"
#include "common/service_control.h"
#include "common/shortcuts.h"
#include "common/software_key.h"
#include "common/trace.h"
#include "common/wow64.h"
#include "platform/last_error.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "setup/install_sequence.h"

namespace {

constexpr wchar_t kFilterName[] = L"KvFilt";
constexpr wchar_t kSoftwareKey[] = L"KVN 72xx Software";
constexpr DWORD kRegistrationTimeout = 100000;

// Turns WOW64 file-system redirection off for this thread while it lives,
// on 64-bit Windows only.
class RedirectionOff {
 public:
  explicit RedirectionOff(bool is64Bit) : active_(is64Bit) {
    if (active_) DisableWow64Redirection(&old_);
  }
  ~RedirectionOff() {
    if (active_) RevertWow64Redirection(old_);
  }
  RedirectionOff(const RedirectionOff&) = delete;
  RedirectionOff& operator=(const RedirectionOff&) = delete;

 private:
  bool active_;
  PVOID old_ = nullptr;
};

// The registration run of the service program: 0, 0x80000204 not started,
// 0x80000203 not ended in time.
int RunServiceRegistration(const std::wstring& servicePath) {
  std::wstring commandLine = servicePath + L" /Service";  // the path is not quoted
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, HIGH_PRIORITY_CLASS, nullptr,
                      nullptr, &startup, &process)) {
    Trace(L"***** Service registration run not started, error = %u *****\n", GetLastError());
    return 0x80000204;
  }
  const DWORD waited = WaitForSingleObject(process.hProcess, kRegistrationTimeout);
  CloseHandle(process.hProcess);
  if (waited == WAIT_OBJECT_0) return 0;
  TraceFailure(L"Service registration run did not end");
  return 0x80000203;
}

}  // namespace

std::wstring InstallSequence::ControlApplicationPath() const {
  return config_.InstallFolderFullPath + config_.APPFileName + L".exe";
}

std::wstring InstallSequence::PluginProgramPath(const std::wstring& name) const {
  return config_.InstallFolderFullPath + config_.PluginFolderName + L"\\" + name + L"\\" + name + L".exe";
}

int InstallSequence::WriteProgram(LPCWSTR type, int id, const std::wstring& path, int notFound,
                                  int notWritten, bool intoInstallFolder) {
  DWORD size = 0;
  const void* bytes = LoadPayload(type, id, &size);
  if (!bytes) return notFound;
  if (intoInstallFolder) CreateDirectoryPath(config_.InstallFolderFullPath.c_str());
  return WritePayloadFile(path.c_str(), bytes, size) == 0 ? 0 : notWritten;
}

int InstallSequence::Install_FilterDriver() {
  TraceEntry(L"TMainForm::Install_FilterDriver");
  if (CreateDriverServiceKey(kFilterName) != 0) return 0x80000101;
  Progress(10);
  int result = 0;
  {
    const RedirectionOff redirection(in_.is64Bit);
    const std::wstring path = config_.NativeSystemFolderFullPath + L"drivers\\" + kFilterName + L".sys";
    result = WriteProgram(L"DRIVER", in_.is64Bit ? 103 : 102, path, 0x80000102, 0x80000103);
  }
  if (result == 0) Progress(20);
  return result;
}

void InstallSequence::WritePrivilegeExecutionValues() {
  struct Group {
    wchar_t letter;
    std::wstring program;
  };
  const Group groups[] = {
      {L'C', ControlApplicationPath()},
      {L'B', PluginProgramPath(config_.EffectAPPFileName)},
      {L'D', PluginProgramPath(config_.SoundEffectAPPFileName)},
  };
  // Suffix n of each name is the service control code 0xLn that runs it.
  const struct {
    const wchar_t* name;
    const wchar_t* argument;
  } kValues[] = {
      {L"UserPrivilegeExecution_%c0", L" -servicestart"},
      {L"AdminPrivilegeExecution_%c1", L" -servicestart"},
      {L"SystemPrivilegeExecution_%c2", L" -servicestart"},
      {L"SystemPrivilegeExecutionOnBoot_%c3", L" -serviceboot"},
      {L"AdminPrivilegeExecutionOnBoot_%c4", L" -serviceboot"},
  };
  for (const Group& group : groups) {
    TraceText(group.program.c_str());
    for (const auto& value : kValues) {
      wchar_t name[64];
      swprintf(name, std::size(name), value.name, group.letter);
      const std::wstring data = L"\"" + group.program + L"\"" + value.argument;
      WriteSoftwareString(kSoftwareKey, name, data.c_str());
    }
  }
}

int InstallSequence::InstallService() {
  ControlTheService(kBackgroundServiceName, 1, ServiceCaller::SetupProgram);
  CloseControlApplication();
  Progress(30);
  {
    const RedirectionOff redirection(in_.is64Bit);
    const std::wstring path = config_.NativeSystemFolderFullPath + kBackgroundServiceName + L".exe";
    if (const int written = WriteProgram(L"Service", in_.is64Bit ? 106 : 105, path, 0x80000201, 0x80000202))
      return written;
    Progress(40);
    if (const int registered = RunServiceRegistration(path)) return registered;
    WritePrivilegeExecutionValues();
  }
  Progress(50);
  ControlTheService(kBackgroundServiceName, 0, ServiceCaller::SetupProgram);
  Progress(60);
  return 0;
}

int InstallSequence::InstallControlApplication() {
  const std::wstring path = ControlApplicationPath();
  if (const int written = WriteProgram(L"APP", 107, path, 0x80000301, 0x80000302, true)) return written;
  if (SetRunEntry(config_.APPFileName, L"\"" + path + L"\" -boot") != 0) return 0x80000303;
  CreateProgramsShortcut(config_.ShortcutFolderName, path, config_.AppShortcutName,
                         config_.ShortcutFolderNameUp);
  if (in_.desktopShortcutSwitch == 1) CreateDesktopShortcut(path, config_.AppShortcutName);
  Progress(70);
  return 0;
}

int InstallSequence::InstallUninstaller() {
  const std::wstring path = config_.InstallFolderFullPath + config_.UninstallFileName + L".exe";
  if (const int written = WriteProgram(L"UNINSTALL", 108, path, 0x80000401, 0x80000402)) return written;
  CreateProgramsShortcut(config_.ShortcutFolderName, path, config_.UninstallShortcutName,
                         config_.ShortcutFolderNameUp);
  WriteUninstallEntry(in_.uninstallRecord);
  Progress(80);
  return 0;
}

int InstallSequence::InstallPluginProgram(int id, const std::wstring& name) {
  if (!in_.pluginSwitch) return 0;
  if (const int written = WriteProgram(L"APP", id, PluginProgramPath(name), 0x80000301, 0x80000302, true))
    return written;
  Progress(98);
  return 0;
}

int InstallSequence::InstallEffectApplication() {
  return InstallPluginProgram(111, config_.EffectAPPFileName);
}

int InstallSequence::InstallSoundEffectApplication() {
  return InstallPluginProgram(112, config_.SoundEffectAPPFileName);
}
