// CIniMgr reading files on disk in each encoding, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ini_mgr.h"
#include "tests/common/ini_test_files.h"

namespace {

using test::EncodeIniText;

// GoogleTest builds a new fixture for each test, so content carries over only between the Open
// calls of one test, which the replace and failure tests rely on.
class IniMgrFiles : public ::testing::Test {
 protected:
  // The name is fixed, so a second Write in a test goes to the same path. OpenPrevious uses
  // another name and keeps its file apart.
  std::wstring Write(const std::string& bytes) { return test::WriteIniFile(machine_, "test.ini", bytes); }
  // A successful read whose content must be gone (or kept) afterwards.
  void OpenPrevious() {
    // ASSERT_EQ returns only from this helper. The calling test goes on after a failure here,
    // though it is still marked as failed.
    ASSERT_EQ(ini_.Open(test::WriteIniFile(machine_, "previous.ini", "[Previous]\r\nKey=1\r\n")), 0);
  }

  test::TestMachine machine_{"win10-x64"};
  CIniMgr ini_;
};

struct EncodingCase {
  IniEncoding encoding;
  std::wstring expectedCafe;  // how "café" comes back
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << "encoding " << static_cast<int>(c.encoding); }

class EachEncoding : public IniMgrFiles, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(EachEncoding, ReadsSectionsUpToTheFirstNul) {
  // CR LF, bare LF and a run of line feeds are mixed on purpose; the run must add no empty entries
  // to Lines().
  const std::wstring text =
      L"; comment\r\n[USB_VID_PID]\r\nName=caf\u00e9\r\n B = x \r\n\n\n[Other]\nName=2\n";
  // The length is given because the text starts with a NUL, and a constructor that measured it
  // would yield an empty string. It counts 1 for the NUL, 8 for the header, 6 for the entry and 4
  // for two line ends: 19.
  const std::wstring hidden(L"\0[Hidden]\r\nName=3\r\n", 19);
  const std::wstring path = Write(EncodeIniText(text + hidden, GetParam().encoding));

  ASSERT_EQ(ini_.Open(path), 0);
  EXPECT_EQ(ini_.Encoding(), GetParam().encoding);
  EXPECT_EQ(ini_.GetValue(L"USB_VID_PID", L"Name"), GetParam().expectedCafe);
  // The key keeps the space before the equals sign. The value has lost its trailing space, while
  // the raw line "B = x " checked below still has it.
  EXPECT_EQ(ini_.GetValue(L"USB_VID_PID", L"B "), L" x");
  EXPECT_EQ(ini_.GetValue(L"Other", L"Name"), L"2");
  EXPECT_FALSE(ini_.HasSection(L"Hidden"));
  EXPECT_EQ(ini_.Lines(),
            (std::vector<std::wstring>{L"; comment", L"[USB_VID_PID]", L"Name=" + GetParam().expectedCafe,
                                       L"B = x ", L"[Other]", L"Name=2"}));
}

// For ANSI, é is U+00E9 and is written as the single byte E9. Read as a signed char that is -23,
// which widens to FFE9. The enum's number serves as the test name, since names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    IniMgr, EachEncoding,
    ::testing::Values(EncodingCase{IniEncoding::Ansi, L"caf\uFFE9"},  // bytes 0x80-0xFF sign-extend
                      EncodingCase{IniEncoding::Utf8, L"caf\u00e9"},
                      EncodingCase{IniEncoding::Utf16Le, L"caf\u00e9"},
                      EncodingCase{IniEncoding::Utf16Be, L"caf\u00e9"},
                      EncodingCase{IniEncoding::Utf32Le, L"caf\u00e9"},
                      EncodingCase{IniEncoding::Utf32Be, L"caf\u00e9"}),
    [](const auto& info) { return std::to_string(static_cast<int>(info.param.encoding)); });

TEST_F(IniMgrFiles, Utf16LeStartingWithNulReadsAsUtf32Le) {
  // FF FE followed by U+0000 is the UTF-32LE mark: the rest is taken as UTF-32LE.
  ASSERT_EQ(ini_.Open(Write(EncodeIniText(std::wstring(L"\0[S]\nK=1", 8), IniEncoding::Utf16Le))), 5);

  const std::string utf32 = EncodeIniText(L"[S]\nK=1", IniEncoding::Utf32Le);
  // substr(4) drops the mark that EncodeIniText wrote, and the same four bytes are put back as a
  // UTF-16LE mark plus a NUL unit.
  ASSERT_EQ(ini_.Open(Write("\xFF\xFE" + std::string(2, '\0') + utf32.substr(4))), 0);
  EXPECT_EQ(ini_.Encoding(), IniEncoding::Utf32Le);
  EXPECT_EQ(ini_.GetValue(L"S", L"K"), L"1");
}

TEST_F(IniMgrFiles, Utf16OddLastByteIsIgnored) {
  // The added "3" is half a unit and is dropped. UTF-32 differs: a partial unit there fails with
  // 5.
  ASSERT_EQ(ini_.Open(Write(EncodeIniText(L"[S]\r\nK=12", IniEncoding::Utf16Le) + "3")), 0);
  EXPECT_EQ(ini_.GetValue(L"S", L"K"), L"12");
}

struct UndecodableCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const UndecodableCase& c, std::ostream* os) { *os << c.name; }

class Undecodable : public IniMgrFiles, public ::testing::WithParamInterface<UndecodableCase> {};

TEST_P(Undecodable, FailsWithFiveAndLeavesTheObjectEmpty) {
  // Content is loaded first so that the checks prove a failed decode clears it, unlike a failed
  // read, which keeps it.
  OpenPrevious();
  EXPECT_EQ(ini_.Open(Write(GetParam().bytes)), 5);
  EXPECT_FALSE(ini_.HasSection(L"Previous"));
  EXPECT_TRUE(ini_.Lines().empty());
  // Several cases hold a complete K=1 before the bad bytes, so nothing decoded up to the error may
  // be kept.
  EXPECT_EQ(ini_.GetValue(L"S", L"K"), L"");
}

// It ends right after the equals sign, so whatever a case appends becomes the value of K.
const std::string kUtf8 = "\xEF\xBB\xBF[S]\nK=";
const std::string kUtf32Le = EncodeIniText(L"[S]\nK=1", IniEncoding::Utf32Le);
const std::string kUtf32Be = EncodeIniText(L"[S]\nK=1", IniEncoding::Utf32Be);

// Utf8BadAfterNul shows that bytes behind the first NUL are still checked, although their text
// would be cut off. Both AboveFFFF cases for UTF-32 encode 0x10000, the first value too large.
INSTANTIATE_TEST_SUITE_P(
    IniMgr, Undecodable,
    ::testing::Values(UndecodableCase{"Utf8AboveFFFF", kUtf8 + "\xF0\x9F\x98\x80"},
                      UndecodableCase{"Utf8LoneContinuation", kUtf8 + "\x80"},
                      UndecodableCase{"Utf8CutAtTheEnd", kUtf8 + "\xE4\xB8"},
                      UndecodableCase{"Utf8BadContinuation", kUtf8 + "\xC3\x41"},
                      UndecodableCase{"Utf8ByteFE", kUtf8 + "\xFE"},
                      UndecodableCase{"Utf8ByteFF", kUtf8 + "\xFF"},
                      UndecodableCase{"Utf8BadAfterNul", kUtf8 + std::string("1\0\x80", 3)},
                      UndecodableCase{"Utf32LePartialUnit", kUtf32Le + "x"},
                      UndecodableCase{"Utf32BePartialUnit", kUtf32Be + "xyz"},
                      UndecodableCase{"Utf32LeAboveFFFF", kUtf32Le + std::string("\x00\x00\x01\x00", 4)},
                      UndecodableCase{"Utf32BeAboveFFFF", kUtf32Be + std::string("\x00\x01\x00\x00", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniMgrFiles, Utf8AcceptsOverlongFormsAndSurrogates) {
  // Each value follows from the payload bits alone: C1 81 gives 1 * 64 + 1 = 0x41, and ED A0 80
  // gives 0xD000 + 0x800 = 0xD800.
  const struct {
    std::string bytes;
    std::wstring value;
  } cases[] = {
      {"\xC1\x81", L"A"},                  // two-byte overlong
      {"\xF8\x80\x80\x81\x81", L"A"},      // five-byte overlong
      {"\xFC\x80\x80\x80\x81\x81", L"A"},  // six-byte overlong
      {"\xED\xA0\x80", L"\xD800"},         // an encoded surrogate passes as it is
      {"\xEF\xBF\xBF", L"\xFFFF"},
      {"\xE4\xB8\xAD", L"\x4E2D"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ini_.Open(Write(kUtf8 + c.bytes)), 0) << c.bytes;
    EXPECT_EQ(ini_.GetValue(L"S", L"K"), c.value);
  }
}

TEST_F(IniMgrFiles, UnreadableFileKeepsThePreviousContent) {
  OpenPrevious();
  // Writing a file inside it makes C:\cfg\folder exist as a folder, so the second path fails for a
  // different reason than the missing ones.
  test::WriteMachineFile(machine_, "cfg/folder/inside.txt", "x");
  for (const std::wstring path : {L"C:\\cfg\\missing.ini", L"C:\\cfg\\folder", L"C:\\nofolder\\a.ini"}) {
    EXPECT_EQ(ini_.Open(path), 1) << path.size();
    // The path changes even though the read failed, so afterwards FilePath() names a file that the
    // kept content did not come from.
    EXPECT_EQ(ini_.FilePath(), path);
    EXPECT_EQ(ini_.GetValue(L"Previous", L"Key"), L"1");
  }
}

TEST_F(IniMgrFiles, ASecondOpenReplacesEverything) {
  OpenPrevious();
  ASSERT_EQ(ini_.Open(Write("\xEF\xBB\xBF[New]\nKey=2\n")), 0);
  EXPECT_FALSE(ini_.HasSection(L"Previous"));
  EXPECT_EQ(ini_.Encoding(), IniEncoding::Utf8);
  EXPECT_EQ(ini_.GetValue(L"New", L"Key"), L"2");

  // Zero bytes read is a success, not a read failure, so the old content goes. With no mark
  // present the encoding falls back to ANSI.
  ASSERT_EQ(ini_.Open(Write("")), 0);  // an empty file is an empty INI file
  EXPECT_EQ(ini_.Encoding(), IniEncoding::Ansi);
  EXPECT_TRUE(ini_.Lines().empty());
  EXPECT_FALSE(ini_.HasSection(L"New"));
}

}  // namespace
