#include "panel/sound/enc.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "common/software_key.h"
#include "panel/core/device_audio_command.h"
#include "panel/core/device_sdk.h"

namespace panel {
namespace {

constexpr wchar_t kStrengthKey[] = L"KVN 72xx Software\\EncValueMap";
constexpr wchar_t kFunctionImage[] = L"ENCFunctionImage";
constexpr wchar_t kValueLabel[] = L"ENCValueLabel";
constexpr size_t kStrengthOffset = 8;
constexpr size_t kFirstAnswerLength = 8;

// The device's value name under the strength key: VID_7A3C&PID_721F.
std::wstring DeviceValueName(WORD vendorId, WORD productId) {
  wchar_t name[32];
  std::swprintf(name, std::size(name), L"VID_%.4X&PID_%.4X", vendorId, productId);
  return name;
}

}  // namespace

int EncLevelAt(int top, const SliderTravel& travel) {
  if (travel.travel <= 0) return 0;
  const float step = static_cast<float>(travel.travel) / kEncMaxLevel;
  return static_cast<int>(static_cast<float>(travel.top + travel.travel - top) / step);
}

int EncSliderTop(int level, const SliderTravel& travel) {
  return travel.top + static_cast<int>(travel.travel - travel.travel * level * (1.0 / kEncMaxLevel));
}

int EncBarLevelAt(int top, const SliderTravel& travel) {
  return travel.travel > 0 ? (travel.top + travel.travel - top) * kEncMaxLevel / travel.travel : 0;
}

NoiseCancellation::NoiseCancellation(SoundWindow& window, const SoundSettings& settings)
    : window_(window), settings_(settings) {}

void NoiseCancellation::InitEnc() {
  DWORD level = 0;
  const std::wstring name = DeviceValueName(window_.VendorId(), window_.ProductId());
  if (ReadSoftwareDword(kStrengthKey, name.c_str(), &level) != 0) {
    available_ = false;
    on_ = false;
    return;
  }
  available_ = true;
  on_ = true;
  level_ = static_cast<int>(level);
  KVN_AudioSetOnOff_ENC(true);
  parameters_.fill(0);
  std::array<BYTE, kFirstAnswerLength> firstAnswer{};
  KVN_AudioGetAll(kAudioGroupEnc, kAudioOperationReadAll, firstAnswer.data(), firstAnswer.size(),
                  parameters_.data(), parameters_.size());
  TakeStrengthIntoBlock();
  KVN_AudioSetParameters();
  ShowEnc();
}

int NoiseCancellation::KVN_AudioSetParameters() {
  return DeviceSdk().fnDLLKV_SetEnc_Parameters(parameters_.data());
}

void NoiseCancellation::TakeStrengthIntoBlock() {
  const DWORD strength = static_cast<DWORD>(level_);
  std::memcpy(&parameters_[kStrengthOffset], &strength, sizeof(strength));
}

void NoiseCancellation::ToggleFunction() {
  on_ = !on_;
  ShowFunction();
  KVN_AudioSetOnOff_ENC(on_);
  KVN_AudioSetParameters();
}

void NoiseCancellation::PressSlider(int cursorY) {
  if (const ui::TImage* slider = Slider()) grab_.Take(kEncSliderTag, *slider, cursorY);
}

void NoiseCancellation::DragTo(int cursorY) {
  if (!grab_.Held()) return;
  const int top = ClampTop(grab_.TopFor(cursorY));
  MoveSlider(top);
  level_ = EncLevelAt(top, Travel());
  ShowLevel();
}

void NoiseCancellation::ReleaseSlider() {
  if (!grab_.Held()) return;
  TakeStrengthIntoBlock();
  KVN_AudioSetParameters();
  const std::wstring name = DeviceValueName(window_.VendorId(), window_.ProductId());
  WriteSoftwareDword(kStrengthKey, name.c_str(), static_cast<DWORD>(level_));
  grab_.Release();
}

// Shown only: the device and the registry hear of it at the next release.
void NoiseCancellation::JumpTo(int cursorY) {
  const ui::TImage* slider = Slider();
  if (!slider) return;
  level_ = EncBarLevelAt(ClampTop(cursorY - slider->Height() / 2), Travel());
  ShowEnc();
}

void NoiseCancellation::Refresh() {
  if (window_.DeviceActive()) InitEnc();
  ShowEnc();
}

void NoiseCancellation::ShowEnc() {
  ShowFunction();
  ShowLevel();
  MoveSlider(EncSliderTop(level_, Travel()));
}

void NoiseCancellation::ShowLevel() {
  window_.Shown().encLevel = level_;
  if (auto* label = dynamic_cast<ui::TLabel*>(window_.Form().FindComponent(kValueLabel)))
    label->SetCaption(std::to_wstring(level_));
}

int NoiseCancellation::ClampTop(int top) const {
  const SliderTravel& travel = Travel();
  return std::clamp(top, travel.top, travel.top + std::max(travel.travel, 0));
}

void NoiseCancellation::ShowOff() {
  on_ = false;
  ShowFunction();
}

void NoiseCancellation::ShowFunction() {
  window_.Shown().encOn = on_;
  window_.ShowSwitch(kFunctionImage);
}

void NoiseCancellation::MoveSlider(int top) {
  if (ui::TImage* slider = Slider()) slider->SetTop(top);
}

}  // namespace panel
