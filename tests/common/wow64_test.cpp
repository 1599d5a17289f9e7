/*
 * Checks the detection of a 32-bit process on 64-bit Windows and the switching of its file system
 * redirection. Each case sets up a machine and then the process bitness, since the answer depends
 * on both.
 */
#include "common/wow64.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/test_machine.h"

namespace {

TEST(IsRunningOnWow64, OnlyA32BitProcessOn64BitWindowsWithTheExport) {
  struct Case {
    const char* os;
    int bits;
    int expected;
  };
  const Case cases[] = {
      {"win10-x64", 32, 1},   {"win7-x64-sp1", 32, 1}, {"win10-x64", 64, 0},
      {"win7-x86", 32, 0},    {"winxp-x86", 32, 0},    {"winxp-x86-sp1", 32, 0},  // kernel32 lacks the export
      {"win2000-x86", 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + "/" + std::to_string(c.bits));
    test::TestMachine machine(c.os);
    platform::SetProcessBitsForTesting(c.bits);
    // The result is 1 only for a 32-bit process on a 64-bit system; a 64-bit process on the same
    // win10-x64 machine gives 0.
    EXPECT_EQ(IsRunningOnWow64(), c.expected);
  }
}

TEST(Wow64Redirection, SwitchesTheThreadsRedirectionOffAndBack) {
  test::TestMachine machine("win7-x64-sp1");
  platform::SetProcessBitsForTesting(32);
  // Redirection has to be on at the start, or the check after disabling it would prove nothing.
  ASSERT_TRUE(platform::FsRedirectionActive());
  PVOID old = nullptr;
  ASSERT_TRUE(DisableWow64Redirection(&old));
  EXPECT_FALSE(platform::FsRedirectionActive());
  // Takes the value that the disable call stored in old, so the two calls belong together in this
  // order.
  ASSERT_TRUE(RevertWow64Redirection(old));
  EXPECT_TRUE(platform::FsRedirectionActive());
}

TEST(Wow64Redirection, DoesNothingWhereKernel32LacksTheFunctions) {
  test::TestMachine machine("winxp-x86");
  PVOID old = nullptr;
  EXPECT_FALSE(DisableWow64Redirection(&old));
  EXPECT_FALSE(RevertWow64Redirection(old));
}

}  // namespace
