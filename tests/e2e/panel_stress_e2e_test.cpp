// The installed panel under a fixed-seed random run of ENC button presses
// and releases, LED page changes and unplugs and replugs of the headset,
// all through kvmachine: the panel lives through it, it handled every
// change of the button once (its debug output shows each one it took), and
// the chip's ENC switch ends where those presses put it.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/installed_panel.h"

namespace e2e {
namespace {

constexpr int kEvents = 200;
constexpr unsigned kSeed = 7231;

class PanelStressTest : public SharedPanelTest<PanelStressTest> {
 public:
  static void Prepare(InstalledPanel& panel) {
    panel.ShowFromTray();
    panel.ChooseMenu("Ember");
    panel.Click("PageLEDImage");
  }

 protected:
  // The button reports the panel took, in order: the "Raw Data = ..." text
  // after each "Current = ", or "arrival" where a device arrived.
  static std::vector<std::string> HandledReports(pid_t pid) {
    std::vector<std::string> reports;
    const std::vector<std::string> texts = p().LogOf(pid);
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == "DeviceArrival1") reports.push_back("arrival");
      if (texts[i] == "Current = " && i + 1 < texts.size()) reports.push_back(texts[++i]);
    }
    return reports;
  }
  static long ButtonReports(const std::vector<std::string>& handled) {
    long count = 0;
    for (const auto& report : handled) count += report != "arrival";
    return count;
  }
  // ENC is on after each arrival (the setup stored a strength for the
  // headset); the run's first report is skipped, then each press toggles.
  // The chip raises each report with its press flag in the fifth byte.
  static bool PressReport(const std::string& rawData) {
    std::istringstream bytes(rawData.substr(rawData.find('=') + 1));
    unsigned byte = 0;
    for (int i = 0; i < 5; ++i) bytes >> std::hex >> byte;
    return byte != 0;
  }
  static bool ExpectedEncOn(const std::vector<std::string>& handled) {
    bool on = true, skip = true;
    for (const auto& report : handled) {
      if (report == "arrival") {
        on = true;
      } else if (skip) {
        skip = false;
      } else if (PressReport(report)) {
        on = !on;
      }
    }
    return on;
  }
  static bool ChipEncOn() {
    const std::string dump = p().Kv({"device", "dump"}).out;
    const size_t line = dump.find("sdk switches ");
    return line != std::string::npos &&
           dump.substr(line, dump.find('\n', line) - line).find(" enc 1 ") != std::string::npos;
  }
};

TEST_F(PanelStressTest, PressesAndLightingSurviveRandomRemovals) {
  static const char* const kChecks[] = {"ColorBreatheCheckImage", "ColorRainbowCheckImage",
                                        "ColorPulsatingCheckImage", "ColorLEDOffCheckImage",
                                        "ColorSingleCheckImage"};
  const auto window = p().MainWindow();
  ASSERT_TRUE(window);
  std::mt19937 random(kSeed);
  bool plugged = true, down = false;
  long changes = 0;
  int removals = 0;
  for (int event = 0; event < kEvents; ++event) {
    // Out of 100: the headset comes back after 3 events on average and goes
    // after 20; the rest are presses and lighting changes.
    const unsigned roll = random() % 100;
    if (!plugged && roll >= 65) {
      ASSERT_EQ(p().Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
      ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
      plugged = true;
    } else if (plugged && roll >= 95) {
      // Every change so far taken before the headset goes.
      ASSERT_TRUE(Eventually([&] { return ButtonReports(HandledReports(window->pid)) == changes; }, 20))
          << ButtonReports(HandledReports(window->pid)) << " of " << changes << " reports at event " << event;
      ASSERT_EQ(p().Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
      ASSERT_TRUE(p().WaitForDeviceLabel("No headset found")) << p().DeviceLabel();
      plugged = false;
      ++removals;
    } else if (roll < 70) {
      if (!plugged) continue;
      down = !down;
      ASSERT_EQ(p().Kv({down ? "press" : "release", "enc"}).exitCode, 0);
      ++changes;
    } else {
      Click(kChecks[random() % std::size(kChecks)]);
    }
  }
  if (!plugged) {
    ASSERT_EQ(p().Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
    ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
  }
  ASSERT_TRUE(Eventually([&] { return ButtonReports(HandledReports(window->pid)) == changes; }, 20))
      << ButtonReports(HandledReports(window->pid)) << " of " << changes << " reports";
  EXPECT_GT(removals, 3);
  const bool on = ExpectedEncOn(HandledReports(window->pid));
  EXPECT_TRUE(Eventually([&] { return ChipEncOn() == on; }, 10)) << "ENC should be " << (on ? "on" : "off");
  const auto after = p().MainWindow();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->pid, window->pid) << "the panel ended and was started again";
}

}  // namespace
}  // namespace e2e
