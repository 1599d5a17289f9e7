#include "panel/look/entry_rules.h"

#include <gtest/gtest.h>

namespace panel {
namespace {

TEST(EntryRulesTest, APageZeroEntryShowsEverywhereAndOthersOnTheirPage) {
  EXPECT_TRUE(IsShownOnPage(L"eq.bmp", 0, 1));
  EXPECT_TRUE(IsShownOnPage(L"eq.bmp", 0, 7));
  EXPECT_FALSE(IsShownOnPage(L"mic.bmp", 3, 1));
  EXPECT_TRUE(IsShownOnPage(L"mic.bmp", 3, 3));
  EXPECT_FALSE(IsShownOnPage(L"", 0, 1)) << "nothing named";
  EXPECT_FALSE(IsShownOnPage(L"(null)", 0, 1)) << "the files' way of naming nothing";
}

TEST(EntryRulesTest, OldVersionMovesOnlyPagedEntriesAndOnlyTheGivenCoordinates) {
  const struct {
    bool oldVersion;
    int defaultPage;
    bool hasLeft, hasTop;
    int left, top;
  } cases[] = {
      {true, 1, true, true, 402, 124},  // an EQ entry at 10, 20
      {true, 0, true, true, 10, 20},    // a Main entry stays
      {false, 1, true, true, 10, 20},   // not an old version
      {true, 5, false, true, 10, 124},  // only what is given moves
      {true, 5, true, false, 402, 20},
  };
  for (const auto& c : cases) {
    int left = 10, top = 20;
    ShiftForOldVersion(c.oldVersion, c.defaultPage, c.hasLeft, left, c.hasTop, top);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
  }
}

}  // namespace
}  // namespace panel
