// `kvmachine log`: the debug output of every process on the machine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/debug_output.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace {

// Writes one debug line from a child process, so the log holds two pids.
pid_t WriteFromChild(const wchar_t* text) {
  const pid_t child = fork();
  if (child == 0) {
    OutputDebugStringW(text);
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  return child;
}

TEST(KvmachineLog, ShowsTheLinesOfEveryProcessAndFilters) {
  test::TestMachine machine;
  OutputDebugStringW(L"==> TMainForm::Install\n");
  const pid_t child = WriteFromChild(L"***** Create Directory FAIL! *****\n");

  const auto all = test::RunKvmachineOn(machine.Root(), {"log"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find(" " + std::to_string(getpid()) + " kv_machine_tests ==> TMainForm::Install\n"),
            std::string::npos)
      << all.out;
  EXPECT_NE(
      all.out.find(" " + std::to_string(child) + " kv_machine_tests ***** Create Directory FAIL! *****\n"),
      std::string::npos)
      << all.out;

  const auto failures = test::RunKvmachineOn(machine.Root(), {"log", "--grep", "\\*{5} .* FAIL"});
  EXPECT_EQ(std::count(failures.out.begin(), failures.out.end(), '\n'), 1) << failures.out;
  EXPECT_NE(failures.out.find("Create Directory FAIL!"), std::string::npos);
}

TEST(KvmachineLog, FollowShowsLinesAsTheyComeAndStartsOnAnEmptyLog) {
  test::TestMachine machine;
  test::RunningTool follow(machine.Root(), {"log", "-f"});
  OutputDebugStringW(L"first");
  EXPECT_TRUE(follow.WaitForOutput("first\n"));
  WriteFromChild(L"second");
  EXPECT_TRUE(follow.WaitForOutput("second\n"));
}

TEST(KvmachineLog, BadArgumentsSayWhy) {
  test::TestMachine machine;
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"log", "--grep", "("}, "bad --grep expression"},
      {{"log", "--grep"}, "usage"},
      {{"log", "--tail"}, "usage"},
  };
  for (const auto& c : cases) {
    const auto result = test::RunKvmachineOn(machine.Root(), c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
