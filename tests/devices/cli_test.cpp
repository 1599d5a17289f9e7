// The device commands of kvmachine, as a person types them.
#include <gtest/gtest.h>

#include "tests/devices/device_fixture.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

struct CliCase {
  std::vector<std::string> args;
  int exitCode;
  const char* message;  // expected in stderr; "" for none
};

using CliTest = DeviceTest;

// The rows share one machine and run in order, each building on the state left by those before it.
// Moving a row can change its expected result.
TEST_F(CliTest, CommandsAndTheirErrors) {
  // The first `plug` fails because the fixture has plugged in the default headset. KV7210-0002 is
  // plugged in, unplugged and then unplugged again: a device once known is reported as `not
  // plugged`, while a serial never seen is `no such device`.
  const CliCase cases[] = {
      {{"plug"}, 1, "plugged already"},
      {{"plug", "--vid", "12345"}, 1, "usage"},
      {{"plug", "--pid", "zz"}, 1, "usage"},
      {{"plug", "--serial", "a b"}, 1, "invalid argument"},
      {{"plug", "--report-length", "1"}, 1, "invalid argument"},
      {{"plug", "--pid", "7210", "--serial", "KV7210-0002", "--report-length", "4"}, 0, ""},
      {{"unplug", "--serial", "NOPE"}, 1, "no such device"},
      {{"unplug", "--serial", "KV7210-0002"}, 0, ""},
      {{"unplug", "--serial", "KV7210-0002"}, 1, "not plugged"},
      {{"press", "mute"}, 1, "usage"},
      {{"press", "enc"}, 0, ""},
      {{"release", "enc", "--serial", "KV7210-0002"}, 1, "not plugged"},
      {{"device", "fault", "everything"}, 1, "invalid argument"},
      {{"device", "fault", "refuse-report"}, 0, ""},
      {{"device", "fault", "repeat-button-report"}, 0, ""},
      {{"device"}, 1, "usage"},
  };
  for (const CliCase& c : cases) {
    const ToolResult result = RunKvmachineOn(machine_.Root(), c.args);
    std::string line;
    for (const auto& arg : c.args) line += arg + " ";
    EXPECT_EQ(result.exitCode, c.exitCode) << line << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << line << result.err;
  }
  const std::string dump = RunKvmachineOn(machine_.Root(), {"device", "dump"}).out;
  EXPECT_NE(dump.find("device KV7210-0002 VID_7A3C PID_7210 unplugged"), std::string::npos) << dump;
  // The button is still down because the `release` row named the unplugged headset and failed,
  // while `press` without a serial went to the one plugged in.
  EXPECT_NE(dump.find("enc pressed"), std::string::npos) << dump;
}

// Makes its own machines instead of using the fixture, which plugs in a headset itself and would
// hide what `new` does.
TEST(CliNewMachine, HasTheHeadsetUnlessAskedNotTo) {
  for (const bool headset : {true, false}) {
    const auto folder = MakeTempFolder("kvdev");
    std::vector<std::string> args = {"new", (folder / "m").string(), "--time-scale", "0.01"};
    if (!headset) args.push_back("--no-headset");
    ASSERT_EQ(RunKvmachine(args).exitCode, 0);
    const ToolResult dump = RunKvmachine(
        {"device", "dump"}, {{"KV_MACHINE", (folder / "m").string()}, {"KV_MACHINED_IDLE_MS", "100"}});
    // One comparison serves both rounds: the headset must be listed exactly when it was not
    // declined. The camera checked next is expected both times, so an empty dump can't pass as a
    // machine without a headset.
    EXPECT_EQ(dump.out.find("device KV721F-0001 VID_7A3C PID_721F plugged") != std::string::npos, headset)
        << dump.out;
    EXPECT_NE(dump.out.find("device CAM0001 VID_046D PID_0825 plugged"), std::string::npos);
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace test
