#include "machine/chip/chip.h"

namespace kvchip {
namespace {

constexpr uint8_t kCommandGroup = 0x60;
constexpr uint8_t kAddressCommand = 0x10;
constexpr uint8_t kWriteCommand = 0x20;
constexpr uint8_t kGpioReadCommand = 0x30;
constexpr uint8_t kGpioWriteCommand = 0x3C;  // low two bits carry pins 8–9
constexpr uint8_t kButtonReport = 0x01;

// The power-on contents: chip id, then the equalizer flat (code 0x400 per band).
constexpr uint16_t kChipIdRegister = 0x0000;
constexpr uint16_t kEqualizerRegister = 0x0120;
constexpr int kEqualizerBands = 5;

uint8_t At(const Report& report, size_t index) { return index < report.size() ? report[index] : 0; }

}  // namespace

Chip::Chip() : registers_(0x10000, 0) {
  registers_[kChipIdRegister] = 0x72;
  registers_[kChipIdRegister + 1] = 0x1F;
  for (int band = 0; band < kEqualizerBands; ++band) registers_[kEqualizerRegister + 2 * band + 1] = 0x04;
}

void Chip::OutputReport(const Report& report) {
  bool allZero = true;
  for (size_t i = 0; i < report.size() && i < 5; ++i) allZero &= report[i] == 0;
  if (allZero) {
    answer_.clear();
  } else if (At(report, 1) == kCommandGroup) {
    Command(report);
  } else {
    VendorCommand(report);
  }
}

void Chip::Command(const Report& report) {
  const uint8_t command = At(report, 4);
  if (command == kAddressCommand) {
    selected_ = static_cast<uint16_t>(At(report, 2) | At(report, 3) << 8);
    Answer(registers_[selected_], 0);
  } else if (command == kWriteCommand) {
    WriteRegister(selected_, At(report, 2));
  } else if ((command & 0xFC) == kGpioWriteCommand) {
    SetGpioOutputs(static_cast<uint16_t>(At(report, 2) | (command & 0x03) << 8));
  } else if (command == kGpioReadCommand) {
    const uint16_t levels = GpioLevels();
    Answer(static_cast<uint8_t>(levels & 0xFF), static_cast<uint8_t>(levels >> 8));
  }
}

void Chip::Answer(uint8_t byte2, uint8_t byte3) { answer_ = Report{0, kCommandGroup, byte2, byte3}; }

Report Chip::InputReport(size_t length) const {
  Report report = answer_;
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
  const uint16_t levels = GpioLevels();
  buttonReports_.push_back({0, kButtonReport, static_cast<uint8_t>(levels & 0xFF),
                            static_cast<uint8_t>(levels >> 8), static_cast<uint8_t>(pressed ? 1 : 0)});
}

std::optional<std::array<uint8_t, kButtonReportSize>> Chip::TakeButtonReport() {
  if (buttonReports_.empty()) return std::nullopt;
  const auto report = buttonReports_.front();
  buttonReports_.pop_front();
  return report;
}

}  // namespace kvchip
