// The headset plugged and unplugged while the panel runs: the machine's
// WM_DEVICECHANGE through a window's procedure to the device activation.
#include "panel/core/device_notifications.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/session.h"
#include "tests/panel/device_activation_fixture.h"

namespace test {
namespace {

panel::DeviceActivation* routedTo = nullptr;

LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE && routedTo) panel::DispatchDeviceChange(*routedTo, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

class DeviceNotificationsTest : public DeviceActivationTest {
 protected:
  DeviceNotificationsTest() {
    window_ = platform::CreateTopLevelWindow(L"KvPanelDeviceTest", L"panel", MainWindowProcedure);
    routedTo = device.get();
    EXPECT_NE(panel::RegisterForDeviceNotifications(window_), nullptr);
  }
  ~DeviceNotificationsTest() override {
    routedTo = nullptr;
    DestroyWindow(window_);
  }

  // Delivers the device changes posted so far.
  static void Deliver() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // Drops the changes posted so far, as if they came before the window.
  static void Discard() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND window_ = nullptr;
};

TEST_F(DeviceNotificationsTest, PluggingActivatesAndUnpluggingDeactivates) {
  host.microphoneFound = true;
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  device->StartupActivation();
  ASSERT_FALSE(device->DeviceActive());
  ASSERT_TRUE(timer1.Enabled());

  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  Deliver();
  EXPECT_TRUE(device->DeviceActive());
  EXPECT_TRUE(device->DeviceSync());
  EXPECT_EQ(device->ActiveProductId(), 0x721F);
  EXPECT_GE(Logged("DeviceArrival1"), 1);
  EXPECT_EQ(host.reapplied3D, Logged("DeviceArrival1") - Logged("bResult = 0")) << "the arrival form";
  EXPECT_EQ(host.lightingStarts, 1) << "only the first activation starts the lighting";
  EXPECT_GE(host.encArmingChecks, 1);
  EXPECT_TRUE(timer1.Enabled()) << "only its own tick stops Timer1";
  // Asked before the search, with the IDs then active: none at the first
  // arrival, the headset's at a later one of the same plugging.
  EXPECT_TRUE(device->MicrophoneReady());
  ASSERT_GE(host.microphoneAskedFor.size(), 2u);
  EXPECT_EQ(host.microphoneAskedFor.front(), std::make_pair(WORD{0}, WORD{0}));
  EXPECT_EQ(host.microphoneAskedFor.back(), std::make_pair(WORD{0x7A3C}, WORD{0x721F}));

  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  Deliver();
  EXPECT_FALSE(device->DeviceActive());
  EXPECT_FALSE(device->DeviceSync());
  EXPECT_FALSE(device->MicrophoneReady());
  const size_t microphoneAsks = host.microphoneAskedFor.size();
  EXPECT_EQ(host.shownStates.back(), false);
  EXPECT_EQ(host.switchesOff, 1);
  EXPECT_EQ(host.lightingForgotten, 1) << "the effect thread ends with the device, m_hDevice or not";
  timer1.SetEnabled(false);
  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  Deliver();
  ASSERT_TRUE(device->DeviceActive());
  EXPECT_EQ(host.microphoneAskedFor.size(), microphoneAsks + 1)
      << "asked again after the removal, then ready";
  EXPECT_TRUE(device->MicrophoneReady());
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  Deliver();
  EXPECT_FALSE(timer1.Enabled()) << "a removal does not start the search";
}

// With m_hDevice open from the start, arrivals only trace; the removal
// closes it, after which an arrival activates the device again.
TEST_F(DeviceNotificationsTest, TheStartupHandleHoldsOffArrivalsUntilItsDeviceGoes) {
  StartActive();
  Discard();
  ASSERT_EQ(Plug(0x7210, "KV7210-0002", 65), ERROR_SUCCESS);
  Deliver();
  EXPECT_GE(Logged("m_hDevice != NULL"), 1);
  EXPECT_EQ(host.lightingStarts, 0);

  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  Deliver();
  EXPECT_FALSE(device->DeviceActive());
  EXPECT_EQ(host.lightingForgotten, 1);
  EXPECT_EQ(Dump().find("hid handle"), std::string::npos) << "m_hDevice closed";

  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  Deliver();
  EXPECT_TRUE(device->DeviceActive());
  EXPECT_EQ(host.lightingStarts, 1);
}

// The arrival re-applies the settings and processes pending messages on the
// way: a removal handled there is not undone when the re-apply ends.
TEST_F(DeviceNotificationsTest, ARemovalWhileTheSettingsAreReappliedHasTheLastWord) {
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  device->StartupActivation();
  Discard();
  bool unplugged = false;
  host.onPageShow = [&] {
    if (std::exchange(unplugged, true)) return;
    EXPECT_EQ(Unplug(), ERROR_SUCCESS);
    Deliver();
  };
  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  Deliver();
  ASSERT_TRUE(unplugged) << "no re-apply";
  EXPECT_FALSE(device->DeviceActive());
  EXPECT_FALSE(device->DeviceSync());
  ASSERT_FALSE(host.shownStates.empty());
  EXPECT_FALSE(host.shownStates.back()) << "shown as active";
}

TEST_F(DeviceNotificationsTest, AnotherHidDevicesRemovalChangesNothing) {
  StartActive();
  Discard();
  ASSERT_EQ(Plug(0x7210, "KV7210-0002", 65), ERROR_SUCCESS);
  Deliver();
  const size_t shown = host.shownStates.size();

  ASSERT_EQ(Unplug("KV7210-0002"), ERROR_SUCCESS);
  Deliver();
  EXPECT_TRUE(device->DeviceActive());
  EXPECT_TRUE(device->DeviceSync());
  EXPECT_EQ(host.shownStates.size(), shown);
  EXPECT_EQ(host.switchesOff, 0);
  EXPECT_NE(Dump().find("hid handle"), std::string::npos) << "m_hDevice still open";
}

}  // namespace
}  // namespace test
