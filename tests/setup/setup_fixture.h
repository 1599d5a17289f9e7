// A machine of a given Windows with a setup folder beside the test program
// (which carries the setup program's payloads as resources), run as the
// 32-bit setup program runs, and a wizard that records what the
// installation thread told it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/package_config.h"
#include "common/uninstall_entry.h"
#include "common/windows_version.h"
#include "common/wow64.h"
#include "platform/daemon/client.h"
#include "platform/process.h"
#include "platform/session.h"
#include "setup/install_context.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace setup_test {

namespace fs = std::filesystem;

inline platform::MachineSpec FastSpec(const std::string& os) {
  auto spec = *platform::OsPreset(os);
  spec.timeScale = test::kFastTimeScale;
  return spec;
}

inline LRESULT IgnoreMessages(HWND, UINT, WPARAM, LPARAM) { return 0; }

class FakeWizard : public InstallWizard {
 public:
  FakeWizard() : window_(platform::CreateTopLevelWindow(L"TMainForm", L"Setup", IgnoreMessages)) {}
  ~FakeWizard() override { DestroyWindow(window_); }

  const InstallInputs& Inputs() const override { return inputs; }
  HWND WizardWindow() const override { return window_; }
  void ShowInstallMessage(const std::wstring& text) override { messages.push_back(text); }
  void SetRebootSuggested() override { rebootSuggested = true; }
  CInstallMgr& InstallManager() override {
    if (!manager_) manager_ = std::make_unique<CInstallMgr>();
    return *manager_;
  }

  // The progress values posted so far, and whether WM_INSTALL_FINISHED came.
  std::vector<int> TakeProgress() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_INSTALL_PROGRESS) progress_.push_back(static_cast<int>(message.wParam));
      if (message.message == WM_INSTALL_FINISHED) finished = true;
    }
    return progress_;
  }

  InstallInputs inputs;
  std::vector<std::wstring> messages;
  bool rebootSuggested = false;
  bool finished = false;

 private:
  HWND window_;
  std::unique_ptr<CInstallMgr> manager_;
  std::vector<int> progress_;
};

class SetupTest : public testing::Test {
 protected:
  static constexpr const wchar_t* kSetupProgram = L"C:\\Setup\\kvinstall.exe";

  explicit SetupTest(const char* os) : os_(os), machine_(FastSpec(os)) {
    platform::SetProcessBitsForTesting(32);
    const fs::path setup = machine_.DriveC() / "Setup";
    fs::create_directories(setup);
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests/setup/package/AudioConfig.cfg", setup / "AudioConfig.cfg");
    for (const char* file :
         {"Skin/Blue/SkinSetting.ini", "Skin/Blue/1920x1080/Main.bmp", "Language/English/Language.ini",
          "Language/Deutsch/Language.ini", "Manual/English/manual.html", "Manual/English/images/page1.png",
          "Plugin/KvEffect/effect.ini", "Plugin/KvSoundEffect/sound.ini", "KvInstall.ico", "bee.wav",
          "DLLKV_UsbAudio72xx_x32.dll"}) {
      test::PutHostFile(setup / file, std::string("contents of ") + file);
    }
  }
  ~SetupTest() override {
    platform::SetProcessBitsForTesting(0);
    platform::daemon::Disconnect();
  }

  // What the wizard prepares before it starts the thread.
  void PrepareWizard(FakeWizard& wizard) {
    InstallInputs& in = wizard.inputs;
    ReadPackageConfig(L"AudioConfig.cfg", kSetupProgram, in.config);
    in.is64Bit = IsRunningOnWow64() == 1;
    GetWindowsVersion(&in.osCode, &in.versionNumber, &in.servicePack);
    in.pluginSwitch = !in.config.PluginFolderName.empty();
    in.desktopShortcutSwitch = 1;
    in.updateSwitch = 1;
    in.uninstallRecord = MakeUninstallRecord(in.config, L"1.0.0.0");
    in.perUserConfigPath = in.config.SourceFolderFullPath + L"AudioConfig.cfg";
    in.labelWarning1 = L"An earlier installation is still active. Uninstall it and restart first.";
    in.labelWarning2 = L"Installation failed. ";
  }

  bool Is64Bit() const { return platform::OsPreset(os_)->is64Bit; }

  std::string os_;
  test::TestMachine machine_;
};

}  // namespace setup_test
