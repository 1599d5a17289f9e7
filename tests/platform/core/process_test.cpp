/*
 * Checks what a process reports about itself: its image path, current folder and width. The tests
 * set these through platform calls and read them back mostly through the Windows functions, where
 * the return value on a short buffer matters.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "platform/last_error.h"
#include "tests/support/test_machine.h"

namespace {

TEST(Process, ModuleFileNameIsCutToTheBuffer) {
  test::TestMachine machine;
  platform::SetProcessImagePath(L"C:\\Program Files (x86)\\KVN\\kvpanel.exe");
  WCHAR full[MAX_PATH];
  // The length, 38, leaves out the terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, full, MAX_PATH), 38u);
  EXPECT_STREQ(full, L"C:\\Program Files (x86)\\KVN\\kvpanel.exe");

  WCHAR small[8];
  // Unlike GetCurrentDirectoryW, this call cuts the path to fit: seven characters and a terminator
  // fill the buffer, and the result is the buffer size, 8.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(small, L"C:\\Prog");
}

TEST(Process, CurrentDirectoryKeepsTheBackslashOnlyAtTheRoot) {
  test::TestMachine machine;
  WCHAR buffer[MAX_PATH];
  platform::SetCurrentFolder(L"C:\\");
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
  EXPECT_STREQ(buffer, L"C:\\");
  platform::SetCurrentFolder(L"C:\\Windows");
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 10u);
  EXPECT_STREQ(buffer, L"C:\\Windows");
  EXPECT_EQ(GetCurrentDirectoryW(4, buffer), 11u);  // too small: the size needed
}

TEST(Process, BitnessFollowsTheMachine) {
  {
    // The inner scope destroys this machine before the next one is built.
    test::TestMachine machine("win10-x64");
    EXPECT_EQ(platform::ProcessBits(), 64);  // test programs are host-native
    platform::SetProcessBitsForTesting(32);
    EXPECT_TRUE(platform::ProcessRunsUnderWow64());
  }
  test::TestMachine machine("win7-x86");
  EXPECT_EQ(platform::ProcessBits(), 32);
  EXPECT_FALSE(platform::ProcessRunsUnderWow64());
}

}  // namespace
