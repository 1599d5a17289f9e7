// 3D sound on the chip: on/off through the SDK, the switch and parameter
// registers over HID.
#include "devicewire/sound_registers.h"
#include "panel/core/device_sdk.h"
#include "panel/sound/hid_session.h"
#include "panel/sound/sound_3d.h"

namespace panel {
namespace {

using devicewire::k3dRaisedRegisters;
using devicewire::kSoundSwitchRegister;
constexpr BYTE k3DSwitchBit = devicewire::k3dOnBit;
constexpr WORD k3DControlRegister = devicewire::k3dModeRegister;
constexpr BYTE k3DActivationBit = devicewire::k3dActiveBit;
constexpr BYTE kFbmBit = devicewire::k3dFbmBit;
constexpr WORD kLeftRegister = devicewire::k3dLeftRegister;
constexpr WORD kRightRegister = devicewire::k3dRightRegister;

// Each nibble is judged by itself: 0xA7 becomes 0xF7, 0x3A becomes 0x3F and 0x37 stays. A raised
// nibble no longer matches, so a repeated switch-on changes nothing more.
BYTE RaiseNibbles(BYTE value) {
  if ((value & 0x0F) == 0x0A) value |= 0x0F;
  if ((value & 0xF0) == 0xA0) value |= 0xF0;
  return value;
}

// Both values share one register byte, four bits each; a larger beta would run into alpha's bits.
bool ValidNibbles(uint8_t alpha, uint8_t beta) { return alpha <= 15 && beta <= 15; }

}  // namespace

int Write3DRegisters(HANDLE device, const D3Record& record) {
  // The control register is read first so that changing FBM keeps its other bits, among them the
  // activation bit. A failing step returns at once and leaves the earlier writes in place.
  BYTE control = 0;
  if (ReadDeviceRegister(device, k3DControlRegister, &control) != 0) return 1;
  control = record.fbm ? (control | kFbmBit) : (control & ~kFbmBit);
  if (WriteDeviceRegister(device, k3DControlRegister, control) != 0) return 2;
  if (WriteDeviceRegister(device, kLeftRegister, static_cast<BYTE>(record.leftAlpha << 4 | record.leftBeta)) != 0)
    return 3;
  if (WriteDeviceRegister(device, kRightRegister, static_cast<BYTE>(record.rightAlpha << 4 | record.rightBeta)) !=
      0)
    return 4;
  return 0;
}

void Sound3D::Set3DOnOff(bool on) {
  const DeviceSdkTable& sdk = DeviceSdk();
  sdk.fnDLLKV_Config3D_ById(kSdkDeviceIndex);
  sdk.fnDLLKV_Set3D_OnOff_ById(on, kSdkDeviceIndex);
  // A query that leaves state untouched counts as off, so a switch-on is then sent again while a
  // switch-off is not. The second attempt is not checked.
  int state = 0;
  sdk.fnDLLKV_Is3D_Enable_ById(&state, kSdkDeviceIndex);
  if (state != static_cast<int>(on)) sdk.fnDLLKV_Set3D_OnOff_ById(on, kSdkDeviceIndex);
}

void Sound3D::Write3DEnableRegister(bool on) {
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return;
  if (!device.Update(kSoundSwitchRegister, on ? k3DSwitchBit : 0, on ? 0 : k3DSwitchBit)) return;
  // Switching off clears the switch bit only; the raised nibbles are not lowered again.
  if (on) {
    for (const WORD address : k3dRaisedRegisters) {
      BYTE value = 0;
      if (!device.Read(address, &value) || !device.Write(address, RaiseNibbles(value))) return;
    }
  }
  device.Clear();
}

int Sound3D::Write3DActivation(bool on) {
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return 1;
  BYTE control = 0;
  if (!device.Read(k3DControlRegister, &control)) return 2;
  if (on) {
    // The activation bit goes out before the parameters. Write3DRegisters reads the register
    // afresh and so carries the bit along when it sets FBM. The parameters come from record_, not
    // from the sliders.
    if (!device.Write(k3DControlRegister, control | k3DActivationBit)) return 3;
    if (Write3DRegisters(device.Handle(), record_) != 0) return 4;
  } else if (!device.Write(k3DControlRegister, control & ~k3DActivationBit)) {
    return 5;
  }
  return device.Clear() ? 0 : 6;
}

int Sound3D::Write3DLeft(bool sync) {
  // Only this channel is taken from its sliders; WriteChannels sends the other one as record_ last
  // held it.
  record_.leftBeta = static_cast<uint8_t>(SliderValue(34));
  record_.leftAlpha = static_cast<uint8_t>(SliderValue(35));
  return WriteChannels(sync);
}

int Sound3D::Write3DRight(bool sync) {
  record_.rightBeta = static_cast<uint8_t>(SliderValue(36));
  record_.rightAlpha = static_cast<uint8_t>(SliderValue(37));
  return WriteChannels(sync);
}

int Sound3D::WriteChannels(bool sync) {
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return 1;
  // Without sync the registers are left alone and the values go into the image only, yet the
  // device must still open, or the image stays unchanged too.
  if (sync) {
    if (!device.Update(k3DControlRegister, record_.fbm ? kFbmBit : 0, record_.fbm ? 0 : kFbmBit)) return 2;
    if (!ValidNibbles(record_.leftAlpha, record_.leftBeta) ||
        !device.Write(kLeftRegister, static_cast<BYTE>(record_.leftAlpha << 4 | record_.leftBeta)))
      return 4;
    if (!ValidNibbles(record_.rightAlpha, record_.rightBeta) ||
        !device.Write(kRightRegister, static_cast<BYTE>(record_.rightAlpha << 4 | record_.rightBeta)))
      return 5;
  }
  // With sync this is reached only after the registers were written, so a failed write leaves the
  // image at its previous values. The on bit stored is record_.enable, not the live switch
  // enable_.
  Store3DRecord(record_, image_);
  return device.Clear() ? 0 : 7;
}

void Sound3D::SetFbm(bool on) {
  // The record and the image take the choice before the device is opened, so it is kept without
  // one, and the next WriteChannels with sync sends it.
  record_.fbm = on;
  Store3DRecord(record_, image_);
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return;
  if (device.Update(k3DControlRegister, on ? kFbmBit : 0, on ? 0 : kFbmBit)) device.Clear();
}

void Sound3D::Sync3DFromDevice(bool eeprom3D) {
  const DeviceSdkTable& sdk = DeviceSdk();
  int state = 0;
  // A query that reports an error is repeated once.
  if (sdk.fnDLLKV_Is3D_Enable_ById(&state, kSdkDeviceIndex) != 0) sdk.fnDLLKV_Is3D_Enable_ById(&state, kSdkDeviceIndex);
  // This can only turn the switch on: when the device reports off and eeprom3D is false, enable_
  // keeps the value it had.
  if (state == 1 || eeprom3D) enable_ = true;
  fbmOn_ = true;
  Write3DActivation(enable_);
  Set3DOnOff(enable_);
  if (window_.DeviceActive()) {
    ShowSwitches();
    ShowValueLabels();
  }
  Show3D();
  Set3DOnOff(enable_);
}

}  // namespace panel
