// The lighting controller behind the chip's HID interface: a palette of seven
// colours, an effect mode with its speed, a global brightness and the colour
// each of the two LEDs shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kvchip {

class LedController {
 public:
  static constexpr int kPaletteSize = 7;
  static constexpr int kLedCount = 2;
  static constexpr uint8_t kModeCount = 8;  // 0 off, 1 static, 2 breathing, 3 colour cycle, …
  static constexpr uint8_t kMaxSpeed = 10;
  static constexpr uint8_t kMaxBrightness = 100;

  LedController();

  // Each returns false and changes nothing for a value out of range.
  bool SetMode(uint8_t mode);
  bool SetSpeed(uint8_t speed);
  bool SetBrightness(uint8_t brightness);
  bool SetPaletteColor(int index, uint32_t rgb);
  bool SetLedColor(int led, uint32_t rgb);

  uint8_t Mode() const { return mode_; }
  uint8_t Speed() const { return speed_; }
  uint8_t Brightness() const { return brightness_; }
  uint32_t PaletteColor(int index) const { return palette_[index]; }
  uint32_t LedColor(int led) const { return leds_[led]; }

  // One line: "mode M speed S brightness B palette RRGGBB×7 leds RRGGBB RRGGBB".
  std::string Describe() const;
  // Reads what Describe() wrote; false (nothing changed) when it does not parse.
  bool Restore(const std::string& line);

 private:
  uint8_t mode_ = 1;
  uint8_t speed_ = 5;
  uint8_t brightness_ = kMaxBrightness;
  std::array<uint32_t, kPaletteSize> palette_;
  std::array<uint32_t, kLedCount> leds_;
};

}  // namespace kvchip
