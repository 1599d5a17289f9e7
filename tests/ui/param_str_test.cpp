#include "ui/param_str.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitParams, SplitsAsTheDelphiRuntimeDoes) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> params;
  };
  const Case cases[] = {
      {L"kvpanel.exe", {}},
      {L"\"C:\\Program Files\\kvpanel.exe\" -servicestart", {L"-servicestart"}},
      {L"kvpanel.exe  -boot\t-servicestart ", {L"-boot", L"-servicestart"}},
      // Quotes group and vanish, also inside a word; no backslash escapes.
      {L"p a\"b c\"d \"C:\\dir\\\" x", {L"ab cd", L"C:\\dir\\", L"x"}},
      // A leading pair of quotes is skipped, so no argument is empty.
      {L"p \"\" -boot \"\"\"\"x", {L"-boot", L"x"}},
      {L"p \"unclosed quote", {L"unclosed quote"}},
      {L"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::SplitParams(c.line), c.params) << testing::PrintToString(c.line);
}

}  // namespace
