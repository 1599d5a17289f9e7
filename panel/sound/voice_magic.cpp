#include "panel/sound/voice_magic.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/software_key.h"
#include "panel/core/device_audio_command.h"

namespace panel {
namespace {

constexpr wchar_t kSoftwareKey[] = L"KVN 72xx Software";
constexpr wchar_t kEnableValue[] = L"VoiceMagicEnable";
constexpr wchar_t kLevelValue[] = L"VoiceMagicLevel";
constexpr wchar_t kFunctionImage[] = L"VMFunctionImage";
constexpr const wchar_t* kVoiceImages[kVoiceCount] = {
    L"VMEffectNoneImage", L"VMEffect1Image", L"VMEffect2Image", L"VMEffect3Image", L"VMEffect4Image"};
constexpr int kPitches[kVoiceCount] = {0, -3, 7, -10, 12};
// The registry keeps the pitch this much higher, never below 0.
constexpr int kLevelOffset = 12;
constexpr size_t kCommandLength = 10;

}  // namespace

int VoicePitch(int mode) { return mode >= 0 && mode < kVoiceCount ? kPitches[mode] : 0; }

int VoiceOfLevel(DWORD level) {
  for (int mode = 0; mode < kVoiceCount; ++mode) {
    if (static_cast<int>(level) == kPitches[mode] + kLevelOffset) return mode;
  }
  return 0;
}

void VoiceMagic::InitVoiceMagic() {
  DWORD enable = 0, level = 0;
  if (ReadSoftwareDword(kSoftwareKey, kEnableValue, &enable) != 0) enable = 0;
  if (ReadSoftwareDword(kSoftwareKey, kLevelValue, &level) != 0) level = 0;
  mode_ = VoiceOfLevel(level);
  on_ = enable != 0;
  SetVoiceMagic(on_, true);
  ShowVoiceMagic();
}

void VoiceMagic::SetVoiceMagic(bool on, bool apply) {
  WriteSoftwareDword(kSoftwareKey, kEnableValue, on ? 1 : 0);
  if (!apply) return;
  KVN_AudioSetOnOff(kAudioGroupVoiceMagic, kAudioOperationOnOff, on ? 1 : 0);
  SetVoiceMode(mode_);
}

// The command: the on/off as 32 bits, the pitch as 16, four zero bytes.
void VoiceMagic::SetVoiceMode(int mode) {
  const int32_t enable = on_ ? 1 : 0;
  const int16_t pitch = static_cast<int16_t>(VoicePitch(mode));
  std::array<BYTE, kCommandLength> command{};
  std::memcpy(&command[0], &enable, sizeof(enable));
  std::memcpy(&command[4], &pitch, sizeof(pitch));
  WriteSoftwareDword(kSoftwareKey, kLevelValue, static_cast<DWORD>(pitch + kLevelOffset));
  KVN_AudioSetCommand(kAudioGroupVoiceMagic, kAudioOperationSetCommand, command.data(), command.size());
}

void VoiceMagic::ToggleFunction() {
  on_ = !on_;
  ShowFunction();
  SetVoiceMagic(on_, true);
}

void VoiceMagic::SelectVoice(int mode) {
  mode_ = mode;
  ShowVoices();
  SetVoiceMode(mode);
}

void VoiceMagic::Refresh(bool encAvailable) {
  if (window_.DeviceActive() && encAvailable) InitVoiceMagic();
  ShowVoiceMagic();
}

void VoiceMagic::ShowVoiceMagic() {
  ShowFunction();
  ShowVoices();
}

void VoiceMagic::SwitchOffForRemoval() {
  on_ = false;
  ShowFunction();
  SetVoiceMagic(false, false);
}

void VoiceMagic::ShowFunction() {
  window_.Shown().vmOn = on_;
  window_.ShowSwitch(kFunctionImage);
}

void VoiceMagic::ShowVoices() {
  window_.Shown().vmMode = mode_;
  for (const wchar_t* image : kVoiceImages) window_.ShowSwitch(image);
}

}  // namespace panel
