// The 72xx audio chip as its HID interface sees it: a 64 K register file,
// ten GPIO pins, the serial EEPROM on its I2C bus, the lighting controller,
// and the button reports it raises when the ENC button changes.
//
// Output reports (byte 0 the absent report ID, byte 1 the command group):
//   0x60 commands, told apart by byte 4:
//     0x10  address      bytes 2–3 the register address, little endian
//     0x20  write data   byte 2 the value for the selected register
//     0x3C  GPIO write   byte 2 pins 0–7, byte 4 bits 0–1 pins 8–9
//     0x30  GPIO read    answers pins 0–7 in byte 2, pins 8–9 in byte 3
//   all zero: the clear report, which ends an exchange and drops the answer
//   anything else: a vendor command (VendorCommand)
// Selecting an address answers with that register's value in byte 2. The
// device's input report is its last answer until another command or the clear
// report (which zeroes it) replaces it; a report too short to carry byte 4
// commands nothing.
// Unknown commands are ignored, as the hardware does; a report is only refused
// by the transport (wrong length, device gone).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/chip/eeprom.h"
#include "machine/chip/led_controller.h"
#include "machine/chip/vendor_commands.h"

namespace kvchip {

using Report = std::vector<uint8_t>;

constexpr int kGpioPins = 10;
constexpr size_t kButtonReportSize = 5;

class Chip {
 public:
  Chip();

  // Takes one output report (any length of at least 2; missing bytes read as 0).
  void OutputReport(const Report& report);
  // The current input report cut or zero-padded to `length`.
  Report InputReport(size_t length) const;

  uint8_t Register(uint16_t address) const { return registers_[address]; }
  void WriteRegister(uint16_t address, uint8_t value);
  // The registers written since the chip left the factory, by address.
  const std::map<uint16_t, uint8_t>& WrittenRegisters() const { return written_; }

  // Pin n in bit n. An input pin reads its input level (pulled up; the ENC
  // button pulls every input low while pressed), an output pin what was set.
  uint16_t GpioLevels() const;
  uint16_t GpioOutputs() const { return gpioOutputs_; }
  uint16_t GpioInputMask() const { return gpioInputs_; }
  void SetGpioOutputs(uint16_t levels) { gpioOutputs_ = levels & kPinMask; }
  void SetGpioDirection(int pin, bool input);

  // The ENC button; each change queues a button report:
  // {0, 0x01, pins 0–7, pins 8–9, 1 while pressed}.
  void SetEncButton(bool pressed);
  bool EncButtonPressed() const { return encPressed_; }
  std::optional<std::array<uint8_t, kButtonReportSize>> TakeButtonReport();

  Eeprom& I2cEeprom() { return eeprom_; }
  const Eeprom& I2cEeprom() const { return eeprom_; }
  LedController& Leds() { return leds_; }
  const LedController& Leds() const { return leds_; }

  // Everything but the EEPROM as text lines, and back; Restore leaves the
  // chip at its defaults and returns false for text it cannot read.
  std::string SaveState() const;
  bool RestoreState(const std::string& text);

  // What the SDK library's own commands set.
  const SdkState& Sdk() const { return sdk_; }

 private:
  static constexpr uint16_t kPinMask = (1u << kGpioPins) - 1;
  void Command(const Report& report);
  // The SDK library's own commands (lighting, I2C, modes) arrive here.
  void VendorCommand(const Report& report);
  VendorAnswer RunVendorCommand(uint8_t command, std::span<const uint8_t> payload);
  void Answer(uint8_t byte2, uint8_t byte3);

  std::vector<uint8_t> registers_;
  std::map<uint16_t, uint8_t> written_;
  uint16_t selected_ = 0;
  Report answer_;
  uint16_t gpioOutputs_ = 0;
  uint16_t gpioInputs_ = 0;  // pins configured as inputs
  bool encPressed_ = false;
  std::deque<std::array<uint8_t, kButtonReportSize>> buttonReports_;
  Eeprom eeprom_;
  LedController leds_;
  SdkState sdk_;
  VendorChannel vendor_;
};

}  // namespace kvchip
