/*
 * Turns clicks, slider moves and skin values into changes of LedState, then shows them on the page
 * and sends them to the device. The Select methods store the choice first and then call
 * RefreshLEDPage, which draws and sends whatever the state holds. deviceMode is the mode the
 * effect thread repeats after a signal, so it is set along with each send. Refreshing handles
 * pending window messages midway, so another click can change the state before the refresh has
 * ended.
 */
#include "panel/lighting/led_page.h"

#include "panel/lighting/led_pictures.h"
#include "panel/lighting/led_sends.h"
#include "panel/lighting/led_swatches.h"
#include "platform/sync.h"
#include "ui/application.h"

namespace panel {
namespace {

constexpr DWORD kSendPauseMs = 10;
constexpr DWORD kPaletteSlotPauseMs = 8;
constexpr DWORD kStartPalettePauseMs = 20;

// Sent before the rainbow effect, slot 1 to 7.
constexpr std::array<int, kPaletteSize> kRainbowPalette = {0xF7F009, 0x09F7A9, 0xF50AF5, 0x09F7A9,
                                                           0xF7F009, 0xF50AF5, 0x09F7A9};

void ProcessMessages() { ui::Application().ProcessMessages(); }

}  // namespace

// The sliders keep references into state_, so the class declares state_ before them. Their order
// follows the effect numbers, because Slider() indexes with the effect's distance from
// kLedEffectBreathe.
LedPage::LedPage(SoundWindow& window)
    : window_(window),
      sliders_{LedSpeedSlider(window, L"ColorBreathe", state_.breatheSpeed, state_.breatheSliderPos,
                              state_.fastRightSide),
               LedSpeedSlider(window, L"ColorRainbow", state_.rainbowSpeed, state_.rainbowSliderPos,
                              state_.fastRightSide),
               LedSpeedSlider(window, L"ColorPulsating", state_.multiBreatheSpeed,
                              state_.multiBreatheSliderPos, state_.fastRightSide)} {}

void LedPage::InitMultiColorLED() {
  if (state_.pageMode != 1 || !state_.initMultiColor) return;
  thread_.Start();
  SendLedPaletteSizeWithRetry();
  Sleep(kStartPalettePauseMs);
  thread_.Signal();
  Sleep(kSendPauseMs);
  ProcessMessages();
  // The thread may have sent the start palette meanwhile; whoever takes the flag sends it.
  if (!state_.initMultiColor.exchange(false)) return;
  ReadLEDSpeedsFromSliders();
  // Seven slots with 20 ms before and 10 ms after each hold the calling thread for about 210 ms,
  // besides the calls themselves.
  SendStartPalette(state_, kStartPalettePauseMs, kSendPauseMs);
}

void LedPage::ReadLEDSpeedsFromSliders() {
  for (LedSpeedSlider& slider : sliders_) slider.ReadSpeed();
}

void LedPage::SwitchLEDEffectsOff() {
  if (!thread_.Running()) return;
  // Joined before the off mode is sent; a thread still running could put the effect back after it.
  thread_.Stop();
  state_.deviceMode = kLedModeOff;
  SendLedModeWithRetry(kLedModeOff, 1);
  Sleep(kSendPauseMs);
}

void LedPage::RefreshLEDPage() {
  if (state_.pageMode == 0) return;
  // Off wins over the other choices: it clears the effect and the single colour, so the sends
  // further down are skipped unless a click handled in between chooses anew.
  if (state_.off == 1) {
    ShowLedPicture(window_, L"ColorLEDOffCheck", true);
    state_.deviceMode = kLedModeOff;
    SendLedModeWithRetry(kLedModeOff, 1);
    state_.effectMode = kLedEffectNone;
    state_.singleColor = 0;
  } else {
    ShowLedPicture(window_, L"ColorLEDOffCheck", false);
  }
  ProcessMessages();
  const int effect = state_.effectMode;
  ShowLedEffectPictures(window_, effect);
  // An effect wins over the single colour, whose check then shows Up.
  if (effect != kLedEffectNone) {
    state_.deviceMode = EffectDeviceMode(effect);
    state_.singleColor = 0;
  }
  for (LedSpeedSlider& slider : sliders_) slider.PlaceAtPosition();
  ShowLedPicture(window_, L"ColorSingleCheck", state_.singleColor == 1);
  ProcessMessages();
  Sleep(kSendPauseMs);
  // The mode goes first and its colour follows after a pause; breathe below keeps the same order.
  if (state_.singleColor == 1) {
    state_.deviceMode = kLedModeSingle;
    SendLedModeWithRetry(kLedModeSingle, 0);
    Sleep(kSendPauseMs);
    SendLedSingleColourWithRetry(kLedModeSingle, state_.singleColorRgb);
  }
  // The state as it is now: a click the pending messages brought may have
  // chosen another effect meanwhile.
  if (state_.effectMode == kLedEffectBreathe) {
    state_.deviceMode = kLedModeBreathe;
    SendLedModeWithRetry(kLedModeBreathe, state_.breatheSpeed);
    Sleep(kSendPauseMs);
    SendLedSingleColourWithRetry(kLedModeBreathe, state_.breatheColorRgb);
  } else if (state_.effectMode != kLedEffectNone) {
    const int mode = EffectDeviceMode(state_.effectMode);
    state_.deviceMode = mode;
    SendLedModeWithRetry(mode, *state_.SpeedOfMode(mode));
  }
  ProcessMessages();
}

// A check's effect: shown, then sent with the palette it runs on (rainbow
// its fixed one, multi-breathe the page's) and its speed.
void LedPage::SelectEffect(int effect) {
  state_.effectMode = effect;
  // Cleared before the refresh, which would otherwise drop the effect just chosen.
  state_.off = 0;
  RefreshLEDPage();
  const int mode = EffectDeviceMode(effect);
  state_.deviceMode = mode;
  // Breathe runs on one colour, which RefreshLEDPage sends, so only the other two effects need the
  // palette slots filled.
  if (effect != kLedEffectBreathe) {
    for (int slot = 1; slot <= kPaletteSize; ++slot) {
      const int colour =
          effect == kLedEffectRainbow ? kRainbowPalette[slot - 1] : state_.palette[slot - 1].load();
      SendLedPaletteColourWithRetry(slot, colour);
      Sleep(kPaletteSlotPauseMs);
    }
  }
  // Sent after the palette, although the refresh sends the mode too, so that the effect is set
  // once more with its colours in place.
  SendLedModeWithRetry(mode, *state_.SpeedOfMode(mode));
  Sleep(kSendPauseMs);
}

void LedPage::SelectOff() {
  ShowLedPicture(window_, L"ColorLEDOffCheck", true);
  state_.off = 1;
  RefreshLEDPage();
  state_.deviceMode = kLedModeOff;
  SendLedModeWithRetry(kLedModeOff, 1);
}

void LedPage::SelectSingle() {
  ShowLedPicture(window_, L"ColorSingleCheck", true);
  state_.singleColor = 1;
  state_.off = 0;
  // An effect left in the state would make the refresh reset singleColor to 0.
  state_.effectMode = kLedEffectNone;
  RefreshLEDPage();
}

void LedPage::PressSlider(int effect, int cursorX) { Slider(effect).Press(cursorX); }

void LedPage::DragSlider(int effect, int cursorX) { Slider(effect).DragTo(cursorX); }

void LedPage::ReleaseSlider(int effect, bool leftButton) {
  // Dragging only stores the speed. The device gets it here, on release, and only when the slider
  // belongs to the chosen effect.
  if (state_.effectMode == effect) {
    thread_.Signal();
    Sleep(kSendPauseMs);
    SelectEffect(effect);
  }
  // Other buttons leave a drag under way, as only the left one starts it.
  if (leftButton) Slider(effect).Release();
}

void LedPage::OnShapeMouseDown(ui::TShape& swatch) { ChooseSwatchColour(window_, state_, swatch); }

void LedPage::TakeSkin(const SkinNumbers& numbers) {
  // Changes the state only; nothing is drawn or sent until a later refresh.
  state_.pageMode = numbers.ledPageMode;
  state_.fastRightSide = numbers.ledFastRightSide;
  state_.ResetColours();
}

void LedPage::RefreshLEDSwatches() { ApplyLedUpPictures(window_); }

std::array<ui::TColor, kSwatchKeys.size()> LedPage::SwatchColours() const { return LedSwatchColours(state_); }

}  // namespace panel
