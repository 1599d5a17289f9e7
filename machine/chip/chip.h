// The 72xx audio chip as its HID interface sees it: a 64 K register file,
// ten GPIO pins, the serial EEPROM on its I2C bus, the lighting controller
// (SdkState: what the SDK library's lighting commands set), and the button
// reports it raises when the ENC button changes.
//
// Output reports carry the register commands (devicewire/register_reports.h)
// or the SDK library's own commands (devicewire/vendor_messages.h). Unknown
// commands and reports too short to carry one are ignored, as the hardware
// does; a report is only refused by the transport (wrong length, device gone).
//
// A HID device answers the request that asked, so each open handle talks to
// the chip over a Channel of its own: the register its address report
// selected, the answer its input reports show (the last one, until another
// command or the clear report replaces it) and a library command still
// arriving in chunks. Registers, GPIO, EEPROM and LEDs are the chip's,
// shared by every handle.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devicewire/register_reports.h"
#include "devicewire/vendor_messages.h"
#include "machine/chip/eeprom.h"
#include "machine/chip/sound_registers.h"
#include "machine/chip/vendor_commands.h"

namespace kvchip {

using devicewire::kGpioPins;
using devicewire::Report;

// One open handle's side of the exchanges with the chip.
struct Channel {
  uint16_t selected = 0;
  Report answer;  // empty after the clear report
  VendorChannel vendor;

  // The input report the handle reads: its answer cut or zero-padded to `length`.
  Report InputReport(size_t length) const;
};

class Chip {
 public:
  Chip();

  // Takes one output report sent over `channel` (any length; missing bytes
  // read as 0).
  void OutputReport(Channel& channel, const Report& report);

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

  // The ENC button; each change queues a button report.
  void SetEncButton(bool pressed);
  // Queues the report of the button's present state once more, as a device
  // that repeats its last input report at its idle rate.
  void RepeatButtonReport();
  bool EncButtonPressed() const { return encPressed_; }
  std::optional<devicewire::ButtonReport> TakeButtonReport();

  Eeprom& I2cEeprom() { return eeprom_; }
  const Eeprom& I2cEeprom() const { return eeprom_; }

  // Everything but the EEPROM as text lines, and back; Restore leaves the
  // chip at its defaults and returns false for text it cannot read.
  std::string SaveState() const;
  bool RestoreState(const std::string& text);

  // What the SDK library's own commands set.
  const SdkState& Sdk() const { return sdk_; }

  // The equalizer and 3D switches of register 0x100, which the SDK
  // library's on/off commands set and its queries read.
  bool EqualizerOn() const { return registers_[kSoundSwitchRegister] & kEqualizerOnBit; }
  bool ThreeDOn() const { return registers_[kSoundSwitchRegister] & k3dOnBit; }
  BandCodes EqualizerCodes() const;

  // Test faults. The next on/off command of that kind (EqOnOff or D3OnOff)
  // is answered Done but not carried out; armed twice, the next two.
  void IgnoreNextSwitch(devicewire::VendorCommand command) { ++ignoredSwitches_[command]; }
  int IgnoredSwitchesLeft(devicewire::VendorCommand command) const {
    const auto found = ignoredSwitches_.find(command);
    return found == ignoredSwitches_.end() ? 0 : found->second;
  }
  // The next `attempts` questions of the SDK library (IsAsking) are
  // answered Busy, as a device still starting up answers.
  void AnswerAfter(int attempts) { busyAnswersLeft_ = attempts; }
  int BusyAnswersLeft() const { return busyAnswersLeft_; }
  // Presence ping, audio-command packet, I2C read, equalizer and 3D queries.
  static bool IsAsking(devicewire::VendorCommand command);

 private:
  static constexpr uint16_t kPinMask = (1u << kGpioPins) - 1;
  void Command(Channel& channel, const devicewire::RegisterRequest& request);
  // The SDK library's own commands (lighting, I2C, modes) arrive here.
  void VendorCommand(Channel& channel, const devicewire::VendorReport& report, size_t length);
  VendorAnswer RunVendorCommand(uint8_t command, std::span<const uint8_t> payload);
  VendorAnswer SetSoundSwitch(devicewire::VendorCommand command, std::span<const uint8_t> payload,
                              uint8_t bit);

  std::vector<uint8_t> registers_;
  std::map<uint16_t, uint8_t> written_;
  uint16_t gpioOutputs_ = 0;
  uint16_t gpioInputs_ = 0;  // pins configured as inputs
  bool encPressed_ = false;
  std::deque<devicewire::ButtonReport> buttonReports_;
  Eeprom eeprom_;
  SdkState sdk_;
  std::map<devicewire::VendorCommand, int> ignoredSwitches_;
  int busyAnswersLeft_ = 0;
};

}  // namespace kvchip
