// A fast 64-bit machine with a headset plugged in and the package installed
// the way the setup program leaves it: the built package's files in the
// install folder, the programs, shortcuts, uninstall entry, Run value,
// device-ID groups, the "KVN 72xx Software" key, the KvFilt driver loaded on
// the headset, Tunehost registered, and the per-user folder. The test
// process plays kvremove.exe of the install folder (32-bit).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/device_id_mgr.h"
#include "common/folder_tree.h"
#include "common/package_config.h"
#include "common/payload_files.h"
#include "common/run_entry.h"
#include "common/shortcuts.h"
#include "common/software_key.h"
#include "common/uninstall_entry.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/devices/device_fixture.h"
#include "uninstall/uninstall_sequence.h"

namespace uninstall_test {

namespace fs = std::filesystem;

// How the setup program was configured for the installation.
struct InstallChoices {
  int desktopShortcut = 1;        // [Install] DesktopShortcutEnable
  std::wstring shortcutFolderUp;  // [Install] ShortcutFolderNameUp
  std::wstring language = L"English";
};

inline constexpr const wchar_t* kSetupFolder = L"C:\\Setup\\";
inline constexpr const wchar_t* kInstallFolder = L"C:\\Program Files (x86)\\KVN 72xx Audio\\";
inline constexpr const wchar_t* kProgram = L"C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe";
inline constexpr const wchar_t* kPerUserFolder = L"C:\\Users\\User\\AppData\\Roaming\\KVN 72xx Audio\\";

class InstalledTest : public test::DeviceTest {
 protected:
  InstalledTest() {
    fs::copy(fs::path(KV_BIN_DIR) / "../package", machine_.DriveC() / "Setup", fs::copy_options::recursive);
    test::PutHostFile(machine_.DriveC() / "Setup/DLLKV_UsbAudio72xx_x32.dll", "the SDK library");
  }
  ~InstalledTest() override {
    platform::SetProcessImagePath(L"");
    platform::SetProcessBitsForTesting(0);
  }

  fs::path Host(const std::wstring& windowsPath) {
    std::string relative = base::WideToUtf8(windowsPath.substr(3));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return machine_.DriveC() / relative;
  }
  bool Exists(const std::wstring& path) { return fs::exists(Host(path)); }
  static std::wstring Programs() { return L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"; }
  static std::wstring Desktop() { return L"C:\\Users\\User\\Desktop\\"; }

  // Lays out the installation as the setup program does.
  void Install(const InstallChoices& choices = {}) {
    // The driver and the service's registration run, as the native system
    // folder holds them; everything else as the 32-bit setup program sees it.
    InstallFilterDriver();
    ASSERT_EQ(Register(), 0u);
    platform::SetProcessBitsForTesting(32);
    const std::wstring setupConfig = std::wstring(kSetupFolder) + L"AudioConfig.cfg";
    WritePrivateProfileStringW(L"Install", L"ShortcutFolderNameUp", choices.shortcutFolderUp.c_str(),
                               setupConfig.c_str());
    ReadPackageConfig(L"AudioConfig.cfg", std::wstring(kSetupFolder) + L"kvinstall.exe", config_);
    ASSERT_EQ(config_.InstallFolderFullPath, kInstallFolder);
    const std::wstring& setup = config_.SourceFolderFullPath;
    const std::wstring& install = config_.InstallFolderFullPath;

    // The device-ID groups and the service's work list.
    CDeviceIdMgr usb, hid;
    ASSERT_EQ(usb.ReadFromConfig(setupConfig, kUsbDeviceIdSection), 0);
    ASSERT_EQ(usb.WriteToRegistry(kUsbDeviceIdGroup), 0);
    ASSERT_EQ(hid.ReadFromConfig(setupConfig, kHidDeviceIdSection), 0);
    ASSERT_EQ(hid.WriteToRegistry(kHidDeviceIdGroup), 0);
    const std::wstring panel = install + config_.APPFileName + L".exe";
    WriteSoftwareString(L"KVN 72xx Software", L"UserPrivilegeExecution_C0",
                        (L"\"" + panel + L"\" -servicestart").c_str());
    WriteSoftwareDword(L"KVN 72xx Software", L"EncEnable", 0);

    // The programs and the shared files.
    CreateDirectoryPath(install.c_str());
    PutProgram("kvpanel", panel);
    SetRunEntry(config_.APPFileName, L"\"" + panel + L"\" -boot");
    CreateProgramsShortcut(config_.ShortcutFolderName, panel, config_.AppShortcutName,
                           config_.ShortcutFolderNameUp);
    if (choices.desktopShortcut == 1) CreateDesktopShortcut(panel, config_.AppShortcutName);
    PutProgram("kvremove", kProgram);
    CreateProgramsShortcut(config_.ShortcutFolderName, kProgram, config_.UninstallShortcutName,
                           config_.ShortcutFolderNameUp);
    WriteUninstallEntry(MakeUninstallRecord(config_, L"1.0.0.0"));
    CopyFolderTree((setup + config_.SkinFolderName + L"\\").c_str(), install.c_str());
    CopyFolderTree((setup + config_.LanguageFolderName + L"\\").c_str(), install.c_str());
    for (const std::wstring& name : {std::wstring(L"AudioConfig.cfg"), config_.InstallIconFileName,
                                     std::wstring(L"bee.wav"), std::wstring(L"DLLKV_UsbAudio72xx_x32.dll")}) {
      ASSERT_TRUE(CopyOneFile((setup + name).c_str(), (install + name).c_str())) << base::WideToUtf8(name);
    }
    const std::wstring manual = install + L"Manual\\";
    CreateDirectoryPath(manual.c_str());
    CopyFolderTree((setup + L"Manual\\" + choices.language + L"\\").c_str(), manual.c_str());
    std::wstring manualFile;
    ASSERT_TRUE(FirstFileInFolder((manual + choices.language).c_str(), &manualFile));
    CreateManualShortcut(config_.ShortcutFolderName, manual + choices.language + L"\\" + manualFile,
                         config_.UserManualShortcutName);
    const std::wstring plugins = install + config_.PluginFolderName + L"\\";
    CreateDirectoryPath(plugins.c_str());
    CopyFolderTree((setup + config_.PluginFolderName + L"\\").c_str(), plugins.c_str());
    for (const std::wstring* effect : {&config_.EffectAPPFileName, &config_.SoundEffectAPPFileName}) {
      CreateDirectoryPath((plugins + *effect + L"\\").c_str());
      PutProgram("kveffects", plugins + *effect + L"\\" + *effect + L".exe");
    }

    // The per-user folder with the chosen language and switches.
    CreateDirectoryPath(kPerUserFolder);
    for (const wchar_t* name : {L"AudioConfig.cfg", L"DefaultProfile.ini"})
      ASSERT_TRUE(CopyOneFile((setup + name).c_str(), (std::wstring(kPerUserFolder) + name).c_str()));
    const std::wstring perUserConfig = std::wstring(kPerUserFolder) + L"AudioConfig.cfg";
    WritePrivateProfileStringW(L"Language", L"DefaultLanguage", choices.language.c_str(),
                               perUserConfig.c_str());
    WritePrivateProfileStringW(L"Install", L"DesktopShortcutEnable",
                               std::to_wstring(choices.desktopShortcut).c_str(), perUserConfig.c_str());

    // Loaded on the headset, as after the service's first start.
    AttachFilter();
    ASSERT_TRUE(FilterPresent());
    platform::SetProcessImagePath(kProgram);
  }

  // The removal's inputs as the window prepares them.
  UninstallInputs Inputs(int desktopShortcutSwitch) {
    UninstallInputs in;
    ReadPackageConfig(L"AudioConfig.cfg", kProgram, in.config);
    in.is64Bit = true;
    in.perUserFolder = kPerUserFolder;
    in.desktopShortcutSwitch = desktopShortcutSwitch;
    EXPECT_EQ(usbGroup_.ReadFromRegistry(kUsbDeviceIdGroup), 0);
    in.usbGroup = &usbGroup_;
    return in;
  }

  // The shortcuts the installation made, as full paths.
  std::vector<std::wstring> ProgramsShortcuts() {
    const std::wstring up = config_.ShortcutFolderNameUp.empty() ? L"" : config_.ShortcutFolderNameUp + L"\\";
    const std::wstring folder = Programs() + up + config_.ShortcutFolderName + L"\\";
    return {folder + config_.AppShortcutName + L".lnk", folder + config_.UninstallShortcutName + L".lnk"};
  }
  std::wstring ManualShortcut() {
    return Programs() + config_.ShortcutFolderName + L"\\" + config_.UserManualShortcutName + L".lnk";
  }
  std::wstring DesktopShortcut() { return Desktop() + config_.AppShortcutName + L".lnk"; }

  bool LowerFilterSet() {
    const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
    bool found = false;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
      if (HasLowerFilter(set, &device, L"KvFilt")) found = true;
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
  }

  PackageConfig config_;
  CDeviceIdMgr usbGroup_;

 private:
  void PutProgram(const char* built, const std::wstring& path) {
    fs::create_directories(Host(path).parent_path());
    fs::copy_file(fs::path(KV_BIN_DIR) / built, Host(path), fs::copy_options::overwrite_existing);
  }
};

}  // namespace uninstall_test
