// Special folders and system folders per Windows layout and process width.
#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

using KnownFoldersTest = FilesTest;

// The existence test below runs through this list, so an id added here must resolve to a real
// folder on each of the machines named there.
constexpr int kPackageCsidls[] = {
    CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_SYSTEM,          CSIDL_SYSTEMX86,
    CSIDL_WINDOWS,       CSIDL_COMMON_APPDATA,   CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_PROGRAMS,      CSIDL_DESKTOPDIRECTORY, CSIDL_APPDATA,         CSIDL_LOCAL_APPDATA,
    CSIDL_PROFILE};

struct FolderCase {
  const char* os;
  int bits;
  int csidl;
  const wchar_t* path;
};

TEST_F(KnownFoldersTest, FolderPathsFollowLayoutAndBitness) {
  // Layout and width act separately. On 64-bit Windows, CSIDL_PROGRAM_FILES gives "Program Files
  // (x86)" to a 32-bit process and "Program Files" to a 64-bit one; on 32-bit Windows even the X86
  // id gives plain "Program Files".
  const FolderCase cases[] = {
      {"win7-x64-sp1", 32, CSIDL_PROGRAM_FILES, L"C:\\Program Files (x86)"},
      {"win7-x64-sp1", 64, CSIDL_PROGRAM_FILES, L"C:\\Program Files"},
      {"win7-x64-sp1", 64, CSIDL_PROGRAM_FILESX86, L"C:\\Program Files (x86)"},
      {"win7-x86", 32, CSIDL_PROGRAM_FILESX86, L"C:\\Program Files"},
      {"win10-x64", 32, CSIDL_SYSTEM, L"C:\\Windows\\System32"},  // redirection happens on access
      {"win10-x64", 32, CSIDL_SYSTEMX86, L"C:\\Windows\\SysWOW64"},
      {"win7-x86", 32, CSIDL_SYSTEMX86, L"C:\\Windows\\System32"},
      {"win2000-x86", 32, CSIDL_WINDOWS, L"C:\\WINNT"},
      {"winxp-x86", 32, CSIDL_APPDATA, L"C:\\Documents and Settings\\User\\Application Data"},
      {"winxp-x86", 32, CSIDL_COMMON_APPDATA, L"C:\\Documents and Settings\\All Users\\Application Data"},
      {"winxp-x86", 32, CSIDL_COMMON_PROGRAMS,
       L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
      {"win10-x64", 32, CSIDL_COMMON_APPDATA, L"C:\\ProgramData"},
      {"win10-x64", 32, CSIDL_PROGRAMS,
       L"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"win10-x64", 32, CSIDL_COMMON_DESKTOPDIRECTORY, L"C:\\Users\\Public\\Desktop"},
      {"win10-x64", 32, CSIDL_LOCAL_APPDATA, L"C:\\Users\\User\\AppData\\Local"},
      {"win10-x64", 64, CSIDL_DESKTOPDIRECTORY, L"C:\\Users\\User\\Desktop"},
      {"win10-x64", 64, CSIDL_PROFILE, L"C:\\Users\\User"},
  };
  for (const FolderCase& c : cases) {
    // std::hex stays in force for what follows it, so it comes after the width, which should print
    // as decimal 32 or 64.
    SCOPED_TRACE(::testing::Message() << c.os << " " << c.bits << "-bit csidl 0x" << std::hex << c.csidl);
    // Each row replaces the machine that SetUp built; the old one is destroyed before the new one
    // is constructed.
    UseMachine(c.os);
    platform::SetProcessBitsForTesting(c.bits);
    // The buffer starts with recognisable text, so a call that reports success without writing a
    // path fails the comparison.
    wchar_t path[MAX_PATH] = L"garbage";
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, 0, path), S_OK);
    EXPECT_STREQ(path, c.path);
  }
}

TEST_F(KnownFoldersTest, EveryFolderThePackageUsesExistsOnAFreshMachine) {
  // Four machines, two widths and thirteen ids give 104 combinations. Both widths are tried on the
  // 32-bit machines too.
  for (const char* os : {"winxp-x86", "win7-x86", "win7-x64-sp1", "win10-x64"}) {
    UseMachine(os);
    for (int bits : {32, 64}) {
      platform::SetProcessBitsForTesting(bits);
      for (int csidl : kPackageCsidls) {
        SCOPED_TRACE(::testing::Message() << os << " " << bits << "-bit csidl 0x" << std::hex << csidl);
        wchar_t path[MAX_PATH];
        // No creation is asked for in either call, so success means the folder was already there.
        // The older function is checked alongside because it reports through a BOOL instead of an
        // HRESULT.
        EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path), S_OK);
        EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE));
      }
    }
  }
}

TEST_F(KnownFoldersTest, MissingFolderIsReportedOrCreated) {
  std::filesystem::remove_all(DriveC() / "Users" / "User" / "Desktop");
  wchar_t path[MAX_PATH];
  // Without flags the function checks that the folder exists. The error comes back as an HRESULT
  // wrapped around the Win32 code.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_STREQ(path, L"C:\\Users\\User\\Desktop");  // filled in all the same
  // DONT_VERIFY skips the existence check, so the same missing folder now succeeds.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path),
            S_OK);
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));

  // The parent goes as well, so creating the public desktop has to make two levels, Public and
  // then Desktop.
  std::filesystem::remove_all(DriveC() / "Users" / "Public");
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0, path),
            S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "Users" / "Public" / "Desktop"));
  // The last argument asks for creation. The user's desktop has been missing since the start of
  // the test, because the calls in between did not create it.
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, TRUE));
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "Users" / "User" / "Desktop"));

  // An id that names no folder and a null output buffer are both refused as invalid arguments.
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7f, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(KnownFoldersTest, SystemFoldersPerMachineAndProcessWidth) {
  struct Case {
    const char* os;
    int bits;
    const wchar_t* windows;
    const wchar_t* system;
    const wchar_t* wow64;  // nullptr: not implemented on that machine
  };
  const Case cases[] = {
      {"win10-x64", 32, L"C:\\Windows", L"C:\\Windows\\System32", L"C:\\Windows\\SysWOW64"},
      {"win10-x64", 64, L"C:\\Windows", L"C:\\Windows\\System32", L"C:\\Windows\\SysWOW64"},
      {"win7-x86", 32, L"C:\\Windows", L"C:\\Windows\\System32", nullptr},
      {"win2000-x86", 32, L"C:\\WINNT", L"C:\\WINNT\\System32", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.os << " " << c.bits << "-bit");
    UseMachine(c.os);
    platform::SetProcessBitsForTesting(c.bits);
    wchar_t buffer[MAX_PATH];
    // On success the result is the length without the terminating NUL, for example 10 for
    // C:\Windows.
    EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), std::wcslen(c.windows));
    EXPECT_STREQ(buffer, c.windows);
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), std::wcslen(c.system));
    EXPECT_STREQ(buffer, c.system);
    // The rows without a WOW64 folder check last-error after the next call, so an earlier value
    // must not remain.
    SetLastError(0);
    const UINT wow64 = GetSystemWow64DirectoryW(buffer, MAX_PATH);
    if (c.wow64) {
      EXPECT_EQ(wow64, std::wcslen(c.wow64));
      EXPECT_STREQ(buffer, c.wow64);
    } else {
      // A 32-bit Windows answers with length 0 and its own error code rather than with an empty or
      // guessed path.
      EXPECT_EQ(wow64, 0u);
      EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
    }
  }
}

TEST_F(KnownFoldersTest, SystemFolderBufferRules) {
  // The path has 19 characters, so 20 are needed with the NUL. A buffer that is too small returns
  // 20, the size to allocate; one that fits returns 19, the length written. Callers tell the two
  // apart by comparing the result with the size they passed.
  const std::wstring system = L"C:\\Windows\\System32";
  wchar_t tooSmall[8] = L"unused";
  EXPECT_EQ(GetSystemDirectoryW(tooSmall, 8), system.size() + 1);
  // A refused call writes nothing, not even a shortened path.
  EXPECT_STREQ(tooSmall, L"unused");
  // This is the boundary case: all 19 characters would fit but the NUL would not, and that still
  // counts as too small.
  std::vector<wchar_t> noRoomForNul(system.size());
  EXPECT_EQ(GetSystemDirectoryW(noRoomForNul.data(), noRoomForNul.size()), system.size() + 1);
  std::vector<wchar_t> exact(system.size() + 1);
  EXPECT_EQ(GetSystemDirectoryW(exact.data(), exact.size()), system.size());
  // A null buffer with size 0 is a plain size query: 10 characters plus the NUL make 11.
  EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), std::wcslen(L"C:\\Windows") + 1);
}

}  // namespace
}  // namespace files_test
