/*
 * Holds the lighting settings and converts them to and from one line of text. The setters check a
 * value before storing it, and Describe prints the stored values in a fixed keyword order. Restore
 * reads that order back into a second controller and assigns it to this one only after the whole
 * expected sequence has parsed, so a bad line leaves the current settings alone.
 */
#include "machine/chip/led_controller.h"

#include <cstdio>
#include <sstream>

namespace kvchip {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMaxRgb = 0xFFFFFF;

std::string Hex(uint32_t rgb) {
  // Six digits and the terminator fit because stored colours never exceed 0xFFFFFF.
  char text[8];
  std::snprintf(text, sizeof(text), "%06X", rgb);
  return text;
}

bool ParseRgb(std::istream& in, uint32_t* rgb) {
  std::string word;
  // Checking length and digits first means std::stoul can neither throw nor accept a sign or a 0x
  // prefix.
  if (!(in >> word) || word.size() != 6 ||
      word.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    return false;
  *rgb = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
  return true;
}

bool Expect(std::istream& in, const char* keyword) {
  std::string word;
  return in >> word && word == keyword;
}

}  // namespace

LedController::LedController()
    : palette_{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, kWhite}, leds_{kWhite, kWhite} {}

bool LedController::SetMode(uint8_t mode) {
  if (mode >= kModeCount) return false;
  mode_ = mode;
  return true;
}

bool LedController::SetSpeed(uint8_t speed) {
  if (speed > kMaxSpeed) return false;
  speed_ = speed;
  return true;
}

bool LedController::SetBrightness(uint8_t brightness) {
  if (brightness > kMaxBrightness) return false;
  brightness_ = brightness;
  return true;
}

bool LedController::SetPaletteColor(int index, uint32_t rgb) {
  if (index < 0 || index >= kPaletteSize || rgb > kMaxRgb) return false;
  palette_[index] = rgb;
  return true;
}

bool LedController::SetLedColor(int led, uint32_t rgb) {
  if (led < 0 || led >= kLedCount || rgb > kMaxRgb) return false;
  leds_[led] = rgb;
  return true;
}

std::string LedController::Describe() const {
  std::string line = "mode " + std::to_string(mode_) + " speed " + std::to_string(speed_) + " brightness " +
                     std::to_string(brightness_) + " palette";
  for (const uint32_t rgb : palette_) line += " " + Hex(rgb);
  line += " leds";
  for (const uint32_t rgb : leds_) line += " " + Hex(rgb);
  return line;
}

bool LedController::Restore(const std::string& line) {
  std::istringstream in(line);
  // Read as unsigned because extracting into a uint8_t would take a single character. The 255
  // limit is tested before the casts, as 256 would otherwise turn into mode 0.
  unsigned mode = 0, speed = 0, brightness = 0;
  LedController read;
  if (!Expect(in, "mode") || !(in >> mode) || !Expect(in, "speed") || !(in >> speed) ||
      !Expect(in, "brightness") || !(in >> brightness) || mode > 255 || speed > 255 || brightness > 255 ||
      !read.SetMode(static_cast<uint8_t>(mode)) || !read.SetSpeed(static_cast<uint8_t>(speed)) ||
      !read.SetBrightness(static_cast<uint8_t>(brightness)) || !Expect(in, "palette"))
    return false;
  // The colours bypass SetPaletteColor: six hex digits cannot exceed kMaxRgb.
  for (uint32_t& rgb : read.palette_)
    if (!ParseRgb(in, &rgb)) return false;
  if (!Expect(in, "leds")) return false;
  for (uint32_t& rgb : read.leds_)
    if (!ParseRgb(in, &rgb)) return false;
  *this = read;
  return true;
}

}  // namespace kvchip
