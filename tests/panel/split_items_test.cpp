#include "panel/look/split_items.h"

#include <gtest/gtest.h>

namespace panel {
namespace {

TEST(SplitItemsTest, ItemsAsTheSkinLanguageAndProfileFilesWriteThem) {
  const struct {
    const wchar_t* value;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"", {}},
      {L"a", {L"a"}},
      {L"pic.bmp,10,20,,,3", {L"pic.bmp", L"10", L"20", L"", L"", L"3"}},
      {L" a , b ", {L" a ", L" b "}},  // spaces stay
      {L"a,", {L"a", L""}},            // a final comma: an empty last item
      {L",", {L"", L""}},
      {L"\"Save, load\",1", {L"Save, load", L"1"}},            // a quoted item holds commas
      {L"\"say \"\"hi\"\"\",2", {L"say \"hi\"", L"2"}},        // a doubled quote is one quote
      {L"\"closed\"tail,3", {L"closed", L"3"}},                // after the closing quote: dropped
      {L"\"never closed, at all", {L"never closed, at all"}},  // runs to the end
      {L"x\"y\",z", {L"x\"y\"", L"z"}},                        // a quote inside an item is a character
  };
  for (const auto& c : cases) EXPECT_EQ(SplitItems(c.value), c.items) << testing::PrintToString(c.value);
}

}  // namespace
}  // namespace panel
