// Rewriting the device-ID section of an AudioConfig.cfg in place.
#include "tools/devid-sign/config_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/ini_test_files.h"

namespace {

const std::vector<std::string> kEntries = {"E1", "E2"};

struct RewriteCase {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, KeepsEveryOtherByte) {
  std::string bytes = GetParam().before;
  std::string error;
  ASSERT_TRUE(ReplaceSectionEntries(&bytes, L"USB_VID_PID", kEntries, &error)) << error;
  EXPECT_EQ(bytes, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    DevidSign, Rewrite,
    ::testing::Values(
        RewriteCase{"EntriesReplacedWhereTheFirstWas",
                    "[A]\r\nx=1\r\n[USB_VID_PID]\r\n; c\r\n1=old\r\nfoo\r\n  2 = old2\r\n\r\n[B]\r\ny=2\r\n",
                    "[A]\r\nx=1\r\n[USB_VID_PID]\r\n; c\r\n1=E1\r\n2=E2\r\nfoo\r\n\r\n[B]\r\ny=2\r\n"},
        RewriteCase{"NoEntriesYet", "[USB_VID_PID]\r\n; only a comment\r\n\r\n[B]\r\n",
                    "[USB_VID_PID]\r\n; only a comment\r\n1=E1\r\n2=E2\r\n\r\n[B]\r\n"},
        RewriteCase{"OnlyTheFirstSectionOfTheName", "[USB_VID_PID]\n1=a\n[USB_VID_PID]\n1=b\n",
                    "[USB_VID_PID]\n1=E1\n2=E2\n[USB_VID_PID]\n1=b\n"},
        RewriteCase{"LastLineWithoutLineEnd", "[USB_VID_PID]\r\n; c\r\n1=old",
                    "[USB_VID_PID]\r\n; c\r\n1=E1\r\n2=E2\r\n"},
        RewriteCase{"HeaderIsTheLastLine", "[USB_VID_PID]", "[USB_VID_PID]\r\n1=E1\r\n2=E2\r\n"},
        RewriteCase{"MissingSectionLf", "[A]\nx=1\n", "[A]\nx=1\n\n[USB_VID_PID]\n1=E1\n2=E2\n"},
        RewriteCase{"MissingSectionNoLineEnd", "[A]\r\nx=1",
                    "[A]\r\nx=1\r\n\r\n[USB_VID_PID]\r\n1=E1\r\n2=E2\r\n"},
        RewriteCase{"EmptyFile", "", "[USB_VID_PID]\r\n1=E1\r\n2=E2\r\n"},
        // Headers the programs do not see as [USB_VID_PID] are left alone.
        RewriteCase{"HeaderWithSpaceBeforeCrLf", "[USB_VID_PID] \r\n1=old\r\n",
                    "[USB_VID_PID] \r\n1=old\r\n\r\n[USB_VID_PID]\r\n1=E1\r\n2=E2\r\n"},
        RewriteCase{"OtherCase", "[usb_vid_pid]\r\n1=old\r\n",
                    "[usb_vid_pid]\r\n1=old\r\n\r\n[USB_VID_PID]\r\n1=E1\r\n2=E2\r\n"},
        RewriteCase{"Utf8WithMark", "\xEF\xBB\xBF[T]\nname=caf\xC3\xA9\n[USB_VID_PID]\n1=old\n",
                    "\xEF\xBB\xBF[T]\nname=caf\xC3\xA9\n[USB_VID_PID]\n1=E1\n2=E2\n"},
        RewriteCase{
            "Utf16Le",
            test::EncodeIniText(L"[T]\r\nn=\x4E2D\r\n[USB_VID_PID]\r\n1=old\r\n", IniEncoding::Utf16Le),
            test::EncodeIniText(L"[T]\r\nn=\x4E2D\r\n[USB_VID_PID]\r\n1=E1\r\n2=E2\r\n",
                                IniEncoding::Utf16Le)},
        RewriteCase{"Utf32Be", test::EncodeIniText(L"[USB_VID_PID]\n1=old\n[X]\n", IniEncoding::Utf32Be),
                    test::EncodeIniText(L"[USB_VID_PID]\n1=E1\n2=E2\n[X]\n", IniEncoding::Utf32Be)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DevidSignRewrite, RefusesTextItCannotTakeApart) {
  for (const std::string& bytes : {std::string("[USB_VID_PID]\r\n\0", 16), std::string("\xFF\xFE[\0U", 5)}) {
    std::string copy = bytes;
    std::string error;
    EXPECT_FALSE(ReplaceSectionEntries(&copy, L"USB_VID_PID", kEntries, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(copy, bytes);
  }
}

}  // namespace
