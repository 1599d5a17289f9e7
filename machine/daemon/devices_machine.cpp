// What `kvmachine` does to the devices: plug, unplug, press the ENC button,
// dump their state, arm a fault, seed a chip's registers and EEPROM.
#include <sstream>
#include <utility>

#include "machine/daemon/device_dump.h"
#include "machine/daemon/handlers.h"
#include "platform/devices.h"

namespace kvdaemon {
namespace {

// The headset `serial` names, or the first plugged one for "".
PhysicalDevice* Headset(State& state, const std::string& serial) {
  for (PhysicalDevice& device : Devices(state).devices)
    if (device.chip && (serial.empty() ? device.plugged : device.serial == serial)) return &device;
  return nullptr;
}

// The plugged headset `serial` names (the first plugged one for ""); the
// call's status says why there is none.
PhysicalDevice* PluggedHeadset(Call& call, const std::string& serial) {
  PhysicalDevice* headset = Headset(call.state, serial);
  if (!headset || !headset->plugged)
    call.status = serial.empty() || headset ? ERROR_DEVICE_NOT_CONNECTED : ERROR_FILE_NOT_FOUND;
  return headset && headset->plugged ? headset : nullptr;
}

// The chip faults: "ignore-sdk eq-onoff|3d-onoff" and "answer-after N", armed
// on the first plugged headset, else the first one known (a fault armed
// while it is unplugged fires once it is plugged in).
bool ArmChipFault(State& state, const std::string& fault) {
  std::istringstream words(fault);
  std::string kind, argument, extra;
  words >> kind >> argument;
  if (words >> extra) return false;
  kvchip::Chip* chip = nullptr;
  for (PhysicalDevice& device : Devices(state).devices)
    if (device.chip && (!chip || device.plugged)) chip = device.chip.get();
  if (!chip) return false;
  if (kind == "ignore-sdk" && (argument == "eq-onoff" || argument == "3d-onoff")) {
    chip->IgnoreNextSwitch(argument == "eq-onoff" ? devicewire::VendorCommand::EqOnOff
                                                  : devicewire::VendorCommand::D3OnOff);
    return true;
  }
  if (kind != "answer-after" || argument.empty() || argument.size() > 4 ||
      argument.find_first_not_of("0123456789") != std::string::npos)
    return false;
  chip->AnswerAfter(std::stoi(argument));
  return true;
}

}  // namespace

void HandleMachinePlug(Call& call) {
  const uint32_t vendorId = call.request.U32();
  const uint32_t productId = call.request.U32();
  const std::string serial = call.request.String();
  const uint32_t reportLength = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (vendorId > 0xFFFF || productId > 0xFFFF) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  call.status = PlugDevice(call.state, static_cast<uint16_t>(vendorId), static_cast<uint16_t>(productId),
                           serial, reportLength);
}

void HandleMachineUnplug(Call& call) {
  const std::string serial = call.request.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  call.status = UnplugDevice(call.state, serial);
}

void HandleMachineButton(Call& call) {
  const std::string serial = call.request.String();
  const bool pressed = call.request.U32() != 0;
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  PhysicalDevice* headset = Headset(call.state, serial);
  if (!headset || !headset->plugged) {
    call.status = ERROR_DEVICE_NOT_CONNECTED;
    return;
  }
  const bool changed = headset->chip->EncButtonPressed() != pressed;
  headset->chip->SetEncButton(pressed);
  if (changed && std::exchange(Devices(call.state).faults.repeatNextButtonReport, false))
    headset->chip->RepeatButtonReport();
}

void HandleMachineDeviceDump(Call& call) {
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  call.reply.String(DumpDevices(call.state));
}

void HandleMachineDeviceFault(Call& call) {
  const std::string fault = call.request.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  DeviceFaults& faults = Devices(call.state).faults;
  if (fault == "refuse-report") {
    faults.refuseNextReport = true;
  } else if (fault == "unplug-mid-exchange") {
    faults.unplugDuringNextExchange = true;
  } else if (fault == "restart-needs-reboot") {
    faults.restartNeedsReboot = true;
  } else if (fault == "repeat-button-report") {
    faults.repeatNextButtonReport = true;
  } else if (!ArmChipFault(call.state, fault)) {
    call.status = ERROR_INVALID_PARAMETER;
  }
}

void HandleMachineSetRegister(Call& call) {
  const std::string serial = call.request.String();
  const uint32_t address = call.request.U32();
  const uint32_t value = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (address > 0xFFFF || value > 0xFF) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  if (PhysicalDevice* headset = PluggedHeadset(call, serial))
    headset->chip->WriteRegister(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
}

void HandleMachineSetEeprom(Call& call) {
  const std::string serial = call.request.String();
  const uint32_t bus = call.request.U32();
  const uint32_t first = call.request.U32();
  const std::string values = call.request.Bytes();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const bool busKnown = bus == kvchip::Eeprom::kControlAddress || bus == kvchip::Eeprom::kBankAddress;
  if (!busKnown || values.empty() || first + values.size() > 0x100) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  PhysicalDevice* headset = PluggedHeadset(call, serial);
  if (!headset) return;
  for (size_t i = 0; i < values.size(); ++i)
    headset->chip->I2cEeprom().Write(static_cast<uint8_t>(bus), static_cast<uint8_t>(first + i),
                                     static_cast<uint8_t>(values[i]));
}

void HandleMachineEqualizer(Call& call) {
  const std::string serial = call.request.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const PhysicalDevice* headset = PluggedHeadset(call, serial);
  if (!headset) return;
  call.reply.U32(headset->chip->EqualizerOn() ? 1 : 0);
  for (const uint16_t code : headset->chip->EqualizerCodes()) call.reply.U32(code);
}

}  // namespace kvdaemon
