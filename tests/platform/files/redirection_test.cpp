// WOW64 file-system redirection: who is redirected, the exempt folders,
// Sysnative, and switching it off per thread.
#include <thread>

#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

using RedirectionTest = FilesTest;

struct RedirectCase {
  const char* os;
  int bits;
  const wchar_t* windowsPath;
  const char* hostRelative;
};

TEST_F(RedirectionTest, SystemPathsPerMachineAndProcessWidth) {
  // Rows that differ in one thing show each rule. For a 32-bit process on 64-bit Windows,
  // drivers\KvFilt.sys goes to SysWOW64 but drivers\etc\hosts stays in System32; DriverStore is
  // exempt on win10 and not on vista. A folder named System32 outside the Windows folder is left
  // alone.
  const RedirectCase cases[] = {
      {"win10-x64", 32, L"C:\\Windows\\System32\\kvsdk.dll", "Windows/SysWOW64/kvsdk.dll"},
      {"win10-x64", 32, L"c:\\WINDOWS\\system32", "Windows/SysWOW64"},
      {"win10-x64", 32, L"C:\\Windows\\System32\\drivers\\KvFilt.sys", "Windows/SysWOW64/drivers/KvFilt.sys"},
      {"win10-x64", 32, L"C:\\Windows\\System32\\drivers\\etc\\hosts", "Windows/System32/drivers/etc/hosts"},
      {"win10-x64", 32, L"C:\\Windows\\System32\\spool\\x", "Windows/System32/spool/x"},
      {"win10-x64", 32, L"C:\\Windows\\System32\\DriverStore\\x", "Windows/System32/DriverStore/x"},
      {"vista-x64", 32, L"C:\\Windows\\System32\\DriverStore\\x", "Windows/SysWOW64/DriverStore/x"},
      {"win10-x64", 32, L"C:\\Windows\\Sysnative\\pnputil.exe", "Windows/System32/pnputil.exe"},
      {"win10-x64", 32, L"C:\\Windows\\SysWOW64\\x.dll", "Windows/SysWOW64/x.dll"},
      {"win10-x64", 32, L"C:\\Other\\System32\\x.dll", "Other/System32/x.dll"},
      {"win10-x64", 64, L"C:\\Windows\\System32\\x.dll", "Windows/System32/x.dll"},
      {"win10-x64", 64, L"C:\\Windows\\Sysnative\\x.dll",
       "Windows/Sysnative/x.dll"},  // a 64-bit process has none
      {"win7-x86", 32, L"C:\\Windows\\System32\\x.dll", "Windows/System32/x.dll"},
      {"win7-x86", 32, L"C:\\Windows\\Sysnative\\x.dll", "Windows/Sysnative/x.dll"},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.os << " " << c.bits << "-bit " << c.windowsPath);
    UseMachine(c.os);
    platform::SetProcessBitsForTesting(c.bits);
    const std::optional<std::filesystem::path> host = platform::HostPath(c.windowsPath);
    ASSERT_TRUE(host);
    // Both sides are normalised so that only the location counts. The files need not exist, as
    // nothing here opens them.
    EXPECT_EQ(host->lexically_normal(), (DriveC() / c.hostRelative).lexically_normal());
  }
}

TEST_F(RedirectionTest, FileOperationsGoWhereTheProcessIsRedirected) {
  // The width is set before any path is used, because the mapping depends on it.
  platform::SetProcessBitsForTesting(32);
  ASSERT_TRUE(platform::ReplaceFileContents(L"C:\\Windows\\System32\\kvsdk.dll", "32-bit"));
  EXPECT_TRUE(std::filesystem::exists(DriveC() / "Windows" / "SysWOW64" / "kvsdk.dll"));
  // The absence is checked as well, so a copy written to both folders would fail.
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "Windows" / "System32" / "kvsdk.dll"));

  WIN32_FIND_DATAW data;
  // The file exists only in SysWOW64, so finding it through the System32 path shows that searches
  // are mapped the same way as writes.
  HANDLE search = FindFirstFileW(L"C:\\Windows\\System32\\kv*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, L"kvsdk.dll");
  FindClose(search);
}

TEST_F(RedirectionTest, SwitchingOffAffectsOnlyTheCallingThread) {
  platform::SetProcessBitsForTesting(32);
  const std::filesystem::path native = DriveC() / "Windows" / "System32" / "x.dll";
  const std::filesystem::path wow = DriveC() / "Windows" / "SysWOW64" / "x.dll";
  // The lambda maps the path anew on each call, so its answer reflects the switch of whichever
  // thread runs it.
  const auto mapped = [] { return *platform::HostPath(L"C:\\Windows\\System32\\x.dll"); };

  PVOID outer = nullptr;
  // The previous state is stored in the variable passed in and has to be kept for the matching
  // revert.
  ASSERT_TRUE(Wow64DisableWow64FsRedirection(&outer));
  EXPECT_FALSE(platform::FsRedirectionActive());
  EXPECT_EQ(mapped(), native);
  std::filesystem::path seenByOtherThread;
  // The thread starts while redirection is off here and still sees SysWOW64, so the switch is not
  // inherited. Joining at once makes its result ready to read on the next line.
  std::thread([&] { seenByOtherThread = mapped(); }).join();
  EXPECT_EQ(seenByOtherThread, wow);

  // Nested switching restores the state each call found.
  PVOID inner = nullptr;
  ASSERT_TRUE(Wow64DisableWow64FsRedirection(&inner));
  // The inner value records that redirection was already off, so this revert leaves it off. Only
  // the outer value turns it back on, which is why reverts must run in the reverse order of the
  // disables.
  ASSERT_TRUE(Wow64RevertWow64FsRedirection(inner));
  EXPECT_EQ(mapped(), native);
  ASSERT_TRUE(Wow64RevertWow64FsRedirection(outer));
  EXPECT_TRUE(platform::FsRedirectionActive());
  EXPECT_EQ(mapped(), wow);
}

TEST_F(RedirectionTest, SwitchIsRefusedWhereThereIsNoRedirection) {
  // The two pairs lack redirection for different reasons: the first process is 64-bit, and the
  // second machine has no WOW64 at all.
  for (const auto& [os, bits] : {std::pair{"win10-x64", 64}, std::pair{"win7-x86", 32}}) {
    SCOPED_TRACE(::testing::Message() << os << " " << bits << "-bit");
    UseMachine(os);
    platform::SetProcessBitsForTesting(bits);
    PVOID old = nullptr;
    SetLastError(0);
    EXPECT_FALSE(Wow64DisableWow64FsRedirection(&old));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    // Both calls fail with the same code, so without this reset the revert check could pass on the
    // value left by the disable.
    SetLastError(0);
    EXPECT_FALSE(Wow64RevertWow64FsRedirection(old));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(platform::FsRedirectionActive());
  }
}

}  // namespace
}  // namespace files_test
