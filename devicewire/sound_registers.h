// Where the chip keeps its equalizer and 3D settings, one byte per register.
// The equalizer's five bands hold 12-bit codes (0x400 flat): band k's low
// byte at 0x120 + 2k, its top four bits in the low nibble of 0x121 + 2k; the
// last register's high nibble carries the equalizer's four flag bits.
// Register 0x100 holds the two switches the SDK library's on/off commands
// set.
#pragma once

#include <array>
#include <cstdint>

namespace devicewire {

inline constexpr uint16_t kSoundSwitchRegister = 0x0100;
inline constexpr uint8_t kEqualizerOnBit = 0x04;
inline constexpr uint8_t k3dOnBit = 0x80;

inline constexpr int kEqualizerBands = 5;
inline constexpr uint16_t kEqualizerBandRegister = 0x0120;
inline constexpr uint16_t kLastBandRegister = kEqualizerBandRegister + 2 * kEqualizerBands - 1;
inline constexpr uint8_t kEqualizerFlagBits = 0xF0;  // of the last band register
inline constexpr uint16_t kFlatBandCode = 0x400;

inline constexpr uint16_t k3dModeRegister = 0x018A;
inline constexpr uint8_t k3dFbmBit = 0x01;
inline constexpr uint8_t k3dActiveBit = 0x40;         // 3D on, as the panel's activation writes it
inline constexpr uint16_t k3dLeftRegister = 0x018B;   // alpha << 4 | beta
inline constexpr uint16_t k3dRightRegister = 0x018C;  // alpha << 4 | beta
// Switching 3D on raises each nibble of 0xA in these to 0xF.
inline constexpr std::array<uint16_t, 2> k3dRaisedRegisters = {0x01CD, 0x01CE};

}  // namespace devicewire
