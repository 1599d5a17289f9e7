// Execute_kvsweep: kvsweep written from the test program's own APP 101
// resource (as kvremove carries it) to the all-users application-data
// folder and started with the two quoted paths; a path that would break the
// quoting never reaches its command line.
#include "uninstall/kvsweep_start.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/text.h"
#include "platform/files.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/debug_log.h"

namespace uninstall_test {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kFolder = L"C:\\Program Files (x86)\\KVN 72xx Audio";
constexpr const wchar_t* kProgram = L"C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe";

class KvsweepStartTest : public test::DaemonTest {
 protected:
  KvsweepStartTest() {
    test::PutHostFile(machine_.DriveC() / "Program Files (x86)/KVN 72xx Audio/kvremove.exe", "program");
    test::PutHostFile(machine_.DriveC() / "Program Files (x86)/KVN 72xx Audio/Skin/Main.png", "png");
    test::PutHostFile(machine_.DriveC() / "Program Files (x86)/Other/keep.txt", "keep");
  }
  bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
  size_t Count(const std::string& line) {
    const auto log = test::DebugLogTexts(machine_);
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
  }
  // kvsweep runs on its own: polls (real time) for its last line.
  bool WaitForSweep() {
    for (int i = 0; i < 300 && Count("##### kvsweep: done #####") == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Count("##### kvsweep: done #####") == 1;
  }
};

TEST_F(KvsweepStartTest, WritesKvsweepAndStartsItWithBothPathsWithoutWaiting) {
  EXPECT_EQ(Execute_kvsweep(kProgram, kFolder), kSweepStarted);
  EXPECT_EQ(Count("==> TMainForm::Execute_kvsweep"), 1u);
  EXPECT_TRUE(Exists(L"C:\\ProgramData\\kvsweep.exe"));
  ASSERT_TRUE(WaitForSweep());
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\Other\\keep.txt"));
  // An earlier copy is overwritten.
  EXPECT_EQ(Execute_kvsweep(kProgram, kFolder), kSweepStarted);
}

TEST_F(KvsweepStartTest, AnUnwritableCopyIsReportedAndNothingStarts) {
  fs::create_directories(machine_.DriveC() / "ProgramData/kvsweep.exe");
  EXPECT_EQ(Execute_kvsweep(kProgram, kFolder), kSweepNotWritten);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Count("kvsweep:  ==> Sweep"), 0u);
  EXPECT_TRUE(Exists(kProgram));
}

// Quoted as they are, these paths would give kvsweep a command line naming
// more or other paths than the two it is meant to delete.
TEST_F(KvsweepStartTest, APathThatCannotBeQuotedIsNeverPassedOn) {
  const struct {
    const wchar_t* program;
    const wchar_t* folder;
  } cases[] = {
      {kProgram, L"C:\\Program Files (x86)\\KVN\" \"C:\\Program Files (x86)\\Other"},
      {L"C:\\Program Files (x86)\\Other\\keep.txt\" \"C:\\Program Files (x86)\\Other", kFolder},
      {L"C:\\Program Files (x86)\\KVN 72xx Audio\\\"", L"C:\\Program Files (x86)\\Other\""},
      // The closing quote would be escaped: "C:\Program Files (x86)\" reads as C:\Program Files (x86)".
      {kProgram, L"C:\\Program Files (x86)\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(base::WideToUtf8(c.program) + " | " + base::WideToUtf8(c.folder));
    EXPECT_EQ(Execute_kvsweep(c.program, c.folder), kSweepUnsafeCommandLine);
  }
  EXPECT_EQ(Count("***** kvsweep not started: a path cannot be quoted *****"), std::size(cases));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Count("kvsweep:  ==> Sweep"), 0u) << "never started";
  EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\Other\\keep.txt"));
  EXPECT_TRUE(Exists(kProgram));
  EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\KVN 72xx Audio\\Skin\\Main.png"));
}

}  // namespace
}  // namespace uninstall_test
