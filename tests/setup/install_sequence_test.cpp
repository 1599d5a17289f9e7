// The installation sequence on fresh machines: what it writes where, the
// progress it posts, and how each failing step stops it with its code.
#include "setup/install_sequence.h"

#include <algorithm>

#include "base/text.h"
#include "common/service_control.h"
#include "platform/registry.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/debug_log.h"

namespace setup_test {
namespace {

// Runs the installation routine on simulated Windows machines and compares what is left on drive
// C:, in the registry and in the debug log, along with the progress and messages the fake wizard
// collected. InstallTest supplies the folders and Run, which prepares the wizard, lets a test
// change its inputs and calls the routine directly. The test classes built on it cover full runs
// on four systems, runs with parts switched off, and steps made to fail. SoftwareValue answers
// with a distinct text for a missing key and a missing value, so a failed comparison shows which
// it was.
std::wstring SoftwareValue(const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVN 72xx Software", 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                    &key) != ERROR_SUCCESS)
    return L"(no key)";
  wchar_t data[512] = L"";
  // Registry strings need not end with a zero. Leaving out the last element of the zeroed buffer
  // keeps a terminator there whatever the value holds.
  DWORD size = sizeof(data) - sizeof(wchar_t);
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::wstring(data) : L"(no value)";
}

// The key that tells whether the update was installed. The tests look for it in the 64-bit view,
// also on systems where it must be absent.
constexpr const wchar_t* kInstalledUpdateKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\"
    L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1";

// view is KEY_WOW64_32KEY or KEY_WOW64_64KEY, or 0 for the process's own view. 0 is enough for
// keys under SYSTEM, which Windows does not split into two views.
bool KeyExists(const std::wstring& path, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// Base of the installation tests: the machine comes from SetupTest, and the folders are computed
// per system because 32-bit and 64-bit Windows place them differently.
class InstallTest : public SetupTest {
 protected:
  explicit InstallTest(const char* os) : SetupTest(os) {}
  // This body runs before the members of the base class are destroyed, so the machine is still
  // there when the service is stopped.
  ~InstallTest() override {
    ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram);  // its process must not outlive the test
  }
  // Drive C: folders as a person sees them.
  fs::path NativeSystem() { return machine_.DriveC() / "Windows/System32"; }
  // A 32-bit program on 64-bit Windows that writes to System32 ends up in SysWOW64; on 32-bit
  // Windows the two are the same folder.
  fs::path System32Bit() { return machine_.DriveC() / (Is64Bit() ? "Windows/SysWOW64" : "Windows/System32"); }
  fs::path InstallFolder() {
    return machine_.DriveC() / (Is64Bit() ? "Program Files (x86)" : "Program Files") / "KVN 72xx Audio";
  }
  // The install folder as the program writes it into the registry, with a closing backslash;
  // InstallFolder is the same place as a path on the host.
  std::wstring InstallFolderPath() {
    return std::wstring(Is64Bit() ? L"C:\\Program Files (x86)" : L"C:\\Program Files") +
           L"\\KVN 72xx Audio\\";
  }
  fs::path Programs() { return machine_.DriveC() / "ProgramData/Microsoft/Windows/Start Menu/Programs"; }

  // Compares whole log entries, so "Install STEP1" is not satisfied by the line of STEP10.
  bool LogHas(const std::string& text) {
    const auto log = test::DebugLogTexts(machine_);
    return std::find(log.begin(), log.end(), text) != log.end();
  }

  // Prepares the wizard and runs the installation thread's routine.
  void Run(FakeWizard& wizard, void (*adjust)(InstallInputs&) = nullptr) {
    // The order matters: adjust changes the inputs PrepareWizard filled in, and the routine must
    // see them changed.
    PrepareWizard(wizard);
    if (adjust) adjust(wizard.inputs);
    // Called as a plain function on this thread, so the run is over when it returns. TakeProgress
    // then has to collect the posted messages before finished is looked at.
    InstallThreadProc(&wizard);
    wizard.TakeProgress();
    EXPECT_TRUE(wizard.finished) << "WM_INSTALL_FINISHED ends every run";
  }

  // The failure lines of the debug log, for the messages of a failing test.
  std::string FailureLines() {
    std::string lines;
    for (const std::string& line : test::DebugLogTexts(machine_)) {
      if (line.find("*****") != std::string::npos) lines += line + "\n";
    }
    return lines;
  }
};

// Takes the name of the system as test parameter, so the same expectations run on every machine
// listed at the end.
class InstallSequenceTest : public InstallTest, public testing::WithParamInterface<const char*> {
 protected:
  InstallSequenceTest() : InstallTest(GetParam()) {}
};

TEST_P(InstallSequenceTest, InstallsEverythingInOrder) {
  FakeWizard wizard;
  Run(wizard);
  EXPECT_EQ(wizard.messages, std::vector<std::wstring>{}) << FailureLines();
  // The whole list is compared, so a missing, repeated or reordered step fails. 98 is expected
  // twice in a row.
  EXPECT_EQ(wizard.TakeProgress(),
            (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 98, 98, 100}));
  EXPECT_TRUE(wizard.rebootSuggested);

  // The driver and the service in the real system folder, the update
  // package where the 32-bit program's system folder is.
  EXPECT_TRUE(fs::exists(NativeSystem() / "drivers/KvFilt.sys"));
  EXPECT_TRUE(fs::exists(NativeSystem() / "Tunehost.exe"));
  // The package file is expected on every system, even where the update is not installed.
  EXPECT_TRUE(fs::exists(System32Bit() / "Windows6.1-KB3033929-x64.msu"));
  // Only 64-bit Windows 7 with a service pack takes the update.
  EXPECT_EQ(KeyExists(kInstalledUpdateKey, KEY_WOW64_64KEY), os_ == "win7-x64-sp1");
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\KvFilt", 0));
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\Tunehost", 0)) << "the registration run";

  for (const char* file :
       {"kvpanel.exe", "kvremove.exe", "AudioConfig.cfg", "KvInstall.ico", "bee.wav",
        "DLLKV_UsbAudio72xx_x32.dll", "Skin/Blue/1920x1080/Main.bmp", "Language/Deutsch/Language.ini",
        "Manual/English/manual.html", "Manual/English/images/page1.png", "Plugin/KvEffect/effect.ini",
        "Plugin/KvEffect/KvEffect.exe", "Plugin/KvSoundEffect/KvSoundEffect.exe"}) {
    EXPECT_TRUE(fs::exists(InstallFolder() / file)) << file;
  }
  for (const char* shortcut :
       {"KVN/KVN 72xx Audio/KVN 72xx Audio Panel.lnk", "KVN/KVN 72xx Audio/Uninstall KVN 72xx Audio.lnk",
        "KVN 72xx Audio/User Manual.lnk"}) {
    EXPECT_TRUE(fs::exists(Programs() / shortcut)) << shortcut;
  }
  EXPECT_TRUE(fs::exists(machine_.DriveC() / "Users/User/Desktop/KVN 72xx Audio Panel.lnk"));

  // The paths contain blanks, so the commands must hold them in quotes with the switch outside:
  // "C:\Program Files (x86)\KVN 72xx Audio\kvpanel.exe" -servicestart.
  const std::wstring panel = L"\"" + InstallFolderPath() + L"kvpanel.exe\"";
  const std::wstring effect = L"\"" + InstallFolderPath() + L"Plugin\\KvEffect\\KvEffect.exe\"";
  EXPECT_EQ(SoftwareValue(L"UserPrivilegeExecution_C0"), panel + L" -servicestart");
  EXPECT_EQ(SoftwareValue(L"AdminPrivilegeExecution_C1"), panel + L" -servicestart");
  EXPECT_EQ(SoftwareValue(L"AdminPrivilegeExecutionOnBoot_C4"), panel + L" -serviceboot");
  EXPECT_EQ(SoftwareValue(L"SystemPrivilegeExecutionOnBoot_B3"), effect + L" -serviceboot");
  // Only the end of this command is checked, from the file name to the switch.
  EXPECT_NE(SoftwareValue(L"SystemPrivilegeExecution_D2").find(L"KvSoundEffect.exe\" -servicestart"),
            std::wstring::npos);
  EXPECT_TRUE(KeyExists(kUninstallKeyPath, KEY_WOW64_32KEY));

  EXPECT_TRUE(LogHas("==> TMainForm::Install"));
  // Confirms that each step left its trace line; the order of the steps is covered by the progress
  // list above.
  for (const char* step : {"1", "2", "3", "4", "5", "6", "7", "8", "8.1", "9", "10"}) {
    EXPECT_TRUE(LogHas(std::string("===== Install STEP") + step + " =====")) << step;
  }
}

// Uses the one system that would take the update, so a missing update is due to the switch or the
// marker and not to the Windows version.
class InstallSwitchesTest : public InstallTest {
 protected:
  InstallSwitchesTest() : InstallTest("win7-x64-sp1") {}
};

// Without plug-ins their steps and trace lines are left out (their service
// command lines are still written, from empty names); without the update
// switch the sequence ends after STEP9 and suggests no restart.
TEST_F(InstallSwitchesTest, PluginsAndTheUpdateCanBeSwitchedOff) {
  FakeWizard wizard;
  // The lambda captures nothing, which is what allows it to be passed as the plain function
  // pointer Run expects.
  Run(wizard, [](InstallInputs& in) {
    in.config.PluginFolderName.clear();
    in.config.EffectAPPFileName.clear();
    in.pluginSwitch = false;
    in.updateSwitch = 0;
    in.desktopShortcutSwitch = 0;
  });
  EXPECT_EQ(wizard.messages, std::vector<std::wstring>{}) << FailureLines();
  // The list stops at 90, where a full run goes on with 95, 98, 98 and 100.
  EXPECT_EQ(wizard.TakeProgress(), (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_FALSE(wizard.rebootSuggested);
  EXPECT_TRUE(LogHas("===== Install STEP9 ====="));
  for (const char* skipped : {"7", "8", "8.1", "10"}) {
    EXPECT_FALSE(LogHas(std::string("===== Install STEP") + skipped + " =====")) << skipped;
  }
  EXPECT_FALSE(fs::exists(InstallFolder() / "Plugin"));
  EXPECT_FALSE(KeyExists(kInstalledUpdateKey, KEY_WOW64_64KEY));
  EXPECT_TRUE(fs::exists(System32Bit() / "Windows6.1-KB3033929-x64.msu")) << "written on every system";
  // With both names empty only the separators between them remain: the folder's closing backslash,
  // two more, then ".exe".
  EXPECT_EQ(SoftwareValue(L"AdminPrivilegeExecution_B1"),
            L"\"" + InstallFolderPath() + L"\\\\.exe\" -servicestart");
  EXPECT_FALSE(fs::exists(machine_.DriveC() / "Users/User/Desktop/KVN 72xx Audio Panel.lnk"));
}

// Either servicing marker tells that the update is there: no installer runs.
TEST_F(InstallSwitchesTest, AnUpdateAlreadyPresentIsNotInstalledAgain) {
  const wchar_t* markers[] = {
      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based "
      L"Servicing\\ApplicabilityEvaluationCache\\"
      L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1",
      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\"
      L"PACKAGE_FOR_kb3033929~31bf3856ad364e35~amd64~~6.1.1.2",
  };
  // IsUpdateInstalled numbers its markers from 1 while the array starts at 0, hence the - 1 below.
  for (int marker = 1; marker <= 2; ++marker) {
    SCOPED_TRACE(marker);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, markers[marker - 1], 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    CInstallMgr manager;
    EXPECT_EQ(manager.IsUpdateInstalled(marker), 1);
    // 3 - marker is the other one (1 gives 2, 2 gives 1), so each check must answer for its own
    // key only.
    EXPECT_EQ(manager.IsUpdateInstalled(3 - marker), 0);
    EXPECT_EQ(manager.InstallUpdate(), 0);
    EXPECT_FALSE(KeyExists(kInstalledUpdateKey, KEY_WOW64_64KEY)) << "the installer ran";
    // Removes the marker before the next round, which expects it to be absent.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, markers[marker - 1], KEY_WOW64_64KEY, 0);
  }
}

// Each failing step shows its code after LabelWarning2 and stops there;
// what was done before stays.
struct FailureCase {
  const char* name;
  // Prepares the machine so that one particular step fails; it gets drive C: and the install
  // folder as host paths.
  void (*breakMachine)(const fs::path& driveC, const fs::path& installFolder);
  const wchar_t* message;
  // The values posted up to the failure; the last one is that of the step before or at the failing
  // one.
  std::vector<int> progress;
  const char* keptFile;    // below the install folder; nullptr: none
  const char* absentFile;  // below the install folder
};

// Leaves a file in place that cannot be overwritten: it is written first, and only then loses its
// write permission for everybody.
void MakeReadOnlyFile(const fs::path& path) {
  test::PutHostFile(path, "old");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Three ways to make a step fail: a read-only file where the driver or service belongs, a folder
// with the name of the program to be written, and a plug-in missing from the setup package.
// keptFile comes from an earlier step and absentFile from the failing step's successors or a later
// point of the run.
const FailureCase kFailures[] = {
    {"driver",
     [](const fs::path& c, const fs::path&) { MakeReadOnlyFile(c / "Windows/System32/drivers/KvFilt.sys"); },
     L"Installation failed. (Code = 0x80000001)",
     {1, 10},
     nullptr,
     "kvpanel.exe"},
    {"service",
     [](const fs::path& c, const fs::path&) { MakeReadOnlyFile(c / "Windows/System32/Tunehost.exe"); },
     L"Installation failed. (Code = 0x80000002)",
     {1, 10, 20, 30},
     nullptr,
     "kvpanel.exe"},
    {"panel",
     [](const fs::path&, const fs::path& install) { fs::create_directories(install / "kvpanel.exe"); },
     L"Installation failed. (Code = 0x80000003)",
     {1, 10, 20, 30, 40, 50, 60},
     nullptr,
     "kvremove.exe"},
    {"uninstaller",
     [](const fs::path&, const fs::path& install) { fs::create_directories(install / "kvremove.exe"); },
     L"Installation failed. (Code = 0x80000004)",
     {1, 10, 20, 30, 40, 50, 60, 70},
     "kvpanel.exe",
     "bee.wav"},
    {"effect",
     [](const fs::path& c, const fs::path&) { fs::remove_all(c / "Setup/Plugin/KvEffect"); },
     L"Installation failed. (Code = 0x80000008)",
     {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95},
     "bee.wav",
     "Plugin/KvSoundEffect/KvSoundEffect.exe"},
};

// GoogleTest finds this overload by the type's namespace and prints the case name instead of the
// raw bytes of the structure.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

// All failures run on 64-bit Windows 10, since the cases differ in the broken step and not in the
// system.
class InstallFailureTest : public InstallTest, public testing::WithParamInterface<FailureCase> {
 protected:
  InstallFailureTest() : InstallTest("win10-x64") {}
};

TEST_P(InstallFailureTest, AFailingStepShowsItsCodeAndStops) {
  const FailureCase& failure = GetParam();
  // The damage must be done before Run, because the routine goes through all its steps in one
  // call.
  failure.breakMachine(machine_.DriveC(), InstallFolder());
  FakeWizard wizard;
  Run(wizard);
  // Exactly one message is expected, so a step that fails must not be followed by a second
  // complaint from a later one.
  EXPECT_EQ(wizard.messages, std::vector<std::wstring>{failure.message});
  EXPECT_EQ(wizard.TakeProgress(), failure.progress);
  EXPECT_FALSE(wizard.rebootSuggested);
  if (failure.keptFile) {
    EXPECT_TRUE(fs::exists(InstallFolder() / failure.keptFile)) << "steps done stay done";
  }
  EXPECT_FALSE(fs::exists(InstallFolder() / failure.absentFile)) << "later steps do not run";
}

INSTANTIATE_TEST_SUITE_P(Steps, InstallFailureTest, testing::ValuesIn(kFailures));

// The four systems cover both folder layouts and both outcomes of the update: only win7-x64-sp1
// installs it, while win7-x64 lacks the service pack, win7-x86 is 32-bit and win10-x64 is a newer
// Windows.
INSTANTIATE_TEST_SUITE_P(Machines, InstallSequenceTest,
                         testing::Values("win10-x64", "win7-x64-sp1", "win7-x64", "win7-x86"));

}  // namespace
}  // namespace setup_test
