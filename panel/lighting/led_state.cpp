/*
 * Ties the profile's key names to the fields of LedState and maps effects to device modes and
 * modes to speeds. One table serves both directions: loading writes through an entry's accessor
 * and LedProfileValues reads through the same one, so a new key needs only a new entry.
 */
#include "panel/lighting/led_state.h"

namespace panel {
namespace {

// Each instance is a plain function for one field, with the same signature as PaletteSlot, so both
// kinds fit in one table.
template <std::atomic<int> LedState::*Field>
std::atomic<int>& Member(LedState& state) {
  return state.*Field;
}

// Slots count from 0 here but from 1 in the key names: LEDColor1RGB is palette[0].
template <int Slot>
std::atomic<int>& PaletteSlot(LedState& state) {
  return state.palette[Slot];
}

// The order matters when a profile is loaded: keys are applied from top to bottom, and one that
// fails to convert leaves those above it in force.
constexpr LedKey kKeys[] = {
    {L"LEDPageMode", &Member<&LedState::pageMode>, LedKeyShows::Nothing},
    {L"LEDOff", &Member<&LedState::off>, LedKeyShows::Checks},
    {L"LEDSingleColor", &Member<&LedState::singleColor>, LedKeyShows::Checks},
    {L"LEDEffectMode", &Member<&LedState::effectMode>, LedKeyShows::Checks},
    {L"LEDBreatheSpeed", &Member<&LedState::breatheSpeed>, LedKeyShows::Nothing},
    {L"LEDRainbowSpeed", &Member<&LedState::rainbowSpeed>, LedKeyShows::Nothing},
    {L"LEDMultiBreatheSpeed", &Member<&LedState::multiBreatheSpeed>, LedKeyShows::Nothing},
    {L"LEDBreatheSliderPos", &Member<&LedState::breatheSliderPos>, LedKeyShows::Nothing},
    {L"LEDRainbowSliderPos", &Member<&LedState::rainbowSliderPos>, LedKeyShows::Nothing},
    {L"LEDMultiBreatheSliderPos", &Member<&LedState::multiBreatheSliderPos>, LedKeyShows::Nothing},
    {L"LEDSingleColorRGB", &Member<&LedState::singleColorRgb>, LedKeyShows::Swatch},
    {L"LEDBreatheColorRGB", &Member<&LedState::breatheColorRgb>, LedKeyShows::Swatch},
    {L"LEDColor1RGB", &PaletteSlot<0>, LedKeyShows::Swatch},
    {L"LEDColor2RGB", &PaletteSlot<1>, LedKeyShows::Swatch},
    {L"LEDColor3RGB", &PaletteSlot<2>, LedKeyShows::Swatch},
    {L"LEDColor4RGB", &PaletteSlot<3>, LedKeyShows::Swatch},
    {L"LEDColor5RGB", &PaletteSlot<4>, LedKeyShows::Swatch},
    {L"LEDColor6RGB", &PaletteSlot<5>, LedKeyShows::Swatch},
    {L"LEDColor7RGB", &PaletteSlot<6>, LedKeyShows::Swatch},
    {L"LEDFastRightSide", &Member<&LedState::fastRightSide>, LedKeyShows::Nothing},
};

}  // namespace

// Resets the nine colours and leaves speeds, slider positions and the chosen effect alone.
void LedState::ResetColours() {
  singleColorRgb = kLedRed;
  breatheColorRgb = kLedRed;
  for (int slot = 0; slot < kPaletteSize; ++slot) palette[slot] = kDefaultPalette[slot];
}

std::span<const LedKey> LedKeys() { return kKeys; }

// Takes a state that is not const because the accessors return writable references, though it only
// reads through them. The values come out in table order.
std::vector<std::pair<std::wstring, int>> LedProfileValues(LedState& state) {
  std::vector<std::pair<std::wstring, int>> values;
  for (const LedKey& key : kKeys) values.emplace_back(key.name, key.field(state).load());
  return values;
}

// Returns a pointer rather than a value, so the caller reads the speed at the moment of sending
// and can tell by null that the mode has none.
const std::atomic<int>* LedState::SpeedOfMode(int mode) const {
  switch (mode) {
    case kLedModeBreathe:
      return &breatheSpeed;
    case kLedModeRainbow:
      return &rainbowSpeed;
    case kLedModeMultiBreathe:
      return &multiBreatheSpeed;
    default:
      return nullptr;
  }
}

// The page and the profile count effects, the device counts modes. No effect, or an unknown
// number, gives the off mode.
int EffectDeviceMode(int effect) {
  switch (effect) {
    case kLedEffectBreathe:
      return kLedModeBreathe;
    case kLedEffectRainbow:
      return kLedModeRainbow;
    case kLedEffectMultiBreathe:
      return kLedModeMultiBreathe;
    default:
      return kLedModeOff;
  }
}

}  // namespace panel
