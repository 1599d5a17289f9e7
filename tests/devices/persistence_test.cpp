// What the device stack keeps when kvmachined ends for lack of clients and a
// later request starts a new one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "panel/core/direct_device.h"
#include "tests/devices/device_fixture.h"

namespace test {
namespace {

class PersistenceTest : public DeviceTest {
 protected:
  // Lets go of the daemon and waits (real time) until it has ended.
  void LetDaemonEnd() {
    platform::daemon::Disconnect();
    const auto socket = machine_.Root() / "run/kvmachined.sock";
    for (int i = 0; i < 500 && std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(std::filesystem::exists(socket));
  }
};

TEST_F(PersistenceTest, ChipPluggedStateAndPropertiesOutliveTheDaemon) {
  ASSERT_EQ(Plug(0x7211, "SECOND"), ERROR_SUCCESS);
  platform::daemon::Writer press;
  press.String("SECOND").U32(1);
  ASSERT_EQ(platform::daemon::Call(platform::daemon::Request::MachineButton, press).status, ERROR_SUCCESS);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);  // the first headset
  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  const HANDLE device = panel::OpenHidDevice(0x7A3C, 0x721F);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0124, 0x42), 0);
  CloseHandle(device);
  AttachFilter();
  ASSERT_EQ(Unplug("SECOND"), ERROR_SUCCESS);
  const std::string before = Dump();

  LetDaemonEnd();
  EXPECT_TRUE(std::filesystem::exists(machine_.Root() / "devices" / (std::string(kSerial) + ".eeprom")));
  const std::string after = Dump();
  EXPECT_NE(after.find("register 0x0124 = 0x42"), std::string::npos) << after;
  EXPECT_NE(after.find("device SECOND VID_7A3C PID_7211 unplugged"), std::string::npos) << after;
  EXPECT_TRUE(FilterPresent()) << "the lower filters are kept in the registry and the filter loads again";
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace test
