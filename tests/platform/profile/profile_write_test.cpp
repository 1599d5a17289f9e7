// WritePrivateProfileStringW: the bytes of the file after each kind of change,
// and the failures a caller can run into.
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/platform/profile/profile_fixture.h"

namespace test {
namespace {

using namespace std::string_literals;

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: there is no file yet
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* value;
  std::string after;
};

const std::vector<WriteCase> kWriteCases = {
    {"new file is ANSI with CR LF", std::nullopt, L"App", L"key", L"string", "[App]\r\nkey=string\r\n"},
    {"names are trimmed, the value is not", std::nullopt, L" s ", L" k ", L"  \"a b\"  ",
     "[s]\r\nk=  \"a b\"  \r\n"},
    {"update keeps the name as in the file", "; head\r\n[s]\r\n  Key = old  \r\n\r\n[t]\r\nx=1\r\n", L"S",
     L"KEY", L"new", "; head\r\n[s]\r\nKey=new\r\n\r\n[t]\r\nx=1\r\n"},
    {"new key after the section's last line", "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\n", L"s", L"b", L"2",
     "[s]\r\na=1\r\n; note\r\nb=2\r\n\r\n[t]\r\n"},
    {"new key in a section without keys", "[s]\r\n[t]\r\n", L"s", L"b", L"2", "[s]\r\nb=2\r\n[t]\r\n"},
    {"new key at a file end without line break", "[s]\r\na=1", L"s", L"b", L"2", "[s]\r\na=1\r\nb=2\r\n"},
    {"new section at the end", "[s]\r\na=1\r\n", L"t", L"b", L"2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"new section after a line without break", "[s]\r\na=1", L"t", L"b", L"2",
     "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"LF file keeps LF", "[s]\na=1\n", L"t", L"b", L"2", "[s]\na=1\n[t]\nb=2\n"},
    {"CR file keeps CR", "[s]\ra=1\r", L"s", L"b", L"2", "[s]\ra=1\rb=2\r"},
    {"other lines stay byte for byte", "junk\x01\xFF\r\n\0\0\r\n[s]\r\n  odd line  \r\nk=1\n;c\r\n"s, L"s",
     L"k", L"2", "junk\x01\xFF\r\n\0\0\r\n[s]\r\n  odd line  \r\nk=2\n;c\r\n"s},
    {"delete key", "[s]\r\na=1\r\nb=2\r\n", L"s", L"A", nullptr, "[s]\r\nb=2\r\n"},
    {"delete the last key keeps the section", "[App3]\r\nkey5=string5\r\n", L"App3", L"key5", nullptr,
     "[App3]\r\n"},
    {"delete a missing key", "[s]\r\na=1\r\n", L"s", L"z", nullptr, "[s]\r\na=1\r\n"},
    {"delete section", "; top\r\n[s]\r\na=1\r\n; c\r\n\r\n[t]\r\nb=2\r\n", L"s", nullptr, nullptr,
     "; top\r\n[t]\r\nb=2\r\n"},
    {"delete the last section", "[s]\r\na=1\r\n[t]\r\nb=2", L"T", nullptr, L"ignored", "[s]\r\na=1\r\n"},
    {"delete a missing section", "[s]\r\na=1\r\n", L"t", nullptr, nullptr, "[s]\r\na=1\r\n"},
    {"ANSI file gets ? for what Windows-1252 lacks", "[s]\r\n", L"s", L"k", L"\u00E9\u20AC\u0416",
     "[s]\r\nk=\xE9\x80?\r\n"},
    {"UTF-16LE file stays UTF-16LE", Utf16File(L"[s]\r\na=1\r\n"), L"s", L"k", L"\u0416\U0001F600",
     Utf16File(L"[s]\r\na=1\r\nk=\u0416\U0001F600\r\n")},
    {"UTF-16LE odd last byte stays last", Utf16File(L"[s]\r\n") + "\x41", L"t", L"k", L"v",
     Utf16File(L"[s]\r\n[t]\r\nk=v\r\n") + "\x41"},
    {"UTF-8 file stays UTF-8", "\xEF\xBB\xBF[s]\r\n", L"s", L"k", L"\u0416",
     "\xEF\xBB\xBF[s]\r\nk=\xD0\x96\r\n"},
};

using ProfileWrite = ProfileTest;

TEST_F(ProfileWrite, ChangesOnlyTheLinesConcerned) {
  for (size_t i = 0; i < kWriteCases.size(); ++i) {
    const WriteCase& row = kWriteCases[i];
    SCOPED_TRACE(row.name);
    const std::string name = "edit" + std::to_string(i) + ".ini";
    if (row.before) WriteRaw(name, *row.before);
    const std::wstring file = L"C:\\" + base::Utf8ToWide(name);
    EXPECT_TRUE(WritePrivateProfileStringW(row.section, row.key, row.value, file.c_str()));
    EXPECT_EQ(ReadRaw(name), row.after);
  }
}

TEST_F(ProfileWrite, ReadsBackWhatWasWritten) {
  const wchar_t* file = L"C:\\round.ini";
  WCHAR buffer[64];
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", L"Name", L"  \"a b\"  ", file));
  EXPECT_EQ(GetPrivateProfileStringW(L"skin", L"name", nullptr, buffer, 64, file), 3u);
  EXPECT_EQ(std::wstring(buffer), L"a b");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", L"Name", L"Blue", file));
  EXPECT_EQ(GetPrivateProfileStringW(L"Skin", L"Name", nullptr, buffer, 64, file), 4u);
  EXPECT_EQ(std::wstring(buffer), L"Blue");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", nullptr, nullptr, file));
  EXPECT_EQ(GetPrivateProfileStringW(L"Skin", L"Name", L"gone", buffer, 64, file), 4u);
  EXPECT_EQ(std::wstring(buffer), L"gone");
}

TEST_F(ProfileWrite, ABareNameLivesInTheWindowsFolderAndARelativePathInTheCurrentOne) {
  const std::wstring previous = platform::CurrentFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\Users"));
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"bare", L"kvtest.ini"));
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"relative", L".\\kvtest.ini"));
  EXPECT_EQ(ReadRaw("Windows/kvtest.ini"), "[s]\r\nk=bare\r\n");
  EXPECT_EQ(ReadRaw("Users/kvtest.ini"), "[s]\r\nk=relative\r\n");
  platform::SetCurrentFolder(previous);
  WCHAR buffer[16];
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", nullptr, buffer, 16, L"KVTEST.INI"), 4u);
  EXPECT_EQ(std::wstring(buffer), L"bare");
}

TEST_F(ProfileWrite, ReadOnlyFileIsRefusedAndKept) {
  WriteRaw("ro.ini", "[s]\r\nk=1\r\n");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\ro.ini", FILE_ATTRIBUTE_READONLY));
  for (const wchar_t* value : {L"2", static_cast<const wchar_t*>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", value, L"C:\\ro.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(ReadRaw("ro.ini"), "[s]\r\nk=1\r\n");
}

TEST_F(ProfileWrite, RefusedCallsCreateNothing) {
  const struct {
    const char* name;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
    const wchar_t* file;
    DWORD error;
  } cases[] = {
      {"missing folder", L"s", L"k", L"v", L"C:\\nofolder\\x.ini", ERROR_PATH_NOT_FOUND},
      {"NULL section", nullptr, L"k", L"v", L"C:\\x.ini", ERROR_FILE_NOT_FOUND},
      {"empty file name", L"s", L"k", L"v", L"", ERROR_ACCESS_DENIED},
      {"another drive", L"s", L"k", L"v", L"D:\\x.ini", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(row.section, row.key, row.value, row.file));
    EXPECT_EQ(GetLastError(), row.error);
  }
  EXPECT_FALSE(std::filesystem::exists(Host("nofolder")));
  EXPECT_FALSE(std::filesystem::exists(Host("x.ini")));
}

TEST_F(ProfileWrite, DeletingFromAMissingFileCreatesNothing) {
  EXPECT_TRUE(WritePrivateProfileStringW(L"s", L"k", nullptr, L"C:\\none.ini"));
  EXPECT_TRUE(WritePrivateProfileStringW(L"s", nullptr, nullptr, L"C:\\none.ini"));
  EXPECT_FALSE(std::filesystem::exists(Host("none.ini")));
}

}  // namespace
}  // namespace test
