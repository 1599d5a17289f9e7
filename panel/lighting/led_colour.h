// What every lighting call shares: the lighting controller's device number
// and a colour 0x00BBGGRR split into the bytes the calls take.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace panel {

inline constexpr BYTE kLightingDevice = 58;

inline BYTE Red(uint32_t colour) { return static_cast<BYTE>(colour & 0xFF); }
inline BYTE Green(uint32_t colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
inline BYTE Blue(uint32_t colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }

}  // namespace panel
