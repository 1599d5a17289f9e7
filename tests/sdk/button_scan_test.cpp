// The button scan: presses on the machine reach the callback on the
// library's own thread, and the scan's exchanges never answer another
// handle's requests.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "panel/core/direct_device.h"
#include "platform/sync.h"
#include "tests/sdk/sdk_fixture.h"

namespace {

struct ButtonCall {
  WORD vendorId;
  WORD productId;
  std::array<BYTE, DLLKV_BUTTON_REPORT_LENGTH> report;
  std::thread::id thread;
};

std::mutex callsMutex;
std::condition_variable callsChanged;
std::vector<ButtonCall> calls;

int OnButton(WORD vendorId, WORD productId, BYTE* report) {
  std::lock_guard lock(callsMutex);
  ButtonCall call{vendorId, productId, {}, std::this_thread::get_id()};
  std::copy(report, report + DLLKV_BUTTON_REPORT_LENGTH, call.report.begin());
  calls.push_back(call);
  callsChanged.notify_all();
  return 0;
}

// Waits for the scan thread's next poll, not for a fixed time.
bool WaitForCalls(size_t count) {
  std::unique_lock lock(callsMutex);
  return callsChanged.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= count; });
}

class ButtonScanTest : public test::SdkTest {
 protected:
  static constexpr int kEncPin = 2;

  void SetUp() override {
    SdkTest::SetUp();
    std::lock_guard lock(callsMutex);
    calls.clear();
  }
  void TearDown() override { sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, nullptr, 0, 0); }

  // As the panel arms the ENC button: the pin an input, then the scan.
  void ArmScan() {
    ASSERT_EQ(sdk.fnDLLKV_SetGpioModeEx_ById(kEncPin, 0, 0), DLLKV_OK);
    ASSERT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, OnButton, 1, 0), DLLKV_OK);
  }
};

TEST_F(ButtonScanTest, ButtonReportsReachTheCallbackOnTheLibrarysThread) {
  ArmScan();
  ASSERT_EQ(PressButton(true), ERROR_SUCCESS);
  ASSERT_TRUE(WaitForCalls(1));
  ASSERT_EQ(PressButton(false), ERROR_SUCCESS);
  ASSERT_TRUE(WaitForCalls(2));
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, nullptr, 0, 0), DLLKV_OK);

  std::lock_guard lock(callsMutex);
  ASSERT_EQ(calls.size(), 2u);
  for (const ButtonCall& call : calls) {
    EXPECT_EQ(call.vendorId, test::kVendorId);
    EXPECT_EQ(call.productId, test::kProductId);
    EXPECT_NE(call.thread, std::this_thread::get_id());
    EXPECT_EQ(call.report[0], 0);
    EXPECT_EQ(call.report[1], 0x01);
  }
  // Pressed: the button pulls the input pin low; released: high again.
  EXPECT_EQ(calls[0].report[4], 1);
  EXPECT_EQ((calls[0].report[2] >> kEncPin) & 1, 0);
  EXPECT_EQ(calls[1].report[4], 0);
  EXPECT_EQ((calls[1].report[2] >> kEncPin) & 1, 1);
}

// The machine's fault: the next change of the button is reported twice, as
// a device repeating its last report does; the change after it once.
TEST_F(ButtonScanTest, ARepeatedReportReachesTheCallbackTwice) {
  ArmScan();
  platform::daemon::Writer fault;
  fault.String("repeat-button-report");
  ASSERT_EQ(platform::daemon::Call(platform::daemon::Request::MachineDeviceFault, fault).status, ERROR_SUCCESS);
  ASSERT_EQ(PressButton(false), ERROR_SUCCESS);  // no change: the fault waits for one
  ASSERT_EQ(PressButton(true), ERROR_SUCCESS);
  ASSERT_EQ(PressButton(false), ERROR_SUCCESS);
  ASSERT_TRUE(WaitForCalls(3));
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, nullptr, 0, 0), DLLKV_OK);

  std::lock_guard lock(callsMutex);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].report, calls[1].report);
  EXPECT_EQ(calls[0].report[4], 1);
  EXPECT_EQ(calls[2].report[4], 0);
}

TEST_F(ButtonScanTest, ButtonScanNeedsACallbackAndThePresentDevice) {
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, nullptr, 1, 0),
            DLLKV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, 0x7FFF, OnButton, 1, 0), DLLKV_ERROR_NO_DEVICE);
}

// The panel reads and writes registers over a HID handle of its own, outside
// the library's lock, while the scan polls the chip over another: each read
// must see the register it selected, never the scan's answer, and the scan
// must still hand out the presses made meanwhile.
TEST_F(ButtonScanTest, RegisterReadsBesideTheScanSeeTheirRegister) {
  constexpr WORD kRegister = 0x018A;
  constexpr int kRounds = 1000;
  ArmScan();
  const HANDLE device = panel::OpenHidDevice(test::kVendorId, test::kProductId);
  ASSERT_NE(device, nullptr);
  BYTE expected = 0;
  ASSERT_EQ(panel::ReadDeviceRegister(device, kRegister, &expected), 0);
  int wrongReads = 0;
  std::vector<BYTE> firstWrong;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 250 == 125) {
      ASSERT_EQ(PressButton(round % 500 == 125), ERROR_SUCCESS);
    }
    BYTE value = 0;
    ASSERT_EQ(panel::ReadDeviceRegister(device, kRegister, &value), 0);
    if (value != expected && wrongReads++ == 0) firstWrong = {value, expected};
    expected = static_cast<BYTE>(value + 1);
    ASSERT_EQ(panel::WriteDeviceRegister(device, kRegister, expected), 0);
    ASSERT_EQ(panel::ClearCommandReport(device), 0);
  }
  CloseHandle(device);
  EXPECT_EQ(wrongReads, 0) << "of " << kRounds << " reads; the first read " << int{firstWrong[0]}
                           << " where the register held " << int{firstWrong[1]};
  EXPECT_NE(DumpLine("register 0x018A"), "");
  ASSERT_TRUE(WaitForCalls(4)) << "the scan stopped handing out presses";
  std::lock_guard lock(callsMutex);
  for (const ButtonCall& call : calls) EXPECT_EQ(call.report[1], 0x01);
}

}  // namespace
