// The equalizer as numbers: the working record of five band codes and four
// flags, its 16-byte packed form (a preset block of the configuration image
// and the EEPROM's equalizer alike), and the conversions between a band
// slider's position and its code.
#pragma once

#include <array>
#include <cstdint>

#include "devicewire/config_block.h"
#include "devicewire/sound_registers.h"

namespace panel {

inline constexpr int kEqBands = devicewire::kEqualizerBands;
// 0 dB. Sliders give 0x200 (bottom) to 0x9FF (top).
inline constexpr uint16_t kFlatBandCode = devicewire::kFlatBandCode;

struct EqRecord {
  std::array<uint16_t, kEqBands> band{kFlatBandCode, kFlatBandCode, kFlatBandCode, kFlatBandCode, kFlatBandCode};
  bool flagA = true;  // bit 7 of register 0x129 and of block byte 7
  bool flagB = true;  // bit 5
  bool flagC = true;  // bit 6
  bool flagD = false; // bit 4
  uint8_t spare = 0;
  bool lastPreset = true;  // bit 7 of block byte 15: stored into S4

  bool operator==(const EqRecord&) const = default;
};

// Every band at 0 dB.
bool IsFlat(const EqRecord& record);

// The chip's configuration layout as the panel keeps it.
using ConfigImage = std::array<uint8_t, devicewire::kConfigImageBytes>;
// Filled with 0xFF, the default configuration block at its start.
ConfigImage DefaultConfigImage();

// Where preset 1 to 4 lies in the image.
constexpr size_t EqPresetOffset(int preset) { return 0x100 + 16 * static_cast<size_t>(preset - 1); }

using EqBlock = std::array<uint8_t, 16>;
EqBlock PackEqBlock(const EqRecord& record);
EqRecord UnpackEqBlock(const uint8_t* block);
void PackEqBlock(size_t offset, const EqRecord& record, ConfigImage& image);
EqRecord UnpackEqBlock(size_t offset, const ConfigImage& image);

// The ten equalizer registers 0x120 to 0x129 in ascending order.
inline constexpr uint16_t kEqFirstRegister = devicewire::kEqualizerBandRegister;
std::array<uint8_t, 2 * kEqBands> EqRegisterValues(const EqRecord& record);

// A band slider's travel: its top row and its length in pixels.
struct EqTravel {
  int top = 0;
  int length = 0;
};
// The code of a slider whose image top is at `sliderTop` (16-bit
// arithmetic; the upper half of the travel is stretched three times).
uint16_t EqCodeAtSlider(int sliderTop, const EqTravel& travel);
// The slider's distance from the top of its travel that shows `code`.
int EqSliderOffset(uint16_t code, const EqTravel& travel);

}  // namespace panel
