// The microphone page of the installed panel with the headset plugged in:
// the level meter follows the machine's microphone signal while the page is
// shown, Monitor switches Windows' listening to the headset, and the volume
// slider sets its recording level; the microphone's line of `kvmachine
// device dump` shows what Windows holds.
#include <sstream>

#include "tests/e2e/installed_panel.h"

namespace e2e {
namespace {

// Past either end of the volume slider's travel.
constexpr int kBeyondTravel = 200;

class PanelMicTest : public SharedPanelTest<PanelMicTest> {
 public:
  static void Prepare(InstalledPanel& panel) { panel.ShowFromTray(); }

 protected:
  void SetUp() override {
    SharedPanelTest::SetUp();
    if (HasFatalFailure()) return;
    Click("PageMicLabel");
  }
  void TearDown() override { Signal({"silence"}); }

  static void Signal(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"mic-signal"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(p().Kv(command).exitCode, 0);
  }
  // The dump's line of the headset's microphone (its audio function is a
  // "USB Audio Device"), beside the webcam's.
  static std::string Microphone() {
    std::istringstream dump(p().Kv({"device", "dump"}).out);
    for (std::string line; std::getline(dump, line);)
      if (line.rfind("  microphone \"Microphone (USB Audio Device)\"", 0) == 0) return line;
    return "";
  }
  static bool MicrophoneShows(const std::string& text) {
    return Microphone().find(text) != std::string::npos;
  }
  static int MeterWidth() { return IntField(p().State("MicProgressImage"), "width"); }
};

TEST_F(PanelMicTest, TheLevelMeterFollowsTheMicrophoneWhileThePageIsShown) {
  EXPECT_EQ(MeterWidth(), 0);
  Signal({"tone", "440"});
  EXPECT_TRUE(Eventually([] { return MeterWidth() > 0; }, 10)) << p().State("MicProgressImage");
  Signal({"silence"});
  EXPECT_TRUE(Eventually([] { return MeterWidth() == 0; }, 10)) << p().State("MicProgressImage");

  // On another page the meter is not recording: a sound leaves it as it was.
  Click("PageEQLabel");
  Signal({"tone", "440"});
  EXPECT_FALSE(Eventually([] { return MeterWidth() > 0; }, 1)) << p().State("MicProgressImage");
  Click("PageMicLabel");
  EXPECT_TRUE(Eventually([] { return MeterWidth() > 0; }, 10)) << "recording again on the page";
}

TEST_F(PanelMicTest, MonitorSwitchesWindowsListeningToTheHeadsetOnAndOff) {
  ASSERT_TRUE(MicrophoneShows(" listen off")) << Microphone();
  Click("MicMonitorImage");
  EXPECT_TRUE(MicrophoneShows(" listen on")) << Microphone();
  EXPECT_TRUE(Down("MicMonitorImage"));
  Click("MicMonitorLabel");
  EXPECT_TRUE(MicrophoneShows(" listen off")) << Microphone();
  EXPECT_FALSE(Down("MicMonitorImage"));
}

TEST_F(PanelMicTest, TheVolumeSliderSetsTheRecordingLevel) {
  Drag("MicSliderImage", -kBeyondTravel);
  EXPECT_TRUE(MicrophoneShows(" volume 100% ")) << Microphone();
  EXPECT_EQ(Field(p().State("MicValueLabel"), "caption"), "100");
  Drag("MicSliderImage", kBeyondTravel);
  EXPECT_TRUE(MicrophoneShows(" volume 0% ")) << Microphone();
  EXPECT_EQ(Field(p().State("MicValueLabel"), "caption"), "0");
  Click("MicBarImage");
  EXPECT_FALSE(MicrophoneShows(" volume 0% "))
      << "a click on the bar moves the slider there: " << Microphone();
}

TEST_F(PanelMicTest, BoostAndMuteSwitchTheMicrophonesGainControlAndMute) {
  const bool boost = MicrophoneShows(" agc on");
  Click("MicBoostImage");
  EXPECT_EQ(MicrophoneShows(" agc on"), !boost) << Microphone();
  EXPECT_EQ(Down("MicBoostImage"), !boost);
  Click("MicMuteImage");
  EXPECT_TRUE(MicrophoneShows(" mute on")) << Microphone();
  Click("MicMuteImage");
  EXPECT_TRUE(MicrophoneShows(" mute off")) << Microphone();
  Click("MicBoostImage");
  EXPECT_EQ(MicrophoneShows(" agc on"), boost) << Microphone();
}

// The headset taken away shows Mute and Monitor off; back, it gets its
// microphone unmuted and Windows' listening off, as the buttons show.
TEST_F(PanelMicTest, AHeadsetThatComesBackIsUnmutedAndNotMonitored) {
  Click("MicMuteImage");
  Click("MicMonitorImage");
  ASSERT_TRUE(MicrophoneShows(" mute on")) << Microphone();
  ASSERT_TRUE(MicrophoneShows(" listen on")) << Microphone();

  ASSERT_EQ(p().Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  ASSERT_TRUE(p().WaitForDeviceLabel("No headset found")) << p().DeviceLabel();
  EXPECT_FALSE(Down("MicMuteImage"));
  EXPECT_FALSE(Down("MicMonitorImage"));

  // Without the headset the slider and the buttons only warn, once each.
  const int sliderTop = IntField(p().State("MicSliderImage"), "top");
  ASSERT_EQ(p().Kv({"drag", "kvpanel", "MicSliderImage", "0", "-40"}).exitCode, 0);
  ASSERT_TRUE(p().WaitForDialog(10).has_value()) << "no warning for the slider";
  p().Ui({"answer", "ok"});
  EXPECT_FALSE(p().WaitForDialog(0.5).has_value()) << "the slider warned twice";
  EXPECT_EQ(IntField(p().State("MicSliderImage"), "top"), sliderTop);
  p().Click("MicBoostImage");
  ASSERT_TRUE(p().WaitForDialog(10).has_value()) << "no warning for Mic Boost";
  p().Ui({"answer", "ok"});
  EXPECT_FALSE(Down("MicBoostImage"));

  ASSERT_EQ(p().Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
  ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
  EXPECT_TRUE(Eventually([] { return MicrophoneShows(" mute off") && MicrophoneShows(" listen off"); }, 10))
      << Microphone();
  EXPECT_FALSE(Down("MicMuteImage"));
  EXPECT_FALSE(Down("MicMonitorImage"));
  Click("PageMicLabel");
  Signal({"tone", "440"});
  EXPECT_TRUE(Eventually([] { return MeterWidth() > 0; }, 10)) << "the meter records from the headset again";
}

}  // namespace
}  // namespace e2e
