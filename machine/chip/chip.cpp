#include "machine/chip/chip.h"

#include "devicewire/config_block.h"

namespace kvchip {
namespace {

using devicewire::RegisterCommand;

// The power-on contents: the chip id; the equalizer and 3D off; every band
// flat (0x400), the last register with flags A, C and B set; the two
// registers whose 0xA nibbles switching 3D on raises. The 3D parameters
// come from the default configuration block (Load3DDefaults).
struct PowerOnValue {
  uint16_t address;
  uint8_t value;
};
// clang-format off
constexpr PowerOnValue kPowerOn[] = {
    {0x0000, 0x72}, {0x0001, 0x1F},                                                  // chip id
    {0x0120, 0x00}, {0x0121, 0x04}, {0x0122, 0x00}, {0x0123, 0x04}, {0x0124, 0x00},  // bands 0-2
    {0x0125, 0x04}, {0x0126, 0x00}, {0x0127, 0x04}, {0x0128, 0x00}, {0x0129, 0xE4},  // bands 3-4, flags
    {0x01CD, 0xAA}, {0x01CE, 0x5A},
};
// clang-format on

// The 3D registers as the chip loads them from its default configuration
// block: FBM and the activation switch, then each channel's alpha and beta.
void Load3DDefaults(std::vector<uint8_t>& registers) {
  constexpr auto block = devicewire::DefaultConfigBlock();
  const uint8_t switches = block[devicewire::kConfig3DSwitchByte];
  registers[k3dModeRegister] =
      static_cast<uint8_t>((switches & devicewire::kConfig3DFbmBit ? k3dFbmBit : 0) |
                           (switches & devicewire::kConfig3DEnableBit ? k3dActiveBit : 0));
  registers[k3dLeftRegister] = block[devicewire::kConfig3DLeftByte];
  registers[k3dRightRegister] = block[devicewire::kConfig3DRightByte];
}

}  // namespace

Chip::Chip() : registers_(0x10000, 0) {
  for (const PowerOnValue& power : kPowerOn) registers_[power.address] = power.value;
  Load3DDefaults(registers_);
}

BandCodes Chip::EqualizerCodes() const {
  BandCodes codes;
  for (int band = 0; band < kEqualizerBands; ++band) {
    const uint16_t low = kEqualizerBandRegister + 2 * band;
    codes[band] = static_cast<uint16_t>(registers_[low] | (registers_[low + 1] & 0x0F) << 8);
  }
  return codes;
}

void Chip::OutputReport(Channel& channel, const Report& report) {
  if (devicewire::IsClearReport(report)) {
    channel.answer.clear();
  } else if (const auto request = devicewire::ReadRegisterRequest(report)) {
    Command(channel, *request);
  } else if (const auto vendor = devicewire::ReadVendorReport(report)) {
    VendorCommand(channel, *vendor, report.size());
  }
}

void Chip::Command(Channel& channel, const devicewire::RegisterRequest& request) {
  switch (request.command) {
    case RegisterCommand::Address:
      channel.selected = request.address;
      channel.answer = devicewire::RegisterAnswer(registers_[channel.selected]);
      break;
    case RegisterCommand::WriteData:
      WriteRegister(channel.selected, request.value);
      break;
    case RegisterCommand::GpioWrite:
      SetGpioOutputs(request.levels);
      break;
    case RegisterCommand::GpioRead:
      channel.answer = devicewire::GpioAnswer(GpioLevels());
      break;
  }
}

Report Channel::InputReport(size_t length) const {
  Report report = answer;
  report.resize(length, 0);
  return report;
}

void Chip::WriteRegister(uint16_t address, uint8_t value) {
  registers_[address] = value;
  written_[address] = value;
}

uint16_t Chip::GpioLevels() const {
  const uint16_t inputLevels = encPressed_ ? 0 : kPinMask;
  return static_cast<uint16_t>((gpioOutputs_ & ~gpioInputs_) | (inputLevels & gpioInputs_));
}

void Chip::SetGpioDirection(int pin, bool input) {
  if (pin < 0 || pin >= kGpioPins) return;
  const uint16_t bit = static_cast<uint16_t>(1u << pin);
  gpioInputs_ = input ? gpioInputs_ | bit : gpioInputs_ & ~bit;
}

void Chip::SetEncButton(bool pressed) {
  if (pressed == encPressed_) return;
  encPressed_ = pressed;
  buttonReports_.push_back(devicewire::MakeButtonReport(GpioLevels(), pressed));
}

void Chip::RepeatButtonReport() {
  buttonReports_.push_back(devicewire::MakeButtonReport(GpioLevels(), encPressed_));
}

std::optional<devicewire::ButtonReport> Chip::TakeButtonReport() {
  if (buttonReports_.empty()) return std::nullopt;
  const auto report = buttonReports_.front();
  buttonReports_.pop_front();
  return report;
}

}  // namespace kvchip
