#include "panel/sound/mic_monitor.h"

#include "panel/core/device_sdk.h"
#include "panel/sound/listen_to_device.h"

namespace panel {
namespace {

constexpr WORD kMonitorSourceRegister = 0x200;
constexpr WORD kMonitorLevelRegister = 0x230;
constexpr BYTE kMonitorSource = 4;
constexpr BYTE kMonitorLevelOn = 0x20;

// One register access through the SDK, tried once more when it fails.
void WriteRegister(WORD address, BYTE value) {
  auto write = DeviceSdk().fnDLLKV_Write_Register_ById;
  if (write && write(address, value, kSdkDeviceIndex) != 0) write(address, value, kSdkDeviceIndex);
}

// The value is not used: the read comes before the writes as the chip wants.
void ReadRegister(WORD address) {
  auto read = DeviceSdk().fnDLLKV_Read_Register_ById;
  BYTE value = 0;
  if (read && read(address, &value, kSdkDeviceIndex) != 0) read(address, &value, kSdkDeviceIndex);
}

}  // namespace

void MicMonitor::WriteMonitorRegisters(BYTE value230) {
  ReadRegister(kMonitorSourceRegister);
  WriteRegister(kMonitorSourceRegister, kMonitorSource);
  WriteRegister(kMonitorLevelRegister, value230);
}

void MicMonitor::Set(bool on, WORD vendorId, WORD productId) {
  if (mode_ == kMonitorLoopBack) {
    if (on)
      loopBack_.Start();
    else
      loopBack_.Stop();
    return;
  }
  if (on) {
    WriteMonitorRegisters(kMonitorLevelOn);
    SetListenToDevice(true, vendorId, productId);
    return;
  }
  // Off: mode 1 leaves the chip alone, every other mode silences it, and
  // modes 1 and 3 switch Windows' listening off (the others leave it on).
  if (mode_ != kMonitorRegistersAndListen) WriteMonitorRegisters(0);
  if (mode_ == kMonitorRegistersAndListen || mode_ == kMonitorRegistersBothWays)
    SetListenToDevice(false, vendorId, productId);
}

}  // namespace panel
