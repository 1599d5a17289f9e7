// Virtual 7.1 among the other features, as the window drives them: the Bee
// test's stacking, restore and the controls it holds still, and the
// exclusion of 3D sound and virtual 7.1 from either side.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "panel/sound/bee_test.h"
#include "tests/panel/virtual71_fixture.h"
#include "ui/media_player.h"
#include "ui/std_controls.h"

namespace test {
namespace {

constexpr int k3DEnableTag = 8;

class Virtual71FeaturesTest : public Virtual71Test {
 protected:
  Virtual71FeaturesTest() {
    features.RegisterHandlers(window.Form());
    beeBox().OnClick = std::get<ui::TNotifyEvent>(*window.Form().FindHandler(L"BeeCheckBoxClick"));
  }
  void Start() {
    features.Configure(settings);
    features.SetSoundDefaults();
    features.ApplyVirtual71Defaults();
  }
  void Fire(const wchar_t* handler) {
    std::get<ui::TNotifyEvent>(*window.Form().FindHandler(handler))(nullptr);
  }
  ui::TCheckBox& beeBox() { return Component<ui::TCheckBox>(L"BeeCheckBox"); }
  template <class T>
  T& Component(const wchar_t* name) {
    return *dynamic_cast<T*>(window.Form().FindComponent(name));
  }
  bool Visible(const wchar_t* name) { return Component<ui::TControl>(name).Visible(); }

  panel::FeatureSteps features{window};
};

TEST_F(Virtual71Test, TheBeeStacksTheSpeakersCirclesWithThemAndGivesThemBack) {
  std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "../package/bee.wav",
                             machine_.DriveC() / "KVN/bee.wav");
  settings.programFolder = L"C:\\KVN\\";
  panel::BeeTest bee(window, settings, virtual71);
  virtual71.SetEnabled(true);
  virtual71.LayoutVirtual71();
  const auto before = IconPositions();
  const panel::SpeakerPolars polarsBefore = virtual71.Polars();
  const auto chipBefore = ChipSpeakers();
  const auto component = [&](const wchar_t* name) { return window.Form().FindComponent(name); };

  bee.SetChecked(true);
  // At angle 0 and 1.6 times half the radius: 104 pixels right of the centre.
  const panel::IconPosition stacked{kCx + 104, kCy};
  for (const panel::IconPosition& at : IconPositions()) EXPECT_EQ(at, stacked);
  const auto& beeImage = dynamic_cast<ui::TImage&>(*component(L"BeeImage"));
  EXPECT_TRUE(beeImage.Visible());
  EXPECT_EQ((panel::IconPosition{beeImage.Left(), beeImage.Top()}), stacked);
  for (const wchar_t* timer : {L"BeeTimer", L"BeePlayTimer"})
    EXPECT_TRUE(dynamic_cast<ui::TTimer&>(*component(timer)).Enabled()) << timer;
  auto& player = dynamic_cast<ui::TMediaPlayer&>(*component(L"MediaPlayer"));
  ASSERT_TRUE(player.IsOpen()) << "bee.wav from the program's folder";
  const uint64_t half = player.Length() / 2;
  clock.Advance(half);
  bee.LoopSound();
  EXPECT_EQ(player.Position(), half) << "still playing: not started again";
  clock.Advance(player.Length());
  bee.LoopSound();
  EXPECT_EQ(player.Position(), 0u) << "played through: started again";

  for (int tick = 0; tick < 90; ++tick) bee.AdvanceBee();
  // A quarter turn clockwise on the screen: below the centre, bee and all.
  for (const panel::IconPosition& at : IconPositions()) {
    EXPECT_NEAR(at.left, kCx, 1);
    EXPECT_NEAR(at.top, kCy + 104, 1);
  }
  EXPECT_NEAR(beeImage.Top(), kCy + 104, 1);
  constexpr double kPixel = 1.7 / 130;
  for (const auto& [channel, sent] : ChipSpeakers()) {
    EXPECT_NEAR(sent.first, 104 * kPixel, 1.5 * kPixel) << channel;
    EXPECT_NEAR(sent.second, 1.5 * 3.14159265, 0.02) << channel;
  }

  bee.SetChecked(false);
  for (int k = 0; k < panel::kSpeakerChannels; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(virtual71.Polars()[k].distance, polarsBefore[k].distance);
    EXPECT_NEAR(std::remainder(virtual71.Polars()[k].angle - polarsBefore[k].angle, 6.2831853), 0, 0.0175)
        << "placed, then one step on";
    // Placed from the polar pair, truncated to whole pixels.
    EXPECT_NEAR(IconPositions()[k].left, before[k].left, 1);
    EXPECT_NEAR(IconPositions()[k].top, before[k].top, 1);
  }
  const auto chipAfter = ChipSpeakers();
  for (const auto& [channel, sent] : chipBefore) {
    EXPECT_NEAR(chipAfter.at(channel).first, sent.first, 1.5 * kPixel) << "the chip has them back: " << channel;
    EXPECT_NEAR(chipAfter.at(channel).second, sent.second, 0.03) << channel;
  }
  EXPECT_FALSE(beeImage.Visible());
  for (const wchar_t* timer : {L"BeeTimer", L"BeePlayTimer"})
    EXPECT_FALSE(dynamic_cast<ui::TTimer&>(*component(timer)).Enabled()) << timer;
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(Virtual71FeaturesTest, WhileTheBeeFliesResetAndTheMotionsDoNothing) {
  Start();
  features.MouseDown(panel::kVirtual71EnableTag);
  features.MouseDown(panel::kNarrowTag);
  ASSERT_TRUE(window.Shown().narrowHeld);
  beeBox().SetChecked(true);
  const auto stacked = IconPositions();
  for (const int tag : {panel::kRotateCwTag, panel::kRotateCcwTag, panel::kNarrowTag, panel::kEnlargeTag}) {
    SCOPED_TRACE(tag);
    features.MouseDown(tag);
    features.AdvanceSpeakerMotion();
    Fire(L"VirtualResetImageClick");
    EXPECT_EQ(IconPositions(), stacked);
  }
  EXPECT_TRUE(window.Shown().narrowHeld) << "the held motion is neither switched nor stepped";
  EXPECT_FALSE(window.Shown().clockwiseHeld || window.Shown().counterclockwiseHeld || window.Shown().enlargeHeld);

  beeBox().SetChecked(false);
  Fire(L"VirtualResetImageClick");
  EXPECT_EQ(IconPositions()[2], (panel::IconPosition{kCx, kCy - 104})) << "RESET works again: C ahead";
}

TEST_F(Virtual71FeaturesTest, ThreeDAndVirtual71SwitchEachOtherOffWhenTheyExcludeEachOther) {
  for (const int exclusive : {0, 1}) {
    SCOPED_TRACE(exclusive);
    settings.exclusive3DV71 = exclusive;
    settings.v7ch1Scalar = 1.5f;
    Start();
    features.MouseDown(panel::kVirtual71EnableTag);
    features.MouseDown(panel::kRotateCwTag);

    features.MouseDown(k3DEnableTag);  // 3D on
    EXPECT_EQ(DumpLine("3d").substr(0, 6), "3d on,");
    const bool v71Left = exclusive == 0;
    EXPECT_NE(DumpLine("sdk switches").find(v71Left ? " v71 1 " : " v71 0 "), std::string::npos);
    EXPECT_EQ(window.Shown().virtualOn, v71Left);
    EXPECT_EQ(window.Shown().clockwiseHeld, v71Left);
    EXPECT_EQ(Visible(L"VirtualEnableImage"), v71Left);
    EXPECT_EQ(Visible(L"VirtualENLabel"), v71Left);
    EXPECT_EQ(Visible(L"VirtualClockwiseImage"), v71Left);
    EXPECT_EQ(DumpLine("sdk values").find("v71-scalar 1.5 ") != std::string::npos, !v71Left)
        << "the scale factor goes out with the switch";

    // 7.1 on again (off first where it stayed on).
    if (v71Left) features.MouseDown(panel::kVirtual71EnableTag);
    features.MouseDown(panel::kVirtual71EnableTag);
    EXPECT_NE(DumpLine("sdk switches").find(" v71 1 "), std::string::npos);
    const bool d3Left = exclusive == 0;
    EXPECT_EQ(DumpLine("3d").substr(0, 6), d3Left ? "3d on," : "3d off");
    EXPECT_EQ(window.Shown().d3On, d3Left);
    EXPECT_EQ(Visible(L"EQ3DENImage"), d3Left);
    EXPECT_EQ(Visible(L"EQ3DENLabel"), d3Left);

    // Back to both off, everything shown, for the next round.
    if (d3Left) features.MouseDown(k3DEnableTag);
    features.MouseDown(panel::kVirtual71EnableTag);
    for (const wchar_t* name : {L"VirtualEnableImage", L"VirtualENLabel", L"VirtualClockwiseImage", L"EQ3DENImage",
                                L"EQ3DENLabel"})
      Component<ui::TControl>(name).Show();
  }
}

}  // namespace
}  // namespace test
