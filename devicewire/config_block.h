// The chip's configuration layout as the panel mirrors it: 2048 bytes, whose
// first 256 are the chip's default configuration block (its device strings
// and settings). The panel uses only the block's 3D bytes; the chip model
// takes its 3D power-on registers from the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace devicewire {

inline constexpr size_t kConfigImageBytes = 2048;
inline constexpr size_t kDefaultConfigBlockBytes = 256;

// Bit 7 3D on, bit 6 FBM; the other bits belong to other settings.
inline constexpr size_t kConfig3DSwitchByte = 0xA1;
inline constexpr uint8_t kConfig3DEnableBit = 0x80;
inline constexpr uint8_t kConfig3DFbmBit = 0x40;
// alpha << 4 | beta of the left and the right channel.
inline constexpr size_t kConfig3DLeftByte = 0xE7;
inline constexpr size_t kConfig3DRightByte = 0xE8;

// The block as the chip leaves the factory: 3D off with FBM on, alpha 10
// and beta 3 on both channels. The settings the panel does not use are 0.
constexpr std::array<uint8_t, kDefaultConfigBlockBytes> DefaultConfigBlock() {
  std::array<uint8_t, kDefaultConfigBlockBytes> block{};
  block[kConfig3DSwitchByte] = kConfig3DFbmBit;
  block[kConfig3DLeftByte] = 0xA3;
  block[kConfig3DRightByte] = 0xA3;
  return block;
}

}  // namespace devicewire
