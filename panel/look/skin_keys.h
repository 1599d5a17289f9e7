// The image keys of SkinSetting.ini, section by section in the order the
// skin is read, each with the page its entry gets when the value names none
// and the image control it drives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panel {

struct SkinImageKey {
  std::wstring section;
  std::wstring key;
  int defaultPage;
  // The control the entry drives: the key's name without its "Up" or
  // "Down" where the key is one of such a pair, else the key's own name,
  // with the exceptions the pictures' owners fix (LedImageUp drives
  // LEDImage, the three D3Alpha keys D3AlphaImage, and so on).
  std::wstring control;
  // [About] LogoImage drives the About window's logo, not the main window's.
  bool aboutWindow = false;
};

const std::vector<SkinImageKey>& SkinImageKeys();

// The index of [section] key in SkinImageKeys() (names compare without
// regard to case, as the profile functions do), or -1.
int FindSkinImageKey(std::wstring_view section, std::wstring_view key);

}  // namespace panel
