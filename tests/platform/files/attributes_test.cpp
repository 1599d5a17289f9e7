// Attributes, read-only protection, folders and deletion.
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/platform/files/files_fixture.h"

namespace files_test {
namespace {

using AttributesTest = FilesTest;

// Gives the host permission bits, or 0 when stat fails. Zero therefore also fits a missing file,
// and a caller that expects no bits needs a separate check that the file exists.
mode_t HostMode(const std::filesystem::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(AttributesTest, ReportsFilesFoldersAndMissingEntries) {
  PutFile("Data/Settings.ini");
  // Lookup ignores case, although the host file is spelled Data/Settings.ini. An ordinary file
  // reports the archive attribute without anyone setting it.
  EXPECT_EQ(GetFileAttributesW(L"C:\\data\\settings.INI"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(L"C:\\"), FILE_ATTRIBUTE_DIRECTORY);

  // The error depends on where the path breaks: a missing last name gives file not found, a
  // missing folder on the way gives path not found, and so does using a file as a folder.
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\Missing.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(L"C:\\Nowhere\\Missing.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\Settings.ini\\below"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(L"C:\\bad|name"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(AttributesTest, ReadOnlyIsVisibleOnTheHostAndBlocksDeletion) {
  const std::filesystem::path host = PutFile("Data/Locked.dat", "keep");
  // Only read-only is passed in, yet the archive attribute is still reported with it.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\Locked.dat", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\Locked.dat"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // The mask 0222 covers the write bits of owner, group and others, so none of them may remain.
  EXPECT_EQ(HostMode(host) & 0222, 0u);

  // A POSIX host decides on deletion by the permissions of the folder, not of the file, so this
  // refusal has to be made by the platform layer.
  EXPECT_FALSE(DeleteFileW(L"C:\\Data\\Locked.dat"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::exists(host));

  // FILE_ATTRIBUTE_NORMAL stands for no other attributes, so setting it clears read-only and gives
  // the owner write access again.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\Locked.dat", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\Locked.dat"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_NE(HostMode(host) & 0200, 0u);
  EXPECT_TRUE(DeleteFileW(L"C:\\Data\\Locked.dat"));
  EXPECT_FALSE(std::filesystem::exists(host));
}

TEST_F(AttributesTest, HiddenAndSystemRoundTrip) {
  PutFile("Data/desktop.ini");
  const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\desktop.ini", hiddenSystem | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\desktop.ini"),
            hiddenSystem | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // Setting attributes replaces the earlier set instead of adding to it, so system and read-only
  // are gone afterwards.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\desktop.ini", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\desktop.ini"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data", FILE_ATTRIBUTE_SYSTEM));
  // The directory attribute is reported though it was not passed in, and a folder gets no archive
  // attribute.
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\desktop.ini", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\desktop.ini"), FILE_ATTRIBUTE_ARCHIVE);

  EXPECT_FALSE(SetFileAttributesW(L"C:\\Data\\missing.ini", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(AttributesTest, CreateDirectoryNeedsItsParentAndKeepsTheCallersCase) {
  EXPECT_TRUE(CreateDirectoryW(L"C:\\Program Files\\KVN", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "Program Files" / "KVN"));
  // The existing parents are found in any case and keep their host spelling, while the new folder
  // takes the spelling given here.
  EXPECT_TRUE(CreateDirectoryW(L"C:\\PROGRAM FILES\\kvn\\Skin", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "Program Files" / "KVN" / "Skin"));

  EXPECT_FALSE(CreateDirectoryW(L"C:\\program files\\KVN", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  PutFile("Data/file");
  // A file with that name blocks the folder just as another folder would.
  EXPECT_FALSE(CreateDirectoryW(L"C:\\Data\\file", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(L"C:\\Nope\\Deeper", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The drive root counts as an existing folder.
  EXPECT_FALSE(CreateDirectoryW(L"C:\\", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(AttributesTest, RemoveDirectoryAndDeleteFileRefuseTheWrongKindOfEntry) {
  PutFile("Full/inside.txt");
  std::filesystem::create_directories(DriveC() / "Empty");
  // The function pointer lets one table cover both calls, which take a single path and return
  // BOOL. Full and its file are left alone by the failing rows, as the checks after the loop
  // confirm.
  struct Case {
    BOOL (*call)(LPCWSTR);
    const wchar_t* path;
    DWORD error;
  };
  const Case cases[] = {
      {RemoveDirectoryW, L"C:\\Full", ERROR_DIR_NOT_EMPTY},
      {RemoveDirectoryW, L"C:\\Full\\inside.txt", ERROR_DIRECTORY},
      {RemoveDirectoryW, L"C:\\Missing", ERROR_FILE_NOT_FOUND},
      {RemoveDirectoryW, L"C:\\", ERROR_ACCESS_DENIED},
      {DeleteFileW, L"C:\\Empty", ERROR_ACCESS_DENIED},
      {DeleteFileW, L"C:\\Full\\missing.txt", ERROR_FILE_NOT_FOUND},
      {DeleteFileW, L"C:\\Missing\\missing.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << c.path);
    // Resetting the error keeps a value left by the previous row from passing for this one.
    SetLastError(0);
    EXPECT_FALSE(c.call(c.path));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(std::filesystem::exists(DriveC() / "Full" / "inside.txt"));
  EXPECT_TRUE(std::filesystem::exists(DriveC() / "Empty"));

  // The order matters: Full can be removed only once its file is deleted. These calls also show
  // that case is ignored and that a trailing backslash on a folder is accepted.
  EXPECT_TRUE(RemoveDirectoryW(L"C:\\EMPTY"));
  EXPECT_TRUE(DeleteFileW(L"C:\\full\\INSIDE.TXT"));
  EXPECT_TRUE(RemoveDirectoryW(L"C:\\Full\\"));
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "Full"));
}

TEST_F(AttributesTest, ReadOnlyFolderCannotBeRemoved) {
  // The folder is empty, so the refusal can only come from the read-only attribute and not from
  // its contents.
  std::filesystem::create_directories(DriveC() / "Locked");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Locked", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Locked"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(RemoveDirectoryW(L"C:\\Locked"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace files_test
