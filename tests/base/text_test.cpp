/*
 * Checks conversions between wide strings and UTF-8, UTF-16LE and Windows-1252, then two families
 * of case-insensitive comparison. A wide character here holds a whole code point, so U+1F600 is
 * one element, though UTF-16 needs a surrogate pair for it. The encodings treat bad input
 * differently: UTF-8 substitutes U+FFFD, UTF-16LE keeps lone surrogates, and 1252 writes '?' and
 * can report the loss through a flag. The ASCII functions fold a to z alone, while the others also
 * fold accented Latin, Greek and Cyrillic letters.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kBad = 0xFFFD;

struct Utf8Case {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
  std::wstring wide;
};

class Utf8DecodeTest : public testing::TestWithParam<Utf8Case> {};

// In "CutBeforeAscii", E2 82 is a valid start and becomes one U+FFFD before the A. In
// "OverlongThreeBytes", 80 may not follow E0, so the three bytes give three.
TEST_P(Utf8DecodeTest, Decodes) { EXPECT_EQ(base::Utf8ToWide(GetParam().bytes), GetParam().wide); }

// Malformed input gives one U+FFFD per maximal invalid subpart, and decoding
// resumes at the first byte that does not continue the sequence.
INSTANTIATE_TEST_SUITE_P(Text, Utf8DecodeTest,
                         testing::Values(Utf8Case{"AllLengths", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                                  L"A\u00E9\u20AC\U0001F600"},
                                         Utf8Case{"LoneContinuation", "a\x80z", {L'a', kBad, L'z'}},
                                         Utf8Case{"InvalidLeads", "\xC0\xAF\xFF", {kBad, kBad, kBad}},
                                         Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
                                         Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
                                         Utf8Case{
                                             "PastMaximum", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
                                         Utf8Case{"CutBeforeAscii",
                                                  "\xE2\x82"
                                                  "A",
                                                  {kBad, L'A'}},
                                         Utf8Case{"CutAtEnd", "x\xF0\x9F\x98", {L'x', kBad}},
                                         Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"}),
                         [](const auto& info) { return info.param.name; });

TEST(TextTest, WideToUtf8EncodesAndReplacesWhatUtf8CannotHold) {
  EXPECT_EQ(base::WideToUtf8(L"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A surrogate pair that arrived unit by unit is joined; lone ones are not text.
  EXPECT_EQ(base::WideToUtf8(std::wstring{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(base::WideToUtf8(std::wstring{0xDE00, L'x', 0xD83D}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(base::WideToUtf8(std::wstring{static_cast<wchar_t>(0x110000)}), "\xEF\xBF\xBD");
}

TEST(TextTest, Utf16LeJoinsPairsKeepsLoneSurrogatesAndDropsAnOddByte) {
  // The length is passed because the bytes contain zeros. 3D D8 00 DE is the pair D83D DE00 in
  // little-endian order, which joins to U+1F600.
  const std::string bytes("A\0\xAC\x20\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(base::Utf16LeToWide(bytes), L"A\u20AC\U0001F600");
  EXPECT_EQ(base::WideToUtf16Le(L"A\u20AC\U0001F600"), bytes);

  // The x between them keeps the two surrogates from pairing; they stay as they are, so the bytes
  // survive the round trip.
  const std::string lone("\x3D\xD8x\0\x00\xDE", 6);
  EXPECT_EQ(base::Utf16LeToWide(lone), (std::wstring{0xD83D, L'x', 0xDE00}));
  EXPECT_EQ(base::WideToUtf16Le(base::Utf16LeToWide(lone)), lone);

  // Five bytes make two units; the fifth has no partner and is dropped.
  EXPECT_EQ(base::Utf16LeToWide(std::string("h\0i\0!", 5)), L"hi");
}

TEST(TextTest, AnsiIsWindows1252AndEveryByteRoundTrips) {
  EXPECT_EQ(base::AnsiToWide("\x80\x8A\x9F\xA0\xE9\xFF"), L"\u20AC\u0160\u0178\u00A0\u00E9\u00FF");
  // The bytes 1252 leaves undefined map to the C1 controls of the same value.
  EXPECT_EQ(base::AnsiToWide("\x81\x8D\x8F\x90\x9D"), L"\u0081\u008D\u008F\u0090\u009D");

  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  // Starts true to prove that a lossless conversion clears the flag.
  bool lossy = true;
  EXPECT_EQ(base::WideToAnsi(base::AnsiToWide(all), &lossy), all);
  EXPECT_FALSE(lossy);
}

TEST(TextTest, WideToAnsiMarksWhatTheCodePageLacks) {
  bool lossy = false;
  // The last three characters have no 1252 byte, and U+1F600 costs one '?' since it is a single
  // wide character.
  EXPECT_EQ(base::WideToAnsi(L"\u20ACx\u0100\u0416\U0001F600", &lossy), "\x80x???");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(base::WideToAnsi(L"\u0080"), "?");  // 0x80 is the euro sign, not U+0080
}

TEST(TextTest, AsciiFoldingLeavesOtherLettersAlone) {
  EXPECT_EQ(base::AsciiUpper(L"abz\u00E9\u0430_1"), L"ABZ\u00E9\u0430_1");
  EXPECT_EQ(base::AsciiLower(L'Q'), L'q');
  EXPECT_EQ(base::AsciiLower(L'\u00C9'), L'\u00C9');
  EXPECT_TRUE(base::EqualsIgnoreAsciiCase(L"KvPanel.EXE", L"kvpanel.exe"));
  EXPECT_FALSE(base::EqualsIgnoreAsciiCase(L"\u00C9", L"\u00E9"));
  EXPECT_FALSE(base::EqualsIgnoreAsciiCase(L"abc", L"abcd"));
  // Folding to upper case puts '_' after the letters.
  EXPECT_GT(base::CompareIgnoreAsciiCase(L"a_", L"aB"), 0);
  // Equal up to the shorter one's end, so the shorter sorts first.
  EXPECT_LT(base::CompareIgnoreAsciiCase(L"ab", L"ABC"), 0);
  EXPECT_EQ(base::CompareIgnoreAsciiCase(L"Setup", L"sETUP"), 0);
}

TEST(TextTest, UpcaseCharCoversLatinGreekAndCyrillic) {
  // The distance to the capital varies: 0x20 for U+00E0, 0x50 for U+0451, 1 for U+0461. U+00B5,
  // U+00DF and U+00F7 stay as they are, and final sigma U+03C2 goes to the ordinary capital sigma
  // U+03A3.
  const std::vector<std::pair<wchar_t, wchar_t>> cases = {
      {L'a', L'A'},           {L'z', L'Z'},           {L'A', L'A'},           {L'5', L'5'},
      {L'\u00E0', L'\u00C0'}, {L'\u00FE', L'\u00DE'}, {L'\u00F7', L'\u00F7'}, {L'\u00FF', L'\u0178'},
      {L'\u00B5', L'\u00B5'}, {L'\u00DF', L'\u00DF'}, {L'\u03B1', L'\u0391'}, {L'\u03C9', L'\u03A9'},
      {L'\u03C2', L'\u03A3'}, {L'\u03AC', L'\u0386'}, {L'\u03AF', L'\u038A'}, {L'\u03CC', L'\u038C'},
      {L'\u03CE', L'\u038F'}, {L'\u03CA', L'\u03AA'}, {L'\u0430', L'\u0410'}, {L'\u044F', L'\u042F'},
      {L'\u0451', L'\u0401'}, {L'\u045F', L'\u040F'}, {L'\u0461', L'\u0460'}, {L'\u0491', L'\u0490'},
      {L'\u04C2', L'\u04C1'}, {L'\u04D1', L'\u04D0'}, {L'\u0410', L'\u0410'}, {L'\u0100', L'\u0100'},
  };
  for (const auto& [lower, upper] : cases) {
    EXPECT_EQ(base::UpcaseChar(lower), upper) << std::hex << static_cast<unsigned>(lower);
  }
}

TEST(TextTest, CaseInsensitiveNamesCompareAsWindowsDoes) {
  EXPECT_TRUE(base::EqualsIgnoreCase(L"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B",
                                     L"\u041F\u0420\u041E\u0413\u0420\u0410\u041C\u041C\u042B"));
  // Unlike the ASCII comparison above, this one treats U+00E9 and U+00C9 as equal.
  EXPECT_TRUE(base::EqualsIgnoreCase(L"Caf\u00E9.ini", L"CAF\u00C9.INI"));
  EXPECT_FALSE(base::EqualsIgnoreCase(L"Cafe", L"Caf\u00E9"));
  EXPECT_FALSE(base::EqualsIgnoreCase(L"ab", L"abc"));

  // NTFS order: by upcased UTF-16 unit, so '_' (0x5F) follows the letters and
  // a character past U+FFFF (a high surrogate) precedes U+FF21.
  std::vector<std::wstring> names = {L"\uFF21", L"_x", L"b", L"\U0001F600", L"A", L"ab", L"Ab"};
  // "ab" and "Ab" compare equal, so the stable sort keeps them in input order and the expected
  // list is the only possible one.
  std::stable_sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return base::CompareIgnoreCase(a, b) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"ab", L"Ab", L"b", L"_x", L"\U0001F600", L"\uFF21"}));
}

}  // namespace
