#include "machine/chip/chip.h"

namespace kvchip {
namespace {

using devicewire::RegisterCommand;

// The power-on contents: chip id, then the equalizer flat (code 0x400 per band).
constexpr uint16_t kChipIdRegister = 0x0000;
constexpr uint16_t kEqualizerRegister = 0x0120;
constexpr int kEqualizerBands = 5;

}  // namespace

Chip::Chip() : registers_(0x10000, 0) {
  registers_[kChipIdRegister] = 0x72;
  registers_[kChipIdRegister + 1] = 0x1F;
  for (int band = 0; band < kEqualizerBands; ++band) registers_[kEqualizerRegister + 2 * band + 1] = 0x04;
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
