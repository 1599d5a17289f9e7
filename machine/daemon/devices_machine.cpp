// What `kvmachine` does to the devices: plug, unplug, press the ENC button,
// dump their state, arm a fault.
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
  } else {
    call.status = ERROR_INVALID_PARAMETER;
  }
}

}  // namespace kvdaemon
