// The packaged setup program where something stands in its way: each coded
// failure shows its message and stops there, an active earlier installation
// is refused before anything is written, and a setup folder without its
// device list ends without a word.
#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "tests/e2e/machine_reads.h"
#include "tests/e2e/packaged_machine.h"

namespace e2e {
namespace {

constexpr char kSetup[] = "C:\\Setup\\kvinstall.exe";
constexpr wchar_t kInstallFolder[] = L"C:\\Program Files (x86)\\KVN 72xx Audio\\";

std::string MessageOf(const std::string& dialog) {
  const size_t text = dialog.find(" text=\"");
  return text == std::string::npos ? dialog : dialog.substr(text + 7, dialog.find("\" flags=") - text - 7);
}

// Runs the wizard up to the point where the installation shows a message;
// the message's text.
std::string InstallUntilMessage(PackagedMachine& pc) {
  pc.Start(kSetup);
  EXPECT_TRUE(pc.WaitForState("Notebook", "page=\"Language\""));
  pc.Click("NextBitBtn");
  const std::optional<std::string> tip = pc.WaitForDialog(10);
  EXPECT_TRUE(tip.has_value());
  pc.Answer("ok");
  pc.Click("NextBitBtn");
  const std::optional<std::string> message = pc.WaitForDialog(60);
  return message ? MessageOf(*message) : "(no message)";
}

struct FailureCase {
  const char* name;
  double timeScale;
  void (*breakMachine)(PackagedMachine& pc);
  const char* message;
  const wchar_t* keptFile;    // below the install folder; nullptr: the folder is not there at all
  const wchar_t* absentFile;  // below the install folder
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase kFailures[] = {
    // A driver file that cannot be replaced (read-only on the host).
    {"UnwritableDriver", 0.02,
     [](PackagedMachine& pc) {
       const fs::path driver = pc.DriveC() / "Windows/System32/drivers/KvFilt.sys";
       fs::create_directories(driver.parent_path());
       { std::ofstream(driver) << "old"; }
       fs::permissions(driver, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     "Installation failed.(Code = 0x80000001)", nullptr, L"kvpanel.exe"},
    // On a clock this fast the service's registration run cannot end in time.
    {"RegistrationNeverEnds", 0.000001, [](PackagedMachine&) {}, "Installation failed.(Code = 0x80000002)",
     nullptr, L"kvpanel.exe"},
    // A setup program that lost its uninstall program.
    {"MissingPayload", 0.02,
     [](PackagedMachine& pc) {
       const std::string setup = (pc.DriveC() / "Setup/kvinstall.exe").string();
       ASSERT_EQ(std::system(("objcopy --remove-section .kv_res.UNINSTALL '" + setup + "'").c_str()), 0);
     },
     "Installation failed.(Code = 0x80000004)", L"kvpanel.exe", L"kvremove.exe"},
};

class SetupFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(SetupFailureTest, ShowsItsCodeAndStops) {
  const FailureCase& failure = GetParam();
  PackagedMachine pc(FastSpec("win10-x64", failure.timeScale));
  failure.breakMachine(pc);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(InstallUntilMessage(pc), failure.message);
  pc.Answer("ok");
  EXPECT_TRUE(pc.WaitForState("Notebook", "page=\"FinishPage\""));
  if (failure.keptFile) {
    EXPECT_TRUE(Exists(std::wstring(kInstallFolder) + failure.keptFile)) << "steps done stay done";
  } else {
    EXPECT_FALSE(Exists(kInstallFolder));
  }
  EXPECT_FALSE(Exists(std::wstring(kInstallFolder) + failure.absentFile)) << "later steps do not run";
  EXPECT_FALSE(pc.LogHas("===== Install STEP9 ====="));
}

INSTANTIATE_TEST_SUITE_P(Failures, SetupFailureTest, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// The filter driver of an installation stays loaded when its device cannot
// be restarted without a reboot: a new installation refuses before it
// writes anything.
TEST(SetupOverActiveFilterTest, AnActiveEarlierFilterDriverIsRefusedAndNothingIsWritten) {
  PackagedMachine pc(FastSpec("win10-x64"));
  pc.InstallAndRestart();
  ASSERT_NE(pc.Kv({"device", "dump"}).out.find("filter KvFilt loaded"), std::string::npos);
  fs::remove_all(pc.DriveC() / "Program Files (x86)/KVN 72xx Audio");
  ASSERT_EQ(pc.Kv({"device", "fault", "restart-needs-reboot"}).exitCode, 0);

  EXPECT_EQ(InstallUntilMessage(pc),
            "The audio driver of an earlier installation is still active. Please uninstall it and restart "
            "Windows before installing again.");
  pc.Answer("ok");
  EXPECT_TRUE(pc.WaitForState("Notebook", "page=\"FinishPage\""));
  EXPECT_FALSE(Exists(kInstallFolder));
  int steps = 0;
  for (const std::string& line : pc.Log()) steps += line == "===== Install STEP1 =====";
  EXPECT_EQ(steps, 1) << "only the first installation ran its steps";
}

TEST(SetupWithoutDeviceListTest, EndsSilently) {
  PackagedMachine pc(FastSpec("win10-x64"));
  ASSERT_EQ(pc.Kv({"ini", "set", "C:\\Setup\\AudioConfig.cfg", "USB_VID_PID", "--delete-section"}).exitCode,
            0);
  pc.Start(kSetup);
  EXPECT_EQ(pc.Wait(), 0);
  EXPECT_FALSE(KeyExists(L"SOFTWARE\\KVN 72xx Software"));
  EXPECT_FALSE(pc.LogHas("===== Install STEP1 ====="));
}

}  // namespace
}  // namespace e2e
