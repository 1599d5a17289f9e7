// The equalizer on the chip: band registers over HID, on/off through the SDK.
#include "devicewire/sound_registers.h"
#include "panel/core/device_sdk.h"
#include "panel/sound/equalizer.h"
#include "panel/sound/hid_session.h"

namespace panel {

using devicewire::kEqualizerFlagBits;
using devicewire::kEqualizerOnBit;
using devicewire::kLastBandRegister;
using devicewire::kSoundSwitchRegister;

// Stops at the first failed write, leaving the registers before it changed: a failure at 0x123
// returns 4.
int WriteEqRegisters(HANDLE device, const EqRecord& record) {
  const auto values = EqRegisterValues(record);
  for (size_t i = 0; i < values.size(); ++i) {
    if (WriteDeviceRegister(device, static_cast<WORD>(kEqFirstRegister + i), values[i]) != 0)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

// A flat record switches the equalizer off whatever `on` says, so flat_ must be up to date before
// the call; enable_ is left alone.
void Equalizer::SetEQOnOff(bool on) {
  if (!window_.DeviceActive()) return;
  const DeviceSdkTable& sdk = DeviceSdk();
  sdk.fnDLLKV_ConfigEQ_ById(kSdkDeviceIndex);
  if (flat_) {
    sdk.fnDLLKV_SetEQ_OnOff_ById(0, kSdkDeviceIndex);
    return;
  }
  sdk.fnDLLKV_SetEQ_OnOff_ById(on, kSdkDeviceIndex);
  // If the query leaves `state` at 0, a wanted "on" is simply sent a second time.
  int state = 0;
  sdk.fnDLLKV_IsEQ_Enable_ById(&state, kSdkDeviceIndex);
  if (state != static_cast<int>(on)) sdk.fnDLLKV_SetEQ_OnOff_ById(on, kSdkDeviceIndex);
}

int Equalizer::WriteEqBand(int bandTag, bool sync) {
  const int band = bandTag - kEqFirstSliderTag;
  if (band < 0 || band >= kEqBands || !Slider(band)) return 1;
  // The record and flat_ change before the device is opened, so a slider still sets its code with
  // no headset, where the result is 1.
  flat_ = false;
  const uint16_t code = EqCodeAtSlider(Slider(band)->Top(), Travel());
  record_.band[band] = code;
  if (IsFlat(record_)) flat_ = true;
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return 1;
  if (sync) {
    SetEQOnOff(enable_);
    const WORD low = static_cast<WORD>(kEqFirstRegister + 2 * band);
    if (!device.Write(low, code & 0xFF)) return 2;
    BYTE high = (code >> 8) & 0x0F;
    // The last band's high register also holds the flags, so they are read back and merged with
    // the code's upper four bits.
    if (band == kEqBands - 1) {
      BYTE flags = 0;
      if (!device.Read(kLastBandRegister, &flags)) return 3;
      high |= flags & kEqualizerFlagBits;
    }
    if (!device.Write(low + 1, high)) return 4;
  }
  return device.Clear() ? 0 : 5;
}

int Equalizer::LoadEqPreset(int preset) {
  flat_ = false;
  record_ = UnpackEqBlock(EqPresetOffset(preset), image_);
  // A flat preset returns before any exchange; the SetEQOnOff that callers make next sees flat_
  // and turns the equalizer off.
  if (IsFlat(record_)) {
    flat_ = true;
    return 5;
  }
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return 1;
  // Without sync, or while a profile is being saved, the registers are skipped but the closing
  // exchange still runs.
  if (window_.DeviceSync() && !savingProfile_ && WriteEqRegisters(device.Handle(), record_) != 0) return 2;
  return device.Clear() ? 0 : 3;
}

int Equalizer::WriteEqEnableRegister(bool on) {
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return 1;
  BYTE value = 0;
  if (!device.Read(kSoundSwitchRegister, &value)) return on ? 2 : 5;
  value = on ? (value | kEqualizerOnBit) : (value & ~kEqualizerOnBit);
  if (!device.Write(kSoundSwitchRegister, value)) return on ? 3 : 6;
  // The bands follow once the bit is set; switching off leaves their registers as they are.
  if (on && WriteEqRegisters(device.Handle(), record_) != 0) return 4;
  return device.Clear() ? 0 : 8;
}

}  // namespace panel
