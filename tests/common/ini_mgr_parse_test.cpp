// How CIniMgr cuts lines into sections and entries (ANSI files on disk).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ini_mgr.h"
#include "tests/common/ini_test_files.h"

namespace {

using Lines = std::vector<std::wstring>;

class IniMgrParse : public ::testing::Test {
 protected:
  void Open(const std::string& text) { ASSERT_EQ(ini_.Open(test::WriteIniFile(machine_, "p.ini", text)), 0); }
  Lines Keys(const std::wstring& section) {
    Lines keys{L"untouched"};
    ini_.GetKeyNames(section, &keys);
    return keys;
  }

  test::TestMachine machine_{"win10-x64"};
  CIniMgr ini_;
};

TEST_F(IniMgrParse, KeysAndValuesKeepTheirSpacesAndLaterEquals) {
  Open("[S]\r\nName = value\r\nUrl=a=b==\r\n  Indented=1  \r\n");
  EXPECT_EQ(ini_.GetValue(L"S", L"Name"), L"");
  EXPECT_EQ(ini_.GetValue(L"S", L"Name "), L" value");
  EXPECT_EQ(ini_.GetValue(L"S", L"Url"), L"a=b==");
  EXPECT_EQ(ini_.GetValue(L"S", L"Indented"), L"1");  // the line itself is trimmed
}

TEST_F(IniMgrParse, CommentsAndLinesThatAreNoEntries) {
  Open(
      "first=dropped\r\n[S]\r\n   ; Hidden=1\r\nNote=1 ; not a comment\r\n=no key\r\nno "
      "equals\r\n[]\r\nE=empty name\r\n");
  EXPECT_EQ(ini_.GetValue(L"S", L"Hidden"), L"");
  EXPECT_EQ(ini_.GetValue(L"S", L"Note"), L"1 ; not a comment");
  EXPECT_EQ(Keys(L"S"), (Lines{L"Note"}));
  EXPECT_EQ(ini_.GetValue(L"", L"E"), L"empty name");
  EXPECT_EQ(ini_.GetValue(L"S", L""), L"");
  // Lines before the first header and comment lines are no raw lines.
  const CIniSectionDefine* s = ini_.FindSection(L"S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_rawLines, (Lines{L"[S]", L"Note=1 ; not a comment", L"=no key", L"no equals"}));
}

TEST_F(IniMgrParse, FirstSectionAndFirstKeyWin) {
  Open("[S]\r\nK=1\r\nK=2\r\nL=3\r\n[S]\r\nK=4\r\nM=5\r\n");
  EXPECT_EQ(ini_.GetValue(L"S", L"K"), L"1");
  EXPECT_EQ(ini_.GetValue(L"S", L"M"), L"");
  EXPECT_EQ(Keys(L"S"), (Lines{L"K", L"K", L"L"}));
}

TEST_F(IniMgrParse, NamesCompareExactly) {
  Open("[Section]\r\nKey=1\r\n");
  EXPECT_TRUE(ini_.HasSection(L"Section"));
  EXPECT_FALSE(ini_.HasSection(L"section"));
  EXPECT_FALSE(ini_.HasSection(L" Section"));
  EXPECT_EQ(ini_.GetValue(L"Section", L"key"), L"");
  EXPECT_EQ(Keys(L"SECTION"), (Lines{L"untouched"}));
  EXPECT_EQ(Keys(L"Section"), (Lines{L"Key"}));
}

TEST_F(IniMgrParse, HeaderWithTrailingSpaceBeforeCrLfIsNoHeader) {
  // Spaces are trimmed before carriage returns, so the space survives the
  // header test; the line stays with the section before and only renames
  // that section's parsed part.
  Open("[A]\r\nK=1\r\n[B] \r\nK=2\r\n");
  EXPECT_FALSE(ini_.HasSection(L"B"));
  EXPECT_EQ(ini_.GetValue(L"A", L"K"), L"1");
  EXPECT_EQ(Keys(L"A"), (Lines{L"K", L"K"}));
  const CIniSectionDefine* a = ini_.FindSection(L"A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_rawLines, (Lines{L"[A]", L"K=1", L"[B] ", L"K=2"}));
  EXPECT_EQ(a->m_section.m_name, L"B");

  Open("[A]\nK=1\n[B] \nK=2\n");  // with bare line feeds the space goes first
  EXPECT_EQ(ini_.GetValue(L"B", L"K"), L"2");
}

TEST_F(IniMgrParse, LineFeedRunsAndTrimmingOrder) {
  Open("\n\na\n\n\nb\r\n  \r\n \r x \r \n\r\r\n");
  EXPECT_EQ(ini_.Lines(), (Lines{L"a", L"b", L"", L" x ", L""}));
}

TEST_F(IniMgrParse, ClearEmptiesEverything) {
  Open("[S]\r\nK=1\r\n");
  ini_.Clear();
  EXPECT_FALSE(ini_.HasSection(L"S"));
  EXPECT_TRUE(ini_.Lines().empty());
}

}  // namespace
