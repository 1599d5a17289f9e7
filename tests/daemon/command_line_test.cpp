// Command lines split as CommandLineToArgvW does, and quoting that survives it.
#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/processes.h"

namespace {

struct SplitCase {
  const wchar_t* line;
  std::vector<std::wstring> args;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << base::WideToUtf8(c.line); }

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesWindowsArguments) {
  EXPECT_EQ(platform::SplitCommandLine(GetParam().line), GetParam().args) << "line: " << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(SplitCase{L"", {}}, SplitCase{L"prog.exe", {L"prog.exe"}},
                    SplitCase{L"  a b", {L"", L"a", L"b"}},  // a blank first: the program name is empty
                    SplitCase{L"\"C:\\Program Files\\p.exe\" x", {L"C:\\Program Files\\p.exe", L"x"}},
                    // Backslashes in the program name are plain, and its quote cannot be escaped.
                    SplitCase{L"\"C:\\dir\\\\\" a", {L"C:\\dir\\\\", L"a"}},
                    SplitCase{L"p a\tb   c  ", {L"p", L"a", L"b", L"c"}},
                    SplitCase{L"p \"a b\" c", {L"p", L"a b", L"c"}},
                    SplitCase{L"p \"\" x \"\"", {L"p", L"", L"x", L""}},  // empty arguments
                    SplitCase{L"p a\\\\b", {L"p", L"a\\\\b"}},            // no quote: backslashes stay
                    SplitCase{L"p a\\\"b", {L"p", L"a\"b"}},              // \" is a quote
                    SplitCase{L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},      // \\" is \ and a grouping quote
                    SplitCase{L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},        // \\\" is \ and a quote
                    SplitCase{L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},    // trailing backslash in quotes
                    SplitCase{L"p \"unbalanced arg", {L"p", L"unbalanced arg"}},
                    SplitCase{L"p \"a\"\"b\"", {L"p", L"a\"b"}},      // "" inside quotes is a quote
                    SplitCase{L"p \"\"\"a\"\"\"", {L"p", L"\"a\""}},  // every third quote of a run
                    SplitCase{L"p a\"b c\"d e", {L"p", L"ab cd", L"e"}}));

TEST(QuoteArgumentTest, SplittingGivesTheArgumentsBack) {
  const std::vector<std::wstring> args = {
      L"C:\\Program Files\\p.exe", L"",       L"plain",    L"two words", L"a\"b", L"ends\\",
      L"ends in space\\",          L"\\\\\"", L"tab\there"};
  EXPECT_EQ(platform::SplitCommandLine(platform::JoinCommandLine(args)), args);
  EXPECT_EQ(platform::QuoteArgument(L"plain"), L"plain");
}

}  // namespace
