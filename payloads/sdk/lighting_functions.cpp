// The lighting exports: the master controller by its bus number (58 on this
// headset) and the controller behind the HID interface ("UsbHidSlave").
// Every command starts with the controller it addresses; the wait times the
// callers pass are met at once here.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "payloads/sdk/device_call.h"

using devicewire::kHidSlaveController;
using dllkv::DeviceLink;
using dllkv::VendorCommand;

namespace {

int SendLighting(VendorCommand command, BYTE controller, std::initializer_list<uint8_t> arguments, int id) {
  std::vector<uint8_t> payload{controller};
  payload.insert(payload.end(), arguments);
  return dllkv::OnActiveDevice(id, [&](DeviceLink& link) { return link.Exchange(command, payload); });
}

// The master forms name their controller; 0 would reach the HID slave.
int SendMaster(VendorCommand command, BYTE device, std::initializer_list<uint8_t> arguments, int id) {
  if (device == kHidSlaveController) return DLLKV_ERROR_INVALID_PARAMETER;
  return SendLighting(command, device, arguments, id);
}

int SendSlave(VendorCommand command, std::initializer_list<uint8_t> arguments) {
  return SendLighting(command, kHidSlaveController, arguments, 0);
}

}  // namespace

extern "C" int DLLKV_SetRGB_Mode(BYTE device, BYTE led, BYTE mode, BYTE speed, int) {
  return SendMaster(VendorCommand::LedMode, device, {led, mode, speed}, 0);
}

extern "C" int DLLKV_SetRGB_Color(BYTE device, BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int) {
  return SendMaster(VendorCommand::LedColor, device, {led, slot, red, green, blue}, 0);
}

extern "C" int DLLKV_SetRGB_SingleColor(BYTE device, BYTE led, BYTE mode, BYTE red, BYTE green, BYTE blue,
                                        int) {
  return SendMaster(VendorCommand::LedSingleColor, device, {led, mode, red, green, blue}, 0);
}

extern "C" int DLLKV_SetRGB_Brightness(BYTE device, BYTE led, BYTE level, int) {
  return SendMaster(VendorCommand::LedBrightness, device, {led, level}, 0);
}

extern "C" int DLLKV_SetRGB_Step(BYTE device, BYTE size, int) {
  return SendMaster(VendorCommand::LedStep, device, {size}, 0);
}

extern "C" int DLLKV_SetRGB_Mode_ById(BYTE device, BYTE led, BYTE mode, BYTE speed, int, BYTE id) {
  return SendMaster(VendorCommand::LedMode, device, {led, mode, speed}, id);
}

extern "C" int DLLKV_SetRGB_Color_ById(BYTE device, BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int,
                                       BYTE id) {
  return SendMaster(VendorCommand::LedColor, device, {led, slot, red, green, blue}, id);
}

extern "C" int DLLKV_SetRGB_SingleColor_ById(BYTE device, BYTE led, BYTE mode, BYTE red, BYTE green,
                                             BYTE blue, int, BYTE id) {
  return SendMaster(VendorCommand::LedSingleColor, device, {led, mode, red, green, blue}, id);
}

extern "C" int DLLKV_SetRGB_Step_ById(BYTE device, BYTE size, int, BYTE id) {
  return SendMaster(VendorCommand::LedStep, device, {size}, id);
}

extern "C" int DLLKV_UsbHidSlave_SetRGB_Mode_Ex(BYTE led, BYTE mode, BYTE speed, int) {
  return SendSlave(VendorCommand::LedMode, {led, mode, speed});
}

extern "C" int DLLKV_UsbHidSlave_SetRGB_Color_Ex(BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int) {
  return SendSlave(VendorCommand::LedColor, {led, slot, red, green, blue});
}

extern "C" int DLLKV_UsbHidSlave_SetRGB_SingleColor_Ex(BYTE led, BYTE mode, BYTE red, BYTE green, BYTE blue,
                                                       int) {
  return SendSlave(VendorCommand::LedSingleColor, {led, mode, red, green, blue});
}

extern "C" int DLLKV_UsbHidSlave_SetRGB_Brightness_Ex(BYTE led, BYTE level, int) {
  return SendSlave(VendorCommand::LedBrightness, {led, level});
}

extern "C" int DLLKV_UsbHidSlave_SetRGB_Step_Ex(BYTE size, int) {
  return SendSlave(VendorCommand::LedStep, {size});
}
