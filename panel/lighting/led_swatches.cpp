#include "panel/lighting/led_swatches.h"

#include "panel/lighting/led_sends.h"
#include "platform/sync.h"
#include "ui/dialogs.h"

namespace panel {
namespace {

constexpr ui::TColor kSelectedOutline = 0xF0CAA6;
constexpr int kSelectedOutlineWidth = 3;
constexpr DWORD kPaletteFailurePauseMs = 10;
constexpr DWORD kBreatheFailurePauseMs = 100;

ui::TShape* SwatchByTag(SoundWindow& window, int tag) {
  return ui::FindLastByTag<ui::TShape>(window.Form(), tag);
}

void Outline(ui::TShape* swatch, ui::TColor colour, int width) {
  if (!swatch) return;
  swatch->Pen()->SetColor(colour);
  swatch->Pen()->SetWidth(width);
}

// True with `colour` set when the user chose one other than black.
bool AskColour(SoundWindow& window, ui::TColor& colour) {
  auto* dialog = dynamic_cast<ui::TColorDialog*>(window.Form().FindComponent(L"ColorDialog"));
  if (!dialog || !dialog->Execute() || dialog->Color == ui::clBlack) return false;
  colour = dialog->Color;
  return true;
}

}  // namespace

std::array<ui::TColor, kSwatchKeys.size()> LedSwatchColours(const LedState& state) {
  std::array<ui::TColor, kSwatchKeys.size()> colours{};
  for (int slot = 0; slot < kPaletteSize; ++slot) colours[slot] = state.palette[slot];
  colours[kPaletteSize] = state.singleColorRgb;
  colours[kPaletteSize + 1] = state.breatheColorRgb;
  return colours;
}

void FillLedSwatches(SoundWindow& window, const LedState& state) {
  const auto colours = LedSwatchColours(state);
  for (size_t i = 0; i < kSwatchKeys.size(); ++i) {
    if (auto* swatch = dynamic_cast<ui::TShape*>(window.Form().FindComponent(kSwatchKeys[i])))
      swatch->Brush()->SetColor(colours[i]);
  }
}

void ChooseSwatchColour(SoundWindow& window, LedState& state, ui::TShape& swatch) {
  Outline(SwatchByTag(window, state.selectedSwatch), ui::clBlack, 1);
  state.selectedSwatch = swatch.Tag();
  Outline(&swatch, kSelectedOutline, kSelectedOutlineWidth);
  ui::TColor colour = 0;
  if (!AskColour(window, colour)) return;
  const int tag = swatch.Tag();
  if (tag >= kFirstPaletteSwatchTag && tag < kFirstPaletteSwatchTag + kPaletteSize) {
    const int slot = tag - kFirstPaletteSwatchTag + 1;
    swatch.Brush()->SetColor(colour);
    state.palette[slot - 1] = static_cast<int>(colour);
    if (state.effectMode == kLedEffectMultiBreathe && SendLedPaletteColour(slot, colour) != 0)
      Sleep(kPaletteFailurePauseMs);
  } else if (tag == kBreatheSwatchTag) {
    state.deviceMode = kLedModeBreathe;
    swatch.Brush()->SetColor(colour);
    state.breatheColorRgb = static_cast<int>(colour);
    if (SendLedSingleColour(kLedModeBreathe, colour) != 0) Sleep(kBreatheFailurePauseMs);
  } else if (tag == kSingleSwatchTag) {
    state.deviceMode = kLedModeSingle;
    swatch.Brush()->SetColor(colour);
    state.singleColorRgb = static_cast<int>(colour);
    SendLedSingleColourWithRetry(kLedModeSingle, colour);
  }
}

}  // namespace panel
