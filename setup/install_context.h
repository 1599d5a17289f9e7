// What the installation sequence works from and reports to: the wizard's
// configuration, switches and texts, prepared before its thread starts and
// not changed while it runs, and the wizard window it posts progress to.
#pragma once

#include <string>

#include "common/device_id_mgr.h"
#include "common/package_config.h"
#include "common/uninstall_entry.h"
#include "platform/session.h"
#include "setup/install_mgr.h"

// Posted to the wizard window (never sent).
constexpr UINT WM_INSTALL_PROGRESS = WM_USER + 32;  // wParam: percent, 1–100
constexpr UINT WM_INSTALL_FINISHED = WM_USER + 33;  // the installation thread has ended

struct InstallInputs {
  PackageConfig config;
  bool is64Bit = false;  // the setup program runs under WOW64
  // The wizard's own version facts; OS code 2 until detection succeeds.
  int osCode = 2;
  int versionNumber = 0;
  int servicePack = 0;
  bool pluginSwitch = false;      // [Plugin] PluginFolderName is not empty
  int desktopShortcutSwitch = 0;  // [Install] DesktopShortcutEnable
  int updateSwitch = 1;           // [Install] InstallWindowsKB
  UninstallRecord uninstallRecord;
  std::wstring perUserConfigPath;  // the per-user AudioConfig.cfg holding the chosen language
  std::wstring labelWarning1;      // an earlier installation is still active
  std::wstring labelWarning2;      // prefix of every failure message
  // The USB device-ID group the wizard stored; the preamble strips the
  // filter of an earlier installation from the devices it accepts.
  const CDeviceIdMgr* usbGroup = nullptr;
};

// The wizard as the installation thread reaches it.
class InstallWizard {
 public:
  virtual ~InstallWizard() = default;
  virtual const InstallInputs& Inputs() const = 0;
  virtual HWND WizardWindow() const = 0;
  // A message box owned by the wizard, caption "Install", one OK button;
  // returns once the user has closed it.
  virtual void ShowInstallMessage(const std::wstring& text) = 0;
  // Makes the finish page pre-select the restart.
  virtual void SetRebootSuggested() = 0;
  // The wizard's installation manager, created and destroyed with it.
  virtual CInstallMgr& InstallManager() = 0;
};
