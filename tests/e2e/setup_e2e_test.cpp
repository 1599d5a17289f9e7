// The packaged setup program on fresh machines, clicked through as a person
// would: what it installs, the restart it ends with, what runs after the
// restart, and how it stops on the failures a user can meet.
#include <chrono>
#include <thread>

#include "base/text.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "tests/e2e/machine_reads.h"
#include "tests/e2e/packaged_machine.h"

namespace e2e {
namespace {

constexpr char kSetup[] = "C:\\Setup\\kvinstall.exe";
constexpr wchar_t kSoftwareKey[] = L"SOFTWARE\\KVN 72xx Software";
constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVN72xxAudioExt";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kUpdateKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\"
    L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1";

std::wstring LinkTarget(const std::wstring& linkPath) {
  platform::ShellLink link;
  if (link.Load(linkPath) != S_OK) return L"(no link)";
  return link.GetPath();
}

struct MachineCase {
  const char* name;
  const char* os;
  bool updateInstalledBefore;  // the servicing key is there before setup runs
  bool takesUpdate;            // setup installs the update
};

void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.name; }

class SetupOnMachineTest : public testing::TestWithParam<MachineCase> {
 protected:
  SetupOnMachineTest() : pc_(FastSpec(GetParam().os)) {}

  std::wstring InstallFolder() const { return Folder(CSIDL_PROGRAM_FILES) + L"\\KVN 72xx Audio\\"; }
  // The native system folder, reached from a 32-bit program.
  std::wstring NativeSystemFolder() const {
    return pc_.Is64Bit() ? Folder(CSIDL_WINDOWS) + L"\\Sysnative" : Folder(CSIDL_SYSTEM);
  }

  PackagedMachine pc_;
};

TEST_P(SetupOnMachineTest, InstallsEverythingAndTheRestartStartsThePanelThroughTheService) {
  const MachineCase& machine = GetParam();
  if (machine.updateInstalledBefore) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUpdateKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  pc_.Start(kSetup);
  // Centred on the 1920x1080 screen, over the full-screen background.
  ASSERT_TRUE(pc_.WaitForState("Notebook", "page=\"Language\"")) << pc_.ProgramOutput();
  const std::string forms = pc_.Kv({"ui", "kvinstall", "forms"}).out;
  EXPECT_NE(forms.find("name=BackgroundForm tag=0 left=0 top=0 width=1920 height=1080"), std::string::npos)
      << forms;
  EXPECT_NE(forms.find("name=MainForm tag=0 left=745 top=463 width=430 height=153"), std::string::npos)
      << forms;
  pc_.InstallUpToFinishPage("Deutsch");
  ASSERT_FALSE(HasFailure());
  EXPECT_NE(pc_.State("FinishBitBtn").find("enabled=1 caption=\"Fertig stellen\""), std::string::npos)
      << pc_.State("FinishBitBtn");
  EXPECT_NE(pc_.State("RebootRadioButton").find("checked=1"), std::string::npos) << "a restart is suggested";
  EXPECT_EQ(pc_.Kv({"ui", "kvinstall", "dialog"}).exitCode, 1) << "no failure message";

  // Registry: services, privilege-execution values, device-ID groups,
  // default settings, uninstall and Run entries.
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\KvFilt"));
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\Tunehost"));
  const std::wstring panel = L"\"" + InstallFolder() + L"kvpanel.exe\"";
  EXPECT_EQ(StringValue(kSoftwareKey, L"AdminPrivilegeExecution_C1"), panel + L" -servicestart");
  EXPECT_EQ(StringValue(kSoftwareKey, L"AdminPrivilegeExecutionOnBoot_C4"), panel + L" -serviceboot");
  EXPECT_EQ(StringValue(kSoftwareKey, L"AdminPrivilegeExecution_B1"),
            L"\"" + InstallFolder() + L"Plugin\\kveffects\\kveffects.exe\" -servicestart");
  EXPECT_EQ(StringValue(kSoftwareKey, L"SystemPrivilegeExecutionOnBoot_D3"),
            L"\"" + InstallFolder() + L"Plugin\\kvsoundfx\\kvsoundfx.exe\" -serviceboot");
  EXPECT_TRUE(KeyExists(L"SOFTWARE\\KVN USB DeviceId Group"));
  EXPECT_TRUE(KeyExists(L"SOFTWARE\\KVN HID DeviceId Group"));
  EXPECT_EQ(DwordValue(kSoftwareKey, L"Virtual7ch1Scalar"), 20u);
  EXPECT_EQ(DwordValue(kSoftwareKey, L"EncEnable"), 0u);
  EXPECT_EQ(StringValue(kUninstallKey, L"UninstallString"), L"\"" + InstallFolder() + L"kvremove.exe\"");
  EXPECT_EQ(StringValue(kUninstallKey, L"DisplayName"), L"KVN 72xx USB Audio");
  EXPECT_EQ(StringValue(kRunKey, L"kvpanel"), panel + L" -boot");
  EXPECT_EQ(KeyExists(kUpdateKey, KEY_WOW64_64KEY), machine.takesUpdate || machine.updateInstalledBefore);

  // Files: the driver and the service in the native system folder, the
  // update package in the 32-bit programs' system folder, the rest in the
  // install folder; the language chosen is the manual's.
  EXPECT_TRUE(Exists(Folder(CSIDL_SYSTEM) + L"\\Windows6.1-KB3033929-x64.msu"));
  EXPECT_TRUE(Exists(NativeSystemFolder() + L"\\drivers\\KvFilt.sys"));
  EXPECT_TRUE(Exists(NativeSystemFolder() + L"\\Tunehost.exe"));
  for (const wchar_t* file : {L"kvpanel.exe", L"kvremove.exe", L"AudioConfig.cfg", L"kvpanel.ico", L"bee.wav",
                              L"DLLKV_UsbAudio72xx_x32.dll", L"Skin\\Graphite\\SkinSetting.ini",
                              L"Language\\German\\Language.ini", L"Manual\\German\\UserManual.html",
                              L"Plugin\\kveffects\\kveffects.exe", L"Plugin\\kvsoundfx\\kvsoundfx.exe"}) {
    EXPECT_TRUE(Exists(InstallFolder() + file)) << base::WideToUtf8(file);
  }
  // The per-user folder remembers the language.
  WCHAR language[64] = L"";
  GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", language, 64,
                           (Folder(CSIDL_APPDATA) + L"\\KVN 72xx Audio\\AudioConfig.cfg").c_str());
  EXPECT_STREQ(language, L"German");

  // Shortcuts point where the programs are.
  const std::wstring programs = Folder(CSIDL_COMMON_PROGRAMS) + L"\\KVN 72xx Audio\\";
  EXPECT_EQ(LinkTarget(programs + L"KVN 72xx Audio Panel.lnk"), InstallFolder() + L"kvpanel.exe");
  EXPECT_EQ(LinkTarget(programs + L"Uninstall KVN 72xx Audio.lnk"), InstallFolder() + L"kvremove.exe");
  EXPECT_EQ(LinkTarget(programs + L"KVN 72xx Audio User Manual.lnk"),
            InstallFolder() + L"Manual\\German\\UserManual.html");
  EXPECT_EQ(LinkTarget(Folder(CSIDL_DESKTOPDIRECTORY) + L"\\KVN 72xx Audio Panel.lnk"),
            InstallFolder() + L"kvpanel.exe");

  // The trace: every step in order, and no failure but two that only
  // inform (an existing folder in a copy, an update still to install).
  std::vector<std::string> steps;
  for (const std::string& line : pc_.Log()) {
    if (line.starts_with("===== Install STEP")) steps.push_back(line);
    if (line.starts_with("*****") && line != "***** Create Directory FAIL! *****" &&
        line != "***** Service pack KDB3033929 not EXIST! *****")
      ADD_FAILURE() << "failure traced: " << line;
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{
                "===== Install STEP1 =====", "===== Install STEP2 =====", "===== Install STEP3 =====",
                "===== Install STEP4 =====", "===== Install STEP5 =====", "===== Install STEP6 =====",
                "===== Install STEP7 =====", "===== Install STEP8 =====", "===== Install STEP8.1 =====",
                "===== Install STEP9 =====", "===== Install STEP10 ====="}));

  // Finish restarts the machine; at logon the Run entry's "-boot" start asks
  // the service for the panel, the service attached the filter driver.
  pc_.FinishWithRestart();
  EXPECT_TRUE(pc_.LogHas("Tunehost: control 196"));
  EXPECT_NE(
      pc_.Kv({"device", "dump"}).out.find("filter KvFilt loaded \\\\.\\Class#UsbAudioExtension&7A3C&721F"),
      std::string::npos)
      << pc_.Kv({"device", "dump"}).out;
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SetupOnMachineTest,
    testing::Values(MachineCase{"Windows10_64bit", "win10-x64", false, false},
                    MachineCase{"Windows7SP1_64bit_WithoutUpdate", "win7-x64-sp1", false, true},
                    MachineCase{"Windows7SP1_64bit_WithUpdate", "win7-x64-sp1", true, false},
                    MachineCase{"Windows7_32bit", "win7-x86", false, false},
                    MachineCase{"WindowsXP", "winxp-x86", false, false}),
    [](const testing::TestParamInfo<MachineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
