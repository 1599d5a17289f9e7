// The chip's state as text, so it survives the daemon between runs:
//   register AAAA VV     one line per written register (hex)
//   gpio OOO III         output levels and input pins (hex masks)
//   enc 1                the ENC button is held down
//   sdk …                what the SDK library's commands set (vendor_state.cpp)
#include <cstdio>
#include <sstream>

#include "machine/chip/chip.h"

namespace kvchip {
namespace {

bool ParseHex(const std::string& word, unsigned long limit, unsigned long* value) {
  if (word.empty() || word.size() > 4 ||
      word.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    return false;
  *value = std::stoul(word, nullptr, 16);
  return *value <= limit;
}

}  // namespace

std::string Chip::SaveState() const {
  std::string text;
  char line[64];
  for (const auto& [address, value] : written_) {
    std::snprintf(line, sizeof(line), "register %04X %02X\n", address, value);
    text += line;
  }
  std::snprintf(line, sizeof(line), "gpio %03X %03X\n", gpioOutputs_, gpioInputs_);
  text += line;
  if (encPressed_) text += "enc 1\n";
  return text + sdk_.Describe();
}

bool Chip::RestoreState(const std::string& text) {
  Chip restored;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, first, second;
    fields >> kind;
    unsigned long a = 0, b = 0;
    if (kind == "register" && fields >> first >> second && ParseHex(first, 0xFFFF, &a) &&
        ParseHex(second, 0xFF, &b)) {
      restored.WriteRegister(static_cast<uint16_t>(a), static_cast<uint8_t>(b));
    } else if (kind == "gpio" && fields >> first >> second && ParseHex(first, kPinMask, &a) &&
               ParseHex(second, kPinMask, &b)) {
      restored.gpioOutputs_ = static_cast<uint16_t>(a);
      restored.gpioInputs_ = static_cast<uint16_t>(b);
    } else if (kind == "enc" && fields >> first && first == "1") {
      restored.encPressed_ = true;
    } else if (kind == "sdk") {
      if (!restored.sdk_.RestoreLine(line)) return false;
    } else if (!kind.empty()) {
      return false;
    }
  }
  restored.eeprom_ = eeprom_;
  *this = std::move(restored);
  return true;
}

}  // namespace kvchip
