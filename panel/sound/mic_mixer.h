// The microphone through the legacy mixer: the mixer whose wave-in line is
// named after the device's capture device, and on it (or on its microphone
// source) the volume, mute and boost controls as single unsigned values.
#pragma once

#include <memory>

#include "panel/sound/mic_control.h"
#include "platform/win_types.h"

namespace panel {

enum MixerKind : int {
  kMixerReadVolume = 0,
  kMixerSetVolume = 1,
  kMixerReadMute = 2,
  kMixerSetMute = 3,
  kMixerReadBoost = 4,
  kMixerSetBoost = 5,
};

// Reads (`value`, and for the volume the control's bounds into `minimum`
// and `maximum`) or sets (`*value`) one control of the device's mixer.
// 1 done, 0 no matching mixer, no such control or a refused call.
int MixerControl(int kind, DWORD* value, DWORD* minimum, DWORD* maximum, WORD vendorId, WORD productId);

// The microphone on the mixer path: volume percent as value / (max - min),
// set as percent * 65535 / 100.
std::unique_ptr<MicControl> MakeMixerMic();

}  // namespace panel
