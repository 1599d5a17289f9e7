// How the main window shows the device state: the captions come from every
// language the package ships, and the two states light opposite indicators.
#include "panel/core/device_state_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/ini_mgr.h"
#include "tests/support/test_machine.h"

namespace {

// The caption is a key, not the text on screen: each language file has to list it in its Main
// section. The test compares key names only, so a key with an empty text would pass.
TEST(DeviceStateShown, EveryShippedLanguageCarriesBothCaptions) {
  test::TestMachine machine{"win10-x64"};
  const std::filesystem::path languages = std::filesystem::path(KV_SOURCE_DIR) / "package/Language";
  int checked = 0;
  for (const auto& folder : std::filesystem::directory_iterator(languages)) {
    SCOPED_TRACE(folder.path().filename().string());
    CIniMgr texts;
    // The prefix lets a path of the host pass through an Open that expects Windows file names.
    ASSERT_EQ(texts.Open(L"\\\\?\\unix\\" + base::Utf8ToWide((folder.path() / "Language.ini").string())), 0);
    std::vector<std::wstring> keys;
    texts.GetKeyNames(L"Main", &keys);
    for (const bool active : {true, false}) {
      const wchar_t* caption = panel::DeviceStateShown(active).labelText;
      EXPECT_NE(std::find(keys.begin(), keys.end(), caption), keys.end()) << base::WideToUtf8(caption);
    }
    ++checked;
  }
  // Without this count a wrong or empty folder would pass, since the loop would then check
  // nothing.
  EXPECT_GE(checked, 2);
}

TEST(DeviceStateShown, TheStatesSwitchBothIndicatorsAndTheCaption) {
  const panel::DeviceStateDisplay active = panel::DeviceStateShown(true);
  const panel::DeviceStateDisplay inactive = panel::DeviceStateShown(false);
  // Making one side a std::wstring compares the texts; two bare pointers would compare addresses.
  EXPECT_NE(std::wstring(active.deviceInEntry), inactive.deviceInEntry);
  EXPECT_NE(std::wstring(active.deviceOutEntry), inactive.deviceOutEntry);
  EXPECT_NE(std::wstring(active.labelText), inactive.labelText);
  // One indicator is lit (its Down picture) in each state.
  for (const auto& shown : {active, inactive}) {
    const bool inLit = std::wstring(shown.deviceInEntry).find(L"Down") != std::wstring::npos;
    const bool outLit = std::wstring(shown.deviceOutEntry).find(L"Down") != std::wstring::npos;
    // Fails when both are lit as well as when both are dark. Together with the inequalities above,
    // it means that the lit indicator changes sides.
    EXPECT_NE(inLit, outLit);
  }
}

}  // namespace
