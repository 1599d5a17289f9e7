// The headset's button reports: the SDK's scan thread hands them to the GUI
// thread in the order they came, where a report equal to the one before is
// not passed on again.
#include "panel/core/device_button_reports.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/panel/device_activation_fixture.h"

namespace test {
namespace {

class DeviceButtonReportsTest : public DeviceActivationTest {
 protected:
  // Runs the GUI thread's work until the host has `count` ENC reports (or 10 s).
  bool WaitForEncReports(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.encReports.size() < count && std::chrono::steady_clock::now() < deadline)
      app.HandleMessage(20);
    return host.encReports.size() >= count;
  }
};

TEST_F(DeviceButtonReportsTest, ARepeatedReportReachesTheEncButtonOnceOnTheGuiThread) {
  StartActive();
  device->ArmEncButton();
  EXPECT_FALSE(device->EncButtonArmed()) << "armed by the first report";

  ASSERT_EQ(Fault("repeat-button-report"), ERROR_SUCCESS);
  ASSERT_EQ(PressEncButton(true), ERROR_SUCCESS);  // reported twice
  ASSERT_EQ(PressEncButton(false), ERROR_SUCCESS);
  ASSERT_TRUE(WaitForEncReports(2)) << LogText();
  // Long enough for the scan to have handed over a third report, if any.
  for (int i = 0; i < 10; ++i) app.HandleMessage(20);

  ASSERT_EQ(host.encReports.size(), 2u);
  EXPECT_EQ(host.encReports[0][4], 1) << "pressed first";
  EXPECT_EQ(host.encReports[1][4], 0);
  for (const auto& thread : host.encThreads) EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_TRUE(device->EncButtonArmed());
  EXPECT_EQ(Logged("Current = "), 2);
}

// The removal disarms the button; the scan goes on and hands over the
// reports of the device once it is back.
TEST_F(DeviceButtonReportsTest, RemovalDisarmsTheButtonUntilTheNextReport) {
  StartActive();
  device->ArmEncButton();
  ASSERT_EQ(PressEncButton(true), ERROR_SUCCESS);
  ASSERT_EQ(PressEncButton(false), ERROR_SUCCESS);
  ASSERT_TRUE(WaitForEncReports(2));
  ASSERT_TRUE(device->EncButtonArmed());

  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  device->HandleDeviceRemoval(panel::kHidInterfaceClass, L"\\\\?\\HID#VID_7A3C&PID_721F&MI_03#1");
  EXPECT_FALSE(device->EncButtonArmed());
  EXPECT_FALSE(device->DeviceActive());

  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  device->HandleDeviceArrival();
  ASSERT_TRUE(device->DeviceActive());
  ASSERT_EQ(PressEncButton(true), ERROR_SUCCESS);
  ASSERT_TRUE(WaitForEncReports(3)) << LogText();
  EXPECT_EQ(host.encReports[2][4], 1);
  EXPECT_TRUE(device->EncButtonArmed());
}

}  // namespace
}  // namespace test
