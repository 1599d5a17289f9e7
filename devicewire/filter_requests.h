// KvFilt, the audio-extension filter: while it is loaded on an audio function
// its device object "\\.\Class#UsbAudioExtension&VVVV&PPPP" takes four
// buffered control requests:
//   begin   in/out FilterWords {1, 0} → the same, second word the number of
//           begun requests
//   end     in/out FilterWords {1 | parameter << 16, value} → the same, second
//           word the requests still begun
//   mode    in 4 bytes: the effect mode
//   enable  in 4 bytes: 1 on, 0 off
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace devicewire {

inline constexpr uint32_t kFilterBeginRequest = 0x00223190;
inline constexpr uint32_t kFilterEndRequest = 0x00223028;
inline constexpr uint32_t kFilterSetEffectMode = 0x08232008;
inline constexpr uint32_t kFilterSetEffectEnable = 0x08232000;

// What the begin and end requests carry both ways; the low half of the
// first word is the tag the filter checks.
struct FilterWords {
  uint32_t first = 0;
  uint32_t second = 0;
};
static_assert(sizeof(FilterWords) == 8);

inline constexpr uint16_t kFilterRequestTag = 1;

constexpr FilterWords BeginRequestWords() { return {kFilterRequestTag, 0}; }
constexpr FilterWords EndRequestWords(uint16_t parameter, uint32_t value) {
  return {kFilterRequestTag | static_cast<uint32_t>(parameter) << 16, value};
}
constexpr bool IsTaggedRequest(const FilterWords& words) {
  return (words.first & 0xFFFF) == kFilterRequestTag;
}

// The effect mode and the enable flag: one 32-bit value.
using FilterValue = uint32_t;

// The filter's device object for a headset with these IDs.
inline std::string FilterDevicePath(uint16_t vendorId, uint16_t productId) {
  char path[48];
  std::snprintf(path, sizeof(path), "\\\\.\\Class#UsbAudioExtension&%04X&%04X", vendorId, productId);
  return path;
}

}  // namespace devicewire
