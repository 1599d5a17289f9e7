// The virtual 7.1 page of the installed panel with the headset plugged in,
// used as a person uses it: 7ch1-EN and CW clicked, an icon dragged, the
// pages switched; what the headset got is read from the SDK's speaker block
// in `kvmachine device dump`.
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <thread>

#include "tests/e2e/installed_panel.h"

namespace e2e {
namespace {

constexpr double kStep = 0.0174532925;
constexpr double kTwoPi = 6.2831853;
// The skin's circle (VirtualCenter at 1920x1080) and the block's scale.
constexpr double kRadius = 130;
constexpr double kDistanceScale = 1.7;

struct Speaker {
  double distance = 0, angle = 0;
};

class PanelVirtual71Test : public SharedPanelTest<PanelVirtual71Test> {
 public:
  static void Prepare(InstalledPanel& panel) { panel.ShowFromTray(); }

 protected:
  // "sdk speakers L 0.5/1.25 R ...", by channel.
  static std::map<std::string, Speaker> Speakers() {
    std::istringstream dump(p().Kv({"device", "dump"}).out);
    std::map<std::string, Speaker> speakers;
    for (std::string line; std::getline(dump, line);) {
      std::istringstream words(line);
      std::string first, second;
      if (!(words >> first >> second) || first != "sdk" || second != "speakers") continue;
      std::string channel, pair;
      while (words >> channel >> pair) {
        const size_t slash = pair.find('/');
        speakers[channel] = {std::stod(pair.substr(0, slash)), std::stod(pair.substr(slash + 1))};
      }
    }
    return speakers;
  }
  static bool V71On() {
    const std::string dump = p().Kv({"device", "dump"}).out;
    return dump.find(" v71 1 ") != std::string::npos;
  }
  static std::string Visible(const std::string& control) { return Field(p().State(control), "visible"); }
};

TEST_F(PanelVirtual71Test, TheBeeBoxIsOfferedOnTheVirtual71PageOnly) {
  const struct {
    const char* page;
    const char* visible;
  } pages[] = {
      {"PageEffectLabel", "0"},     {"PageVirtual7p1Label", "1"}, {"PageMicLabel", "0"},
      {"PageVirtual7p1Label", "1"}, {"PageEQLabel", "0"},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.page);
    Click(page.page);
    EXPECT_EQ(Visible("BeeCheckBox"), page.visible);
  }
}

TEST_F(PanelVirtual71Test, ClockwiseTurnsEverySpeakerByTheSameWholeNumberOfSteps) {
  Click("PageVirtual7p1Label");
  if (!V71On()) Click("VirtualEnableImage");
  ASSERT_TRUE(V71On());
  Click("VirtualClockwiseImage");
  const auto before = Speakers();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto after = Speakers();
  Click("VirtualClockwiseImage");
  ASSERT_EQ(before.size(), 8u);

  // The angles come from the icons' whole-pixel places, each off by up to
  // a pixel's diagonal at its distance in either dump: every channel must
  // have turned by the same whole number of steps within that.
  std::map<std::string, double> turned, slack;
  double mean = 0;
  for (const auto& [channel, speaker] : before) {
    const double pixels = speaker.distance * kRadius / kDistanceScale;
    ASSERT_GT(pixels, 20) << channel;
    turned[channel] = std::fmod(after.at(channel).angle - speaker.angle + 2 * kTwoPi, kTwoPi);
    slack[channel] = 2 * std::sqrt(2.0) / pixels + 1e-4;
    mean += turned[channel] / before.size();
    // Each dump's icon may sit up to a pixel's diagonal off its true place.
    EXPECT_NEAR(after.at(channel).distance, speaker.distance, 2 * std::sqrt(2.0) * kDistanceScale / kRadius)
        << channel << " stays on its circle";
  }
  const long near = std::lround(mean / kStep);
  EXPECT_GT(near, 10) << "a tick every 20 ms";
  const auto fits = [&](long steps) {
    for (const auto& [channel, angle] : turned)
      if (std::abs(angle - steps * kStep) > slack[channel]) return false;
    return true;
  };
  EXPECT_TRUE(fits(near - 1) || fits(near) || fits(near + 1)) << "about " << near << " steps";
}

TEST_F(PanelVirtual71Test, DraggingAnIconMovesItsSpeakerOnly) {
  Click("PageVirtual7p1Label");
  Click("VirtualResetImage");  // the default profile's places: L on the circle, ahead to the left
  const auto before = Speakers();
  const test::ToolResult result = p().Kv({"drag", "kvpanel", "VirtualLImage", "20", "25"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  Settle();
  const auto after = Speakers();
  for (const auto& [channel, speaker] : before) {
    SCOPED_TRACE(channel);
    const bool moved = channel == "L";
    EXPECT_EQ(after.at(channel).angle != speaker.angle || after.at(channel).distance != speaker.distance,
              moved);
  }
  EXPECT_LT(after.at("L").distance, before.at("L").distance) << "towards the listener";
}

}  // namespace
}  // namespace e2e
