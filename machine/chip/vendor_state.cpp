// The SDK settings of the chip as text lines, for the device dump and the
// saved chip state:
//   sdk switches eq-config 1 3d-config 0 v71 1 enc 1 vm 0
//   sdk values v71-scalar 0.8 enc-strength 12 vm-pitch -3 enc-parameters <32
//   hex digits> sdk speakers L <distance>/<angle> R … (the block's order) sdk
//   lighting master|slave palette-size 7 sdk led master|slave 1|2 mode M speed
//   S brightness B palette RRGGBB,×7 colours RRGGBB,×8
#include <cstdio>
#include <sstream>

#include "machine/chip/vendor_commands.h"

namespace kvchip {
namespace {

// Nine significant digits are enough to read any finite float back to the same value; 0.8f is
// written as 0.800000012.
std::string Float(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", value);
  return text;
}

// Joins the colours without spaces so that the list reads back as a single word. The mask limits
// each to six digits, which with the terminator fit the buffer.
template <size_t N>
std::string ColourList(const std::array<uint32_t, N>& colours) {
  std::string text;
  char item[8];
  for (size_t i = 0; i < N; ++i) {
    std::snprintf(item, sizeof(item), "%06X", colours[i] & 0xFFFFFF);
    text += (i ? "," : "") + std::string(item);
  }
  return text;
}

// Requires exactly N items of six hex digits. A failure can leave the first colours already
// overwritten, so the target should be a working copy, as it is in RestoreLine.
template <size_t N>
bool ParseColourList(const std::string& text, std::array<uint32_t, N>* colours) {
  std::istringstream in(text);
  std::string item;
  for (size_t i = 0; i < N; ++i) {
    if (!std::getline(in, item, ',') || item.size() != 6 ||
        item.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      return false;
    (*colours)[i] = static_cast<uint32_t>(std::stoul(item, nullptr, 16));
  }
  // Another item after the last expected one means the list is too long.
  return !std::getline(in, item, ',');
}

// Reads "key value" where the key must be `key`.
template <typename Value>
bool Field(std::istream& in, const char* key, Value* value) {
  std::string word;
  return in >> word && word == key && in >> *value;
}

// Reads a number and accepts only 0 and 1, so a 2 is refused instead of counting as on.
bool Flag(std::istream& in, const char* key, bool* flag) {
  int value = 0;
  if (!Field(in, key, &value) || (value != 0 && value != 1)) return false;
  *flag = value == 1;
  return true;
}

bool Byte(std::istream& in, const char* key, uint8_t* byte) {
  // Extracting straight into a uint8_t would take one character, turning "12" into the code of
  // '1'. The wider type also lets 256 be refused instead of wrapping to 0.
  unsigned value = 0;
  if (!Field(in, key, &value) || value > 0xFF) return false;
  *byte = static_cast<uint8_t>(value);
  return true;
}

std::string Hex(const std::array<uint8_t, 16>& bytes) {
  std::string text;
  char item[3];
  for (uint8_t byte : bytes) {
    std::snprintf(item, sizeof(item), "%02X", byte);
    text += item;
  }
  return text;
}

bool ParseHex(const std::string& text, std::array<uint8_t, 16>* bytes) {
  if (text.size() != 32 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    return false;
  // Two digits make one byte: byte 3 comes from digits 6 and 7.
  for (size_t i = 0; i < bytes->size(); ++i)
    (*bytes)[i] = static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
  return true;
}

}  // namespace

// Writes each line so that RestoreLine can take it without the others: lighting and LED lines
// repeat the controller name, and LED lines their number. Keywords and their order must match what
// RestoreLine expects, or saved state no longer loads.
std::string SdkState::Describe() const {
  std::ostringstream out;
  out << "sdk switches eq-config " << eqConfigured << " 3d-config " << d3Configured << " v71 " << virtual71On
      << " enc " << encOn << " vm " << voiceMagicOn << "\n";
  out << "sdk values v71-scalar " << Float(virtual71Scalar) << " enc-strength " << encStrength << " vm-pitch "
      << voiceMagicPitch << " enc-parameters " << Hex(encParameters) << "\n";
  out << "sdk speakers";
  for (size_t k = 0; k < speakerDistance.size(); ++k)
    out << " " << devicewire::kVirtual71Channels[k] << " " << Float(speakerDistance[k]) << "/"
        << Float(speakerAngle[k]);
  out << "\n";
  for (const auto& [name, lighting] : {std::pair{"master", &master}, std::pair{"slave", &slave}}) {
    // The int conversion makes the stream print a number; a uint8_t would be printed as a
    // character.
    out << "sdk lighting " << name << " palette-size " << int{lighting->paletteSize} << "\n";
    for (size_t n = 0; n < lighting->leds.size(); ++n) {
      const LedState& led = lighting->leds[n];
      out << "sdk led " << name << " " << n + 1 << " mode " << int{led.mode} << " speed " << int{led.speed}
          << " brightness " << int{led.brightness} << " palette " << ColourList(led.palette) << " colours "
          << ColourList(led.modeColors) << "\n";
    }
  }
  return out.str();
}

bool SdkState::RestoreLine(const std::string& line) {
  // Parsing goes into a copy of the current settings. Settings the line does not mention keep
  // their values, and a line that fails halfway is discarded with the copy.
  SdkState state = *this;
  std::istringstream in(line);
  std::string prefix, kind, word;
  if (!(in >> prefix >> kind) || prefix != "sdk") return false;
  bool parsed = false;
  if (kind == "switches") {
    parsed = Flag(in, "eq-config", &state.eqConfigured) && Flag(in, "3d-config", &state.d3Configured) &&
             Flag(in, "v71", &state.virtual71On) && Flag(in, "enc", &state.encOn) &&
             Flag(in, "vm", &state.voiceMagicOn);
  } else if (kind == "values") {
    std::string parameters;
    parsed = Field(in, "v71-scalar", &state.virtual71Scalar) &&
             Field(in, "enc-strength", &state.encStrength) && Field(in, "vm-pitch", &state.voiceMagicPitch) &&
             Field(in, "enc-parameters", &parameters) && ParseHex(parameters, &state.encParameters);
  } else if (kind == "speakers") {
    parsed = true;
    // For "1.5/30" the distance stops at the slash, which is then read as a character and checked.
    // The channel names must come in the block's order, and the loop ends at the first mismatch.
    for (size_t k = 0; k < speakerDistance.size() && parsed; ++k) {
      std::string channel;
      char slash = 0;
      parsed = static_cast<bool>(in >> channel >> state.speakerDistance[k] >> slash >> state.speakerAngle[k]) &&
               channel == devicewire::kVirtual71Channels[k] && slash == '/';
    }
  } else if (kind == "lighting" || kind == "led") {
    std::string name;
    in >> name;
    // Points into the copy, not into this object, so the lighting fields below follow the same
    // all-or-nothing rule.
    LightingState* lighting = name == "master" ? &state.master : name == "slave" ? &state.slave : nullptr;
    size_t n = 0;
    std::string palette, colours;
    if (lighting && kind == "lighting") {
      parsed = Byte(in, "palette-size", &lighting->paletteSize);
    } else if (lighting && in >> n && n >= 1 && n <= lighting->leds.size()) {
      LedState& led = lighting->leds[n - 1];
      parsed = Byte(in, "mode", &led.mode) && Byte(in, "speed", &led.speed) &&
               Byte(in, "brightness", &led.brightness) && Field(in, "palette", &palette) &&
               ParseColourList(palette, &led.palette) && Field(in, "colours", &colours) &&
               ParseColourList(colours, &led.modeColors);
    }
  }
  // A word left after the last field refuses the line. An unknown kind also ends here, because
  // parsed is still false.
  if (!parsed || in >> word) return false;
  *this = state;
  return true;
}

}  // namespace kvchip
