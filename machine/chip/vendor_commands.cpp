// The SDK library's commands: their transport over the HID reports and what
// each one does to the chip.
#include "machine/chip/vendor_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "machine/chip/chip.h"

namespace kvchip {
namespace {

using devicewire::VendorCommand;
using devicewire::VendorStatus;

constexpr size_t kAudioPacketBytes = 234;
// Counted from the start of the packet. Answers begin at packet offset 2, so the block lands at
// 134 - 2 = 132 in the answer bytes.
constexpr size_t kAnswerBlock2 = 134;  // the packet's second answer block
constexpr uint8_t kEncGroup = 4;
constexpr uint8_t kVoiceMagicGroup = 7;
constexpr uint8_t kOnOffOperation = 0;
constexpr uint8_t kSetOperation = 2;
constexpr uint8_t kReadAllOperation = 8;
constexpr int32_t kMaxEncStrength = 30;
constexpr int16_t kMaxPitch = 12;
constexpr size_t kSpeakers = devicewire::kVirtual71Channels.size();

// Copies the value out with memcpy because a payload offset need not be aligned for Value. There
// is no bounds check, so callers must have established that offset + sizeof(Value) lies within the
// bytes.
template <typename Value>
Value Read(std::span<const uint8_t> bytes, size_t offset) {
  Value value;
  std::memcpy(&value, bytes.data() + offset, sizeof(Value));
  return value;
}

// Overwrites bytes in place and does not grow the vector; it must already reach offset +
// sizeof(Value).
template <typename Value>
void Write(std::vector<uint8_t>& bytes, size_t offset, Value value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(Value));
}

VendorAnswer Done(std::vector<uint8_t> bytes = {}) { return {VendorStatus::Done, std::move(bytes)}; }
VendorAnswer Refused() { return {VendorStatus::BadParameter, {}}; }

// A switch sent as one byte or a 32-bit value: only 0 and 1 are switches.
bool ReadSwitch(std::span<const uint8_t> payload, size_t size, bool* on) {
  // The exact size is required before anything is read, which keeps the 32-bit read in bounds.
  // `on` is written only on success, so callers can pass a chip setting directly and a refused
  // payload leaves it as it was.
  if (payload.size() != size) return false;
  const int32_t value = size == 1 ? payload[0] : Read<int32_t>(payload, 0);
  if (value != 0 && value != 1) return false;
  *on = value == 1;
  return true;
}

VendorAnswer SetSwitch(std::span<const uint8_t> payload, size_t size, bool* on) {
  return ReadSwitch(payload, size, on) ? Done() : Refused();
}

// Checks the strength inside the block before storing anything. It is then kept twice, in the raw
// block and as a number, and the two must change together: the read-all answer reports both. The
// block must hold at least as many bytes as encParameters.
VendorAnswer SetEncParameters(SdkState& sdk, std::span<const uint8_t> block) {
  const int32_t strength = Read<int32_t>(block, devicewire::kEncStrengthOffset);
  if (strength < 0 || strength > kMaxEncStrength) return Refused();
  std::copy(block.begin(), block.begin() + sdk.encParameters.size(), sdk.encParameters.begin());
  sdk.encStrength = strength;
  return Done();
}

// The 234-byte packet: group, operation, then the payload; the answer is the
// packet from offset 2 on as the chip leaves it.
VendorAnswer AudioCommand(SdkState& sdk, std::span<const uint8_t> packet) {
  if (packet.size() != kAudioPacketBytes) return Refused();
  const uint8_t group = packet[0];
  const uint8_t operation = packet[1];
  const std::span<const uint8_t> body = packet.subspan(2);
  // Starts as an echo of the 232 bytes after group and operation. Successful switch and set
  // operations return this echo; read-all clears it and fills in the current settings.
  std::vector<uint8_t> answer(body.begin(), body.end());
  if (group != kEncGroup && group != kVoiceMagicGroup) return Refused();
  // A reference into the SDK state, so assigning to `on` below switches the chosen group itself.
  bool& on = group == kEncGroup ? sdk.encOn : sdk.voiceMagicOn;
  if (operation == kOnOffOperation) {
    return ReadSwitch(body.first(4), 4, &on) ? Done(std::move(answer)) : Refused();
  }
  if (operation == kSetOperation && group == kEncGroup) {
    // SetEncParameters succeeds without bytes, so its status is used here but the echo is sent as
    // the answer.
    const VendorAnswer set = SetEncParameters(sdk, body.first(sdk.encParameters.size()));
    return set.status == VendorStatus::Done ? Done(std::move(answer)) : set;
  }
  if (operation == kSetOperation) {  // VoiceMagic: on/off, pitch
    const int16_t pitch = Read<int16_t>(body, 4);
    // The switch goes into a local first because ReadSwitch stores it before the pitch is checked.
    // Passing `on` directly would let a packet with pitch 13 be refused and still change the
    // switch.
    bool newOn = false;
    if (!ReadSwitch(body.first(4), 4, &newOn) || pitch < -kMaxPitch || pitch > kMaxPitch) return Refused();
    on = newOn;
    sdk.voiceMagicPitch = pitch;
    return Done(std::move(answer));
  }
  if (operation != kReadAllOperation) return Refused();
  // Clearing the echo keeps the request's own bytes out of the fields that are not filled in
  // below.
  std::fill(answer.begin(), answer.end(), 0);
  Write<int32_t>(answer, 0, on ? 1 : 0);
  if (group == kEncGroup) {
    Write<int32_t>(answer, 4, sdk.encStrength);
    std::copy(sdk.encParameters.begin(), sdk.encParameters.end(), answer.begin() + (kAnswerBlock2 - 2));
  } else {
    Write<int16_t>(answer, 4, sdk.voiceMagicPitch);
  }
  return Done(std::move(answer));
}

// The block is 4 + 8 * 8 = 68 bytes: a 32-bit switch, eight distances from offset 4 and eight
// angles from offset 4 + 4 * 8 = 36. Everything is read into locals and stored after the loop, so
// a bad value for the last speaker leaves the earlier placement intact.
VendorAnswer SpeakerBlock(SdkState& sdk, std::span<const uint8_t> block) {
  if (block.size() != 4 + 8 * kSpeakers) return Refused();
  bool on = false;
  if (!ReadSwitch(block.first(4), 4, &on)) return Refused();
  std::array<float, kSpeakers> distance, angle;
  for (size_t k = 0; k < kSpeakers; ++k) {
    distance[k] = Read<float>(block, 4 + 4 * k);
    angle[k] = Read<float>(block, 36 + 4 * k);
    // Infinity and NaN are refused for both values. A negative distance is refused too, while a
    // negative angle is allowed.
    if (!std::isfinite(distance[k]) || !std::isfinite(angle[k]) || distance[k] < 0) return Refused();
  }
  sdk.virtual71On = on;
  sdk.speakerDistance = distance;
  sdk.speakerAngle = angle;
  return Done();
}

// Lighting: controller, LED (0 all), then the command's values.
VendorAnswer Lighting(SdkState& sdk, VendorCommand command, std::span<const uint8_t> payload) {
  static constexpr size_t kSizes[] = {4, 6, 6, 3, 2};  // mode, colour, single colour, brightness, step
  // Relies on the five lighting commands having consecutive values in the order of kSizes.
  // RunVendorCommand passes only those five; another command would index outside the table.
  const size_t index = static_cast<size_t>(command) - static_cast<size_t>(VendorCommand::LedMode);
  if (payload.size() != kSizes[index]) return Refused();
  LightingState* lighting = payload[0] == devicewire::kHidSlaveController ? &sdk.slave
                            : payload[0] == devicewire::kMasterController ? &sdk.master
                                                                          : nullptr;
  if (!lighting) return Refused();
  // Handled before the LED fields because this payload has only two bytes, controller and palette
  // size; payload[2] below would be past its end.
  if (command == VendorCommand::LedStep) {
    if (payload[1] < 1 || payload[1] > devicewire::kPaletteSlots) return Refused();
    lighting->paletteSize = payload[1];
    return Done();
  }
  const uint8_t led = payload[1];
  if (led > devicewire::kLedCount) return Refused();
  // Red comes first: the bytes FF 80 00 give 0xFF8000.
  auto rgb = [&](size_t at) {
    return uint32_t{payload[at]} << 16 | uint32_t{payload[at + 1]} << 8 | payload[at + 2];
  };
  // The third byte depends on the command: a mode for LedMode, a palette slot counted from 1 for
  // LedColor, the mode whose colour is set for LedSingleColor, and the brightness otherwise. It is
  // checked before the loop so that no LED is changed by a refused command.
  const uint8_t value = payload[2];
  if (command == VendorCommand::LedColor && (value < 1 || value > devicewire::kPaletteSlots))
    return Refused();
  if ((command == VendorCommand::LedMode || command == VendorCommand::LedSingleColor) &&
      value >= devicewire::kLedModes)
    return Refused();
  // LED numbers in the payload start at 1: 0 changes each LED, 2 only the one at index 1.
  for (int n = 0; n < devicewire::kLedCount; ++n) {
    if (led != 0 && led != n + 1) continue;
    LedState& state = lighting->leds[n];
    if (command == VendorCommand::LedMode) {
      state.mode = value;
      state.speed = payload[3];
    } else if (command == VendorCommand::LedColor) {
      state.palette[value - 1] = rgb(3);
    } else if (command == VendorCommand::LedSingleColor) {
      state.modeColors[value] = rgb(3);
    } else {
      state.brightness = value;
    }
  }
  return Done();
}

}  // namespace

// Feeds one output report to the channel and leaves the matching input report in channel.answer. A
// command runs only once Take reports the message whole; until then channel.answer stays as it
// was. A broken message needs no work here because Take has already stored its refusal.
void Chip::VendorCommand(Channel& channel, const devicewire::VendorReport& report, size_t length) {
  VendorChannel& vendor = channel.vendor;
  // Fetching only cuts another piece from the stored answer. It does not pass through Take, so a
  // message being assembled is not disturbed.
  if (report.command == static_cast<uint8_t>(VendorCommand::FetchChunk)) {
    channel.answer = vendor.Chunk(report.chunk, length);
    return;
  }
  uint8_t command = 0;
  std::vector<uint8_t> payload;
  switch (vendor.Take(report, &command, &payload)) {
    case VendorChannel::Progress::More:
      return;
    case VendorChannel::Progress::Whole:
      // A command answered Busy is not carried out, and the count falls only for commands IsAsking
      // accepts. Other commands run normally while busy answers remain.
      if (busyAnswersLeft_ > 0 && IsAsking(static_cast<devicewire::VendorCommand>(command))) {
        --busyAnswersLeft_;
        vendor.Refuse(command, VendorStatus::Busy);
      } else {
        vendor.SetAnswer(command, RunVendorCommand(command, payload));
      }
      break;
    case VendorChannel::Progress::Broken:
      break;
  }
  // Shows the first chunk of the new answer; the host asks for later ones with FetchChunk.
  channel.answer = vendor.Chunk(0, length);
}

// Carries out one complete message. The command byte comes from the host and may match no
// enumerator, in which case control reaches the UnknownCommand answer at the end. Cases that read
// the payload check its size first, here or in the helper they call.
VendorAnswer Chip::RunVendorCommand(uint8_t command, std::span<const uint8_t> payload) {
  switch (static_cast<devicewire::VendorCommand>(command)) {
    case devicewire::VendorCommand::Ping:
      return Done();
    case devicewire::VendorCommand::AudioCommand:
      return AudioCommand(sdk_, payload);
    case devicewire::VendorCommand::EncParameters:
      return payload.size() == sdk_.encParameters.size() ? SetEncParameters(sdk_, payload) : Refused();
    case devicewire::VendorCommand::Virtual7ch1OnOff:
      return SetSwitch(payload, 4, &sdk_.virtual71On);
    case devicewire::VendorCommand::Virtual7ch1Block:
      return SpeakerBlock(sdk_, payload);
    case devicewire::VendorCommand::Virtual7ch1Scalar:
      if (payload.size() != 4 || !std::isfinite(Read<float>(payload, 0))) return Refused();
      sdk_.virtual71Scalar = Read<float>(payload, 0);
      return Done();
    case devicewire::VendorCommand::EqConfig:
      sdk_.eqConfigured = true;
      return Done();
    case devicewire::VendorCommand::EqQuery:
      return Done({static_cast<uint8_t>(EqualizerOn())});
    case devicewire::VendorCommand::EqOnOff:
      return SetSoundSwitch(devicewire::VendorCommand::EqOnOff, payload, kEqualizerOnBit);
    case devicewire::VendorCommand::D3Config:
      sdk_.d3Configured = true;
      return Done();
    case devicewire::VendorCommand::D3Query:
      return Done({static_cast<uint8_t>(ThreeDOn())});
    case devicewire::VendorCommand::D3OnOff:
      return SetSoundSwitch(devicewire::VendorCommand::D3OnOff, payload, k3dOnBit);
    case devicewire::VendorCommand::I2cRead: {
      if (payload.size() != 4) return Refused();
      // The count is little-endian: bytes 10 01 ask for 0x0110 = 272 bytes.
      const size_t count = payload[2] | payload[3] << 8;
      std::vector<uint8_t> bytes;
      for (size_t i = 0; i < count; ++i) {
        // An offset past 0xFF is refused instead of wrapping to the start of the page. From 0xF0 a
        // count of 16 succeeds, while 17 fails on its last byte and returns none of the bytes
        // already read.
        const std::optional<uint8_t> byte =
            payload[1] + i <= 0xFF ? eeprom_.Read(payload[0], static_cast<uint8_t>(payload[1] + i))
                                   : std::nullopt;
        if (!byte) return Refused();
        bytes.push_back(*byte);
      }
      return Done(std::move(bytes));
    }
    case devicewire::VendorCommand::GpioMode:
      if (payload.size() != 2 || payload[0] >= kGpioPins || payload[1] > 1) return Refused();
      SetGpioDirection(payload[0], payload[1] == 0);
      return Done();
    case devicewire::VendorCommand::ButtonReport: {
      const auto button = TakeButtonReport();
      if (!button) return {VendorStatus::NoData, {}};
      return Done(std::vector<uint8_t>(button->begin(), button->end()));
    }
    case devicewire::VendorCommand::LedMode:
    case devicewire::VendorCommand::LedColor:
    case devicewire::VendorCommand::LedSingleColor:
    case devicewire::VendorCommand::LedBrightness:
    case devicewire::VendorCommand::LedStep:
      return Lighting(sdk_, static_cast<devicewire::VendorCommand>(command), payload);
    // VendorCommand answers this before a message is assembled, so a whole message carrying it
    // counts as unknown.
    case devicewire::VendorCommand::FetchChunk:
      break;
  }
  return {VendorStatus::UnknownCommand, {}};
}

// Changes one bit of the sound switch register. The payload is validated first, so a malformed one
// does not use up an entry in ignoredSwitches_.
VendorAnswer Chip::SetSoundSwitch(devicewire::VendorCommand command, std::span<const uint8_t> payload,
                                  uint8_t bit) {
  bool on = false;
  if (!ReadSwitch(payload, 1, &on)) return Refused();
  // An ignored switch is answered Done although the register keeps its value. The entry counts how
  // many more to ignore and is erased at zero, after which the command takes effect again.
  if (const auto ignored = ignoredSwitches_.find(command); ignored != ignoredSwitches_.end()) {
    if (--ignored->second == 0) ignoredSwitches_.erase(ignored);
    return Done();
  }
  // The other bits must survive, since the equalizer and 3D switches share this register: clearing
  // bit 0x04 in 0x05 leaves 0x01.
  const uint8_t switches = Register(kSoundSwitchRegister);
  WriteRegister(kSoundSwitchRegister, static_cast<uint8_t>(on ? switches | bit : switches & ~bit));
  return Done();
}

bool Chip::IsAsking(devicewire::VendorCommand command) {
  using devicewire::VendorCommand;
  return command == VendorCommand::Ping || command == VendorCommand::AudioCommand ||
         command == VendorCommand::I2cRead || command == VendorCommand::EqQuery ||
         command == VendorCommand::D3Query;
}

VendorChannel::Progress VendorChannel::Take(const devicewire::VendorReport& report, uint8_t* command,
                                            std::vector<uint8_t>* payload) {
  // Chunk 0 always starts a new message and drops an unfinished one without an error. Later chunks
  // must carry the same command and the expected number.
  if (report.chunk == 0) {
    command_ = report.command;
    message_.clear();
  } else if (report.command != command_ || report.chunk != nextChunk_) {
    message_.clear();
    Refuse(report.command, VendorStatus::BadSequence);
    return Progress::Broken;
  }
  // After chunk 255 the number wraps to 0, which starts a new message, so one message spans at
  // most 256 chunks.
  nextChunk_ = static_cast<uint8_t>(report.chunk + 1);
  message_.insert(message_.end(), report.bytes.begin(), report.bytes.end());
  const auto whole = devicewire::MessagePayload(message_);
  if (!whole) return Progress::More;
  *command = command_;
  payload->assign(whole->begin(), whole->end());
  message_.clear();
  return Progress::Whole;
}

void VendorChannel::SetAnswer(uint8_t command, VendorAnswer answer) {
  answerCommand_ = command;
  answer_ = std::move(answer);
}

// Reads the stored answer without consuming it, so a chunk can be fetched again until SetAnswer
// replaces the answer.
Report VendorChannel::Chunk(uint8_t chunk, size_t length) const {
  return devicewire::VendorAnswerReport(length, answerCommand_, chunk, answer_.status, answer_.bytes);
}

}  // namespace kvchip
