#include "tests/panel/sound_page_fixture.h"

#include <sstream>

#include "base/text.h"
#include "panel/core/capture_endpoint.h"
#include "panel/core/device_sdk.h"
#include "tests/panel/sdk_on_machine.h"

namespace test {

SoundPageTest::SoundPageTest(const platform::MachineSpec& spec) : DeviceTest(spec) {
  EXPECT_EQ(LoadSdkOnMachine(machine_), 0);
  EXPECT_EQ(panel::DeviceSdk().fnDLLKV_SetActive_Device(0x7A3C, 0x721F), 0);
  equalizer.InitEqDefaults();
}

void SoundPageTest::Device(const std::vector<std::string>& args) {
  std::vector<std::string> command = {"device"};
  command.insert(command.end(), args.begin(), args.end());
  const ToolResult result = RunKvmachineOn(machine_.Root(), command);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

std::string SoundPageTest::DumpLine(const std::string& prefix) {
  std::istringstream dump(RunKvmachineOn(machine_.Root(), {"device", "dump"}).out);
  for (std::string line; std::getline(dump, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, prefix.size(), prefix) == 0) return line.substr(start);
  }
  return "";
}

std::string SoundPageTest::HeadsetMicrophone() {
  std::wstring description;
  if (!panel::FindCaptureDeviceDescription(0x7A3C, 0x721F, &description)) return "";
  return DumpLine("microphone \"Microphone (" + base::WideToUtf8(description) + ")\"");
}

}  // namespace test
