// Folder listings: NTFS order, wildcards, "." and "..", entry data, handles.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

class FindTest : public FilesTest {
 protected:
  void SetUp() override {
    // The base class builds the machine, and PutFile needs its drive, so this call has to come
    // first.
    FilesTest::SetUp();
    // The five bytes are the size that the entry-data test expects. The mixed case of these names
    // and the leading underscore are what the ordering and matching tests rely on.
    PutFile("Data/b.txt", "12345");
    PutFile("Data/A.ini");
    PutFile("Data/c.TXT");
    PutFile("Data/_x");
    // Writing a file one level down is what creates the Zeta folder.
    PutFile("Data/Zeta/inner");
  }

  // Every name a search returns, in order; empty with last-error kept when it fails.
  static std::vector<std::wstring> List(const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern, &data);
    // Returning before any other call leaves last-error as the failed search set it. A pattern
    // with no match therefore looks like an empty list to the caller.
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW already delivers the first entry, so the body runs once before FindNextFileW
    // is asked for more.
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileW(search, &data));
    // The end of the list has to be the reason the loop stopped. This is checked before FindClose,
    // which could change last-error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
  }
};

using Names = std::vector<std::wstring>;

TEST_F(FindTest, ListsInNtfsOrderWithWildcards) {
  // NTFS compares upcased names: '_' (0x5F) sorts after 'Z'.
  const std::pair<const wchar_t*, Names> cases[] = {
      {L"C:\\Data\\*", {L".", L"..", L"A.ini", L"b.txt", L"c.TXT", L"Zeta", L"_x"}},
      {L"C:\\data\\*.*", {L".", L"..", L"A.ini", L"b.txt", L"c.TXT", L"Zeta", L"_x"}},
      {L"C:\\Data\\*.txt", {L"b.txt", L"c.TXT"}},
      {L"C:\\Data\\?.INI", {L"A.ini"}},
      {L"C:\\Data\\*.", {L".", L"..", L"Zeta", L"_x"}},  // names without an extension
      {L"C:\\Data\\z*", {L"Zeta"}},
      {L"C:\\Data\\B.TXT", {L"b.txt"}},  // no wildcard: the entry itself, as stored
      {L"C:\\Data", {L"Data"}},
      {L"C:\\Data\\Zeta\\*", {L".", L"..", L"inner"}},
  };
  // The vectors are compared element by element, so a wrong order fails just as a missing name
  // does.
  for (const auto& [pattern, expected] : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern " << pattern);
    EXPECT_EQ(List(pattern), expected);
  }
}

TEST_F(FindTest, DosWildcardRules) {
  for (const char* name : {"a.txt.txt", "readme", "x.tx", "ab.c"}) PutFile(std::string("Wild/") + name);
  const std::pair<const wchar_t*, Names> cases[] = {
      {L"C:\\Wild\\*.txt", {L"a.txt.txt"}},           // the extension is what follows the last dot
      {L"C:\\Wild\\*.tx?", {L"a.txt.txt", L"x.tx"}},  // a trailing '?' may match nothing
      {L"C:\\Wild\\*.", {L".", L"..", L"readme"}},
      {L"C:\\Wild\\??.c", {L"ab.c"}},
      {L"C:\\Wild\\?.c", {}},
      {L"C:\\Wild\\*a*", {L"a.txt.txt", L"ab.c", L"readme"}},
  };
  for (const auto& [pattern, expected] : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern " << pattern);
    EXPECT_EQ(List(pattern), expected);
  }
}

TEST_F(FindTest, DriveRootHasNoDotEntries) {
  // The other folders list "." and ".." first, so a look at the front is enough for "."; the
  // checks below search the whole list, as the root's other entries are not fixed here.
  const Names names = List(L"C:\\*");
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.front(), L".");
  EXPECT_TRUE(std::find(names.begin(), names.end(), L"Data") != names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), L"..") == names.end());
}

TEST_F(FindTest, EntriesCarryAttributesSizesAndTimes) {
  const std::filesystem::path host = DriveC() / "Data" / "b.txt";
  // The two elements are access time and modification time; only the second is compared below, as
  // the last write time.
  const struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01 00:00:00 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\b.txt", FILE_ATTRIBUTE_READONLY));

  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(L"C:\\Data\\b.txt", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The full attribute value is compared: setting read-only from the Windows side still leaves the
  // archive bit reported.
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // FILETIME counts 100 ns steps from 1601, which lies 11644473600 seconds before the Unix epoch.
  // So (1577836800 + 11644473600) * 10000000 gives 132223104000000000. The two halves are joined
  // by shifting the high one up 32 bits.
  const uint64_t written =
      (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(written, 132223104000000000ull);
  FindClose(search);

  search = FindFirstFileW(L"C:\\Data\\Z*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // A folder reports the directory bit alone, without the archive bit that files carry, and a size
  // of zero.
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data.nFileSizeLow, 0u);
  FindClose(search);
}

TEST_F(FindTest, FailuresAndHandleMisuse) {
  struct Case {
    const wchar_t* pattern;
    DWORD error;
  };
  const Case cases[] = {
      {L"C:\\Data\\*.none", ERROR_FILE_NOT_FOUND},
      {L"C:\\Data\\missing.txt", ERROR_FILE_NOT_FOUND},
      {L"C:\\Nope\\*", ERROR_PATH_NOT_FOUND},
      {L"C:\\Data\\b.txt\\*", ERROR_DIRECTORY},
      {L"C:\\Data\\", ERROR_FILE_NOT_FOUND},
      {L"C:\\", ERROR_FILE_NOT_FOUND},
      {L"C:\\Da*a\\*", ERROR_INVALID_NAME},  // wildcards only in the last name
      {L"D:\\*", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern " << c.pattern);
    WIN32_FIND_DATAW data;
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(c.pattern, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }

  WIN32_FIND_DATAW data;
  // A pattern without wildcards has a single match, which this call already returns, so the next
  // step is at the end straight away.
  HANDLE search = FindFirstFileW(L"C:\\Data\\A.ini", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  // Asking again after the end gives the same answer; reaching the end does not close the handle.
  EXPECT_FALSE(FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  // Closing is good for one time only. The second call must recognise a handle that is no longer
  // open and report it.
  EXPECT_FALSE(FindClose(search));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FindTest, ListingIsASnapshot) {
  WIN32_FIND_DATAW data;
  // Two entries match, b.txt and c.TXT. The first is deleted before the second is asked for, which
  // is the moment a live directory walk could lose its place.
  HANDLE search = FindFirstFileW(L"C:\\Data\\*.txt", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // Deleting while walking, as uninstallers do, neither skips nor breaks the walk.
  Names seen{data.cFileName};
  ASSERT_TRUE(DeleteFileW((std::wstring(L"C:\\Data\\") + data.cFileName).c_str()));
  while (FindNextFileW(search, &data)) {
    seen.push_back(data.cFileName);
    EXPECT_TRUE(DeleteFileW((std::wstring(L"C:\\Data\\") + data.cFileName).c_str()));
  }
  FindClose(search);
  EXPECT_EQ(seen, (Names{L"b.txt", L"c.TXT"}));
}

}  // namespace
}  // namespace files_test
