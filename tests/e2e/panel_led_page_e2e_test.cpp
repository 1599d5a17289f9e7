// The LED page of the installed panel under the Ember skin, which puts the
// lighting in the main window: the effect checks, a speed slider and a
// colour swatch reach the headset's lights.
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/installed_panel.h"
#include "tests/support/dump_fields.h"

namespace e2e {
namespace {

constexpr int kBeyondBar = 1000;

class PanelLedPageTest : public SharedPanelTest<PanelLedPageTest> {
 public:
  static void Prepare(InstalledPanel& panel) {
    panel.ShowFromTray();
    panel.ChooseMenu("Ember");
  }

 protected:
  void SetUp() override {
    SharedPanelTest::SetUp();
    if (!HasFatalFailure()) Click("PageLEDImage");
  }

  // A field of the chip's LED 1: the word after `field`, or item `index` of its list.
  static std::string Led(const std::string& field, int index = -1) {
    return test::DumpField(DumpLine(p(), "sdk led master 1 "), field, index);
  }
  // Whether the field (or its item) comes to read `expected`: a handler that lets the
  // window's messages through (RefreshLEDPage does) may answer automation
  // before its last calls reach the headset.
  static bool LedShows(const std::string& expected, const std::string& field, int index = -1) {
    return Eventually([&] { return Led(field, index) == expected; }, 5);
  }
  static void Replug() {
    ASSERT_EQ(p().Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
    ASSERT_TRUE(p().WaitForDeviceLabel("No headset found")) << p().DeviceLabel();
    ASSERT_EQ(p().Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
    ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
  }
  static void DragSideways(const std::string& control, int dx) {
    const test::ToolResult result = p().Kv({"drag", "kvpanel", control, std::to_string(dx), "0"});
    EXPECT_EQ(result.exitCode, 0) << control << ": " << result.err;
    Settle();
  }
};

TEST_F(PanelLedPageTest, EffectChecksPutTheLightsInTheirModes) {
  const struct {
    const char* check;
    const char* mode;
    const char* firstPaletteColour;  // "" when the effect sends none
  } cases[] = {
      {"ColorBreatheCheckImage", "4", ""},
      {"ColorRainbowCheckImage", "5", "09F0F7"},
      {"ColorPulsatingCheckImage", "6", "FF0000"},
      {"ColorLEDOffCheckImage", "1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    Click(c.check);
    EXPECT_TRUE(LedShows(c.mode, "mode")) << Led("mode");
    EXPECT_TRUE(Down(c.check));
    if (*c.firstPaletteColour) {
      EXPECT_TRUE(LedShows(c.firstPaletteColour, "palette", 0)) << Led("palette", 0);
    }
  }
  EXPECT_TRUE(LedShows("1", "speed")) << Led("speed");
  EXPECT_FALSE(Down("ColorPulsatingCheckImage")) << "off clears the effect";
}

TEST_F(PanelLedPageTest, DraggingTheRunningEffectsSliderSendsItsSpeed) {
  Click("ColorBreatheCheckImage");
  // Ember puts the fast end on the right: the right end sends 1, the left end nearly 255.
  const struct {
    int dx;
    const char* speed;
  } ends[] = {{kBeyondBar, "1"}, {-kBeyondBar, "253"}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.dx);
    DragSideways("ColorBreatheSliderImage", end.dx);
    EXPECT_TRUE(LedShows("4", "mode")) << Led("mode");
    EXPECT_TRUE(LedShows(end.speed, "speed")) << Led("speed");
  }
}

TEST_F(PanelLedPageTest, SwatchColourFromTheDialogReachesTheRunningPalette) {
  Click("ColorPulsatingCheckImage");
  p().Click("Color03Shape");
  ASSERT_TRUE(p().WaitForDialog(10)) << "no colour dialog";
  p().Ui({"answer", "ok", "$00123456"});
  Settle();
  EXPECT_TRUE(LedShows("563412", "palette", 2)) << Led("palette", 2);
  EXPECT_NE(p().State("Color03Shape").find("brushcolor=$00123456"), std::string::npos)
      << p().State("Color03Shape");
}

// A panel that starts with the headset under Ember starts the effect
// thread at once and sends the start palette. When that headset goes away
// the thread is gone for the run: back again, a slider release still sends
// its speed through the page, and the thread never wakes again.
TEST_F(PanelLedPageTest, AfterARemovalOnlyThePageSendsTheLighting) {
  p().Restart();
  const std::optional<PanelWindow> window = p().MainWindow();
  ASSERT_TRUE(window);
  const auto wakes = [&] { return p().CountInLogOf(window->pid, "LEDEffectThread"); };
  EXPECT_TRUE(Eventually([&] { return wakes() > 0; }, 10)) << "no effect thread after the start";
  EXPECT_NE(p().Kv({"device", "dump"}).out.find("sdk lighting master palette-size 7"), std::string::npos);
  EXPECT_TRUE(LedShows("00FF00", "palette", 6)) << "the start palette " << Led("palette", 6);

  ASSERT_NO_FATAL_FAILURE(Replug());
  const long before = wakes();
  Click("PageLEDImage");
  Click("ColorBreatheCheckImage");
  DragSideways("ColorBreatheSliderImage", -kBeyondBar);
  EXPECT_TRUE(LedShows("4", "mode")) << Led("mode");
  EXPECT_TRUE(LedShows("253", "speed")) << Led("speed");
  EXPECT_FALSE(Eventually([&] { return wakes() > before; }, 1)) << "the effect thread still runs";
}

}  // namespace
}  // namespace e2e
