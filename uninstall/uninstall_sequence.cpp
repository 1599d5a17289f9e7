#include "uninstall/uninstall_sequence.h"

#include <cwchar>

#include "common/app_messages.h"
#include "common/device_passes.h"
#include "common/folder_tree.h"
#include "common/run_entry.h"
#include "common/service_control.h"
#include "common/shortcuts.h"
#include "common/trace.h"
#include "common/uninstall_entry.h"
#include "common/wow64.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/session.h"
#include "platform/sync.h"

namespace {

constexpr DWORD kBeepFrequency = 400;
constexpr DWORD kBeepMilliseconds = 100;
// The headset's HID function; the device passes visit every class anyway.
constexpr GUID kHidDeviceClass = {
    0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};
constexpr wchar_t kHidHardwareIdPattern[] = L"USB\\VID_7A3C&PID_72XX&REV_0100&MI_03";

// One file or folder name of the configuration. An empty name would turn
// "<folder><name>\" into the folder itself, and without a configuration (a
// second run, after the first deleted it) the install and per-user folders
// would become the Program Files and Roaming folders.
bool IsPlainName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring::npos;
}

}  // namespace

UninstallSequence::UninstallSequence(const UninstallInputs& inputs, std::function<void(int)> progress)
    : in_(inputs), config_(inputs.config), progress_(std::move(progress)) {}

void UninstallSequence::DeleteTracedFile(const wchar_t* what, const std::wstring& path) {
  Trace(L"%s = %s\n", what, path.c_str());
  DeleteFileW(path.c_str());
}

void UninstallSequence::DeleteTracedFolder(const wchar_t* what, const std::wstring& path) {
  Trace(L"%s = %s\n", what, path.c_str());
  DeleteFolderTree(path.c_str());
}

bool UninstallSequence::KnowsInstallFolder() const { return IsPlainName(config_.InstallFolderName); }

void UninstallSequence::DeleteInstalledFile(const std::wstring& name) {
  if (!KnowsInstallFolder() || !IsPlainName(name)) {
    Trace(L"***** Delete FileName skipped: '%s' *****\n", name.c_str());
    return;
  }
  DeleteTracedFile(L"Delete FileName", config_.InstallFolderFullPath + name);
}

void UninstallSequence::DeleteInstalledFolder(const wchar_t* what, const std::wstring& name) {
  if (!KnowsInstallFolder() || !IsPlainName(name)) {
    Trace(L"***** %s skipped: '%s' *****\n", what, name.c_str());
    return;
  }
  DeleteTracedFolder(what, config_.InstallFolderFullPath + name + L"\\");
}

void UninstallSequence::DeletePerUserFolder() {
  if (!KnowsInstallFolder()) {
    TraceFailure(L"UserFolderName skipped: no install folder name");
    return;
  }
  DeleteTracedFolder(L"UserFolderName", in_.perUserFolder);
}

void UninstallSequence::Uninstall() {
  TraceEntry(L"TMainForm::Uninstall");
  progress_(1);
  struct Step {
    const wchar_t* name;
    void (UninstallSequence::*run)();
  };
  static constexpr Step kSteps[] = {
      {L"Uninstall STEP1", &UninstallSequence::CloseControlApplication},
      {L"Uninstall STEP2", &UninstallSequence::RemoveService},
      {L"Uninstall STEP3", &UninstallSequence::RemoveShortcuts},
      {L"Uninstall STEP4", &UninstallSequence::RemoveSharedFiles},
      {L"Uninstall STEP5", &UninstallSequence::RemoveControlApplication},
      {L"Uninstall STEP6", &UninstallSequence::RemoveConfiguration},
      {L"Uninstall STEP7", &UninstallSequence::RemoveRegistration},
  };
  for (const Step& step : kSteps) {
    TraceStep(step.name);
    (this->*step.run)();
  }
  Beep(kBeepFrequency, kBeepMilliseconds);
}

// The control application closes on this message, so its files can go.
void UninstallSequence::CloseControlApplication() {
  ::CloseControlApplication();
  progress_(10);
}

// The service is told to let go (code 128) and stopped; its registration
// stays, only its program file goes.
void UninstallSequence::RemoveService() {
  ControlTheService(kBackgroundServiceName, 0, ServiceCaller::SetupProgram);
  ControlTheService(kBackgroundServiceName, kSetupNoticeCode, ServiceCaller::SetupProgram);
  ControlTheService(kBackgroundServiceName, 1, ServiceCaller::SetupProgram);
  progress_(20);
  PVOID redirection = nullptr;
  if (in_.is64Bit) DisableWow64Redirection(&redirection);
  DeleteTracedFile(L"ServiceName", config_.NativeSystemFolderFullPath + kBackgroundServiceName + L".exe");
  if (in_.is64Bit) RevertWow64Redirection(redirection);
  progress_(30);
}

void UninstallSequence::RemoveShortcuts() {
  Trace(L"ShortcutFolderName = %s\n", config_.ShortcutFolderName.c_str());
  for (const std::wstring* name :
       {&config_.AppShortcutName, &config_.UninstallShortcutName, &config_.UserManualShortcutName}) {
    DeleteProgramsShortcut(config_.ShortcutFolderName, *name + L".lnk", config_.ShortcutFolderNameUp);
  }
  if (in_.desktopShortcutSwitch == 1) {
    const std::wstring desktop = config_.AppShortcutName + L".lnk";
    DeleteDesktopShortcut(desktop);
    Trace(L"DesktopShortcut = %s\n", desktop.c_str());
  } else {
    TraceText(L"===== m_IsDesktopShortCut == FALSE =====\n");
  }
  progress_(40);
}

void UninstallSequence::RemoveSharedFiles() {
  DeleteInstalledFolder(L"SkinFolderName", config_.SkinFolderName);
  DeleteInstalledFolder(L"LanguageFolderName", config_.LanguageFolderName);
  DeleteInstalledFile(L"bee.wav");
  DeleteInstalledFolder(L"ManualFolderName", L"Manual");
  DeletePerUserFolder();
  DeleteInstalledFile(L"DLLKV_UsbAudio72xx_x32.dll");
  // The effect applications live in the plug-in folder.
  DeleteInstalledFolder(L"PluginFolderName", config_.PluginFolderName);
  progress_(50);
}

void UninstallSequence::RemoveControlApplication() {
  DeleteInstalledFile(config_.APPFileName + L".exe");
  progress_(60);
}

void UninstallSequence::RemoveConfiguration() {
  DeleteInstalledFile(L"bee.wav");
  DeleteInstalledFile(config_.InstallIconFileName);
  DeleteInstalledFile(L"AudioConfig.cfg");
  if (KnowsInstallFolder()) DeleteTracedFile(L"Delete FileName", in_.perUserFolder + L"AudioConfig.cfg");
  DeletePerUserFolder();
  progress_(70);
}

// The driver file, its service key, the service registration and the
// package's own registry key stay; the device loses the filter and is
// restarted without it.
void UninstallSequence::RemoveRegistration() {
  Trace(L"UninstallKey = %s\n", kUninstallKeyPath);
  DeleteUninstallEntry(kUninstallKeyPath);
  progress_(80);
  Trace(L"RunValue = %s\n", config_.APPFileName.c_str());
  DeleteRunEntry(config_.APPFileName);
  if (in_.usbGroup) {
    FilterCleanupAndRestart(kHidDeviceClass, std::wcslen(kHidHardwareIdPattern), *in_.usbGroup,
                            kFilterDriverName, DevicePassVariant::Uninstall);
  }
  progress_(90);
  Sleep(500);
  progress_(100);
}
