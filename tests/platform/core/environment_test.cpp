/*
 * Checks what a program learns about its surroundings: environment variables, Windows version,
 * WOW64 state and screen size. Each test builds a TestMachine first, because the answers derive
 * from its specification, and then sets the process width where the answer depends on it.
 * Variables are read through the small Variable helper, except where buffer sizes and return
 * values are themselves under test.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include "platform/last_error.h"
#include "platform/process.h"
#include "tests/support/test_machine.h"

namespace {

std::wstring Variable(const wchar_t* name) { return platform::EnvironmentVariable(name); }

TEST(Environment, VariablesFollowTheMachineAndTheProcessWidth) {
  test::TestMachine machine("win7-x64-sp1");
  platform::SetProcessBitsForTesting(32);
  EXPECT_EQ(Variable(L"APPDATA"), L"C:\\Users\\User\\AppData\\Roaming");
  EXPECT_EQ(Variable(L"appdata"), L"C:\\Users\\User\\AppData\\Roaming");  // names ignore case
  EXPECT_EQ(Variable(L"USERPROFILE"), L"C:\\Users\\User");
  // A 32-bit process on 64-bit Windows sees the x86 folder under the plain name and finds the
  // native one through ProgramW6432.
  EXPECT_EQ(Variable(L"ProgramFiles"), L"C:\\Program Files (x86)");
  EXPECT_EQ(Variable(L"ProgramW6432"), L"C:\\Program Files");
  EXPECT_EQ(Variable(L"PROCESSOR_ARCHITECTURE"), L"x86");
  EXPECT_EQ(Variable(L"PROCESSOR_ARCHITEW6432"), L"AMD64");

  platform::SetProcessBitsForTesting(64);
  EXPECT_EQ(Variable(L"ProgramFiles"), L"C:\\Program Files");
  // PROCESSOR_ARCHITEW6432 exists only under WOW64, so at 64 bits the lookup gives an empty
  // string.
  EXPECT_EQ(Variable(L"PROCESSOR_ARCHITEW6432"), L"");
}

TEST(Environment, XpUsesDocumentsAndSettings) {
  test::TestMachine machine("winxp-x86");
  EXPECT_EQ(Variable(L"APPDATA"), L"C:\\Documents and Settings\\User\\Application Data");
  EXPECT_EQ(Variable(L"ALLUSERSPROFILE"), L"C:\\Documents and Settings\\All Users");
  EXPECT_EQ(Variable(L"ProgramFiles(x86)"), L"");
  EXPECT_EQ(Variable(L"windir"), L"C:\\WINDOWS");
}

TEST(Environment, BufferSizesAndMissingNamesAsWindows) {
  test::TestMachine machine("win10-x64");
  const std::wstring userProfile = L"C:\\Users\\User";
  WCHAR small[4];
  // The path has 13 characters. A buffer that is too small returns the size needed with the
  // terminator, 14, while a successful call returns 13 without it.
  EXPECT_EQ(GetEnvironmentVariableW(L"USERPROFILE", small, 4), userProfile.size() + 1);
  WCHAR exact[14];
  EXPECT_EQ(GetEnvironmentVariableW(L"USERPROFILE", exact, 14), userProfile.size());
  EXPECT_EQ(std::wstring(exact), userProfile);

  // Clearing the error first shows that the failed lookup set it.
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(L"NO_SUCH_THING", exact, 14), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(Environment, SetOverridesAndDeletes) {
  test::TestMachine machine("win10-x64");
  ASSERT_TRUE(SetEnvironmentVariableW(L"KV_TEST", L"one"));
  EXPECT_EQ(Variable(L"kv_test"), L"one");
  // A null value deletes the variable, even one that the machine supplied rather than the program.
  ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", nullptr));
  EXPECT_EQ(Variable(L"APPDATA"), L"");
  // The equals sign separates name from value in an environment block, so a name may not contain
  // it.
  EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Environment, ExpandKeepsUnknownNames) {
  test::TestMachine machine("win10-x64");
  WCHAR out[128];
  // The percent sign after 100 pairs with the one before USERNAME and encloses the unknown name
  // ";". That text is kept, and its closing sign must still be able to open %USERNAME%, or the
  // last variable would stay unexpanded.
  const DWORD needed = ExpandEnvironmentStringsW(L"%SystemRoot%\\x;%NOPE%;100%;%USERNAME%", out, 128);
  EXPECT_EQ(std::wstring(out), L"C:\\Windows\\x;%NOPE%;100%;User");
  EXPECT_EQ(needed, std::wstring(out).size() + 1);
  // C:\Windows has 10 characters, and the terminator makes 11.
  EXPECT_EQ(ExpandEnvironmentStringsW(L"%SystemRoot%", out, 3), 11u);  // too small: size needed
}

TEST(Environment, VersionRecordAndWow64ComeFromTheMachine) {
  // The wow64 column is TRUE only for a 32-bit process on a 64-bit machine. The version columns do
  // not change with the process width.
  struct Case {
    const char* os;
    int bits;
    DWORD major, minor, build;
    WORD servicePack;
    BOOL wow64;
  };
  const Case cases[] = {
      {"win10-x64", 32, 10, 0, 19045, 0, TRUE},  {"win10-x64", 64, 10, 0, 19045, 0, FALSE},
      {"win7-x64-sp1", 32, 6, 1, 7601, 1, TRUE}, {"win7-x86", 32, 6, 1, 7601, 1, FALSE},
      {"win7-x86", 64, 6, 1, 7601, 1, FALSE},  // a 32-bit machine runs nothing else
      {"winxp-x86", 32, 5, 1, 2600, 3, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + "/" + std::to_string(c.bits));
    test::TestMachine machine(c.os);
    platform::SetProcessBitsForTesting(c.bits);
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = kOsVersionInfoExWSize;
    ASSERT_EQ(RtlGetVersion(&info), STATUS_SUCCESS);
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);
    EXPECT_EQ(info.dwBuildNumber, c.build);
    EXPECT_EQ(info.wServicePackMajor, c.servicePack);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // Starting from -1, which is neither TRUE nor FALSE, shows that the call really wrote its
    // answer.
    BOOL wow64 = -1;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_EQ(wow64, c.wow64);
  }
}

TEST(Environment, BadArgumentsAreRefused) {
  test::TestMachine machine("win10-x64");
  OSVERSIONINFOEXW info{};
  // The size field tells the callee which structure it was given, and 100 bytes is smaller than
  // either version structure.
  info.dwOSVersionInfoSize = 100;
  EXPECT_EQ(RtlGetVersion(&info), STATUS_INVALID_PARAMETER);
  BOOL wow64 = FALSE;
  EXPECT_FALSE(IsWow64Process(reinterpret_cast<HANDLE>(1234), &wow64));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Environment, ScreenMetrics) {
  // The preset is copied and changed before the machine is built, so the metrics must come from
  // the specification and not from the host's screen.
  auto spec = *platform::OsPreset("win10-x64");
  spec.screenWidth = 1366;
  spec.screenHeight = 768;
  spec.dpi = 144;
  test::TestMachine machine(spec);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1366);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(platform::ScreenDpi(), 144);
}

}  // namespace
