// The skin table and the skin numbers: what SkinSetting.ini says, read once
// per skin and kept by the main window until the next skin is loaded.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "panel/look/skin_folders.h"

namespace panel {

struct SkinImageEntry {
  std::wstring fileName;  // below the skin folder; empty: no picture
  int left = 0, top = 0, width = 0, height = 0;
  int page = 0;  // 0: every page
  bool hasLeft = false, hasTop = false, hasWidth = false, hasHeight = false;
};

// A slider's topmost position and its travel in pixels.
struct SliderTravel {
  int top = 0;
  int travel = 0;
};

// One LED colour swatch's place and outline; `given` is false when the
// skin's value has an empty first item (the swatch keeps its designed place).
struct SwatchGeometry {
  bool given = false;
  int left = 0, top = 0, width = 0, height = 0;
  int shape = 0;  // 1 circle, 2 ellipse, 3 rectangle, 4 rounded rectangle, 5 rounded square, 6 square
};

// Color01Shape to Color07Shape, ColorSingleShape, ColorBreatheShape: the
// swatches' keys and their control names, in slot order.
inline constexpr std::array<const wchar_t*, 9> kSwatchKeys = {
    L"Color01Shape", L"Color02Shape", L"Color03Shape",     L"Color04Shape",     L"Color05Shape",
    L"Color06Shape", L"Color07Shape", L"ColorSingleShape", L"ColorBreatheShape"};

// The numbers the features read for their sliders and drawings.
struct SkinNumbers {
  SliderTravel eqSlider;  // also the 3D sliders' travel
  SliderTravel micSlider;
  SliderTravel encSlider;
  int micProgressLength = 0;
  int virtualCenterX = 0, virtualCenterY = 0;
  int virtualRadius = 0;
  // The radius before the last load, so the speakers can be rescaled by
  // virtualRadius / previousVirtualRadius after a skin change.
  int previousVirtualRadius = 0;
  bool bevelLine = false;   // Bevel2 to Bevel4
  bool bevelLine2 = false;  // Bevel5 to Bevel7
  int ledPageMode = 0;
  int ledFastRightSide = 0;
  std::array<SwatchGeometry, kSwatchKeys.size()> swatches;
};

struct SkinSettings {
  std::vector<SkinImageEntry> entries;  // one per SkinImageKeys() entry, same order
  SkinNumbers numbers;

  // The entry of [section] key; an empty entry for a key the table lacks.
  const SkinImageEntry& Entry(std::wstring_view section, std::wstring_view key) const;
};

// The entry of one image key's value: items file name, left, top, width,
// height, page; an empty item leaves its field absent, an absent page is
// `defaultPage`, a non-numeric item gives 0. Items past the sixth are
// ignored, items are cut to 127 characters and the file name to 63.
SkinImageEntry ParseImageEntry(const std::wstring& value, int defaultPage, bool oldVersion);

// Refills `skin` from the skin's SkinSetting.ini (image keys and special
// keys) and the LED keys from its top folder. A missing or non-numeric item
// of EQSlider, MicSlider, MicProgressLength, VirtualCenter or ENCSlider
// raises ui::EConvertError; what was read before it stays in `skin`.
void LoadSkinSettings(const SkinFolders& folders, bool oldVersion, SkinSettings& skin);

}  // namespace panel
