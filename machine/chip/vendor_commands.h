// What the SDK library's own commands set on the chip (devicewire/
// vendor_messages.h carries them) beside its registers: the equalizer and 3D
// configuration marks (their switches are register 0x100's), the virtual 7.1
// switch, the speaker placement, ENC and VoiceMagic, and the two lighting
// controllers; and the channel that reassembles the commands from output
// reports and hands the answers out in input-report chunks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devicewire/vendor_messages.h"

namespace kvchip {

struct LedState {
  uint8_t mode = 0;
  uint8_t speed = 0;
  uint8_t brightness = 0;
  std::array<uint32_t, devicewire::kPaletteSlots> palette{};  // 0xRRGGBB
  std::array<uint32_t, devicewire::kLedModes> modeColors{};   // the colour each mode shows
};

struct LightingState {
  uint8_t paletteSize = devicewire::kPaletteSlots;
  std::array<LedState, devicewire::kLedCount> leds;
};

struct SdkState {
  bool eqConfigured = false;
  bool d3Configured = false;
  bool virtual71On = false;
  std::array<float, 8> speakerDistance{};
  std::array<float, 8> speakerAngle{};
  float virtual71Scalar = 0;
  bool encOn = false;
  int32_t encStrength = 0;
  std::array<uint8_t, 16> encParameters{};
  bool voiceMagicOn = false;
  int16_t voiceMagicPitch = 0;
  LightingState master;
  LightingState slave;

  // "sdk …" lines, for the device dump and the saved chip state.
  std::string Describe() const;
  // Takes one line Describe() wrote; false (nothing changed) when it does not
  // parse.
  bool RestoreLine(const std::string& line);
};

// One command as the chip carries it out.
struct VendorAnswer {
  devicewire::VendorStatus status = devicewire::VendorStatus::Done;
  std::vector<uint8_t> bytes;
};

// Reassembles a command from one handle's chunks and cuts its answer into chunks.
class VendorChannel {
 public:
  enum class Progress { More, Whole, Broken };
  // Takes one output report of the vendor group. Whole: `command` and
  // `payload` hold the message. Broken: a chunk out of order, answered with
  // BadSequence.
  Progress Take(const devicewire::VendorReport& report, uint8_t* command, std::vector<uint8_t>* payload);
  // The input report showing answer chunk `chunk` for a report length of
  // `length`.
  devicewire::Report Chunk(uint8_t chunk, size_t length) const;
  void SetAnswer(uint8_t command, VendorAnswer answer);
  // A broken message or unknown command: answered with `status`, no bytes.
  void Refuse(uint8_t command, devicewire::VendorStatus status) { SetAnswer(command, {status, {}}); }

 private:
  uint8_t command_ = 0;
  uint8_t nextChunk_ = 0;
  std::vector<uint8_t> message_;
  uint8_t answerCommand_ = 0;
  VendorAnswer answer_;
};

}  // namespace kvchip
