// The SDK library as the panel loads it, on one machine with the headset
// plugged, shared by the whole test program: the library keeps the machine
// it first met for the life of the process, as a program does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "base/text.h"
#include "panel/core/device_sdk.h"
#include "platform/daemon/client.h"
#include "tests/support/test_machine.h"

namespace test {

inline constexpr WORD kVendorId = 0x7A3C;
inline constexpr WORD kProductId = 0x721F;
inline constexpr char kSerial[] = "KV721F-0001";

class SdkTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (machine_) return;
    auto spec = *platform::OsPreset("win7-x64-sp1");
    spec.pluggedAtBoot.clear();
    machine_ = std::make_unique<TestMachine>(spec);
    const std::wstring library =
        L"\\\\?\\unix\\" + base::Utf8ToWide(KV_BIN_DIR) + L"/DLLKV_UsbAudio72xx_x32.dll";
    ASSERT_EQ(panel::LoadDeviceSdk(library), 0);
  }

  // Each test starts with the headset plugged (and only it) and active.
  void SetUp() override {
    Unplug(kSerial);
    ASSERT_EQ(Plug(kProductId, kSerial, 65), ERROR_SUCCESS) << platform::daemon::LastDaemonError();
    ASSERT_EQ(sdk.fnDLLKV_SetActive_Device(kVendorId, kProductId), DLLKV_OK);
  }

  static DWORD Plug(WORD productId, const std::string& serial, uint32_t reportLength) {
    platform::daemon::Writer request;
    request.U32(kVendorId).U32(productId).String(serial).U32(reportLength);
    return platform::daemon::Call(platform::daemon::Request::MachinePlug, request).status;
  }

  static DWORD Unplug(const std::string& serial) {
    platform::daemon::Writer request;
    request.String(serial);
    return platform::daemon::Call(platform::daemon::Request::MachineUnplug, request).status;
  }

  static DWORD PressButton(bool pressed) {
    platform::daemon::Writer request;
    request.String(kSerial).U32(pressed ? 1 : 0);
    return platform::daemon::Call(platform::daemon::Request::MachineButton, request).status;
  }

  // Arms a fault of `kvmachine device fault`.
  static DWORD ArmFault(const std::string& fault) {
    platform::daemon::Writer request;
    request.String(fault);
    return platform::daemon::Call(platform::daemon::Request::MachineDeviceFault, request).status;
  }

  // The dump's lines of the device with `serial`, without their indentation.
  static std::string DeviceDump(const std::string& serial = kSerial) {
    const auto reply = platform::daemon::Call(platform::daemon::Request::MachineDeviceDump, {});
    std::istringstream in(platform::daemon::Reader(reply.payload).String());
    std::string text;
    bool inDevice = false;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("device ")) inDevice = line.starts_with("device " + serial + " ");
      if (inDevice) text += line.substr(line.find_first_not_of(' ')) + "\n";
    }
    return text;
  }

  // The device's dump without the open HID handles' lines, whose answers
  // every call changes: what the chip holds.
  static std::string ChipDump() {
    std::istringstream in(DeviceDump());
    std::string text;
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("hid handle ")) text += line + "\n";
    }
    return text;
  }

  // The dump line that begins with `prefix`, or "" when none does.
  static std::string DumpLine(const std::string& prefix, const std::string& serial = kSerial) {
    std::istringstream in(DeviceDump(serial));
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(prefix)) return line;
    }
    return "";
  }

  const panel::DeviceSdkTable& sdk = panel::DeviceSdk();

 private:
  static inline std::unique_ptr<TestMachine> machine_;  // lives as long as the loaded library
};

}  // namespace test
