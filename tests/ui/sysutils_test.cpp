#include "ui/sysutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SysUtilsTest, StrToIntAcceptsDecimalAndHexadecimal) {
  const std::vector<std::pair<std::wstring, int>> cases = {
      {L"0", 0},
      {L"123", 123},
      {L"-123", -123},
      {L"+5", 5},
      {L"   42", 42},
      {L"000123", 123},
      {L"$FF", 255},
      {L"0x1f", 31},
      {L"0XAb", 171},
      {L"-$10", -16},
      {L"$FFFFFFFF", -1},  // hexadecimal may use all 32 bits
      {L"$80000000", INT_MIN},
      {L"2147483647", INT_MAX},
      {L"-2147483648", INT_MIN},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ui::StrToInt(text), expected) << text;
    EXPECT_EQ(ui::StrToIntDef(text, 99), expected) << text;
  }
}

TEST(SysUtilsTest, StrToIntRejectsWhatIsNotOneWholeInteger) {
  const std::vector<std::wstring> cases = {
      L"",
      L" ",
      L"-",
      L"$",
      L"0x",
      L"12 ",
      L"12a",
      L"1.5",
      L"\t5",
      L"+-1",
      L"$-1",
      L"2147483648",
      L"-2147483649",
      L"$100000000",
      L"0xG",
      L"1e3",
      L"\u0661\u0662",  // Arabic-Indic digits
  };
  for (const std::wstring& text : cases) {
    EXPECT_THROW(ui::StrToInt(text), ui::EConvertError) << text;
    EXPECT_EQ(ui::StrToIntDef(text, -7), -7) << text;
  }
}

TEST(SysUtilsTest, ConvertErrorNamesTheText) {
  try {
    ui::StrToInt(L"12\u00FC");
    FAIL() << "no exception";
  } catch (const ui::EConvertError& error) {
    EXPECT_EQ(error.Message(), L"'12\u00FC' is not a valid integer value");
    EXPECT_STREQ(error.what(), "'12\xC3\xBC' is not a valid integer value");
  }
}

}  // namespace
