// CopyFileW and MoveFileExW: overwriting rules, attributes kept, case-only
// renames, moves between host file systems.
#include <unistd.h>

#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

using CopyMoveTest = FilesTest;

TEST_F(CopyMoveTest, CopyKeepsContentsAttributesAndWriteTime) {
  // The explicit length carries the data past the embedded null. Built from the literal alone, the
  // string would end after MZ.
  const std::filesystem::path source = PutFile("Setup/Tunehost.exe", std::string("MZ\0\x01payload", 10));
  // A time two days back cannot be confused with the moment of copying.
  const auto writeTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(source, writeTime);
  ASSERT_TRUE(
      SetFileAttributesW(L"C:\\Setup\\Tunehost.exe", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  std::filesystem::create_directories(DriveC() / "Program Files" / "KVN");

  // TRUE means fail if the target exists, which does not matter here because the folder is new and
  // empty. The source is found despite its different case.
  ASSERT_TRUE(CopyFileW(L"C:\\setup\\TUNEHOST.EXE", L"C:\\Program Files\\KVN\\Tunehost.exe", TRUE));
  const std::filesystem::path target = DriveC() / "Program Files" / "KVN" / "Tunehost.exe";
  EXPECT_EQ(HostRead(target), HostRead(source));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Program Files\\KVN\\Tunehost.exe"),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(std::filesystem::last_write_time(target), writeTime);
  EXPECT_EQ(HostNames(target.parent_path()), std::vector<std::string>{"Tunehost.exe"});  // no temporary left
}

TEST_F(CopyMoveTest, CopyOverwritesOnlyWhenAllowed) {
  PutFile("a.txt", "new");
  const std::filesystem::path existing = PutFile("b.txt", "old");

  // B.TXT names the existing b.txt, so the flag forbids the copy and the old contents must stay.
  EXPECT_FALSE(CopyFileW(L"C:\\a.txt", L"C:\\B.TXT", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(HostRead(existing), "old");

  EXPECT_TRUE(CopyFileW(L"C:\\a.txt", L"C:\\B.TXT", FALSE));
  EXPECT_EQ(HostRead(existing), "new");  // the existing entry, not a second file in other case
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "B.TXT"));

  PutFile("a.txt", "newer");
  // Permission to overwrite does not extend to a read-only target.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\b.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(CopyFileW(L"C:\\a.txt", L"C:\\b.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead(existing), "new");
}

TEST_F(CopyMoveTest, CopyFailures) {
  PutFile("Data/file.txt");
  // Each row is tried with overwriting allowed, so no refusal can be put down to an existing
  // target.
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    DWORD error;
  };
  // Among the less obvious rows, a folder can be neither source nor target, a file copied onto
  // itself under another case is a sharing violation, and a drive that does not exist counts as a
  // missing path.
  const Case cases[] = {
      {L"C:\\Data\\missing.txt", L"C:\\x.txt", ERROR_FILE_NOT_FOUND},
      {L"C:\\Nope\\missing.txt", L"C:\\x.txt", ERROR_PATH_NOT_FOUND},
      {L"C:\\Data", L"C:\\x", ERROR_ACCESS_DENIED},
      {L"C:\\Data\\file.txt", L"C:\\Data", ERROR_ACCESS_DENIED},
      {L"C:\\Data\\file.txt", L"C:\\Nope\\x.txt", ERROR_PATH_NOT_FOUND},
      {L"C:\\Data\\file.txt", L"C:\\DATA\\FILE.TXT", ERROR_SHARING_VIOLATION},
      {L"C:\\Data\\file.txt", L"D:\\x.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    SetLastError(0);
    EXPECT_FALSE(CopyFileW(c.from, c.to, FALSE));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Failed copies must leave no partial or temporary file beside the source.
  EXPECT_EQ(HostNames(DriveC() / "Data"), std::vector<std::string>{"file.txt"});
}

TEST_F(CopyMoveTest, MoveRenamesAndReplacesOnlyWhenAsked) {
  PutFile("Data/one.txt", "1");
  const std::filesystem::path two = PutFile("Data/two.txt", "2");

  // The target is matched without regard to case, so TWO.txt meets the existing two.txt and the
  // move is refused while no flag allows replacement.
  EXPECT_FALSE(MoveFileExW(L"C:\\Data\\one.txt", L"C:\\Data\\TWO.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(L"C:\\Data\\one.txt", L"C:\\Data\\TWO.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(HostRead(two), "1");
  // The replaced entry keeps its own spelling, two.txt, rather than taking the one the caller
  // wrote.
  EXPECT_EQ(HostNames(DriveC() / "Data"), std::vector<std::string>{"two.txt"});

  PutFile("Data/three.txt", "3");
  // Read-only protects the target from being replaced even with the flag set.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\two.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(MoveFileExW(L"C:\\Data\\three.txt", L"C:\\Data\\two.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead(two), "1");

  // A read-only file itself may be renamed.
  EXPECT_TRUE(MoveFileW(L"C:\\Data\\two.txt", L"C:\\Data\\renamed.txt"));
  EXPECT_EQ(HostNames(DriveC() / "Data"), (std::vector<std::string>{"renamed.txt", "three.txt"}));
}

TEST_F(CopyMoveTest, MoveChangesOnlyTheCaseOfAName) {
  PutFile("Skin/blue/SkinSetting.ini", "s");
  // Source and target resolve to the same entry, so the move must not be refused as already
  // existing, though no replace flag is given. Here the caller's spelling of the last name wins,
  // while the parent written as skin stays Skin on the host.
  EXPECT_TRUE(MoveFileExW(L"C:\\Skin\\blue", L"C:\\skin\\Blue", 0));
  EXPECT_EQ(HostNames(DriveC() / "Skin"), std::vector<std::string>{"Blue"});
  EXPECT_TRUE(MoveFileW(L"C:\\Skin\\Blue\\skinsetting.ini", L"C:\\Skin\\Blue\\SKINSETTING.INI"));
  EXPECT_EQ(HostNames(DriveC() / "Skin" / "Blue"), std::vector<std::string>{"SKINSETTING.INI"});
}

TEST_F(CopyMoveTest, MoveFailures) {
  PutFile("Data/file.txt");
  std::filesystem::create_directories(DriveC() / "Folder");
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    DWORD flags;
    DWORD error;
  };
  // Replacing never crosses between a file and a folder, in either direction, whatever the flag
  // says. The last row tries to climb above the drive root and is denied.
  const Case cases[] = {
      {L"C:\\Data\\missing.txt", L"C:\\x.txt", 0, ERROR_FILE_NOT_FOUND},
      {L"C:\\Data\\file.txt", L"C:\\Nope\\x.txt", 0, ERROR_PATH_NOT_FOUND},
      {L"C:\\Data\\file.txt", L"C:\\Folder", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {L"C:\\Folder", L"C:\\Data\\file.txt", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {L"C:\\Data\\file.txt", L"C:\\x.txt", 0x4 /* delay until reboot */, ERROR_INVALID_PARAMETER},
      {L"C:\\Data\\file.txt", L"C:\\..\\x.txt", 0, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    SetLastError(0);
    EXPECT_FALSE(MoveFileExW(c.from, c.to, c.flags));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // After all the refusals both sources must still be in place.
  EXPECT_TRUE(std::filesystem::exists(DriveC() / "Data" / "file.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "Folder"));
}

TEST_F(CopyMoveTest, MovesBetweenHostFileSystemsOnlyWithCopyAllowed) {
  // This is normally a memory file system, separate from the one that holds the machine's folder,
  // which makes a real move between devices possible.
  const std::filesystem::path shm = "/dev/shm";
  // GTEST_SKIP returns from the test, so nothing below runs where the folder is missing or cannot
  // be written.
  if (!std::filesystem::is_directory(shm) || ::access(shm.c_str(), W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
  const std::filesystem::path outside = test::MakeTempFolder("/dev/shm/kvfiles");
  std::ofstream(outside / "export.reg") << "REGEDIT4";
  // The file lies outside the machine's drive, so it needs a Windows path derived from its host
  // path.
  const std::wstring source = platform::WindowsPathOf(outside / "export.reg");

  // With no flags a move may only rename, which makes this call both the test and the probe. If it
  // succeeds, both places share one file system and the case cannot be tried.
  const bool sameDevice = MoveFileExW(source.c_str(), L"C:\\probe.reg", 0);
  if (sameDevice) {
    // This folder is not part of the machine, so it has to be removed by hand on this early exit
    // as well as at the end.
    std::filesystem::remove_all(outside);
    GTEST_SKIP() << "/dev/shm shares the machine's file system";
  }
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  // MoveFileW behaves like MoveFileExW with copying allowed, so the same move now succeeds by
  // copying the file and then deleting the source.
  EXPECT_TRUE(MoveFileW(source.c_str(), L"C:\\import.reg"));
  EXPECT_EQ(HostRead(DriveC() / "import.reg"), "REGEDIT4");
  EXPECT_FALSE(std::filesystem::exists(outside / "export.reg"));
  std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace files_test
