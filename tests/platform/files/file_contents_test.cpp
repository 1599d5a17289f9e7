// ReadWholeFile and ReplaceFileContents, the conveniences profiles build on.
#include <atomic>
#include <thread>

#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

using FileContentsTest = FilesTest;

// The file is created from the host side and then overwritten through a path whose folders and
// name differ in case. The write has to resolve to the stored entry rather than create a second
// one, which a case-sensitive host would allow.
TEST_F(FileContentsTest, RoundTripsBytesIntoTheExistingEntry) {
  const std::filesystem::path host = PutFile("Program Files (x86)/KVN/Skin/Blue/SkinSetting.ini", "old");
  // The explicit length matters because the text holds NUL bytes: two lead bytes plus eight
  // characters of two bytes each make 18. Built from the literal alone, the string would end after
  // "[" with 3 bytes.
  const std::string bytes("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0", 18);
  ASSERT_TRUE(
      platform::ReplaceFileContents(L"C:\\PROGRAM FILES (X86)\\kvn\\skin\\BLUE\\skinsetting.ini", bytes));
  EXPECT_EQ(HostRead(host), bytes);
  // An exact listing catches both a twin entry spelled like the caller's path and a temporary file
  // left behind by the replacement.
  EXPECT_EQ(HostNames(host.parent_path()), std::vector<std::string>{"SkinSetting.ini"});
  EXPECT_EQ(platform::ReadWholeFile(L"C:\\Program Files (x86)\\KVN\\Skin\\Blue\\SkinSetting.ini"), bytes);

  // Empty contents create a missing file as well. The read returns an optional, so comparing with
  // "" passes only for a successful read of nothing, not for a failed one.
  ASSERT_TRUE(platform::ReplaceFileContents(L"C:\\Program Files (x86)\\KVN\\New.ini", ""));
  EXPECT_EQ(platform::ReadWholeFile(L"C:\\Program Files (x86)\\KVN\\New.ini"), "");
  EXPECT_TRUE(std::filesystem::exists(DriveC() / "Program Files (x86)" / "KVN" / "New.ini"));
}

TEST_F(FileContentsTest, RewriteKeepsHiddenAndSystem) {
  PutFile("Data/state.dat", "1");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\state.dat", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(platform::ReplaceFileContents(L"C:\\Data\\state.dat", "2"));
  // The comparison is exact: the archive bit is reported although the call above did not pass it,
  // and the rewrite must not lose the other two.
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\state.dat"),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(platform::ReadWholeFile(L"C:\\Data\\state.dat"), "2");
}

TEST_F(FileContentsTest, RefusalsLeaveTheDiskAsItWas) {
  const std::filesystem::path locked = PutFile("Data/locked.ini", "keep");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\locked.ini", FILE_ATTRIBUTE_READONLY));
  struct Case {
    const wchar_t* path;
    DWORD error;
  };
  // One row for each way to be refused: a read-only file, a folder as target, a missing parent, a
  // file used as a parent, a climb above the root and a forbidden character.
  const Case cases[] = {
      {L"C:\\Data\\locked.ini", ERROR_ACCESS_DENIED},  {L"C:\\Data", ERROR_ACCESS_DENIED},
      {L"C:\\Missing\\new.ini", ERROR_PATH_NOT_FOUND}, {L"C:\\Data\\locked.ini\\x", ERROR_PATH_NOT_FOUND},
      {L"C:\\..\\escape.ini", ERROR_ACCESS_DENIED},    {L"C:\\Data\\bad?.ini", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << c.path);
    // Clearing last-error keeps a code left by the previous row from satisfying this one.
    SetLastError(0);
    EXPECT_FALSE(platform::ReplaceFileContents(c.path, "new"));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(HostRead(locked), "keep");
  EXPECT_EQ(HostNames(DriveC() / "Data"), std::vector<std::string>{"locked.ini"});
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "Missing"));
}

TEST_F(FileContentsTest, ReadFailures) {
  PutFile("Data/file.txt");
  const std::pair<const wchar_t*, DWORD> cases[] = {
      {L"C:\\Data\\missing.txt", ERROR_FILE_NOT_FOUND},
      {L"C:\\Missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {L"C:\\Data", ERROR_ACCESS_DENIED},
      {L"Z:\\file.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << path);
    SetLastError(0);
    // This tests whether the optional holds a value, so even an empty string would count as a
    // successful read here.
    EXPECT_FALSE(platform::ReadWholeFile(path));
    EXPECT_EQ(GetLastError(), error);
  }
}

TEST_F(FileContentsTest, ReadersNeverSeeAHalfWrittenFile) {
  const std::string small(10, 'a');
  const std::string large(1 << 20, 'b');
  // The first version is in place before the writer starts, so the reader has no excuse for a
  // missing file.
  ASSERT_TRUE(platform::ReplaceFileContents(L"C:\\shared.bin", small));
  std::atomic<bool> done{false};
  // Even rounds write the large version and odd rounds the small one, so consecutive rewrites
  // change both the length and the letter.
  std::thread writer([&] {
    for (int i = 0; i < 50; ++i) platform::ReplaceFileContents(L"C:\\shared.bin", i % 2 ? small : large);
    done = true;
  });
  size_t badSize = 0;
  while (!done && badSize == 0) {
    const std::optional<std::string> seen = platform::ReadWholeFile(L"C:\\shared.bin");
    if (!seen || (*seen != small && *seen != large)) badSize = seen ? seen->size() : 1;
  }
  // The reading loop can end while the writer is still running. The thread must be joined before
  // it is destroyed, and it uses locals of this test by reference.
  writer.join();
  EXPECT_EQ(badSize, 0u) << "a reader saw a file that was neither version";
}

}  // namespace
}  // namespace files_test
