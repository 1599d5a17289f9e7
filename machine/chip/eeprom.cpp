#include "machine/chip/eeprom.h"

#include <algorithm>

namespace kvchip {
namespace {

// The factory equalizer of bank 0: band codes 0x500, 0x480, 0x400, 0x380,
// 0x300 packed two per three bytes. Byte 7 doubles as the bank's flag byte:
// bit 7 clear (equalizer on), bit 4 clear (3D off), low nibble band 4's top.
constexpr uint8_t kFactoryBank[8] = {0x00, 0x05, 0x48, 0x00, 0x04, 0x38, 0x00, 0x03};
constexpr uint8_t kValidOffset = 0x8D;
constexpr uint8_t kBankSelectOffset = 0x8E;

}  // namespace

std::optional<size_t> Eeprom::Index(uint8_t busAddress, uint8_t offset) {
  if (busAddress == kControlAddress) return offset;
  if (busAddress == kBankAddress) return 256 + size_t{offset};
  return std::nullopt;
}

void Eeprom::Reset() {
  bytes_.fill(0xFF);
  bytes_[kValidOffset] = 0x01;
  bytes_[kBankSelectOffset] = 0x10;
  std::copy(std::begin(kFactoryBank), std::end(kFactoryBank), bytes_.begin() + 256);
}

std::optional<uint8_t> Eeprom::Read(uint8_t busAddress, uint8_t offset) const {
  const auto index = Index(busAddress, offset);
  if (!index) return std::nullopt;
  return bytes_[*index];
}

bool Eeprom::Write(uint8_t busAddress, uint8_t offset, uint8_t value) {
  const auto index = Index(busAddress, offset);
  if (!index) return false;
  bytes_[*index] = value;
  return true;
}

bool Eeprom::LoadImage(const std::string& image) {
  if (image.size() != kSize) return false;
  std::copy(image.begin(), image.end(), bytes_.begin());
  return true;
}

bool Eeprom::IsFactory() const { return Image() == Eeprom().Image(); }

}  // namespace kvchip
