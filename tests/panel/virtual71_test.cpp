// Virtual 7.1 on the chip: what the block carries for an icon's position,
// the held motions with their limits and exclusions, the icon drag, and a
// full revolution.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/panel/virtual71_fixture.h"
#include "tests/support/host_files.h"

namespace test {
namespace {

using panel::SpeakerMotion;

constexpr float kPi = 3.14159265f;

TEST_F(Virtual71Test, TheBlockCarriesEachIconsScaledDistanceAndQuadrantAngle) {
  const struct {
    const char* what;
    int dx, dy;  // the L icon from the centre, screen y down
    float distance, angle;
  } cases[] = {
      {"at the centre", 0, 0, 0.0f, 0.0f},
      {"at 1.2 R, clamped", 156, 0, 1.7f, 0.0f},
      {"at R / 2", 65, 0, 0.85f, 0.0f},
      {"up right", 30, -40, 50 * 1.7f / 130, std::atan2(40.0f, 30.0f)},
      {"up left", -30, -40, 50 * 1.7f / 130, kPi - std::atan2(40.0f, 30.0f)},
      {"down left", -30, 40, 50 * 1.7f / 130, std::atan2(40.0f, 30.0f) + kPi},
      {"down right", 30, 40, 50 * 1.7f / 130, 2 * kPi - std::atan2(40.0f, 30.0f)},
      {"straight left", -40, 0, 40 * 1.7f / 130, kPi},
      {"straight down", 0, 40, 40 * 1.7f / 130, 1.5f * kPi},
  };
  virtual71.SetEnabled(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceIcons({{{c.dx, c.dy}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    // Each step feeds the next: the icons' pixels, the distances and angles, the block, then the
    // dump. A failed send ends the test, since the dump would not hold this case's values.
    virtual71.ComputeSpeakerPolar(false);
    ASSERT_EQ(virtual71.SendVirtual71(), 0);
    const auto speakers = ChipSpeakers();
    EXPECT_NEAR(speakers.at("L").first, c.distance, 1e-6);
    EXPECT_NEAR(speakers.at("L").second, c.angle, 1e-5);
    EXPECT_EQ(speakers.at("RB"), std::make_pair(0.0f, 0.0f)) << "the others sit at the centre";
  }
  EXPECT_NE(DumpLine("sdk switches").find(" v71 1 "), std::string::npos);
}

// An entry counts only when it holds two numbers, decimal or hexadecimal, with nothing after them.
// A bad one leaves its own icon in place and does not stop the entries that follow it.
TEST_F(Virtual71Test, ResetTakesTheDefaultProfilesPlacesAndKeepsAnIconWhoseEntryIsBad) {
  settings.defaultIni = 1;
  settings.installFolderName = L"KVN";
  WriteMachineFile(machine_, "Users/User/AppData/Roaming/KVN/DefaultProfile.ini",
                   "[Virtual7ch1]\r\nL=420,150\r\nR=0x226,0x8C\r\nC=470\r\nSUB=abc,190\r\n"
                   "LS=340,250x\r\nRS=\r\nRB=560,360\r\n");
  const panel::IconPosition kept{kCx, kCy};  // where the fixture put every icon
  const panel::IconPosition expected[panel::kSpeakerChannels] = {
      {420, 150},  // L
      {550, 140},  // R, in hexadecimal
      kept,        // C: one number
      kept,        // SUB: not a number
      kept,        // LS: a number with more after it
      kept,        // RS: empty
      kept,        // LB: missing
      {560, 360},  // RB
  };
  virtual71.SetEnabled(true);
  virtual71.LayoutVirtual71();
  for (int k = 0; k < panel::kSpeakerChannels; ++k) EXPECT_EQ(IconPositions()[k], expected[k]) << k;
  const auto speakers = ChipSpeakers();
  // (420, 150) is 50 left and 100 up of the centre, 111.8 pixels, sent as 1.462.
  EXPECT_NEAR(speakers.at("L").first, std::hypot(50.0f, 100.0f) * 1.7f / 130, 1e-6) << "sent from the new places";
  EXPECT_EQ(speakers.at("C"), std::make_pair(0.0f, 0.0f));
  EXPECT_TRUE(window.Shown().virtualOn) << "7ch1-EN shows the switch";
}

// One speaker past its limit stops the motion for all of them, so the gap between near and far is
// kept: 12 and 50 become 9 and 47.
TEST_F(Virtual71Test, NarrowAndEnlargeStopAsSoonAsOneSpeakerReachesItsLimit) {
  const struct {
    int tag;
    int near, far;  // two channels' distances; the others sit at `far`
    double nearAfter, farAfter;
  } cases[] = {
      {panel::kNarrowTag, 12, 50, 9, 47},      // 12, 11, 10 step down; 9 is below 10
      {panel::kEnlargeTag, 20, 108, 23, 111},  // 108, 109, 110 step up; 111 is not below 111
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // L is the near one and the other seven sit at `far`, all on an axis, so every distance is a
    // whole number and can be compared exactly.
    PlaceIcons({{{c.near, 0}, {0, -c.far}, {-c.far, 0}, {0, c.far}, {c.far, 0}, {0, -c.far}, {-c.far, 0}, {0, c.far}}});
    virtual71.ToggleMotion(c.tag);
    // Ten ticks are more than the three steps expected, so a missing limit would show: 12 would go
    // down to 2. The spare ticks also let the icons catch up, since a tick places them before it
    // steps.
    for (int tick = 0; tick < 10; ++tick) virtual71.AdvanceMotion();
    // A second press of the same tag releases the motion, so the next case starts with none held.
    virtual71.ToggleMotion(c.tag);
    EXPECT_EQ(virtual71.Polars()[0].distance, c.nearAfter);
    EXPECT_EQ(virtual71.Polars()[1].distance, c.farAfter);
    EXPECT_EQ(virtual71.Icon(0)->Left(), kCx + static_cast<int>(c.nearAfter)) << "the icon follows";
  }
}

TEST_F(Virtual71Test, ASkinWithAnotherRadiusScalesEveryDistance) {
  PlaceIcons({{{40, 0}, {0, -60}, {-20, 0}, {0, 30}, {-80, 0}, {80, 0}, {0, 0}, {0, 100}}});
  virtual71.Rescale(1.5);
  const std::pair<int, int> scaled[] = {{60, 0}, {0, -90}, {-30, 0}, {0, 45}, {-120, 0}, {120, 0}, {0, 0}, {0, 150}};
  for (int k = 0; k < panel::kSpeakerChannels; ++k) {
    SCOPED_TRACE(k);
    // Truncated toward zero: a hair inside the exact place may cost a pixel.
    EXPECT_NEAR(IconPositions()[k].left, kCx + scaled[k].first, 1);
    EXPECT_NEAR(IconPositions()[k].top, kCy + scaled[k].second, 1);
  }
  // The stored distance is compared exactly, unlike the pixels: 100 * 1.5 for the last channel.
  EXPECT_EQ(virtual71.Polars()[7].distance, 150);
}

// At most one motion is held: pressing another replaces it, pressing the same one releases it.
// Turning 7.1 off drops a rotation, and none can begin while it is off, but Narrow and Enlarge
// work either way.
TEST_F(Virtual71Test, MotionsExcludeEachOtherAndRotationNeedsVirtual71On) {
  const struct {
    const char* what;
    bool on;
    std::vector<int> presses;  // motion tags, or 47 for 7ch1-EN
    SpeakerMotion held;
  } cases[] = {
      {"CW, then CCW", true, {49, 50}, SpeakerMotion::RotateCcw},
      {"CCW, then CW", true, {50, 49}, SpeakerMotion::RotateCw},
      {"CW twice", true, {49, 49}, SpeakerMotion::None},
      {"CW, then Narrow", true, {49, 52}, SpeakerMotion::Narrow},
      {"Narrow, then Enlarge", true, {52, 53}, SpeakerMotion::Enlarge},
      {"Enlarge, then CCW", true, {53, 50}, SpeakerMotion::RotateCcw},
      {"CW with 7.1 off", false, {49}, SpeakerMotion::None},
      {"Narrow with 7.1 off", false, {52}, SpeakerMotion::Narrow},
      {"7.1 off stops CW", true, {49, 47}, SpeakerMotion::None},
      {"7.1 off leaves Enlarge", true, {53, 47}, SpeakerMotion::Enlarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cleared display state and a new page keep one case's held motion out of the next. The
    // timer belongs to the fixture's form and is shared by all cases, so it may still be enabled
    // from the case before.
    window.Shown() = {};
    panel::Virtual71 page(window, settings);
    page.UpdateSpeakerTimer();  // as the window's start does
    page.SetEnabled(c.on);
    for (const int tag : c.presses) {
      if (tag == panel::kVirtual71EnableTag) {
        // A press of 47 takes two calls, the toggle and then its application; the cases that use
        // it start with 7.1 on and so end with it off.
        page.ToggleEnable();
        page.ApplyEnable();
      } else {
        page.ToggleMotion(tag);
      }
    }
    EXPECT_EQ(page.Motion(), c.held);
    EXPECT_EQ(timer->Enabled(), c.held != SpeakerMotion::None) << "the 20 ms timer runs only for a motion";
    const panel::DisplayState& shown = window.Shown();
    EXPECT_EQ(shown.clockwiseHeld, c.held == SpeakerMotion::RotateCw);
    EXPECT_EQ(shown.counterclockwiseHeld, c.held == SpeakerMotion::RotateCcw);
    EXPECT_EQ(shown.narrowHeld, c.held == SpeakerMotion::Narrow);
    EXPECT_EQ(shown.enlargeHeld, c.held == SpeakerMotion::Enlarge);
  }
}

// Moves count from the press, not from the previous move, and a refused one leaves the icon where
// it was. (-80, 80) would put L 145 left and 80 down of the centre, 165.6 pixels out and beyond
// 130. (-65, 0) gives exactly 130, which the circle allows, but left would be 340, in the margin
// of the picture that begins at 330, so left stays 385 while top goes back to 250.
TEST_F(Virtual71Test, ADraggedIconStaysInsideTheCircleAndThePictureAndTheChipFollows) {
  virtual71.SetEnabled(true);
  PlaceIcons({{{-65, 0}, {65, 0}, {0, -65}, {0, -30}, {-104, 0}, {104, 0}, {-46, 46}, {46, 46}}});
  const panel::IconPosition start = IconPositions()[0];  // L at (405, 250)
  const struct {
    const char* what;
    int dx, dy;  // the cursor from where it was pressed
    panel::IconPosition at;
  } moves[] = {
      {"inside the circle", -20, 30, {385, 280}},
      {"beyond the radius: ignored", -80, 80, {385, 280}},
      {"on the circle at the picture's left margin: only the top moves", -65, 0, {385, 250}},
      {"back towards the centre", 35, -10, {440, 240}},
  };
  virtual71.ToggleMotion(panel::kEnlargeTag);  // held through the drag
  // Pressed 5 pixels inside the icon. The drag has to keep that grip, or the icon's corner would
  // jump to the cursor.
  ASSERT_TRUE(virtual71.PressIcon(panel::kFirstSpeakerIconTag, {start.left + 5, start.top + 5}));
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    virtual71.DragTo({start.left + 5 + m.dx, start.top + 5 + m.dy});
    EXPECT_EQ(IconPositions()[0], m.at);
  }
  EXPECT_FALSE(timer->Enabled()) << "the motions wait while an icon is held";
  // The timer comes back because Enlarge is still held. The test makes no AdvanceMotion call, so
  // the distances below come from the drag alone.
  virtual71.EndDrag();
  EXPECT_TRUE(timer->Enabled());
  // (440, 240) is 30 left and 10 up of the centre.
  const auto speakers = ChipSpeakers();
  EXPECT_NEAR(speakers.at("L").first, std::sqrt(1000.0f) * 1.7f / 130, 1e-6);
  EXPECT_NEAR(speakers.at("L").second, kPi - std::atan2(10.0f, 30.0f), 1e-5);
  EXPECT_NEAR(virtual71.Polars()[0].distance, std::sqrt(1000.0), 1e-9) << "the polar state follows the drag";
}

TEST_F(Virtual71Test, RevolutionsBringEveryIconBackWithoutDrift) {
  virtual71.SetEnabled(true);
  virtual71.LayoutVirtual71();
  const panel::SpeakerPolars start = virtual71.Polars();
  virtual71.ToggleMotion(panel::kRotateCwTag);
  virtual71.AdvanceMotion();  // places the icons where their polar state says, then steps
  const auto first = IconPositions();
  for (int revolution = 1; revolution <= 10; ++revolution) {
    SCOPED_TRACE(revolution);
    std::array<panel::IconPosition, panel::kSpeakerChannels> quarter{};
    // A tick turns the icons by one degree, so 360 make a full turn, and after index 89 a quarter
    // of it is done.
    for (int tick = 0; tick < 360; ++tick) {
      virtual71.AdvanceMotion();
      if (tick == 89) quarter = IconPositions();
    }
    // Icons that never moved would pass the position checks below, so they must be seen elsewhere
    // on the way.
    EXPECT_NE(quarter, first) << "the icons went round";
    // Whole pixels, truncated: a hair's difference in the angle may cost one.
    const auto now = IconPositions();
    for (int k = 0; k < panel::kSpeakerChannels; ++k) {
      EXPECT_NEAR(now[k].left, first[k].left, 1) << k;
      EXPECT_NEAR(now[k].top, first[k].top, 1) << k;
    }
  }
  for (int k = 0; k < panel::kSpeakerChannels; ++k) {
    EXPECT_EQ(virtual71.Polars()[k].distance, start[k].distance) << "the icons' pixels never feed back";
    // 1 + 10 * 360 = 3601 steps, so the angle ends one degree past the start once the whole turns
    // are taken off. With 5e-4 allowed in total, a step may be off by about 1.4e-7 at most.
    EXPECT_NEAR(virtual71.Polars()[k].angle, std::fmod(start[k].angle + 3601 * 0.0174532925, 6.2831853), 5e-4)
        << "the step keeps its size turn after turn";
  }
}

}  // namespace
}  // namespace test
