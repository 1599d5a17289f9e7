// The uninstall program in-process on an installed machine: a whole removal
// through the Uninstall button, what it leaves in place, the control
// application closed first, the warning when the filter driver stays
// loaded, a second run, and a machine without the device-ID groups.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/registry.h"
#include "platform/sync.h"
#include "tests/support/debug_log.h"
#include "tests/uninstall/form_fixture.h"

namespace uninstall_test {
namespace {

const std::vector<int> kAllProgress = {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

bool KeyExists(const std::wstring& path, REGSAM view = KEY_WOW64_32KEY) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool ValueExists(const std::wstring& path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return false;
  const bool found = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

class RemovalTest : public UninstallFormTest {
 protected:
  size_t Count(const std::string& line) {
    const auto log = test::DebugLogTexts(machine_);
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
  }
};

TEST_F(RemovalTest, RemovesTheInstallationAndLeavesTheRestToKvsweep) {
  ASSERT_NO_FATAL_FAILURE(Install());
  Open();
  // Half-way the buttons are off and the window refuses to close.
  bool buttonsEnabled = true;
  bool ended = true;
  form_->onProgress = [&](int percent) {
    if (percent != 50) return;
    buttonsEnabled =
        Find<ui::TBitBtn>(L"UninstallBitBtn")->Enabled() || Find<ui::TBitBtn>(L"CancelBitBtn")->Enabled();
    form_->Close();
    ended = app_->Terminated() || !form_->Visible();
  };
  ASSERT_TRUE(Uninstall());
  EXPECT_FALSE(buttonsEnabled);
  EXPECT_FALSE(ended);
  EXPECT_EQ(form_->progress, kAllProgress);
  EXPECT_EQ(Find<ui::TProgressBar>(L"ProgressBar")->Position(), 100);
  EXPECT_EQ(app_->DefaultDialogs().Shown().size(), 0u) << "no message";

  // The order of the work, as the trace shows it.
  const auto log = test::DebugLogTexts(machine_);
  std::vector<std::string> expected = {"==> TMainForm::TMainForm", "==> TMainForm::FormShow",
                                       "==> TMainForm::Uninstall"};
  for (int step = 1; step <= 7; ++step)
    expected.push_back("===== Uninstall STEP" + std::to_string(step) + " =====");
  expected.push_back("==> TMainForm::Execute_kvsweep");
  auto at = log.begin();
  for (const std::string& line : expected) {
    at = std::find(at, log.end(), line);
    ASSERT_NE(at, log.end()) << line << "\n" << LogText();
  }
  for (const char* line : {"ServiceName = C:\\Windows\\System32\\Tunehost.exe",
                           "SkinFolderName = C:\\Program Files (x86)\\KVN 72xx Audio\\Skin\\",
                           "Delete FileName = C:\\Program Files (x86)\\KVN 72xx Audio\\kvpanel.exe",
                           "UserFolderName = C:\\Users\\User\\AppData\\Roaming\\KVN 72xx Audio\\",
                           "DesktopShortcut = KVN 72xx Audio Panel.lnk"}) {
    EXPECT_GT(Count(line), 0u) << line;
  }

  // Gone: the service program, the files, the per-user folder, the
  // shortcuts and their folder, the uninstall entry and the Run value.
  EXPECT_FALSE(Exists(L"C:\\Windows\\System32\\Tunehost.exe")) << LogText();
  for (const wchar_t* name : {L"Skin", L"Language", L"Manual", L"Plugin", L"bee.wav", L"kvpanel.exe",
                              L"kvpanel.ico", L"AudioConfig.cfg", L"DLLKV_UsbAudio72xx_x32.dll"}) {
    EXPECT_FALSE(Exists(kInstallFolder + std::wstring(name))) << base::WideToUtf8(name);
  }
  EXPECT_FALSE(Exists(kPerUserFolder));
  for (const std::wstring& shortcut : ProgramsShortcuts()) EXPECT_FALSE(Exists(shortcut));
  EXPECT_FALSE(Exists(ManualShortcut()));
  EXPECT_FALSE(Exists(Programs() + config_.ShortcutFolderName));
  EXPECT_FALSE(Exists(DesktopShortcut()));
  EXPECT_FALSE(KeyExists(kUninstallKeyPath));
  EXPECT_FALSE(ValueExists(kRunKeyPath, L"kvpanel"));

  // Left in place: the driver and its key, the service registration, the
  // package's key with its values and the device-ID groups.
  EXPECT_TRUE(Exists(L"C:\\Windows\\System32\\drivers\\KvFilt.sys"));
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\KvFilt", 0));
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\Tunehost", 0));
  EXPECT_TRUE(ValueExists(L"SOFTWARE\\KVN 72xx Software", L"UserPrivilegeExecution_C0"));
  EXPECT_TRUE(ValueExists(L"SOFTWARE\\KVN 72xx Software", L"EncEnable"));
  EXPECT_TRUE(ValueExists(L"SOFTWARE\\KVN USB DeviceId Group", L"1"));

  // The headset lost the filter and was restarted without it.
  EXPECT_FALSE(LowerFilterSet());
  EXPECT_FALSE(FilterPresent()) << LogText();

  // kvsweep, written and started with the two paths, then removed the
  // program and the install folder; its own copy stays.
  EXPECT_TRUE(Exists(L"C:\\ProgramData\\kvsweep.exe"));
  ASSERT_TRUE(WaitForLog("##### kvsweep: done #####")) << LogText();
  EXPECT_EQ(
      Count("##### kvsweep: uninstall program = C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe #####"),
      1u);
  EXPECT_EQ(Count("##### kvsweep: install folder = C:\\Program Files (x86)\\KVN 72xx Audio #####"), 1u);
  EXPECT_FALSE(Exists(kInstallFolder));
  EXPECT_TRUE(Exists(L"C:\\Program Files (x86)"));
}

TEST_F(RemovalTest, TheControlApplicationIsClosedBeforeItsFileIsDeleted) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // A stand-in panel that closes on the exit message, running from the
  // installed program file.
  const std::wstring panel = std::wstring(kInstallFolder) + L"kvpanel.exe";
  fs::copy_file(fs::path(KV_BIN_DIR) / "window_app", Host(panel), fs::copy_options::overwrite_existing);
  std::wstring line = L"\"" + panel + L"\" TApplication kvpanel WM_KVN72xxAPP_EXIT";
  PROCESS_INFORMATION running{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &running));
  for (int i = 0; i < 500 && !FindWindowW(L"TApplication", L"kvpanel"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(FindWindowW(L"TApplication", L"kvpanel"), nullptr);
  EXPECT_FALSE(DeleteFileW(panel.c_str())) << "a running program's file cannot be deleted";

  Open();
  ASSERT_TRUE(Uninstall());
  EXPECT_EQ(Finish(running), 0u) << "it ended on the exit message";
  EXPECT_FALSE(Exists(panel));
}

TEST_F(RemovalTest, AFilterDriverStillLoadedIsReportedAndTheRemovalEndsNormally) {
  ASSERT_NO_FATAL_FAILURE(Install());
  Open();
  // The device restart of STEP7 will need a reboot (the service's own
  // restart at STEP2 comes first and must not take the fault).
  form_->onProgress = [this](int percent) {
    if (percent == 70) {
      EXPECT_EQ(Fault("restart-needs-reboot"), ERROR_SUCCESS);
    }
  };
  app_->DefaultDialogs().Queue(ui::DialogAnswer{});
  ASSERT_TRUE(Uninstall());
  EXPECT_EQ(form_->progress, kAllProgress);
  EXPECT_FALSE(LowerFilterSet());
  EXPECT_TRUE(FilterPresent()) << "loaded until the next restart";
  const auto shown = app_->DefaultDialogs().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Uninstall");
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_OK));
  EXPECT_EQ(
      shown[0].text,
      L"The audio extension driver is still loaded. Please restart your computer to complete the removal.");
  EXPECT_TRUE(WaitForLog("##### kvsweep: done #####")) << "kvsweep all the same";
}

// A second run over what a first one left (here: the program and its
// configuration, as when kvsweep could not run) finds nothing to delete and
// starts kvsweep again.
TEST_F(RemovalTest, ASecondRunFindsNothingAndStartsKvsweepAgain) {
  ASSERT_NO_FATAL_FAILURE(Install());
  Open();
  ASSERT_TRUE(Uninstall());
  ASSERT_TRUE(WaitForLog("##### kvsweep: done #####"));
  fs::create_directories(Host(kInstallFolder));
  fs::copy_file(fs::path(KV_BIN_DIR) / "kvremove", Host(kProgram));
  fs::copy_file(Host(L"C:\\Setup\\AudioConfig.cfg"), Host(std::wstring(kInstallFolder) + L"AudioConfig.cfg"));

  Open();
  ASSERT_TRUE(Uninstall());
  EXPECT_EQ(form_->progress, kAllProgress);
  EXPECT_EQ(app_->DefaultDialogs().Shown().size(), 0u);
  EXPECT_EQ(Count("==> TMainForm::Execute_kvsweep"), 2u);
  for (int i = 0; i < 300 && Count("##### kvsweep: done #####") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Count("##### kvsweep: done #####"), 2u) << LogText();
  EXPECT_FALSE(Exists(kInstallFolder));
  EXPECT_TRUE(Exists(L"C:\\Windows\\System32\\drivers\\KvFilt.sys"));
  EXPECT_TRUE(ValueExists(L"SOFTWARE\\KVN 72xx Software", L"UserPrivilegeExecution_C0"));
}

// The first run deleted the configuration beside the program, so a run
// after it knows no install folder: it must not take the Program Files or
// Roaming folders for the folders it deletes, nor hand Program Files to
// kvsweep.
TEST_F(RemovalTest, ARunWithoutTheConfigurationDeletesNothingElse) {
  ASSERT_NO_FATAL_FAILURE(Install());
  test::PutHostFile(Host(L"C:\\Program Files (x86)\\Other\\keep.txt"), "keep");
  test::PutHostFile(Host(L"C:\\Program Files (x86)\\bee.wav"), "keep");
  test::PutHostFile(Host(L"C:\\Users\\User\\AppData\\Roaming\\Other\\keep.txt"), "keep");
  test::PutHostFile(Host(L"C:\\Users\\User\\AppData\\Roaming\\AudioConfig.cfg"), "keep");
  Open();
  ASSERT_TRUE(Uninstall());
  ASSERT_TRUE(WaitForLog("##### kvsweep: done #####"));

  Open();
  ASSERT_TRUE(Uninstall());
  EXPECT_EQ(form_->progress, kAllProgress);
  EXPECT_EQ(Count("***** kvsweep not started: a path cannot be quoted *****"), 1u) << LogText();
  for (const wchar_t* kept :
       {L"C:\\Program Files (x86)\\Other\\keep.txt", L"C:\\Program Files (x86)\\bee.wav",
        L"C:\\Users\\User\\AppData\\Roaming\\Other\\keep.txt",
        L"C:\\Users\\User\\AppData\\Roaming\\AudioConfig.cfg"}) {
    EXPECT_TRUE(Exists(kept)) << base::WideToUtf8(kept);
  }
}

TEST_F(RemovalTest, WithoutTheDeviceIdGroupsTheProgramEndsSilently) {
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVN HID DeviceId Group", KEY_WOW64_32KEY, 0),
            ERROR_SUCCESS);
  Open();
  form_->Show();
  EXPECT_TRUE(RunToEnd());
  EXPECT_TRUE(form_->progress.empty());
  EXPECT_EQ(app_->DefaultDialogs().Shown().size(), 0u);
  EXPECT_EQ(Count("==> TMainForm::Uninstall"), 0u);
  EXPECT_TRUE(Exists(std::wstring(kInstallFolder) + L"kvpanel.exe"));
  EXPECT_TRUE(Exists(kPerUserFolder));
  EXPECT_TRUE(FilterPresent());
}

}  // namespace
}  // namespace uninstall_test
