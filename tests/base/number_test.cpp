/*
 * Checks that a wide string's leading integer is read as _wtoi reads it, from optional white space
 * and one sign up to the first character that is not an ASCII digit.
 */
#include "base/number.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(NumberTest, LeadingIntReadsLikeWtoi) {
  // Text without leading digits gives 0, and values beyond int stop at INT_MAX or INT_MIN; "0x10"
  // gives 0 because reading ends at the x.
  const std::vector<std::pair<std::wstring, int>> cases = {
      {L"42", 42},
      {L"007", 7},
      {L"  -17abc", -17},
      {L"\t\n\v\f\r+8", 8},
      {L"12 34", 12},
      {L"0x10", 0},
      {L"", 0},
      {L"abc", 0},
      {L"-", 0},
      {L"+-1", 0},
      {L"- 1", 0},
      {L"\uFF11", 0},  // fullwidth digit one
      {L"2147483647", INT_MAX},
      {L"2147483648", INT_MAX},
      {L"99999999999999999999999", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"-2147483649", INT_MIN},
      {L"-99999999999999999999999", INT_MIN},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(base::LeadingInt(text), expected) << text;
}

}  // namespace
