/*
 * Ties the microphone page's images and label to the device: user actions change a setting through
 * MicControl or MicMonitor, and the resulting state goes to DisplayState and the screen.
 * PrepareMonitor comes first for a device, since its Lookup tells MicControl which one to use. The
 * volume is read back after a slider step, while a toggled switch is shown as requested.
 * StartCapture and StopCapture follow the page's visibility; monitorOn_ survives a stop, which
 * lets the loop-back resume.
 */
#include "panel/sound/microphone.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "panel/core/os_class.h"
#include "panel/sound/listen_to_device.h"
#include "platform/sync.h"

namespace panel {
namespace {

constexpr wchar_t kBoostImage[] = L"MicBoostImage";
constexpr wchar_t kMuteImage[] = L"MicMuteImage";
constexpr wchar_t kMonitorImage[] = L"MicMonitorImage";
constexpr wchar_t kMeterImage[] = L"MicProgressImage";
constexpr DWORD kAudioServiceSettle = 300;

}  // namespace

int MicSliderTop(int percent, const SliderTravel& travel) {
  return travel.top + travel.travel - percent * travel.travel / 100;
}

// Undoes MicSliderTop: with top 40 and travel 200, 75 percent sits at row 40 + 200 - 150 = 90, and
// row 90 gives 150 * 100 / 200 = 75. A travel of 0 or less gives 0 percent, which also avoids a
// division by zero.
int MicSliderPercent(int top, const SliderTravel& travel) {
  return travel.travel > 0 ? (travel.top + travel.travel - top) * 100 / travel.travel : 0;
}

Microphone::Microphone(SoundWindow& window, const SoundSettings& settings)
    : window_(window), settings_(settings) {}

// The window's end: no recording or loop-back outlives it.
Microphone::~Microphone() { StopCapture(); }

// The path and the mode come from the settings, which the window hands
// over after it has built its features.
MicControl& Microphone::Control() {
  // Built at first use, so osClass must be set by then; a later change has no effect.
  if (!control_) control_ = MakeMicControl(settings_.osClass);
  return *control_;
}

MicMonitor& Microphone::Monitor() {
  if (!monitor_) monitor_ = std::make_unique<MicMonitor>(settings_.micMonitor);
  return *monitor_;
}

bool Microphone::PrepareMonitor(WORD vendorId, WORD productId) {
  if (!Control().Lookup(vendorId, productId) && settings_.osClass == kOsClassVistaOrLater) return false;
  StartLevelMeter();
  ShowMicVolume();
  ShowMicSwitches();
  if (window_.Shown().page != kMicrophonePage) StopLevelMeter();
  return true;
}

void Microphone::ResetSwitches() {
  // These calls switch the device itself, unlike ShowOff, which changes only the display.
  SetMicMute(false);
  SetMonitor(false);
  SetMeterWidth(0);
}

void Microphone::ReleaseEndpoint() {
  // Tested directly, because Control() would build an object just to release it.
  if (control_) control_->Release();
}

void Microphone::ForgetCaptureDevice() { StopCapture(); }

void Microphone::ShowOff() {
  ShowSwitch(&DisplayState::micMute, false, kMuteImage);
  ShowSwitch(&DisplayState::micMonitor, false, kMonitorImage);
}

void Microphone::StartCapture() {
  StartLevelMeter();
  // Only the loop-back is resumed here, as StopCapture ends no other Monitor mode.
  if (monitorOn_ && settings_.micMonitor == kMonitorLoopBack)
    Monitor().Set(true, window_.VendorId(), window_.ProductId());
}

void Microphone::StopCapture() {
  StopLevelMeter();
  if (monitor_) monitor_->StopLoopBack();
}

void Microphone::StartLevelMeter() { meter_.Start(window_.Form().Handle()); }

void Microphone::StopLevelMeter() { meter_.Stop(); }

void Microphone::LevelMeterData(const WAVEHDR* header) {
  const int width = meter_.BufferDone(header, window_.Skin().numbers.micProgressLength);
  if (width >= 0) SetMeterWidth(width);
}

void Microphone::SetMeterWidth(int width) {
  if (auto* meter = dynamic_cast<ui::TImage*>(window_.Form().FindComponent(kMeterImage)))
    meter->SetWidth(width);
}

void Microphone::ToggleBoost() {
  micBoost_ = !micBoost_;
  ShowSwitch(&DisplayState::micBoost, micBoost_, kBoostImage);
  SetMicBoost(micBoost_);
}

void Microphone::ToggleMute() { SetMicMute(!micMute_); }

void Microphone::ToggleMonitor() { SetMonitor(!monitorOn_); }

void Microphone::ListenToDeviceClicked(bool checked) {
  if (!window_.DeviceActive()) {
    window_.WarnNoDevice();
    return;
  }
  SetListenToDevice(checked, window_.VendorId(), window_.ProductId());
  // The setting must be written before the restart, as the service reads it when it starts; the
  // pause then blocks the calling thread.
  RestartService(kAudioService);
  Sleep(kAudioServiceSettle);
}

void Microphone::PressSlider(int cursorY) {
  if (const ui::TImage* slider = Slider()) grab_.Take(kMicSliderTag, *slider, cursorY);
}

void Microphone::JumpTo(int cursorY) {
  // Half the height is taken off to centre the slider on the cursor: row 150 with height 20 gives
  // top 140.
  if (const ui::TImage* slider = Slider()) VolumeDragStep(cursorY - slider->Height() / 2);
}

void Microphone::DragTo(int cursorY) {
  if (grab_.Held()) VolumeDragStep(grab_.TopFor(cursorY));
}

// The slider follows the mouse, the volume follows the slider, and the
// slider then snaps to the volume Windows reports.
void Microphone::VolumeDragStep(int top) {
  const SliderTravel& travel = Travel();
  // std::clamp needs an upper bound not below the lower, which a negative travel would break.
  const int clamped = std::clamp(top, travel.top, travel.top + std::max(travel.travel, 0));
  MoveSlider(clamped);
  SetMicVolume(MicSliderPercent(clamped, travel));
  ShowMicVolume();
}

// The slider at `top`, and the filled bar below it reaching its bottom.
void Microphone::MoveSlider(int top) {
  ui::TImage* slider = Slider();
  if (!slider) return;
  slider->SetTop(top);
  if (ui::TImage* filled = window_.FindImageByTag(kMicBarDownTag)) {
    filled->SetAutoSize(false);
    // Slider top 90, slider height 20 and bar top 40 give a bar 70 high.
    filled->SetHeight(top + slider->Height() - filled->Top());
  }
}

void Microphone::SetMicVolume(int percent) { Control().SetVolume(percent); }

void Microphone::ShowMicVolume() {
  int percent = 0;
  if (!Control().ReadVolume(&percent)) return;
  micVolume_ = percent;
  window_.Shown().micGain = percent;
  if (ui::TLabel* label = window_.FindLabelByTag(kMicSliderTag)) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%d", percent);
    label->SetCaption(text);
  }
  MoveSlider(MicSliderTop(percent, Travel()));
}

void Microphone::ShowMicSwitches() {
  bool boost = false, mute = false;
  // Each switch is read on its own, so one that cannot be read keeps its last state and does not
  // hold back the other.
  if (Control().ReadBoost(&boost)) {
    micBoost_ = boost;
    ShowSwitch(&DisplayState::micBoost, boost, kBoostImage);
  }
  if (Control().ReadMute(&mute)) {
    micMute_ = mute;
    ShowSwitch(&DisplayState::micMute, mute, kMuteImage);
  }
}

void Microphone::SetMicBoost(bool on) { Control().SetBoost(on); }

void Microphone::SetMicMute(bool on) {
  micMute_ = on;
  ShowSwitch(&DisplayState::micMute, on, kMuteImage);
  Control().SetMute(on);
}

void Microphone::SetMonitor(bool on) {
  monitorOn_ = on;
  ShowSwitch(&DisplayState::micMonitor, on, kMonitorImage);
  Monitor().Set(on, window_.VendorId(), window_.ProductId());
}

// The picture is loaded again only when what it shows changes.
void Microphone::ShowSwitch(bool DisplayState::*shown, bool on, const wchar_t* image) {
  DisplayState& state = window_.Shown();
  if (state.*shown == on) return;
  // Stored before the redraw, because the window's ShowSwitch is given only the image name and not
  // the state.
  state.*shown = on;
  window_.ShowSwitch(image);
}

}  // namespace panel
