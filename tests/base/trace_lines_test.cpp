/*
 * Checks the exact text of trace lines for entries, steps, information and failures, and that a
 * line is cut to fit a fixed buffer of 256 characters.
 */
#include "base/trace_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TraceLinesTest, LineShapes) {
  EXPECT_EQ(base::EntryLine(L"TMainForm::Install"), L"==> TMainForm::Install\n");
  EXPECT_EQ(base::ProgramEntryLine(L"kvinstall", L"CheckWindowsUpdate"),
            L"kvinstall:  ==> CheckWindowsUpdate\n");
  EXPECT_EQ(base::StepLine(L"Copy files"), L"===== Copy files =====\n");
  EXPECT_EQ(base::InfoLine(L"64-bit"), L"##### 64-bit #####\n");
  EXPECT_EQ(base::InfoValueLine(L"OS", L"6.1"), L"##### OS = 6.1\n");
  EXPECT_EQ(base::FailureLine(L"No device"), L"***** No device *****\n");
  EXPECT_EQ(base::TraceLine(L"%s: result %d\n", L"Install", 3), L"Install: result 3\n");
}

TEST(TraceLinesTest, ViewsNeedNoTerminatorAndMayBeEmpty) {
  // The view covers the first 7 characters only; reading on to the literal's terminator would add
  // "-ignored".
  EXPECT_EQ(base::EntryLine(std::wstring_view(L"Install-ignored", 7)), L"==> Install\n");
  EXPECT_EQ(base::InfoValueLine(std::wstring_view(), std::wstring_view()), L"#####  = \n");
}

TEST(TraceLinesTest, LongLinesAreCutTo255CharactersLosingTheLineFeed) {
  EXPECT_EQ(base::kTraceBufferChars, 256u);
  // "==> " + 250 + "\n" is exactly 255: it still fits.
  const std::wstring fits(250, L'a');
  EXPECT_EQ(base::EntryLine(fits), L"==> " + fits + L"\n");
  // 4 + 251 + 1 makes 256, one too many, so the line feed goes.
  const std::wstring longer(251, L'b');
  EXPECT_EQ(base::EntryLine(longer), L"==> " + longer);
  // 6 characters of prefix leave room for 249 of the 400, and the closing marks are lost.
  const std::wstring line = base::StepLine(std::wstring(400, L'c'));
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(line.substr(0, 6), L"===== ");
  EXPECT_EQ(line.back(), L'c');
}

}  // namespace
