// The SDK library's generic audio command: a 234-byte packet of feature
// group (byte 0), operation (byte 1) and payload from byte 2, which the
// device answers in place (a read-all's second block from byte 134).
#pragma once

#include <cstddef>

#include "platform/win_types.h"

namespace panel {

inline constexpr BYTE kAudioGroupEnc = 4;
inline constexpr BYTE kAudioGroupVoiceMagic = 7;
inline constexpr BYTE kAudioOperationOnOff = 0;
inline constexpr BYTE kAudioOperationSetCommand = 2;
inline constexpr BYTE kAudioOperationReadAll = 8;

// DLLKV_AudioCommand with `value` as a 32-bit number at byte 2: the SDK's
// result, 0 when the device took it.
int KVN_AudioSetOnOff(BYTE group, BYTE operation, DWORD value);
// `count` command bytes at byte 2.
int KVN_AudioSetCommand(BYTE group, BYTE operation, const BYTE* bytes, size_t count);
// The packet sent as it is; when the device answered, `count1` bytes from
// byte 2 into `out1` and `count2` bytes from byte 134 into `out2`.
int KVN_AudioGetAll(BYTE group, BYTE operation, BYTE* out1, size_t count1, BYTE* out2, size_t count2);
// Noise cancellation on or off, tried once more when the device refuses it.
int KVN_AudioSetOnOff_ENC(bool on);

}  // namespace panel
