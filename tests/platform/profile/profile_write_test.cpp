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

// Makes one change to each file of a table and compares the result byte for byte, then covers
// reading back, where a file name leads, and calls that are refused or find no file. A null value
// deletes the key, and a null key deletes the section. The table's results are taken from the host
// file and not through the profile functions, so an error in reading cannot hide one in writing.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: there is no file yet
  // Found without regard to case or outer spaces, and a header already in the file keeps its
  // spelling: asking for S leaves [s] as it is. Tabs count, so "s\t" starts a new section next to
  // [s].
  const wchar_t* section;
  // nullptr deletes the whole section, and the value is then ignored. An updated line is put
  // together again from the name in the file and the new value, so "  Key = old  " set through KEY
  // becomes "Key=new": the letters stay, the spaces go.
  const wchar_t* key;
  // nullptr deletes the key but keeps its header, even when no key is left. Other values go in
  // with their blanks and quotes. Unless the file is UTF-16LE, a character that Windows-1252 lacks
  // is written as '?'.
  const wchar_t* value;
  // The complete file, so that lines outside the change are checked too. Where there is nothing to
  // delete it equals the bytes before, without even the empty line that a change would add after
  // leading junk.
  std::string after;
};

// Where the rules leave a choice, the rows show ours: a line break that is
// added (after a last line that lacks one, or before the first header) is the
// file's own, CR LF unless the file uses another; the empty line after text
// before the first header is added once, before that header, and not again
// when one is there; a deleted section leaves its comment lines only, its
// blank and other lines go with it.
const std::vector<WriteCase> kWriteCases = {
    {"new file is ANSI with CR LF", std::nullopt, L"App", L"key", L"string", "[App]\r\nkey=string\r\n"},
    {"names lose their spaces, the value keeps them", std::nullopt, L" s ", L" k ", L"  \"a b\"  ",
     "[s]\r\nk=  \"a b\"  \r\n"},
    {"names keep tabs and VT", std::nullopt, L"\ts\v", L" \tkey\t ", L"v", "[\ts\v]\r\n\tkey\t=v\r\n"},
    {"punctuation in names as given", std::nullopt, L"a]b;[c", L"k=1;x", L"v", "[a]b;[c]\r\nk=1;x=v\r\n"},
    {"a key with a tab is another key", "[s]\r\nk=1\r\n", L"s", L"\tk", L"2", "[s]\r\nk=1\r\n\tk=2\r\n"},
    {"a section with a tab is another section", "[s]\r\nk=1\r\n", L"s\t", L"k", L"2",
     "[s]\r\nk=1\r\n[s\t]\r\nk=2\r\n"},
    {"a header without ] is updated in place", "[s\r\nk=1\r\n", L"s", L"k", L"2", "[s\r\nk=2\r\n"},
    {"update keeps the name as in the file", "; head\r\n[s]\r\n  Key = old  \r\n\r\n[t]\r\nx=1\r\n", L"S",
     L"KEY", L"new", "; head\r\n\r\n[s]\r\nKey=new\r\n\r\n[t]\r\nx=1\r\n"},
    {"replacing the last line adds its missing break", "[s]\r\na=1", L"s", L"a", L"2", "[s]\r\na=2\r\n"},
    {"replacing the last line of an LF file", "[s]\na=1", L"s", L"a", L"2", "[s]\na=2\n"},
    {"replacing the last line of a UTF-16LE file", Utf16File(L"[s]\r\na=1"), L"s", L"a", L"2",
     Utf16File(L"[s]\r\na=2\r\n")},
    {"new key before the comments closing the section", "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\n", L"s", L"b",
     L"2", "[s]\r\na=1\r\nb=2\r\n; note\r\n\r\n[t]\r\n"},
    {"new key after the last key, past inner comments", "[s]\r\na=1\r\n;c\r\nd=4\r\n;e\r\nplain\r\n", L"s",
     L"b", L"2", "[s]\r\na=1\r\n;c\r\nd=4\r\nb=2\r\n;e\r\nplain\r\n"},
    {"new key under the header of a section of comments", "[s]\r\n; c\r\n", L"s", L"b", L"2",
     "[s]\r\nb=2\r\n; c\r\n"},
    {"new key in a section without keys", "[s]\r\n[t]\r\n", L"s", L"b", L"2", "[s]\r\nb=2\r\n[t]\r\n"},
    {"new key at a file end without line break", "[s]\r\na=1", L"s", L"b", L"2", "[s]\r\na=1\r\nb=2\r\n"},
    {"new section at the end", "[s]\r\na=1\r\n", L"t", L"b", L"2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"new section after a line without break", "[s]\r\na=1", L"t", L"b", L"2",
     "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"LF file keeps LF", "[s]\na=1\n", L"t", L"b", L"2", "[s]\na=1\n[t]\nb=2\n"},
    {"CR file keeps CR", "[s]\ra=1\r", L"s", L"b", L"2", "[s]\ra=1\rb=2\r"},
    {"other lines stay byte for byte", "junk\x01\xFF\r\n\0\0\r\n[s]\r\n  odd line  \r\nk=1\n;c\r\n"s, L"s",
     L"k", L"2", "junk\x01\xFF\r\n\0\0\r\n\r\n[s]\r\n  odd line  \r\nk=2\n;c\r\n"s},
    // Text before the first header
    {"junk before the first header gets an empty line", "junk\r\n[s]\r\na=1\r\n", L"s", L"a", L"2",
     "junk\r\n\r\n[s]\r\na=2\r\n"},
    {"an empty line there is not doubled", "junk\r\n\r\n[s]\r\na=1\r\n", L"s", L"a", L"2",
     "junk\r\n\r\n[s]\r\na=2\r\n"},
    {"junk in a file without headers", "junk", L"s", L"k", L"v", "junk\r\n\r\n[s]\r\nk=v\r\n"},
    {"junk in an LF file", "junk\n[s]\n", L"t", L"k", L"v", "junk\n\n[s]\n[t]\nk=v\n"},
    {"junk stays when deleting", "junk\r\n[s]\r\na=1\r\nb=2\r\n", L"s", L"a", nullptr,
     "junk\r\n\r\n[s]\r\nb=2\r\n"},
    {"junk gets nothing when the file does not change", "junk\r\n[s]\r\n", L"s", L"z", nullptr,
     "junk\r\n[s]\r\n"},
    {"delete key", "[s]\r\na=1\r\nb=2\r\n", L"s", L"A", nullptr, "[s]\r\nb=2\r\n"},
    {"delete the last key keeps the section", "[App3]\r\nkey5=string5\r\n", L"App3", L"key5", nullptr,
     "[App3]\r\n"},
    {"delete a missing key", "[s]\r\na=1\r\n", L"s", L"z", nullptr, "[s]\r\na=1\r\n"},
    {"delete section", "[r]\r\n[s]\r\na=1\r\nplain\r\n\r\n[t]\r\nb=2\r\n", L"s", nullptr, nullptr,
     "[r]\r\n[t]\r\nb=2\r\n"},
    {"delete section keeps its comments", "[r]\r\n[s]\r\n;c1\r\na=1\r\n  ; c2\r\n\r\n[t]\r\n", L"s", nullptr,
     nullptr, "[r]\r\n;c1\r\n  ; c2\r\n[t]\r\n"},
    {"delete the first section leaves its comments before the next",
     "; top\r\n[s]\r\na=1\r\n; c\r\n\r\n[t]\r\nb=2\r\n", L"s", nullptr, nullptr,
     "; top\r\n; c\r\n\r\n[t]\r\nb=2\r\n"},
    {"delete the last section", "[s]\r\na=1\r\n[t]\r\nb=2", L"T", nullptr, L"ignored", "[s]\r\na=1\r\n"},
    {"delete a missing section", "[s]\r\na=1\r\n", L"t", nullptr, nullptr, "[s]\r\na=1\r\n"},
    {"ANSI file gets ? for what Windows-1252 lacks", "[s]\r\n", L"s", L"k", L"\u00E9\u20AC\u0416",
     "[s]\r\nk=\xE9\x80?\r\n"},
    {"UTF-16LE file stays UTF-16LE", Utf16File(L"[s]\r\na=1\r\n"), L"s", L"k", L"\u0416\U0001F600",
     Utf16File(L"[s]\r\na=1\r\nk=\u0416\U0001F600\r\n")},
    {"UTF-16LE odd last byte stays last", Utf16File(L"[s]\r\n") + "\x41", L"t", L"k", L"v",
     Utf16File(L"[s]\r\n[t]\r\nk=v\r\n") + "\x41"},
    {"UTF-8 BOM file is ANSI and stays so", "\xEF\xBB\xBF[s]\r\n", L"s", L"k", L"\u00E9\u0416",
     "\xEF\xBB\xBF[s]\r\n\r\n[s]\r\nk=\xE9?\r\n"},
    {"UTF-16BE BOM file is ANSI", "\xFE\xFF\r\n[s]\r\n", L"s", L"k", L"\u00E9",
     "\xFE\xFF\r\n\r\n[s]\r\nk=\xE9\r\n"},
};

using ProfileWrite = ProfileTest;

TEST_F(ProfileWrite, ChangesOnlyTheLinesConcerned) {
  for (size_t i = 0; i < kWriteCases.size(); ++i) {
    const WriteCase& row = kWriteCases[i];
    SCOPED_TRACE(row.name);
    // Numbered by row, so that no row starts from a file another one has changed.
    const std::string name = "edit" + std::to_string(i) + ".ini";
    if (row.before) WriteRaw(name, *row.before);
    const std::wstring file = L"C:\\" + base::Utf8ToWide(name);
    // Success is expected throughout the table, also where the key or section to delete does not
    // exist.
    EXPECT_TRUE(WritePrivateProfileStringW(row.section, row.key, row.value, file.c_str()));
    // The junk file without headers shows the added breaks: "junk" gets one CR LF to end its line
    // and a second for the empty line, and then [s] and k=v follow. With the UTF-8 mark in front,
    // the first line is no header but such text, so a second [s] is added after an empty line.
    EXPECT_EQ(ReadRaw(name), row.after);
  }
}

TEST_F(ProfileWrite, ReadsBackWhatWasWritten) {
  const wchar_t* file = L"C:\\round.ini";
  WCHAR buffer[64];
  // Nine characters go into the file, blanks and quotes included.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", L"Name", L"  \"a b\"  ", file));
  // Reading drops the outer blanks first and then the pair of quotes, which leaves the three
  // characters of a b. The names differ in case from those written.
  EXPECT_EQ(GetPrivateProfileStringW(L"skin", L"name", nullptr, buffer, 64, file), 3u);
  EXPECT_EQ(std::wstring(buffer), L"a b");
  // This has to replace the line. If it added a second one, the first duplicate would win and the
  // read below would still give a b.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", L"Name", L"Blue", file));
  EXPECT_EQ(GetPrivateProfileStringW(L"Skin", L"Name", nullptr, buffer, 64, file), 4u);
  EXPECT_EQ(std::wstring(buffer), L"Blue");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", nullptr, nullptr, file));
  EXPECT_EQ(GetPrivateProfileStringW(L"Skin", L"Name", L"gone", buffer, 64, file), 4u);
  // Blue and gone are both four characters long, so the length alone would not show that the
  // section has been deleted.
  EXPECT_EQ(std::wstring(buffer), L"gone");
}

TEST_F(ProfileWrite, ABareNameLivesInTheWindowsFolderAndARelativePathInTheCurrentOne) {
  const std::wstring previous = platform::CurrentFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\Users"));
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"bare", L"kvtest.ini"));
  // The leading ".\\" is all that tells the two names apart, and it is enough to lead to another
  // folder.
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"relative", L".\\kvtest.ini"));
  EXPECT_EQ(ReadRaw("Windows/kvtest.ini"), "[s]\r\nk=bare\r\n");
  EXPECT_EQ(ReadRaw("Users/kvtest.ini"), "[s]\r\nk=relative\r\n");
  // The current folder changes back before the read, which must make no difference to a bare name.
  platform::SetCurrentFolder(previous);
  WCHAR buffer[16];
  // The name in capitals has to find the file created in lower case. A length of 4 means bare; the
  // other file would give 8.
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", nullptr, buffer, 16, L"KVTEST.INI"), 4u);
  EXPECT_EQ(std::wstring(buffer), L"bare");
}

TEST_F(ProfileWrite, ReadOnlyFileIsRefusedAndKept) {
  WriteRaw("ro.ini", "[s]\r\nk=1\r\n");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\ro.ini", FILE_ATTRIBUTE_READONLY));
  // The cast gives both elements the same type, without which the list's type could not be
  // deduced. The first pass tries an update, the second a deletion.
  for (const wchar_t* value : {L"2", static_cast<const wchar_t*>(nullptr)}) {
    // Cleared on each pass so that the error cannot be left over from the pass before.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", value, L"C:\\ro.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(ReadRaw("ro.ini"), "[s]\r\nk=1\r\n");
}

TEST_F(ProfileWrite, RefusedCallsCreateNothing) {
  // The rows fail for different reasons and each has its own error: a drive that is not there
  // reports a missing path like a missing folder does, while an empty file name counts as access
  // denied.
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
  // The folder must not be made on the way to the file.
  EXPECT_FALSE(std::filesystem::exists(Host("nofolder")));
  // The row with the NULL section names this file in a folder that exists, so nothing but the
  // refusal itself keeps it from being created.
  EXPECT_FALSE(std::filesystem::exists(Host("x.ini")));
}

TEST_F(ProfileWrite, DeletingFromAMissingFileLeavesAnEmptyOne) {
  for (const wchar_t* key : {L"k", static_cast<const wchar_t*>(nullptr)}) {
    SCOPED_TRACE(key ? "key" : "section");
    // Without this the second pass would find the empty file left by the first and no longer test
    // a missing one.
    std::filesystem::remove(Host("none.ini"));
    // Any value but success will do; it shows that the call resets the last error.
    SetLastError(1234);
    EXPECT_TRUE(WritePrivateProfileStringW(L"s", key, nullptr, L"C:\\none.ini"));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_TRUE(std::filesystem::exists(Host("none.ini")));
    // Neither a header nor an encoding mark is written when there is nothing to store.
    EXPECT_EQ(std::filesystem::file_size(Host("none.ini")), 0u);
  }
}

}  // namespace
}  // namespace test
