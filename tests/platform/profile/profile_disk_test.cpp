// The profile functions against what else happens on disk: other writers,
// and files that are not INI text at all.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/profile.h"
#include "tests/platform/profile/profile_fixture.h"

namespace test {
namespace {

// Changes files behind the profile functions' back and checks that the next call answers from what
// is on disk now. The fixture writes raw bytes to the host file, and Read fetches a value by its
// Windows path, with "(default)" standing for not found. The two time helpers let a file change
// while its modification time stays put. In the first two tests the read before the change
// matters: without it there would be no earlier answer to go stale.
class ProfileDisk : public ProfileTest {
 protected:
  std::wstring Read(const wchar_t* file, const wchar_t* key = L"k", DWORD size = 64) {
    std::wstring buffer(size, L'\0');
    const DWORD length = GetPrivateProfileStringW(L"s", key, L"(default)", buffer.data(), size, file);
    return buffer.substr(0, length);
  }

  static timespec ModificationTime(const std::filesystem::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtim;
  }

  static void SetModificationTime(const std::filesystem::path& path, timespec time) {
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(ProfileDisk, SeesAnInPlaceRewriteWithTheSameSizeAndTime) {
  WriteRaw("other.ini", "[s]\r\nk=1\r\n");
  ASSERT_EQ(Read(L"C:\\other.ini"), L"1");
  const timespec before = ModificationTime(Host("other.ini"));
  WriteRaw("other.ini", "[s]\r\nk=2\r\n");  // same inode, same size
  // Size, inode and modification time now equal those of the first read, so an answer remembered
  // by these alone would still be 1.
  SetModificationTime(Host("other.ini"), before);
  EXPECT_EQ(Read(L"C:\\other.ini"), L"2");
}

TEST_F(ProfileDisk, SeesAReplacedOldFileAndADeletedOne) {
  const timespec anHourAgo{time(nullptr) - 3600, 0};
  WriteRaw("old.ini", "[s]\r\nk=1\r\n");
  SetModificationTime(Host("old.ini"), anHourAgo);
  ASSERT_EQ(Read(L"C:\\old.ini"), L"1");
  // Another program's atomic rewrite: a new inode with the same size and time.
  WriteRaw("new.ini", "[s]\r\nk=2\r\n");
  SetModificationTime(Host("new.ini"), anHourAgo);
  // The rename carries over the new file's time, which equals the old one's, so of these only the
  // inode differs.
  ASSERT_EQ(std::rename(Host("new.ini").c_str(), Host("old.ini").c_str()), 0);
  EXPECT_EQ(Read(L"C:\\old.ini"), L"2");
  std::filesystem::remove(Host("old.ini"));
  EXPECT_EQ(Read(L"C:\\old.ini"), L"(default)");
}

TEST_F(ProfileDisk, BinaryGarbageReadsAsDefaultsAndSurvivesAWrite) {
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(7);
  std::string garbage(64 * 1024, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  for (const std::string& prefix : {std::string(), std::string("\xFF\xFE"), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(prefix.size());
    WriteRaw("junk.ini", prefix + garbage);
    EXPECT_EQ(Read(L"C:\\junk.ini"), L"(default)");
    WCHAR names[256];
    const DWORD length = GetPrivateProfileSectionNamesW(names, 256, L"C:\\junk.ini");
    // Two of the 256 cells are kept for the NULs that close a list.
    EXPECT_LE(length, 254u);
    EXPECT_EQ(names[length], L'\0');
    ASSERT_TRUE(WritePrivateProfileStringW(L"kvtest", L"k", L"v", L"C:\\junk.ini"));
    // The new section may only follow the garbage, not alter it.
    EXPECT_EQ(ReadRaw("junk.ini").substr(0, prefix.size() + garbage.size()), prefix + garbage);
    WCHAR value[4];
    EXPECT_EQ(GetPrivateProfileStringW(L"kvtest", L"k", nullptr, value, 4, L"C:\\junk.ini"), 1u);
  }
}

TEST_F(ProfileDisk, AHugeLineIsReadWholeOrCut) {
  const size_t length = 2 << 20;
  WriteRaw("huge.ini", "[s]\r\nk=" + std::string(length, 'x') + "\r\nj=after\r\n");
  // One cell more than the value, for its NUL, is just enough.
  EXPECT_EQ(Read(L"C:\\huge.ini", L"k", length + 1), std::wstring(length, L'x'));
  EXPECT_EQ(Read(L"C:\\huge.ini", L"k", 100), std::wstring(99, L'x'));
  EXPECT_EQ(Read(L"C:\\huge.ini", L"j"), L"after");
}

TEST_F(ProfileDisk, EmptyFilesOfEachEncoding) {
  for (const std::string& bytes : {std::string(), std::string("\xFF\xFE"), std::string("\xFF\xFE\x41")}) {
    SCOPED_TRACE(bytes.size());
    WriteRaw("empty.ini", bytes);
    EXPECT_EQ(Read(L"C:\\empty.ini"), L"(default)");
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", L"C:\\empty.ini"));
    EXPECT_EQ(Read(L"C:\\empty.ini"), L"v");
  }
  // The file is the last pass's: its odd byte is half a character and stays behind the new text.
  EXPECT_EQ(ReadRaw("empty.ini"), Utf16File(L"[s]\r\nk=v\r\n") + "\x41");
}

}  // namespace
}  // namespace test
