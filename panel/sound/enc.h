// The noise cancellation (ENC) page: the on/off button, the strength slider
// 0 to 30 with its bar and value label, the strength per device in the
// registry (whose presence marks the device as having ENC), the 16-byte
// parameter block the device takes, and the headset's own ENC button.
#pragma once

#include <array>

#include "panel/core/device_host.h"
#include "panel/sound/slider_grab.h"
#include "panel/sound/sound_window.h"

namespace panel {

inline constexpr int kEncSliderTag = 88;
inline constexpr int kEncMaxLevel = 30;

// The strength of a slider row, and the row of a strength, on a travel from
// `travel.top` (30) down `travel.travel` rows (0).
int EncLevelAt(int top, const SliderTravel& travel);
int EncSliderTop(int level, const SliderTravel& travel);
// The strength of a bar press at `top`, in whole steps.
int EncBarLevelAt(int top, const SliderTravel& travel);

// The hardware button's state in a report, by the pin it sits on: true
// when pressed (its bit 0), false when released or on a pin no report carries.
bool EncButtonPressed(int encGpio, const ButtonReport& report);

class NoiseCancellation {
 public:
  NoiseCancellation(SoundWindow& window, const SoundSettings& settings);

  // Activation: the device's strength from the registry; with one, ENC on
  // with that strength, the rest of the parameter block from the device.
  void InitEnc();
  bool Available() const { return available_; }
  bool On() const { return on_; }
  int Level() const { return level_; }

  // The page's controls (the window checks the device and availability).
  void ToggleFunction();
  void PressSlider(int cursorY);
  void DragTo(int cursorY);
  // The drag's strength sent and stored for the device.
  void ReleaseSlider();
  void JumpTo(int cursorY);

  // The button, the slider and the value label at the state.
  void ShowEnc();
  // With a device InitEnc, then shown.
  void Refresh();
  // The device is gone: shown off.
  void ShowOff();

  // A changed report of the headset's buttons while the ENC button is
  // armed: the first is ignored, a press toggles ENC. 0 handled or
  // ignored, -1 not pressed.
  int SendEncButton(const ButtonReport& report);

 private:
  // The block as it stands to the device; the strength goes into it only
  // at activation and when the slider is released.
  int KVN_AudioSetParameters();
  void TakeStrengthIntoBlock();
  void ShowFunction();
  void ShowLevel();
  int ClampTop(int top) const;
  void MoveSlider(int top);
  const SliderTravel& Travel() const { return window_.Skin().numbers.encSlider; }
  ui::TImage* Slider() const { return window_.FindImageByTag(kEncSliderTag); }

  SoundWindow& window_;
  const SoundSettings& settings_;
  std::array<BYTE, DLLKV_ENC_PARAMETERS_LENGTH> parameters_{};
  SliderGrab grab_;
  bool available_ = false;
  bool on_ = false;
  int level_ = 0;
  bool skipFirstReport_ = true;
};

}  // namespace panel
