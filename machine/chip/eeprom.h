// The headset's serial EEPROM, two 256-byte pages on the I2C bus: 0x50 holds
// the control bytes, 0x51 the equalizer banks. A fresh part carries the
// factory equalizer in bank 0; everything else reads 0xFF (erased).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kvchip {

class Eeprom {
 public:
  static constexpr uint8_t kControlAddress = 0x50;
  static constexpr uint8_t kBankAddress = 0x51;
  static constexpr size_t kSize = 512;

  Eeprom() { Reset(); }

  // The factory contents.
  void Reset();
  // nullopt for a bus address no page answers at.
  std::optional<uint8_t> Read(uint8_t busAddress, uint8_t offset) const;
  bool Write(uint8_t busAddress, uint8_t offset, uint8_t value);

  // The raw image, page 0x50 first, for persisting it.
  std::string Image() const { return std::string(bytes_.begin(), bytes_.end()); }
  // False (nothing changed) unless `image` is exactly kSize bytes.
  bool LoadImage(const std::string& image);
  bool IsFactory() const;

 private:
  static std::optional<size_t> Index(uint8_t busAddress, uint8_t offset);
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace kvchip
