// The removal, run on the uninstall window's worker thread: seven numbered
// steps that close the control application, stop the service and delete
// what the setup program placed. Every deletion is best effort; nothing can
// fail the removal.
#pragma once

#include <functional>
#include <string>

#include "common/device_id_mgr.h"
#include "common/package_config.h"

// What the removal works from, prepared by the window before the thread
// starts and not changed while it runs.
struct UninstallInputs {
  PackageConfig config;
  bool is64Bit = false;           // the uninstall program runs under WOW64
  std::wstring perUserFolder;     // %APPDATA%\<InstallFolderName>\ .
  int desktopShortcutSwitch = 0;  // [Install] DesktopShortcutEnable of the per-user configuration
  const CDeviceIdMgr* usbGroup = nullptr;
};

class UninstallSequence {
 public:
  // `progress` shows a percentage and returns once it is shown.
  UninstallSequence(const UninstallInputs& inputs, std::function<void(int)> progress);

  void Uninstall();

 private:
  void CloseControlApplication();   // STEP1
  void RemoveService();             // STEP2
  void RemoveShortcuts();           // STEP3
  void RemoveSharedFiles();         // STEP4
  void RemoveControlApplication();  // STEP5
  void RemoveConfiguration();       // STEP6
  void RemoveRegistration();        // STEP7

  // Each deletion leaves "<what> = <path>" in the trace first.
  void DeleteTracedFile(const wchar_t* what, const std::wstring& path);
  void DeleteTracedFolder(const wchar_t* what, const std::wstring& path);
  // The install folder's file or sub-folder `name`; nothing (and a trace
  // line) when the configuration names no install folder or `name` is not
  // one plain name.
  void DeleteInstalledFile(const std::wstring& name);
  void DeleteInstalledFolder(const wchar_t* what, const std::wstring& name);
  void DeletePerUserFolder();
  bool KnowsInstallFolder() const;

  const UninstallInputs& in_;
  const PackageConfig& config_;
  std::function<void(int)> progress_;
};
