// Windows paths onto drive_c/: the mapping table, relative paths, the
// current folder, case matching and the lexical full path.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

using PathMappingTest = FilesTest;

struct MappingCase {
  const wchar_t* windowsPath;
  const char* hostRelative;  // under drive_c/; nullptr when refused
  DWORD error;
};

TEST_F(PathMappingTest, MapsDriveCPathsAndRefusesTheRest) {
  // Names are resolved one by one after "." and ".." are worked out. In
  // C:\windows\newfolder\..\INF the missing newfolder cancels out, then "windows" and "INF" take
  // the stored spellings, giving Windows/inf. Climbing above the root is refused even when the
  // rest would lead back into the drive.
  const MappingCase cases[] = {
      {L"C:\\Windows\\System32", "Windows/System32", 0},
      {L"c:\\WINDOWS\\system32\\", "Windows/System32", 0},  // existing entries keep their case
      {L"C:/Windows//System32/./drivers", "Windows/System32/drivers", 0},
      {L"C:\\Windows\\NewFolder\\File.TXT", "Windows/NewFolder/File.TXT", 0},  // missing: as written
      {L"C:\\windows\\newfolder\\..\\INF", "Windows/inf", 0},
      {L"C:\\Program Files\\..\\Windows\\.\\", "Windows", 0},
      {L"C:\\", "", 0},
      {L"C:\\notes.txt. .", "notes.txt", 0},  // Windows drops trailing dots and spaces
      {L"\\\\?\\C:\\Windows", "Windows", 0},
      {L"C:\\..", nullptr, ERROR_ACCESS_DENIED},
      {L"C:\\Windows\\..\\..\\etc\\passwd", nullptr, ERROR_ACCESS_DENIED},
      {L"C:/../drive_c/Windows", nullptr, ERROR_ACCESS_DENIED},
      {L"D:\\Setup\\kvinstall.exe", nullptr, ERROR_PATH_NOT_FOUND},
      {L"\\\\server\\share\\file", nullptr, ERROR_PATH_NOT_FOUND},
      {L"\\\\.\\KvFilt", nullptr, ERROR_PATH_NOT_FOUND},
      {L"", nullptr, ERROR_PATH_NOT_FOUND},
      {L"C:\\bad<name", nullptr, ERROR_INVALID_NAME},
      {L"C:\\dir>\\x", nullptr, ERROR_INVALID_NAME},
      {L"C:\\a\"b", nullptr, ERROR_INVALID_NAME},
      {L"C:\\a|b", nullptr, ERROR_INVALID_NAME},
      {L"C:\\file.txt:stream", nullptr, ERROR_INVALID_NAME},
      {L"C:\\what?", nullptr, ERROR_INVALID_NAME},
      {L"C:\\*.ini", nullptr, ERROR_INVALID_NAME},
      {L"C:\\tab\there", nullptr, ERROR_INVALID_NAME},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << c.windowsPath);
    // Refused rows compare last-error, so it is cleared to keep one row's code from passing for
    // the next.
    SetLastError(0);
    const std::optional<std::filesystem::path> host = platform::HostPath(c.windowsPath);
    if (c.hostRelative) {
      ASSERT_TRUE(host.has_value());
      // The root row has an empty relative path. Appending that to the drive folder would add a
      // trailing separator and make the paths unequal, so the drive folder itself is expected
      // there.
      EXPECT_EQ(host->lexically_normal(), *c.hostRelative ? DriveC() / c.hostRelative : DriveC());
    } else {
      EXPECT_FALSE(host.has_value());
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST_F(PathMappingTest, RefusalNamesThePathAndTheReason) {
  EXPECT_FALSE(platform::HostPath(L"C:\\Users\\..\\..\\..\\root"));
  // The message quotes the path as the caller wrote it, with its ".." parts, not a normalised
  // form.
  EXPECT_NE(platform::PathError().find("C:\\Users\\..\\..\\..\\root"), std::string::npos);
  EXPECT_NE(platform::PathError().find("out of drive C:"), std::string::npos);
  // A second refusal for another reason has to replace the text of the first.
  EXPECT_FALSE(platform::HostPath(L"E:\\x"));
  EXPECT_NE(platform::PathError().find("only drive C:"), std::string::npos);
}

TEST_F(PathMappingTest, ExactCaseWinsAndOtherScriptsMatchIgnoringCase) {
  // These two folders differ only in case, which needs a case-sensitive host. Ignoring case,
  // either would match both requests, so an exact match has to be preferred.
  PutFile("Data/file");
  PutFile("DATA/file");
  PutFile("Ünïcode/Папка/Файл.ini");
  EXPECT_EQ(*platform::HostPath(L"C:\\DATA\\file"), DriveC() / "DATA/file");
  EXPECT_EQ(*platform::HostPath(L"C:\\Data\\file"), DriveC() / "Data/file");
  // Upper and lower case are swapped in Latin letters with diacritics and in Cyrillic, so folding
  // ASCII alone would not find this file.
  EXPECT_EQ(*platform::HostPath(L"C:\\üNÏCODE\\папка\\ФАЙЛ.INI"), DriveC() / "Ünïcode/Папка/Файл.ini");
  // A missing name below a matched folder keeps the caller's spelling.
  EXPECT_EQ(*platform::HostPath(L"C:\\ünïcode\\ПАПКА\\New.ini"), DriveC() / "Ünïcode/Папка/New.ini");
}

TEST_F(PathMappingTest, RelativePathsFollowTheCurrentFolder) {
  ASSERT_TRUE(SetCurrentDirectoryW(L"c:\\windows\\SYSTEM32"));
  wchar_t current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  // Only the drive letter is changed to upper case; the folders keep the caller's spelling.
  // Mapping to the host still finds the stored names, as the rows below show.
  EXPECT_STREQ(current, L"C:\\windows\\SYSTEM32");

  // A leading slash of either kind starts at the root of the drive, while "C:drivers" without one
  // continues from the current folder. The expected System32 paths also depend on the fixture's
  // default process not being redirected, since no width is set here.
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"drivers", "Windows/System32/drivers"},
      {L".\\drivers\\..\\x.dll", "Windows/System32/x.dll"},
      {L"..\\INF", "Windows/inf"},
      {L"\\Users", "Users"},
      {L"C:drivers", "Windows/System32/drivers"},
      {L"/Windows", "Windows"},
  };
  for (const auto& [windowsPath, hostRelative] : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << windowsPath);
    const std::optional<std::filesystem::path> host = platform::HostPath(windowsPath);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->lexically_normal(), (DriveC() / hostRelative).lexically_normal());
  }
  // The current folder is two levels deep, so two ".." reach the root and the third would leave
  // the drive.
  EXPECT_FALSE(platform::HostPath(L"..\\..\\..\\outside"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(PathMappingTest, SetCurrentDirectoryNeedsAnExistingFolder) {
  PutFile("Data/file.txt");
  SetLastError(0);
  EXPECT_FALSE(SetCurrentDirectoryW(L"C:\\Missing"));
  // As with searches, the code tells a missing last name from a missing parent: Missing itself is
  // FILE_NOT_FOUND, Missing\Deeper is PATH_NOT_FOUND.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectoryW(L"C:\\Missing\\Deeper"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectoryW(L"C:\\Data\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(SetCurrentDirectoryW(L"D:\\"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_STREQ(current, L"C:\\");
  // The relative name is resolved from C:\, and the trailing backslash is not kept in the stored
  // folder.
  ASSERT_TRUE(SetCurrentDirectoryW(L"Data\\"));
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_STREQ(current, L"C:\\Data");
}

TEST_F(PathMappingTest, UnixFormNamesHostFilesDirectly) {
  // After this prefix the rest is a host path from the root, outside drive_c, with backslashes
  // turned into slashes.
  EXPECT_EQ(*platform::HostPath(L"\\\\?\\unix\\tmp\\Some File.txt"), "/tmp/Some File.txt");
  // The form a process gets for its own image: host separators after the prefix.
  EXPECT_EQ(*platform::HostPath(L"\\\\?\\unix\\/opt/kv/../bin/tool"), "/opt/bin/tool");
  // The prefix itself is matched without regard to case, but the names after it are passed through
  // unchanged.
  EXPECT_EQ(*platform::HostPath(L"\\\\?\\UNIX\\home\\Case\\Kept"), "/home/Case/Kept");

  const std::filesystem::path inside = DriveC() / "Program Files" / "KVN" / "kvpanel.exe";
  // The reverse direction uses a drive C: path for anything below drive_c and falls back to the
  // unix form for other host paths.
  EXPECT_EQ(platform::WindowsPathOf(inside), L"C:\\Program Files\\KVN\\kvpanel.exe");
  EXPECT_EQ(platform::WindowsPathOf(DriveC()), L"C:\\");
  EXPECT_EQ(platform::WindowsPathOf("/usr/share/doc"), L"\\\\?\\unix\\usr\\share\\doc");
  // Both forms must survive the round trip, so a path handed out by WindowsPathOf can be given
  // back to HostPath.
  for (const std::filesystem::path& host : {inside, std::filesystem::path("/usr/share/doc")}) {
    EXPECT_EQ(*platform::HostPath(platform::WindowsPathOf(host)), host);
  }
}

TEST_F(PathMappingTest, FullWindowsPathNormalisesWithoutRedirecting) {
  // A 32-bit process on the default 64-bit machine would be redirected by HostPath. The result
  // must still say system32, since redirection belongs to file access and not to the name.
  platform::SetProcessBitsForTesting(32);
  EXPECT_EQ(*platform::FullWindowsPath(L"c:/windows/./system32//x.dll"), L"C:\\windows\\system32\\x.dll");
  // A trailing backslash survives normalisation.
  EXPECT_EQ(*platform::FullWindowsPath(L"C:\\Data\\"), L"C:\\Data\\");
  // Climbing above the root is an error here, whereas GetFullPathNameW in the next test simply
  // stops at the root.
  EXPECT_FALSE(platform::FullWindowsPath(L"C:\\..\\x"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(PathMappingTest, GetFullPathNameFollowsTheWindowsBufferRules) {
  struct Case {
    const wchar_t* input;
    const wchar_t* full;
    const wchar_t* filePart;  // nullptr: none
  };
  // The first row is relative and is completed from this folder; so is the bare file name used for
  // the buffer checks at the end.
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\Windows"));
  const Case cases[] = {
      {L"system32\\drivers\\kvfilt.sys", L"C:\\Windows\\system32\\drivers\\kvfilt.sys", L"kvfilt.sys"},
      {L"D:\\a\\..\\b", L"D:\\b", L"b"},   // purely lexical: any drive
      {L"C:\\..\\..\\x", L"C:\\x", L"x"},  // ".." stops at the root
      {L"C:\\Data\\", L"C:\\Data\\", nullptr},
      {L"\\\\server\\share\\a\\..\\b", L"\\\\server\\share\\b", L"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << c.input);
    wchar_t buffer[MAX_PATH];
    // The pointer starts out non-null, so finding nullptr after a path that ends in a backslash
    // proves that the call cleared it.
    wchar_t* filePart = buffer;
    const DWORD length = GetFullPathNameW(c.input, MAX_PATH, buffer, &filePart);
    EXPECT_EQ(length, std::wcslen(c.full));
    EXPECT_STREQ(buffer, c.full);
    if (c.filePart) {
      EXPECT_STREQ(filePart, c.filePart);
    } else {
      EXPECT_EQ(filePart, nullptr);
    }
  }
  // The full path has 22 characters. Sizes 4, 0 and 22 are all too small and return 23, the size
  // needed with the NUL; size 23 fits and returns 22.
  const std::wstring full = L"C:\\Windows\\kvpanel.ini";
  wchar_t small[4] = L"xyz";
  EXPECT_EQ(GetFullPathNameW(L"kvpanel.ini", 4, small, nullptr), full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(L"kvpanel.ini", 0, nullptr, nullptr), full.size() + 1);
  std::vector<wchar_t> exact(full.size());
  EXPECT_EQ(GetFullPathNameW(L"kvpanel.ini", exact.size(), exact.data(), nullptr), full.size() + 1);
  std::vector<wchar_t> fits(full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(L"kvpanel.ini", fits.size(), fits.data(), nullptr), full.size());
  // The vector also holds the NUL, so the string is built from the pointer and ends there.
  EXPECT_EQ(std::wstring(fits.data()), full);
}

}  // namespace
}  // namespace files_test
