/*
 * Converts an equalizer record between its packed 16-byte block, its register bytes and the rows
 * of the page's sliders. For the bands and flags, packing and unpacking mirror each other bit for
 * bit, so a field moved in one must move in the other. The overloads with an offset do the same
 * conversion inside the configuration image and do not check that the 16 bytes fit.
 */
#include "panel/sound/eq_record.h"

#include <algorithm>

namespace panel {

bool IsFlat(const EqRecord& record) {
  return std::all_of(record.band.begin(), record.band.end(), [](uint16_t code) { return code == kFlatBandCode; });
}

ConfigImage DefaultConfigImage() {
  ConfigImage image;
  image.fill(0xFF);
  const auto block = devicewire::DefaultConfigBlock();
  std::copy(block.begin(), block.end(), image.begin());
  return image;
}

// Two 12-bit codes share three bytes: 0x2A5 and 0x7C3 become A5, 32, 7C. The fifth code leaves the
// upper half of byte 7 to the flags, and bytes 8 to 13 stay zero.
EqBlock PackEqBlock(const EqRecord& r) {
  EqBlock block{};
  const auto& b = r.band;
  block[0] = b[0] & 0xFF;
  block[1] = ((b[0] >> 8) & 0x0F) | ((b[1] & 0x0F) << 4);
  block[2] = (b[1] >> 4) & 0xFF;
  block[3] = b[2] & 0xFF;
  block[4] = ((b[2] >> 8) & 0x0F) | ((b[3] & 0x0F) << 4);
  block[5] = (b[3] >> 4) & 0xFF;
  block[6] = b[4] & 0xFF;
  block[7] = ((b[4] >> 8) & 0x0F) | (r.flagD ? 0x10 : 0) | (r.flagB ? 0x20 : 0) | (r.flagC ? 0x40 : 0) |
             (r.flagA ? 0x80 : 0);
  block[14] = r.spare;
  block[15] = (r.spare & 0x7F) | (r.lastPreset ? 0x80 : 0);
  return block;
}

EqRecord UnpackEqBlock(const uint8_t* block) {
  EqRecord r;
  r.band[0] = block[0] | ((block[1] & 0x0F) << 8);
  r.band[1] = (block[1] >> 4) | (block[2] << 4);
  r.band[2] = block[3] | ((block[4] & 0x0F) << 8);
  r.band[3] = (block[4] >> 4) | (block[5] << 4);
  r.band[4] = block[6] | ((block[7] & 0x0F) << 8);
  r.flagA = block[7] & 0x80;
  r.flagC = block[7] & 0x40;
  r.flagB = block[7] & 0x20;
  r.flagD = block[7] & 0x10;
  r.spare = block[14];
  r.lastPreset = block[15] & 0x80;
  return r;
}

void PackEqBlock(size_t offset, const EqRecord& record, ConfigImage& image) {
  const EqBlock block = PackEqBlock(record);
  std::copy(block.begin(), block.end(), image.begin() + offset);
}

EqRecord UnpackEqBlock(size_t offset, const ConfigImage& image) { return UnpackEqBlock(image.data() + offset); }

std::array<uint8_t, 2 * kEqBands> EqRegisterValues(const EqRecord& r) {
  std::array<uint8_t, 2 * kEqBands> values{};
  for (int k = 0; k < kEqBands; ++k) {
    values[2 * k] = r.band[k] & 0xFF;
    values[2 * k + 1] = (r.band[k] >> 8) & 0x0F;
  }
  values[9] |= (r.flagD ? 0x10 : 0) | (r.flagB ? 0x20 : 0) | (r.flagC ? 0x40 : 0) | (r.flagA ? 0x80 : 0);
  return values;
}

// The top row gives 1536, stretched to 512 * 3 + 1023 = 2559 (0x9FF); the middle gives 1024 and
// the bottom 512.
uint16_t EqCodeAtSlider(int sliderTop, const EqTravel& travel) {
  if (travel.length <= 0) return kFlatBandCode;
  const int t = (sliderTop - travel.top) * 1024 / travel.length;
  uint16_t v = static_cast<uint16_t>(1536 - t);
  if (v > 1024) v = static_cast<uint16_t>((v - 1024) * 3 + 1023);
  return v;
}

// Undoes the stretch by integer division, so codes 1026 to 1028 share one position. With a travel
// of 100, code 2559 gives 0, 1024 gives 50 and 512 gives 100.
int EqSliderOffset(uint16_t code, const EqTravel& travel) {
  const int d = code <= 1024 ? code : (code - 1023) / 3 + 1024;
  return travel.length - static_cast<uint16_t>(d - 512) * travel.length / 1024;
}

}  // namespace panel
