// GetPrivateProfileStringW against files of every kind, one row per case.
#include <optional>
#include <string>
#include <vector>

#include "platform/last_error.h"
#include "platform/profile.h"
#include "tests/platform/profile/profile_fixture.h"

namespace test {
namespace {

using namespace std::string_literals;

// Puts a table of files, arguments and expected buffers through GetPrivateProfileStringW, then
// checks the last error, the section name function and the integer reader in tests of their own. A
// row with a null key asks for the names of the section's keys, and one with a null section asks
// for the names of the file's sections. Since a row spells out the cells written and not just the
// text, it also fixes where the closing NULs land when a value or a list is cut.
struct ReadCase {
  const char* name;
  std::optional<std::string> file;  // the file's bytes; nullopt: there is no file
  // Compared without regard to case or outer spaces; a tab or line break around the name counts as
  // part of it and makes the look-up fail.
  const wchar_t* section;
  const wchar_t* key;
  // nullptr acts as an empty default: one NUL is written and the result is 0. Trailing spaces and
  // a pair of quotes around the default are dropped, so "'x'" gives x.
  const wchar_t* deflt;
  // In characters, closing NULs included. With 0 the buffer stays untouched.
  DWORD size;
  // May hold at most size + 1 characters, because the test subtracts its length from that unsigned
  // number to get the padding.
  std::wstring written;  // every character the call writes, NULs included
  // For a single value the closing NUL is not counted. A list counts the NUL after each name but
  // not the extra one at its end, so name1, name2 and name4 give 3 * 6 = 18. A cut list gives size
  // - 2, which is 14 for a size of 16, and a list that would fill the buffer exactly already
  // counts as cut: size 19 gives 17, size 20 gives 18.
  DWORD result;
};

// name3 has no '=' and so is neither found nor listed as a key, name2 shows the quotes being
// dropped, and section2 has no keys, which makes its key list fall back to the default.
const std::string kBasic = "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n";
// Each name takes eight characters and a NUL, so the full list counts 27 and needs 28 cells with
// its closing NUL. The sizes 27 and 28 in the rows are one cell too few and an exact fit, and both
// come back cut.
const std::string kThreeSections = "[ section1 ]\r\n[section2]\r\n[section3]\r\n";

const std::vector<ReadCase> kReadCases = {
    // Look-up
    {"found", kBasic, L"section1", L"name1", L"default", 1024, L"val1\0"s, 4},
    {"names ignore case", kBasic, L"SECTION1", L"NaMe1", L"default", 1024, L"val1\0"s, 4},
    {"names given with spaces", kBasic, L"  section1 ", L" name1  ", L"default", 1024, L"val1\0"s, 4},
    {"non-ASCII names ignore case", "[\xC4l]\r\n\xE9t\xE9=1\r\n", L"\u00E4L", L"\u00C9T\u00C9", nullptr, 1024,
     L"1\0"s, 1},
    {"spaces in the file, blanks around the value", "  [ s ]  \r\n  k  =\t a b \t\r\n", L"s", L"k", nullptr,
     1024, L"a b\0"s, 3},
    {"value holding =", "[s]\r\nk=a=b\r\n", L"s", L"k", nullptr, 1024, L"a=b\0"s, 3},
    {"empty value is found", "[s]\r\nk=\r\n", L"s", L"k", L"default", 1024, L"\0"s, 0},
    {"first duplicate section wins", "[s]\r\nk=1\r\n[S]\r\nj=2\r\n", L"s", L"j", L"d", 1024, L"d\0"s, 1},
    {"first duplicate key wins", "[s]\r\nk=1\r\nK=2\r\n", L"s", L"k", nullptr, 1024, L"1\0"s, 1},
    {"line without = is no key", kBasic, L"section1", L"name3", L"default", 1024, L"default\0"s, 7},
    {"comment is no key", "[s]\r\n;k=1\r\n", L"s", L";k", L"d", 1024, L"d\0"s, 1},
    {"keys before the first section are unreachable", "k=1\r\n[s]\r\n", L"", L"k", L"d", 1024, L"d\0"s, 1},
    {"empty section name", "k=1\r\n[]\r\nk=2\r\n", L"", L"k", nullptr, 1024, L"2\0"s, 1},
    {"empty key name", "[s]\r\n=v\r\n", L"s", L"", nullptr, 1024, L"v\0"s, 1},
    {"text after the header", "[s] ; note\r\nk=1\r\n", L"s", L"k", nullptr, 1024, L"1\0"s, 1},
    // Headers: the name ends at the first ']', and the ']' may be missing.
    {"header ends at the first ]", "[a]b]\r\nk=1\r\n", L"a", L"k", nullptr, 1024, L"1\0"s, 1},
    {"nothing after the first ] is the name", "[a]b]\r\nk=1\r\n", L"a]b", L"k", L"d", 1024, L"d\0"s, 1},
    {"[ without ] is a header", "[s]\r\n[ t \r\nk=1\r\n", L"t", L"k", nullptr, 1024, L"1\0"s, 1},
    {"[ without ] ends the section before it", "[s]\r\n[t\r\nk=1\r\n", L"s", L"k", L"d", 1024, L"d\0"s, 1},
    // Names: only spaces around them are dropped; other blanks are part of the name.
    {"tab before the section asked for", kBasic, L"\tsection1", L"name1", L"d", 1024, L"d\0"s, 1},
    {"tab after the key asked for", kBasic, L"section1", L"name1\t", L"d", 1024, L"d\0"s, 1},
    {"VT before the key asked for", kBasic, L"section1", L"\vname1", L"d", 1024, L"d\0"s, 1},
    {"CR after the section asked for", kBasic, L"section1\r", L"name1", L"d", 1024, L"d\0"s, 1},
    {"LF after the key asked for", kBasic, L"section1", L"name1\n", L"d", 1024, L"d\0"s, 1},
    {"tabs in the file are part of the names", "[\ts ]\r\n\tk\t =1\r\n", L" \ts", L"\tk\t", nullptr, 1024,
     L"1\0"s, 1},
    {"names with tabs in the file are not the plain ones", "[\ts]\r\n\tk=1\r\n[s]\r\n", L"s", L"k", L"d",
     1024, L"d\0"s, 1},
    {"LF line ends", "[s]\nk=1\nj=2\n", L"s", L"j", nullptr, 1024, L"2\0"s, 1},
    {"CR line ends", "[s]\rk=1\rj=2\r", L"s", L"j", nullptr, 1024, L"2\0"s, 1},
    // Quotes
    {"double quotes go", kBasic, L"section1", L"name2", L"default", 1024, L"val2\0"s, 4},
    {"single quotes go", "[s]\r\nk=  'a b'  \r\n", L"s", L"k", nullptr, 1024, L"a b\0"s, 3},
    {"unmatched quotes stay", "[s]\r\nk=\"a b'\r\n", L"s", L"k", nullptr, 1024, L"\"a b'\0"s, 5},
    {"a lone quote stays", "[s]\r\nk=\"\r\n", L"s", L"k", nullptr, 1024, L"\"\0"s, 1},
    {"empty quotes", "[s]\r\nk=\"\"\r\n", L"s", L"k", L"d", 1024, L"\0"s, 0},
    {"inner quotes stay", "[s]\r\nk=a \"b\" c\r\n", L"s", L"k", nullptr, 1024, L"a \"b\" c\0"s, 7},
    // Defaults
    {"missing file", std::nullopt, L"s", L"k", L"default", 1024, L"default\0"s, 7},
    {"missing section", kBasic, L"nosuch", L"name1", L"default", 1024, L"default\0"s, 7},
    {"missing key", kBasic, L"section1", L"nosuch", L"default", 1024, L"default\0"s, 7},
    {"NULL default", kBasic, L"section1", L"nosuch", nullptr, 1024, L"\0"s, 0},
    {"default loses trailing spaces only", kBasic, L"section1", L"nosuch", L"  one two  ", 1024,
     L"  one two\0"s, 9},
    {"default loses quotes", kBasic, L"section1", L"nosuch", L"'x'", 1024, L"x\0"s, 1},
    // Encodings
    {"ANSI is Windows-1252", "[s]\r\nk=\xE9\x80\r\n", L"s", L"k", nullptr, 1024, L"\u00E9\u20AC\0"s, 2},
    {"UTF-16LE", Utf16File(L"[\u042F\u0437\u044B\u043A]\r\n\u0418\u043C\u044F=\u0416 \U0001F600\r\n"),
     L"\u044F\u0437\u044B\u043A", L"\u0438\u043C\u044F", nullptr, 1024, L"\u0416 \U0001F600\0"s, 3},
    {"UTF-16LE cut to an odd length", Utf16File(L"[s]\r\nk=ab\r\nj=c") + "\x41", L"s", L"j", nullptr, 1024,
     L"c\0"s, 1},
    {"UTF-8 BOM spoils the first line", "\xEF\xBB\xBF[s]\r\nk=1\r\n", L"s", L"k", L"d", 1024, L"d\0"s, 1},
    {"UTF-8 with BOM is read as ANSI", "\xEF\xBB\xBF\r\n[s]\r\nk=\xC3\xA9\r\n", L"s", L"k", nullptr, 1024,
     L"\u00C3\u00A9\0"s, 2},
    {"UTF-16BE BOM is ANSI junk", "\xFE\xFF\r\n[s]\r\nk=1\r\n", L"s", L"k", nullptr, 1024, L"1\0"s, 1},
    {"UTF-16BE text is not understood", "\xFE\xFF\0[\0s\0]\0\r\0\n\0k\0=\0\x31\0\r\0\n"s, L"s", L"k", L"d",
     1024, L"d\0"s, 1},
    {"NUL bytes in the file", "[s]\r\nk\0x=1\r\n\0\r\nj=2\r\n"s, L"s", L"j", nullptr, 1024, L"2\0"s, 1},
    // Buffer sizes for one value
    {"cut to the buffer", kBasic, L"section1", L"name1", L"default", 4, L"val\0"s, 3},
    {"just fits", kBasic, L"section1", L"name1", L"default", 5, L"val1\0"s, 4},
    {"quoted value cut", kBasic, L"section1", L"name2", L"default", 4, L"val\0"s, 3},
    {"size 2", kBasic, L"section1", L"name1", L"default", 2, L"v\0"s, 1},
    {"size 1", kBasic, L"section1", L"name1", L"default", 1, L"\0"s, 0},
    {"size 0 writes nothing", kBasic, L"section1", L"name1", L"default", 0, L"", 0},
    {"default cut", kBasic, L"section1", L"nosuch", L"default", 4, L"def\0"s, 3},
    // The section's keys
    {"key list", kBasic, L"section1", nullptr, L"default", 1024, L"name1\0name2\0name4\0\0"s, 18},
    {"key list cut", kBasic, L"section1", nullptr, L"default", 16, L"name1\0name2\0na\0\0"s, 14},
    {"key list as long as the buffer counts as cut", kBasic, L"section1", nullptr, nullptr, 19,
     L"name1\0name2\0name4\0\0"s, 17},
    {"key list with a character to spare", kBasic, L"section1", nullptr, nullptr, 20,
     L"name1\0name2\0name4\0\0"s, 18},
    {"key list size 3", kBasic, L"section1", nullptr, nullptr, 3, L"n\0\0"s, 1},
    {"key list size 2", kBasic, L"section1", nullptr, nullptr, 2, L"\0\0"s, 0},
    {"key list size 1", kBasic, L"section1", nullptr, nullptr, 1, L"\0"s, 0},
    {"key list size 0", kBasic, L"section1", nullptr, nullptr, 0, L"", 0},
    {"key list skips comments and plain lines", "[s]\r\n;c=1\r\nplain\r\n=v\r\na=1\r\n", L"s", nullptr,
     nullptr, 1024, L"a\0\0"s, 2},
    {"key list of a section without keys", kBasic, L"section2", nullptr, L"default", 1024, L"default\0"s, 7},
    {"key list of a missing section", kBasic, L"nosuch", nullptr, nullptr, 1024, L"\0"s, 0},
    // The section names
    {"section names", kBasic, nullptr, L"name1", L"default", 1024, L"section1\0section2\0\0"s, 18},
    {"section names skip the empty name", "[]\r\n[a]\r\n", nullptr, nullptr, nullptr, 1024, L"a\0\0"s, 2},
    {"section names end at ] or the line", "[a]b]\r\n[ c d \r\n[\te]\r\n", nullptr, nullptr, nullptr, 1024,
     L"a\0c d\0\te\0\0"s, 9},
    {"section names cut", kThreeSections, nullptr, nullptr, nullptr, 27, L"section1\0section2\0section\0\0"s,
     25},
    {"section names as long as the buffer count as cut", kThreeSections, nullptr, nullptr, nullptr, 28,
     L"section1\0section2\0section3\0\0"s, 26},
    {"section names of a missing file", std::nullopt, nullptr, nullptr, L"default", 10, L"\0"s, 0},
};

using ProfileRead = ProfileTest;

TEST_F(ProfileRead, GetPrivateProfileStringFillsTheBufferAsWindowsDoes) {
  for (size_t i = 0; i < kReadCases.size(); ++i) {
    const ReadCase& row = kReadCases[i];
    SCOPED_TRACE(row.name);
    // The row's index gives it a file of its own, so a row with no file cannot find one left by an
    // earlier row.
    const std::string name = "case" + std::to_string(i) + ".ini";
    if (row.file) WriteRaw(name, *row.file);
    const std::wstring file = L"C:\\" + base::Utf8ToWide(name);

    // One cell more than the caller's size shows that nothing is written past it.
    std::wstring buffer(row.size + 1, L'#');
    const DWORD result =
        GetPrivateProfileStringW(row.section, row.key, row.deflt, buffer.data(), row.size, file.c_str());
    EXPECT_EQ(result, row.result);
    // The buffer is compared to its end, so cells after the closing NUL must keep their '#' too.
    // With size 4 and val1 the five cells are v, a, l, NUL and one '#'; with size 1024 the same
    // value leaves 1025 - 5 = 1020 of them.
    EXPECT_EQ(buffer, row.written + std::wstring(row.size + 1 - row.written.size(), L'#'));
  }
}

TEST_F(ProfileRead, LastErrorTellsWhetherTheDefaultWasUsed) {
  WriteRaw("e.ini", "[s]\r\nk=1\r\n");
  WCHAR buffer[16];
  // A value that neither check expects, so the first one passes only if the successful call resets
  // the last error itself.
  SetLastError(1234);
  GetPrivateProfileStringW(L"s", L"k", L"d", buffer, 16, L"C:\\e.ini");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  GetPrivateProfileStringW(L"s", L"x", L"d", buffer, 16, L"C:\\e.ini");
  // File and section both exist here; a missing key alone is enough for this error.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileRead, SectionNamesFunctionListsLikeTheNullSectionForm) {
  WriteRaw("n.ini", kThreeSections);
  WCHAR buffer[64];
  // Three times eight characters and a NUL; the NUL that closes the list is written but not
  // counted.
  ASSERT_EQ(GetPrivateProfileSectionNamesW(buffer, 64, L"C:\\n.ini"), 27u);
  // The explicit length of 28 takes in the inner NULs and the closing one, where a string made
  // from the pointer alone would end after section1.
  EXPECT_EQ(std::wstring(buffer, 28), L"section1\0section2\0section3\0\0"s);
}

TEST_F(ProfileRead, GetPrivateProfileIntReadsAsRtlUnicodeStringToInteger) {
  // A prefix picks the base: 0x1F is 31, 0o17 is 15 and 0b101 is 5. Reading stops at the first
  // character that is no digit of the base, so 42A9 gives 42 and B42 gives 0. 4294967297 is 2^32 +
  // 1 and wraps to 1. Text without a number gives 0, but an empty value gives the default, just as
  // a missing key does.
  const struct {
    const char* value;  // nullptr: no such key
    // Unsigned as the function returns it, so -1 is expected as 0xFFFFFFFF.
    UINT expected;
  } cases[] = {
      {"1", 1},   {"-1", 0xFFFFFFFF}, {"+7", 7},      {"0x1F", 31}, {"0o17", 15}, {"0b101", 5},  {"42A9", 42},
      {"B42", 0}, {"4294967297", 1},  {"\"12\"", 12}, {"  0x", 0},  {"", 99},     {nullptr, 99},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.value ? row.value : "(missing)");
    // The same file is rewritten on each pass, so a row also depends on the call seeing the new
    // contents. For nullptr the section is there but has no key.
    WriteRaw("int.ini", row.value ? "[s]\r\nk=" + std::string(row.value) + "\r\n" : "[s]\r\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"s", L"k", 99, L"C:\\int.ini"), row.expected);
  }
  // A negative default comes back as the same 32 bits, here 4294967291, and a missing file is no
  // different from a missing key.
  EXPECT_EQ(GetPrivateProfileIntW(L"s", L"k", -5, L"C:\\missing.ini"), static_cast<UINT>(-5));
}

}  // namespace
}  // namespace test
