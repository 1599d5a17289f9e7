// The lighting's state: the page's choices (the ones a profile's [LED]
// section stores), the mode the device was last put in, and the start
// palette's once-per-run flag. The GUI thread writes it; the effect thread
// reads the device mode, the speeds and the palette and takes the flag,
// hence the atomics.
#pragma once

#include <array>
#include <atomic>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace panel {

inline constexpr int kPaletteSize = 7;

// The device's lighting modes.
enum LedDeviceMode : int {
  kLedModeOff = 1,
  kLedModeSingle = 2,
  kLedModeBreathe = 4,
  kLedModeRainbow = 5,
  kLedModeMultiBreathe = 6,
};

// The page's effects (m_iLEDEffectMode).
enum LedEffect : int {
  kLedEffectNone = 0,
  kLedEffectBreathe = 1,
  kLedEffectRainbow = 2,
  kLedEffectMultiBreathe = 3,
};

// Colours are 0x00BBGGRR, as the window's colours are.
inline constexpr int kLedRed = 0x0000FF;
inline constexpr std::array<int, kPaletteSize> kDefaultPalette = {0x0000FF, 0x00FFFF, 0x008000, 0xFF0000,
                                                                  0xFF00FF, 0x800080, 0x00FF00};
inline constexpr int kFirstPaletteSwatchTag = 151;
inline constexpr int kBreatheSwatchTag = 183;
inline constexpr int kSingleSwatchTag = 184;

struct LedState {
  std::atomic<int> pageMode{0};  // 1: the LED page is in the main window
  std::atomic<int> off{0};
  std::atomic<int> singleColor{0};
  std::atomic<int> effectMode{kLedEffectNone};
  std::atomic<int> breatheSpeed{1};
  std::atomic<int> rainbowSpeed{1};
  std::atomic<int> multiBreatheSpeed{1};
  std::atomic<int> breatheSliderPos{0};
  std::atomic<int> rainbowSliderPos{0};
  std::atomic<int> multiBreatheSliderPos{0};
  std::atomic<int> singleColorRgb{kLedRed};
  std::atomic<int> breatheColorRgb{kLedRed};
  std::array<std::atomic<int>, kPaletteSize> palette{};
  std::atomic<int> fastRightSide{0};

  std::atomic<int> deviceMode{kLedModeOff};
  // Set until the start palette has been sent once in this run.
  std::atomic<bool> initMultiColor{true};
  int selectedSwatch = kFirstPaletteSwatchTag;

  LedState() { ResetColours(); }
  void ResetColours();
  // The speed kept for a device mode that runs an effect (breathe,
  // rainbow, multi-breathe); nothing for the other modes.
  const std::atomic<int>* SpeedOfMode(int mode) const;
};

// The device mode an effect runs in; kLedModeOff for no effect.
int EffectDeviceMode(int effect);

// How a stored key shows on the page.
enum class LedKeyShows { Nothing, Checks, Swatch };

// One key of a profile's [LED] section and the field it stores.
struct LedKey {
  const wchar_t* name;
  std::atomic<int>& (*field)(LedState&);
  LedKeyShows shows;
};

// The [LED] keys of the state, in the order a profile stores them (the LED
// switch, LEDON, is the window's and comes before them).
std::span<const LedKey> LedKeys();

// The state's keys and values in that order, for the profile writer.
std::vector<std::pair<std::wstring, int>> LedProfileValues(LedState& state);

}  // namespace panel
