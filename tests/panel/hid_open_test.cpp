// Opening HID interfaces from a device set: the open is answered from what
// the set said while no device has stopped, and the daemon learns of a handle
// when it is first used. These check that the shortcut keeps what the daemon
// itself would answer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "panel/core/direct_device.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/hid.h"
#include "tests/devices/device_fixture.h"
#include "tests/panel/hid_paths.h"

namespace test {
namespace {

constexpr WORD kVendor = 0x7A3C;
constexpr WORD kProduct = 0x721F;

HANDLE Open(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}

using HidOpenTest = DeviceTest;

// Set, the headset's open when it is first used, two reports, the clear: the
// other interfaces' opens and closes, the attributes and the capabilities
// cost nothing, however many HID devices the machine has.
TEST_F(HidOpenTest, RegisterWriteAsksTheDaemonOncePerExchange) {
  for (uint32_t i = 0; i < 12; ++i) ASSERT_EQ(Plug(0x7200 + i, "OTHER" + std::to_string(i)), ERROR_SUCCESS);
  const uint64_t before = platform::daemon::RoundTrips();
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0124, 0x33), 0);
  EXPECT_EQ(panel::ClearCommandReport(device), 0);
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_EQ(platform::daemon::RoundTrips() - before, 5u);
  EXPECT_NE(Dump().find("register 0x0124 = 0x33"), std::string::npos) << Dump();
}

// The program and the SDK library it loads each carry a copy of the client
// and choose their handle numbers apart; when the daemon already holds the
// number one copy chose (the other copy's handle), the handle goes under
// another number, and closing it leaves the other copy's handle alone.
TEST_F(HidOpenTest, ANumberAnotherCopyHoldsIsSkipped) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  // The other copy's handle, under the number this one chose.
  const uint32_t chosen = platform::daemon::FromHandle(device);
  platform::daemon::Writer open;
  open.U32(chosen).String(base::WideToUtf8(HidPath(L"VID_7A3C"))).I64(0).U32(GENERIC_READ);
  ASSERT_EQ(platform::daemon::Call(platform::daemon::Request::HidOpenKnown, open).status, ERROR_SUCCESS);

  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0124, 0x35), 0);
  EXPECT_EQ(panel::ClearCommandReport(device), 0);
  EXPECT_NE(Dump().find("register 0x0124 = 0x35"), std::string::npos);
  EXPECT_TRUE(CloseHandle(device));
  platform::daemon::Writer probe;
  probe.U32(chosen);
  EXPECT_EQ(platform::daemon::Call(platform::daemon::Request::HidCaps, probe).status, ERROR_DEVICE_NOT_CONNECTED)
      << "the other copy's handle is still held (to a start that never was)";
}

// A handle opened before the device started anew belongs to the old start:
// its first use must not reach the new one.
TEST_F(HidOpenTest, HandleFromBeforeAReplugWritesNothing) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  EXPECT_FALSE(HidD_SetOutputReport(device, std::vector<BYTE>(65).data(), 65));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0126, 0x44), 1);  // no capabilities any more
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_EQ(Dump().find("register 0x0126"), std::string::npos) << Dump();
}

// A keyboard opens only for queries, whether the open is answered from a
// fresh set or by the daemon (after a device stopped).
TEST_F(HidOpenTest, KeyboardOpensOnlyWithoutReadOrWriteAccess) {
  for (const bool afterAStop : {false, true}) {
    SCOPED_TRACE(afterAStop ? "asked of the daemon" : "answered from the set");
    const std::wstring keyboard = HidPath(L"VID_046D&PID_C31C");
    ASSERT_FALSE(keyboard.empty());
    if (afterAStop) {
      ASSERT_EQ(Unplug(), ERROR_SUCCESS);
      ASSERT_EQ(Plug(), ERROR_SUCCESS);
    }
    SetLastError(0);
    EXPECT_EQ(Open(keyboard, GENERIC_READ | GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const HANDLE query = Open(keyboard, 0);
    ASSERT_NE(query, INVALID_HANDLE_VALUE);
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    EXPECT_TRUE(HidD_GetAttributes(query, &attributes));
    EXPECT_EQ(attributes.VendorID, 0x046D);
    EXPECT_EQ(attributes.ProductID, 0xC31C);
    EXPECT_TRUE(CloseHandle(query));
  }
}

// The handle is the process's, not the opening thread's: its first use on
// another thread reaches the device.
TEST_F(HidOpenTest, HandleFirstUsedOnAnotherThreadWrites) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  int result = -1;
  std::thread([&] { result = panel::WriteDeviceRegister(device, 0x0128, 0x55); }).join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_NE(Dump().find("register 0x0128 = 0x55"), std::string::npos) << Dump();
}

}  // namespace
}  // namespace test
