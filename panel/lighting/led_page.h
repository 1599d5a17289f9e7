// The LED page of the main window: four effects (single colour, breathe,
// rainbow, multi-breathe) and off, the three speed sliders, the nine colour
// swatches, and the effect thread that re-sends the effect after each
// change. It owns the lighting's state; the skin sets the page mode, the
// fast-right flag and the default colours at each load, a profile its
// [LED] keys.
#pragma once

#include <array>
#include <string>

#include "panel/lighting/led_effect_thread.h"
#include "panel/lighting/led_speed_slider.h"
#include "panel/lighting/led_state.h"
#include "panel/look/skin_settings.h"
#include "panel/sound/sound_window.h"
#include "ui/forms.h"

namespace panel {

class LedPage {
 public:
  explicit LedPage(SoundWindow& window);

  // The page's handlers the form file names (not the page tab's).
  void RegisterHandlers(ui::TForm& form);

  // The first activation of the run with the LED page in the window: the
  // effect thread started, the palette size and the palette sent once.
  void InitMultiColorLED();
  void ReadLEDSpeedsFromSliders();
  // The device is gone: the effect thread ended; it is not started again
  // in this run.
  void ForgetEffectThread() { thread_.Stop(); }
  // The window is destroyed: with the effect thread still there, it is
  // ended and the lights put in the off mode.
  void SwitchLEDEffectsOff();

  // The state on the page's pictures and to the device.
  void RefreshLEDPage();
  // The five checks.
  void SelectBreathe() { SelectEffect(kLedEffectBreathe); }
  void SelectRainbow() { SelectEffect(kLedEffectRainbow); }
  void SelectMultiBreathe() { SelectEffect(kLedEffectMultiBreathe); }
  void SelectOff();
  void SelectSingle();
  // The speed sliders, by effect (kLedEffectBreathe to kLedEffectMultiBreathe).
  void PressSlider(int effect, int cursorX);
  void DragSlider(int effect, int cursorX);
  void ReleaseSlider(int effect, bool leftButton);
  void OnShapeMouseDown(ui::TShape& swatch);

  // A profile's [LED] keys into the state, each shown as it is stored; a
  // non-numeric value raises ui::EConvertError, the keys before it applied.
  void LoadLEDUI(const std::wstring& profile);

  // A newly loaded skin: its page mode and fast-right flag, the default colours.
  void TakeSkin(const SkinNumbers& numbers);
  // After the engine placed the swatches: the page's pictures at Up.
  void RefreshLEDSwatches();
  std::array<ui::TColor, kSwatchKeys.size()> SwatchColours() const;

  int PageMode() const { return state_.pageMode; }
  LedState& State() { return state_; }
  bool EffectThreadRunning() const { return thread_.Running(); }

 private:
  void SelectEffect(int effect);
  LedSpeedSlider& Slider(int effect) { return sliders_[effect - kLedEffectBreathe]; }

  SoundWindow& window_;
  LedState state_;
  LedEffectThread thread_{state_};
  std::array<LedSpeedSlider, 3> sliders_;
};

}  // namespace panel
