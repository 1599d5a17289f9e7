// The installed uninstall program on a machine where the setup program ran
// and the machine restarted (the panel and the service running, the filter
// driver loaded): what it removes, what it leaves, and the warning when the
// headset cannot be restarted without its filter.
#include <chrono>
#include <thread>

#include "base/text.h"
#include "platform/files.h"
#include "tests/e2e/machine_reads.h"
#include "tests/e2e/packaged_machine.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

constexpr char kUninstaller[] = "C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe";
constexpr wchar_t kInstallFolder[] = L"C:\\Program Files (x86)\\KVN 72xx Audio";
constexpr wchar_t kSoftwareKey[] = L"SOFTWARE\\KVN 72xx Software";

// The files under `folder`, a line each, for a failure message.
std::string LeftIn(const fs::path& folder) {
  std::string listed = "left in the folder:";
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    listed += "\n  " + entry.path().lexically_relative(folder).string();
  return listed;
}

bool FilterLoaded(const PackagedMachine& pc) {
  return pc.Kv({"device", "dump"}).out.find("filter KvFilt loaded") != std::string::npos;
}

class UninstallTest : public testing::Test {
 protected:
  // The uninstall program gives the panel 100 ms of machine time to answer
  // its exit message; a program's window answers within 10 ms of real time
  // (its session poll), so the clock runs at most ten times as fast here.
  UninstallTest() : pc_(FastSpec("win10-x64", 0.25)) {}

  // Runs kvremove as "Programs and Features" does and presses Uninstall.
  void StartRemoval() {
    pc_.Start(kUninstaller);
    ASSERT_TRUE(pc_.WaitForState("UninstallBitBtn", "enabled=1")) << pc_.ProgramOutput();
    pc_.Click("UninstallBitBtn");
  }

  PackagedMachine pc_;
};

TEST_F(UninstallTest, RemovesTheInstallationAndLeavesWhatItMustKeep) {
  pc_.InstallAndRestart();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(FilterLoaded(pc_));
  ASSERT_EQ(test::ProgramsOf(pc_.Machine().Root(), "kvpanel").size(), 1u) << "the panel runs";

  StartRemoval();
  EXPECT_EQ(pc_.Wait(), 0);
  // kvremove has ended: kvmachine need not wait for it to come up.
  EXPECT_EQ(pc_.Kv({"ui", "kvremove", "dialog", "--timeout", "1"}).exitCode, 1) << "no warning";
  // The panel was closed first, so its file could go.
  EXPECT_TRUE(test::ProgramsOf(pc_.Machine().Root(), "kvpanel").empty()) << pc_.Kv({"windows"}).out;
  EXPECT_TRUE(pc_.LogHas("Delete FileName = C:\\Program Files (x86)\\KVN 72xx Audio\\kvpanel.exe"));

  // kvsweep, started from the common application-data folder, takes the
  // program and its folder once the program has ended.
  EXPECT_TRUE(Exists(Folder(CSIDL_COMMON_APPDATA) + L"\\kvsweep.exe"));
  for (int i = 0; i < 600 && Exists(kInstallFolder); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Exists(kInstallFolder)) << LeftIn(pc_.DriveC() / "Program Files (x86)/KVN 72xx Audio");

  const std::wstring programs = Folder(CSIDL_COMMON_PROGRAMS) + L"\\KVN 72xx Audio\\";
  for (const std::wstring& link :
       {programs + L"KVN 72xx Audio Panel.lnk", programs + L"Uninstall KVN 72xx Audio.lnk",
        programs + L"KVN 72xx Audio User Manual.lnk",
        Folder(CSIDL_DESKTOPDIRECTORY) + L"\\KVN 72xx Audio Panel.lnk"}) {
    EXPECT_FALSE(Exists(link)) << "still there: " << base::WideToUtf8(link);
  }
  EXPECT_FALSE(KeyExists(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVN72xxAudioExt"));
  EXPECT_FALSE(StringValue(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"kvpanel").has_value());
  EXPECT_FALSE(Exists(Folder(CSIDL_APPDATA) + L"\\KVN 72xx Audio"));
  EXPECT_FALSE(Exists(Folder(CSIDL_WINDOWS) + L"\\Sysnative\\Tunehost.exe"));

  // Left in place: the driver file and its key, the service registration,
  // the package's registry key with its settings and device groups.
  EXPECT_TRUE(Exists(Folder(CSIDL_WINDOWS) + L"\\Sysnative\\drivers\\KvFilt.sys"));
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\KvFilt"));
  EXPECT_TRUE(KeyExists(L"SYSTEM\\CurrentControlSet\\Services\\Tunehost"));
  EXPECT_TRUE(StringValue(kSoftwareKey, L"AdminPrivilegeExecution_C1").has_value());
  EXPECT_EQ(DwordValue(kSoftwareKey, L"Virtual7ch1Scalar"), 20u);
  EXPECT_TRUE(KeyExists(L"SOFTWARE\\KVN USB DeviceId Group"));

  // The headset lost its filter and was restarted without it.
  EXPECT_FALSE(FilterLoaded(pc_)) << pc_.Kv({"device", "dump"}).out;
  std::vector<std::string> steps;
  for (const std::string& line : pc_.Log())
    if (line.starts_with("===== Uninstall STEP")) steps.push_back(line);
  EXPECT_EQ(steps.size(), 7u);
}

TEST_F(UninstallTest, AHeadsetThatCannotRestartKeepsItsFilterAndTheUserIsTold) {
  pc_.InstallAndRestart("Deutsch");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(pc_.Kv({"device", "fault", "restart-needs-reboot"}).exitCode, 0);
  StartRemoval();
  const std::optional<std::string> warning = pc_.WaitForDialog(60);
  ASSERT_TRUE(warning.has_value());
  EXPECT_NE(warning->find("caption=\"Uninstall\""), std::string::npos) << *warning;
  EXPECT_TRUE(FilterLoaded(pc_)) << "loaded until the next restart";
  pc_.Answer("ok");
  EXPECT_EQ(pc_.Wait(), 0);
}

}  // namespace
}  // namespace e2e
