// A sound page on a machine with the headset plugged and the real SDK
// library, in a window of its own (page_window.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "panel/sound/equalizer.h"
#include "tests/devices/device_fixture.h"
#include "tests/panel/page_window.h"
#include "tests/support/run_tool.h"
#include "ui/application.h"

namespace test {

class SoundPageTest : public DeviceTest {
 protected:
  explicit SoundPageTest(const platform::MachineSpec& spec = FastSpec());

  // `kvmachine device ARGS...` on the test's machine, expecting success.
  void Device(const std::vector<std::string>& args);
  // The chip's line that starts with `prefix` in `kvmachine device dump`.
  std::string DumpLine(const std::string& prefix);
  // The dump's line of the headset's microphone (its capture endpoint:
  // volume, mute, agc, listen), beside the machine's other microphones.
  std::string HeadsetMicrophone();

  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  PageWindow window{app};
  panel::SoundSettings settings;
  panel::ConfigImage image{};
  panel::Equalizer equalizer{window, settings, image};
};

}  // namespace test
