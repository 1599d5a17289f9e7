// Rules the skin's picture entries and the language's text entries share.
#pragma once

#include <string>

namespace panel {

// A control is shown on `page` when its entry names something (a picture
// file, a text) other than "(null)" and the entry's page is 0 or `page`.
inline bool IsShownOnPage(const std::wstring& fileOrText, int entryPage, int page) {
  return !fileOrText.empty() && fileOrText != L"(null)" && (entryPage == 0 || entryPage == page);
}

// Under [Version] OldVersion the pages of the window sat 392 pixels to the
// right and 104 lower: an entry whose section's default page is not 0 moves
// by that, in each coordinate it gives.
inline constexpr int kOldVersionShiftX = 392;
inline constexpr int kOldVersionShiftY = 104;

inline void ShiftForOldVersion(bool oldVersion, int defaultPage, bool hasLeft, int& left, bool hasTop,
                               int& top) {
  if (!oldVersion || defaultPage == 0) return;
  if (hasLeft) left += kOldVersionShiftX;
  if (hasTop) top += kOldVersionShiftY;
}

}  // namespace panel
