// Finding the headset when the panel starts, and Timer1's retries while no
// device is active.
#include "panel/core/device_activation.h"

#include <gtest/gtest.h>

#include "panel/core/direct_device.h"
#include "tests/panel/device_activation_fixture.h"

namespace test {
namespace {

TEST_F(DeviceActivationTest, StartupWithHeadsetAndFilterIsActiveAndKeepsTheHandle) {
  StartActive();
  EXPECT_TRUE(device->DeviceSync());
  EXPECT_EQ(device->ActiveVendorId(), 0x7A3C);
  EXPECT_EQ(device->ActiveProductId(), 0x721F);
  EXPECT_EQ(host.shownStates, std::vector<bool>{true});
  EXPECT_FALSE(timer1.Enabled());
  EXPECT_EQ(timer1.Interval(), 2000u);
  EXPECT_NE(Dump().find("hid handle"), std::string::npos) << "m_hDevice stays open";
  EXPECT_EQ(Logged("*****"), 0) << LogText();
}

// The filter device is missing: inactive at start, and Timer1 activates the
// device without it, on the timer's form of the settings (no 3D, no scan).
TEST_F(DeviceActivationTest, WithoutTheFilterTimer1ActivatesTheDevice) {
  device->StartupActivation();
  EXPECT_FALSE(device->DeviceActive());
  EXPECT_EQ(device->ActiveProductId(), 0x721F) << "found, though not active";
  EXPECT_EQ(host.shownStates, std::vector<bool>{false});
  ASSERT_TRUE(timer1.Enabled());

  // A refused report at the tick does not stop the activation, and the
  // timer's form traces no SDK failure.
  ASSERT_EQ(Fault("refuse-report"), ERROR_SUCCESS);
  TickTimer1();
  EXPECT_EQ(Logged("DeviceArrivalforTimer1"), 1);
  EXPECT_EQ(Logged("*****"), 0) << LogText();
  EXPECT_TRUE(device->DeviceActive());
  EXPECT_TRUE(device->DeviceSync());
  EXPECT_FALSE(timer1.Enabled());
  EXPECT_EQ(host.shownStates.back(), true);
  EXPECT_EQ(host.reapplied3D, 0);
  EXPECT_EQ(host.lightingStarts, 1);
  EXPECT_EQ(host.encArmingChecks, 0);
  TickTimer1();
  EXPECT_EQ(Logged("DeviceArrivalforTimer1"), 1) << "disabled after the activation";
}

TEST_F(DeviceActivationTest, WithoutHeadsetTimer1SearchesUntilItIsPlugged) {
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  device->StartupActivation();
  EXPECT_FALSE(device->DeviceActive());
  EXPECT_EQ(device->ActiveVendorId(), 0);
  EXPECT_EQ(device->ActiveProductId(), 0);
  EXPECT_EQ(Logged("***** fnDLLKV_SetActive_Device, ret = "), 1) << LogText();
  ASSERT_TRUE(timer1.Enabled());

  TickTimer1();
  EXPECT_EQ(Logged("SearchDevicePresent = 0"), 1);
  EXPECT_TRUE(timer1.Enabled());
  EXPECT_FALSE(device->DeviceActive());

  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  TickTimer1();
  EXPECT_TRUE(device->DeviceActive());
  EXPECT_EQ(device->ActiveVendorId(), 0x7A3C);
  EXPECT_EQ(device->ActiveProductId(), 0x721F);
  EXPECT_FALSE(timer1.Enabled());
}

// The LED switch off sets every GPIO output low as the device becomes active.
TEST_F(DeviceActivationTest, ActivationWritesTheLedSwitchOffToTheGpioPins) {
  BYTE high[panel::kGpioPinCount];
  std::fill(std::begin(high), std::end(high), 1);
  const HANDLE hid = panel::OpenHidDevice(0x7A3C, 0x721F);
  ASSERT_NE(hid, nullptr);
  ASSERT_EQ(panel::WriteGpioPins(hid, high), 0);
  BYTE before[panel::kGpioPinCount] = {};
  ASSERT_EQ(panel::ReadGpioPins(hid, before), 0);
  ASSERT_EQ(before[0], 1);
  CloseHandle(hid);
  host.ledOn = false;
  device->StartupActivation();
  TickTimer1();
  ASSERT_TRUE(device->DeviceActive());
  const HANDLE check = panel::OpenHidDevice(0x7A3C, 0x721F);
  BYTE levels[panel::kGpioPinCount] = {};
  ASSERT_EQ(panel::ReadGpioPins(check, levels), 0);
  CloseHandle(check);
  for (int pin = 0; pin < panel::kGpioPinCount; ++pin) EXPECT_EQ(levels[pin], 0) << "pin " << pin;
}

}  // namespace
}  // namespace test
