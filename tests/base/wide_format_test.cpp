/*
 * Checks a wide printf that follows Windows rules on argument sizes and string types. The first
 * argument is the buffer size in characters including the terminator, so at most one less is
 * returned. Conversions it does not know are copied through as written, and text past the buffer's
 * end is cut off instead of causing a failure.
 */
#include "base/wide_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using base::FormatWide;

constexpr size_t kBuffer = 256;

TEST(WideFormatTest, StringsFollowMicrosoftWidePrintf) {
  const wchar_t* wide = L"K\u00E9y";
  const char* narrow = "caf\xE9 \x80";  // Windows-1252: é and the euro sign
  // In a wide format %s takes wide text and %S narrow text, read as Windows-1252; the prefixes h,
  // l and w override that.
  EXPECT_EQ(FormatWide(kBuffer, L"%s|%ls|%ws", wide, wide, wide), L"K\u00E9y|K\u00E9y|K\u00E9y");
  EXPECT_EQ(FormatWide(kBuffer, L"%S|%hs", narrow, narrow), L"caf\u00E9 \u20AC|caf\u00E9 \u20AC");
  EXPECT_EQ(FormatWide(kBuffer, L"%lS|%wS", wide, wide), L"K\u00E9y|K\u00E9y");
  EXPECT_EQ(FormatWide(kBuffer, L"%c%C%hc%lc", L'\u0416', 'x', '\x80', L'y'), L"\u0416x\u20ACy");
}

TEST(WideFormatTest, NullStringsPrintNull) {
  EXPECT_EQ(FormatWide(kBuffer, L"[%s][%S]", static_cast<const wchar_t*>(nullptr),
                       static_cast<const char*>(nullptr)),
            L"[(null)][(null)]");
}

TEST(WideFormatTest, StringWidthPrecisionAndAlignment) {
  // A star takes its number from the arguments, ahead of the value it applies to.
  EXPECT_EQ(FormatWide(kBuffer, L"[%6s][%-6s][%.2s][%*s][%-*s]", L"ab", L"ab", L"abcdef", 4, L"x", 3, L"y"),
            L"[    ab][ab    ][ab][   x][y  ]");
  EXPECT_EQ(FormatWide(kBuffer, L"[%*s]", -4, L"x"), L"[x   ]");  // a negative width aligns left
  // The 0 flag pads strings too.
  EXPECT_EQ(FormatWide(kBuffer, L"[%05s]", L"ab"), L"[000ab]");
  // With a precision the argument need not end in a NUL.
  const wchar_t unterminated[3] = {L'a', L'b', L'c'};
  EXPECT_EQ(FormatWide(kBuffer, L"%.*s!", 2, unterminated), L"ab!");
  EXPECT_EQ(FormatWide(kBuffer, L"%.*s!", -1, L"all"), L"all!");  // a negative precision is none
}

TEST(WideFormatTest, IntegerSizesAreThoseOfWindows) {
  EXPECT_EQ(FormatWide(kBuffer, L"%d %i %u", -42, 17, -1), L"-42 17 4294967295");
  // long is 32 bits on Windows: %ld and %lu read an int.
  EXPECT_EQ(FormatWide(kBuffer, L"%ld %lu %lx", -5, 0xFFFFFFFFu, 0xABCDu), L"-5 4294967295 abcd");
  EXPECT_EQ(FormatWide(kBuffer, L"%I64d %I64u %I64X", INT64_MIN, UINT64_MAX, 0x123456789ABCDEFull),
            L"-9223372036854775808 18446744073709551615 123456789ABCDEF");
  // 2^40 does not fit 32 bits, so a truncated %Iu would show 0.
  EXPECT_EQ(FormatWide(kBuffer, L"%lld %llx %I32d %Iu %zu", -7ll, 255ull, 9, size_t{1} << 40, size_t{3}),
            L"-7 ff 9 1099511627776 3");
  // Kept to 16 and 8 bits: 70000 - 65536 is 4464 and 257 - 256 is 1.
  EXPECT_EQ(FormatWide(kBuffer, L"%hd %hu %hhu", 70000, 70000, 257), L"4464 4464 1");
}

TEST(WideFormatTest, IntegerFlagsWidthAndPrecision) {
  EXPECT_EQ(FormatWide(kBuffer, L"%.8X|%08x|%-5d|%+d|% d|%#x|%o", 0xABu, 0x1Fu, 7, 3, 4, 255u, 8u),
            L"000000AB|0000001f|7    |+3| 4|0xff|10");
  EXPECT_EQ(FormatWide(kBuffer, L"[%*d][%.*d]", 5, 42, 4, 7), L"[   42][0007]");
  // Its magnitude does not fit in an int, so negating it as one would overflow.
  EXPECT_EQ(FormatWide(kBuffer, L"%d", INT_MIN), L"-2147483648");
}

TEST(WideFormatTest, PointersFloatsAndPercent) {
  // Two digits per byte, upper case and without 0x: an 8-byte pointer gets ten zeros before
  // 1234AB.
  EXPECT_EQ(FormatWide(kBuffer, L"%p", reinterpret_cast<void*>(0x1234ABu)),
            std::wstring(2 * sizeof(void*) - 6, L'0') + L"1234AB");
  EXPECT_EQ(FormatWide(kBuffer, L"%.2f %e %g %5.1f", 3.14159, 1500.0, 0.5, 2.0),
            L"3.14 1.500000e+03 0.5   2.0");
  EXPECT_EQ(FormatWide(kBuffer, L"100%% done"), L"100% done");
}

TEST(WideFormatTest, UnknownConversionsAndPercentNStayAsWritten) {
  // %n writes nothing and consumes nothing: the next argument goes to %d.
  EXPECT_EQ(FormatWide(kBuffer, L"%n%d %k %", 5), L"%n5 %k %");
  EXPECT_EQ(FormatWide(kBuffer, L"abc%-"), L"abc%-");
}

TEST(WideFormatTest, ResultIsCutToTheBuffer) {
  const std::wstring longText(300, L'x');
  EXPECT_EQ(FormatWide(kBuffer, L"%s", longText.c_str()), longText.substr(0, 255));
  EXPECT_EQ(FormatWide(kBuffer, longText.c_str()).size(), 255u);
  EXPECT_EQ(FormatWide(5, L"%s-%d", L"abcdefgh", 1), L"abcd");
  EXPECT_EQ(FormatWide(6, L"%d", 123456789), L"12345");
  // The terminator takes the one place there is, and a size of 0 gives an empty string as well.
  EXPECT_EQ(FormatWide(1, L"abc"), L"");
  EXPECT_EQ(FormatWide(0, L"abc"), L"");
  // Huge widths and precisions are cut like any other text instead of being
  // allocated, and the kept part reads as it would uncut.
  EXPECT_EQ(FormatWide(8, L"%2000000000d", 1), std::wstring(7, L' '));
  // Seven characters fit: ab and five of the padding spaces; the bar lies beyond the cut.
  EXPECT_EQ(FormatWide(8, L"%-2000000000s|", L"ab"), L"ab     ");
  EXPECT_EQ(FormatWide(8, L"%*s", 2000000000, longText.c_str()), std::wstring(7, L' '));
  EXPECT_EQ(FormatWide(kBuffer, L"%.300d", 5), std::wstring(255, L'0'));
  // "1." and 253 zeros fill the 255 places.
  EXPECT_EQ(FormatWide(kBuffer, L"%.400f", 1.0), L"1." + std::wstring(253, L'0'));
}

}  // namespace
