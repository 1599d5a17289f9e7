// The button scan: presses on the machine reach the callback on the
// library's own thread.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/sdk/sdk_fixture.h"

namespace {

using test::SdkTest;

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

TEST_F(SdkTest, ButtonReportsReachTheCallbackOnTheLibrarysThread) {
  const int pin = 2;
  ASSERT_EQ(sdk.fnDLLKV_SetGpioModeEx_ById(pin, 0, 0), DLLKV_OK);
  ASSERT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, OnButton, 1, 0), DLLKV_OK);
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
  EXPECT_EQ((calls[0].report[2] >> pin) & 1, 0);
  EXPECT_EQ(calls[1].report[4], 0);
  EXPECT_EQ((calls[1].report[2] >> pin) & 1, 1);
}

TEST_F(SdkTest, ButtonScanNeedsACallbackAndThePresentDevice) {
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, test::kProductId, nullptr, 1, 0),
            DLLKV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(test::kVendorId, 0x7FFF, OnButton, 1, 0), DLLKV_ERROR_NO_DEVICE);
}

}  // namespace
