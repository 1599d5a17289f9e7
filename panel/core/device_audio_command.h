// The SDK library's generic audio command: a 234-byte packet of feature
// group (byte 0), operation (byte 1) and payload from byte 2, which the
// device answers in place.
#pragma once

#include "platform/win_types.h"

namespace panel {

inline constexpr BYTE kAudioGroupEnc = 4;
inline constexpr BYTE kAudioGroupVoiceMagic = 7;
inline constexpr BYTE kAudioOperationOnOff = 0;

// DLLKV_AudioCommand with `value` as a 32-bit number at byte 2: the SDK's
// result, 0 when the device took it.
int KVN_AudioSetOnOff(BYTE group, BYTE operation, DWORD value);

}  // namespace panel
