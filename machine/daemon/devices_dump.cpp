#include <cstdio>
#include <sstream>

#include "machine/daemon/device_dump.h"
#include "machine/daemon/device_handles.h"

namespace kvdaemon {
namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "%0*X", digits, value);
  return text;
}

std::string Pins(uint16_t levels) {
  std::string text;
  for (int pin = 0; pin < kvchip::kGpioPins; ++pin) text += (levels >> pin) & 1 ? '1' : '0';
  return text;
}

std::string Nibbles(uint8_t value) {
  return "alpha " + std::to_string(value >> 4) + " beta " + std::to_string(value & 0x0F);
}

// What the equalizer and 3D registers hold, power-on values included: the
// switches of register 0x100 ("equalizer on", "3d off") and their settings.
void DumpSound(std::ostream& out, const kvchip::Chip& chip) {
  out << "  equalizer " << (chip.EqualizerOn() ? "on" : "off") << ", bands";
  for (const uint16_t code : chip.EqualizerCodes()) out << " 0x" << Hex(code, 3);
  out << ", flags 0x" << Hex(chip.Register(kvchip::kEqualizerBandRegister + 9) >> 4, 1) << "\n";
  out << "  3d " << (chip.ThreeDOn() ? "on" : "off") << ", fbm "
      << (chip.Register(kvchip::k3dModeRegister) & kvchip::k3dFbmBit) << ", left "
      << Nibbles(chip.Register(kvchip::k3dLeftRegister)) << ", right "
      << Nibbles(chip.Register(kvchip::k3dRightRegister)) << "\n";
}

// The chip faults still armed.
void DumpChipFaults(std::ostream& out, const kvchip::Chip& chip) {
  using devicewire::VendorCommand;
  for (const auto& [command, name] :
       {std::pair{VendorCommand::EqOnOff, "eq-onoff"}, std::pair{VendorCommand::D3OnOff, "3d-onoff"}})
    if (const int left = chip.IgnoredSwitchesLeft(command); left > 0)
      out << "  fault ignore-sdk " << name << " armed"
          << (left > 1 ? ", " + std::to_string(left) + " times" : "") << "\n";
  if (chip.BusyAnswersLeft() > 0)
    out << "  fault answer-after armed, " << chip.BusyAnswersLeft() << " busy answers left\n";
}

void DumpChip(std::ostream& out, const kvchip::Chip& chip) {
  for (const auto& [address, value] : chip.WrittenRegisters())
    out << "  register 0x" << Hex(address, 4) << " = 0x" << Hex(value, 2) << "\n";
  DumpSound(out, chip);
  DumpChipFaults(out, chip);
  out << "  gpio outputs " << Pins(chip.GpioOutputs()) << " inputs " << Pins(chip.GpioInputMask())
      << " levels " << Pins(chip.GpioLevels()) << " (pins 0-9)\n";
  out << "  enc " << (chip.EncButtonPressed() ? "pressed" : "released") << "\n";
  // The lights' switch is GPIO pin 0, as the panel's LED push button writes it.
  out << "  lights " << (chip.GpioLevels() & 1 ? "on (gpio pin 0 high)" : "off (gpio pin 0 low)") << "\n";
  const kvchip::Eeprom& eeprom = chip.I2cEeprom();
  out << "  eeprom " << (eeprom.IsFactory() ? "factory" : "changed");
  for (const uint8_t bus : {kvchip::Eeprom::kControlAddress, kvchip::Eeprom::kBankAddress}) {
    for (int row = 0; row < 256; row += 16) {
      std::string bytes;
      bool erased = true;
      for (int offset = row; offset < row + 16; ++offset) {
        const uint8_t value = *eeprom.Read(bus, static_cast<uint8_t>(offset));
        erased &= value == 0xFF;
        bytes += " " + Hex(value, 2);
      }
      if (!erased) out << "\n  eeprom 0x" << Hex(bus, 2) << ":" << Hex(row, 2) << bytes;
    }
  }
  out << "\n";
  std::istringstream sdk(chip.Sdk().Describe());
  for (std::string line; std::getline(sdk, line);) out << "  " << line << "\n";
}

// Each open handle on the device's HID interface: the register it selected
// and the head of the answer it reads next (up to byte 4, where every answer
// carries its fields), "none" after the clear report.
void DumpChannels(std::ostream& out, const State& state, const PhysicalDevice& device) {
  for (const DeviceNode& node : device.nodes) {
    if (!node.hid || !node.started) continue;
    const std::string name = DeviceHandleName(kHidHandle, node);
    for (const auto& [process, table] : state.handles) {
      for (const auto& [handle, object] : table) {
        if (object->kind != ObjectKind::Device || object->name != name || !object->chipChannel) continue;
        const kvchip::Channel& channel = *object->chipChannel;
        out << "  hid handle " << handle << " of process " << process << " selected 0x"
            << Hex(channel.selected, 4) << " answer";
        for (size_t i = 0; i < channel.answer.size() && i < devicewire::kRegisterCommandBytes; ++i)
          out << " " << Hex(channel.answer[i], 2);
        out << (channel.answer.empty() ? " none\n" : "\n");
      }
    }
  }
}

}  // namespace

std::string DumpDevices(State& state) {
  std::ostringstream out;
  for (const PhysicalDevice& device : Devices(state).devices) {
    out << "device " << device.serial << " VID_" << Hex(device.vendorId, 4) << " PID_"
        << Hex(device.productId, 4) << (device.plugged ? " plugged" : " unplugged") << "\n";
    for (const DeviceNode& node : device.nodes) {
      out << "  node " << node.instanceId << (node.started ? " started" : " stopped") << "\n";
      if (node.filter)
        out << "  filter KvFilt loaded " << FilterDevicePathOf(device) << " effect-mode "
            << node.filter->effectMode << " effect-enable " << node.filter->effectEnable << "\n";
      if (node.capture && node.started && DumpAudio) {
        CaptureDeviceInfo info{
            node.instanceId, node.description, node.interfaces.empty() ? "" : node.interfaces.front().path,
            device.vendorId, device.productId, device.serial};
        DumpAudio(out, state, info);
      }
    }
    if (!device.chip) continue;
    DumpChip(out, *device.chip);
    DumpChannels(out, state, device);
  }
  return out.str();
}

}  // namespace kvdaemon
