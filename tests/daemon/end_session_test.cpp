// The end of the session as a restart or shutdown brings it: each window is
// asked WM_QUERYENDSESSION and told WM_ENDSESSION, its program closes by
// itself, and only what does not answer in time is killed.
#include <csignal>

#include "tests/daemon/power_fixture.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

class EndSessionTest : public PowerTest {
 protected:
  EndSessionTest() : PowerTest(FastSpec(kSessionTimeScale)) {}
};

constexpr char kCarefulEnd[] =
    "WM_QUERYENDSESSION lParam=0x0\nWM_ENDSESSION wParam=1 lParam=0x0\nWM_DESTROY\n";

enum class How { Reboot, Shutdown, ForcedExitWindows };

struct EndCase {
  const char* what;
  How how;
  const wchar_t* options;  // of window_app
  const char* journal;     // what the program saw, in order
  const char* logged;      // a line of the debug log, or nullptr
};

class EndSessionCases : public EndSessionTest, public testing::WithParamInterface<EndCase> {
 protected:
  // Ends the session as `how` does; the phase name its debug lines carry.
  std::string End(How how) {
    if (how == How::ForcedExitWindows) {
      setenv("KV_ELEVATED", "1", 1);
      EXPECT_EQ(EnableShutdown(), ERROR_SUCCESS);
      EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, SHTDN_REASON_MAJOR_APPLICATION)) << GetLastError();
      return "restart";
    }
    const std::string command = how == How::Reboot ? "reboot" : "shutdown";
    const ToolResult result = RunKvmachineOn(machine_.Root(), {command});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return how == How::Reboot ? "restart" : "shutdown";
  }
};

// The program's own closing steps run, once each and in order, and its last
// write lands; it ends by itself (exit code 0), nobody kills it.
TEST_P(EndSessionCases, TheProgramClosesItselfAndItsLastWriteLands) {
  const EndCase& c = GetParam();
  const auto journal = machine_.Root() / "journal.txt";
  const auto app = StartWindowApp(L"KvEnding", journal, c.options);
  const std::string phase = End(c.how);
  ASSERT_TRUE(WaitForLog(phase + ": done")) << DebugLog();
  EXPECT_EQ(ReadHostFile(journal), c.journal);
  EXPECT_EQ(EndedWith(app), 0u) << "ended on its own";
  const std::string log = DebugLog();
  EXPECT_NE(log.find(phase + ": asked 1 windows to end the session"), std::string::npos) << log;
  EXPECT_NE(log.find(phase + ": told 1 windows the session ends"), std::string::npos) << log;
  EXPECT_NE(log.find(phase + ": ended 1 session processes (0 killed)"), std::string::npos) << log;
  if (c.logged) {
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndSessionCases,
    testing::Values(EndCase{"Reboot", How::Reboot, L"", kCarefulEnd, nullptr},
                    EndCase{"Shutdown", How::Shutdown, L"", kCarefulEnd, nullptr},
                    // Nobody sits at the machine to cancel a restart, forced or not.
                    EndCase{"Refused", How::Reboot, L"--refuse", kCarefulEnd,
                            "answered FALSE; the restart goes on"},
                    // Forced: both messages say so, and the refusal does not keep the machine up.
                    EndCase{"ForcedAndRefused", How::ForcedExitWindows, L"--refuse",
                            "WM_QUERYENDSESSION lParam=0x40000000\nWM_ENDSESSION wParam=1 lParam=0x40000000\n"
                            "WM_DESTROY\n",
                            "answered FALSE; the restart goes on"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

// A component-library program ends as a VCL program does: its forms are
// destroyed newest first, so each OnDestroy runs, before the process exits.
TEST_F(EndSessionTest, AComponentLibraryProgramDestroysItsFormsNewestFirst) {
  const auto journal = machine_.Root() / "forms.txt";
  const auto app = StartWindowed(L"C:\\Tools\\forms_app.exe \"" + base::Utf8ToWide(journal.string()) + L"\"",
                                 L"TForm", L"Second");
  const ToolResult result = RunKvmachineOn(machine_.Root(), {"reboot"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadHostFile(journal), "WM_QUERYENDSESSION\nWM_ENDSESSION\nOnDestroy Second\nOnDestroy Main\n");
  EXPECT_EQ(EndedWith(app), 0u);
  const std::string log = DebugLog();
  EXPECT_NE(log.find("restart: asked 3 windows to end the session"), std::string::npos) << log;
  EXPECT_NE(log.find("restart: ended 1 session processes (0 killed)"), std::string::npos) << log;
}

// A program that does not pump is killed once the hung-app time-out has
// passed, and so is one without windows; the careful one still gets its
// whole end, and the restart goes on.
TEST_F(EndSessionTest, AHungProgramIsKilledAfterTheTimeOut) {
  const auto hung = StartWindowApp(L"KvHung", machine_.Root() / "hung.txt", L"--hang");
  const auto journal = machine_.Root() / "careful.txt";
  const auto careful = StartWindowApp(L"KvCareful", journal);
  const PROCESS_INFORMATION windowless = Start(L"--sleep 100000000");
  const auto began = std::chrono::steady_clock::now();
  const ToolResult result = RunKvmachineOn(machine_.Root(), {"reboot"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Well below what waiting for the hung one would take.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  EXPECT_EQ(ReadHostFile(machine_.Root() / "hung.txt"), "") << "it never ran its procedure";
  EXPECT_EQ(ReadHostFile(journal), kCarefulEnd);
  EXPECT_EQ(EndedWith(hung), 128u + SIGKILL);
  EXPECT_EQ(EndedWith(windowless), 128u + SIGKILL);
  EXPECT_EQ(EndedWith(careful), 0u);
  const std::string log = DebugLog();
  EXPECT_NE(log.find("restart: window \"Title\" (KvHung, pid " + std::to_string(hung.dwProcessId) +
                     ") did not answer WM_QUERYENDSESSION"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("restart: ended 3 session processes (2 killed)"), std::string::npos) << log;
}

}  // namespace
}  // namespace test
