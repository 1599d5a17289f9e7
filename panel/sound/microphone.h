// The microphone page: the recording volume (slider, filled bar, value
// label), Mic Boost, Mic Mute, Monitor and the live level meter. Volume,
// boost and mute are Windows' (MicControl); Monitor is the chip's and
// Windows' listen setting, or the loop-back (MicMonitor).
#pragma once

#include <memory>

#include "panel/sound/level_meter.h"
#include "panel/sound/mic_control.h"
#include "panel/sound/mic_monitor.h"
#include "panel/sound/slider_grab.h"
#include "panel/sound/sound_window.h"

namespace panel {

inline constexpr int kMicBoostTag = 21;
inline constexpr int kMicMuteTag = 22;
inline constexpr int kMicMonitorTag = 89;
inline constexpr int kMicSliderTag = 38;
inline constexpr int kMicBarTag = 138;
inline constexpr int kMicBarDownTag = 238;

// The volume slider's row for `percent`, and the percent of a row, on a
// travel from `travel.top` (100 %) down `travel.travel` rows (0 %).
int MicSliderTop(int percent, const SliderTravel& travel);
int MicSliderPercent(int top, const SliderTravel& travel);

class Microphone {
 public:
  Microphone(SoundWindow& window, const SoundSettings& settings);
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // The device's microphone looked up, the meter started, volume and
  // switches read and shown, the meter stopped again unless the page is
  // shown. False when there was nothing to read (no endpoint on the
  // endpoint path): the next activation tries again.
  bool PrepareMonitor(WORD vendorId, WORD productId);
  // Activation: mute and Monitor off, the meter empty.
  void ResetSwitches();
  void ReleaseEndpoint();
  // The device is gone: no recording or loop-back is left on it.
  void ForgetCaptureDevice();
  // Mute and Monitor shown off.
  void ShowOff();

  // The page shown: the meter, and the loop-back while Monitor is on in
  // its mode. Left for another page: both stopped.
  void StartCapture();
  void StopCapture();
  void StartLevelMeter();
  void StopLevelMeter();
  // MM_WIM_DATA.
  void LevelMeterData(const WAVEHDR* header);

  // The page's buttons.
  void ToggleBoost();
  void ToggleMute();
  void ToggleMonitor();
  // The hidden listen check box: the setting, then the audio service
  // restarted and given 300 ms (without a device: the warning).
  void ListenToDeviceClicked(bool checked);

  // The volume slider: pressed (tag 38) and dragged, or its bar clicked
  // (138, 238).
  void PressSlider(int cursorY);
  void JumpTo(int cursorY);
  void DragTo(int cursorY);
  void EndDrag() { grab_.Release(); }

  void SetMicVolume(int percent);
  void ShowMicVolume();
  void ShowMicSwitches();
  void SetMicBoost(bool on);
  void SetMicMute(bool on);
  void SetMonitor(bool on);

  int MicVolume() const { return micVolume_; }
  bool MicBoost() const { return micBoost_; }
  bool MicMute() const { return micMute_; }
  bool MonitorOn() const { return monitorOn_; }

 private:
  MicControl& Control();
  MicMonitor& Monitor();
  const SliderTravel& Travel() const { return window_.Skin().numbers.micSlider; }
  ui::TImage* Slider() const { return window_.FindImageByTag(kMicSliderTag); }
  void MoveSlider(int top);
  void VolumeDragStep(int top);
  void SetMeterWidth(int width);
  void ShowSwitch(bool DisplayState::*shown, bool on, const wchar_t* image);

  SoundWindow& window_;
  const SoundSettings& settings_;
  std::unique_ptr<MicControl> control_;
  std::unique_ptr<MicMonitor> monitor_;
  LevelMeter meter_;
  SliderGrab grab_;
  int micVolume_ = 0;
  bool micBoost_ = false;
  bool micMute_ = false;
  bool monitorOn_ = false;
};

}  // namespace panel
