// The LED dialog of the installed panel with the Graphite skin, whose
// Lighting tab leaves the lighting to the dialog: it opens modally from the
// tab's label, its buttons, track bars and colour dialog reach the chip's
// lighting controller, and "Close" gives the main window back.
#include <sstream>
#include <string>

#include "tests/e2e/installed_panel.h"

namespace e2e {
namespace {

class PanelLedDialogTest : public SharedPanelTest<PanelLedDialogTest> {
 public:
  static void Prepare(InstalledPanel& panel) {
    panel.ShowFromTray();
    panel.ChooseMenu("Graphite");
  }

 protected:
  // The chip's "sdk led master N" line.
  static std::string Led(int n) {
    const std::string wanted = "sdk led master " + std::to_string(n) + " ";
    std::istringstream dump(p().Kv({"device", "dump"}).out);
    for (std::string line; std::getline(dump, line);) {
      const size_t at = line.find(wanted);
      if (at != std::string::npos) return line.substr(at);
    }
    return "";
  }
  static bool BothLedsShow(const std::string& text) {
    return Led(1).find(text) != std::string::npos && Led(2).find(text) != std::string::npos;
  }
  // A click on the tab picture's left end, which its label does not cover.
  static void ClickTabPicture() {
    for (const char* action : {"press", "release"}) p().Ui({action, "PageLEDImage", "10", "16"});
    Settle();
  }
  static void ClickTab(const std::string& control) {
    if (control == "PageLEDImage")
      ClickTabPicture();
    else
      Click(control);
  }
  static bool DialogShown() { return Field(p().State("LEDForm"), "visible") == "1"; }
};

TEST_F(PanelLedDialogTest, TheLabelOpensTheDialogWhoseControlsReachTheChip) {
  Click("PageLEDLabel");
  ASSERT_TRUE(Eventually([] { return DialogShown(); }, 10)) << p().State("LEDForm");
  EXPECT_NE(p().Kv({"windows"}).out.find("LEDForm"), std::string::npos) << p().Kv({"windows"}).out;
  EXPECT_TRUE(Eventually([] { return Led(1).find("palette") != std::string::npos; }, 10));
  EXPECT_NE(p().Kv({"device", "dump"}).out.find("sdk lighting master palette-size 7"), std::string::npos);

  // From off, breathe at the track bar's place; the off mode follows it.
  p().Ui({"set", "TrackBarBreathe", "200"});
  Click("RadioButtonBreathe");
  EXPECT_TRUE(Eventually([] { return BothLedsShow(" mode 1 speed 0 "); }, 10)) << Led(1);
  EXPECT_EQ(Field(p().State("RadioButtonBreathe"), "checked"), "1");

  Click("RadioButtonRainbow");
  EXPECT_TRUE(Eventually([] { return BothLedsShow(" mode 5 speed 1 "); }, 10)) << Led(1);
  // Moving the chosen mode's bar re-sends the mode with the new speed.
  p().Ui({"set", "TrackBarRainbow", "120"});
  EXPECT_TRUE(Eventually([] { return BothLedsShow(" mode 5 speed 120 "); }, 10)) << Led(1);

  // A mode swatch's colour goes to LED 1 ("LED All"), then its mode with
  // the stored speed: the bar moved while breathe was not chosen stored none.
  Click("ShapeBreatheColor");
  const auto colourDialog = p().WaitForDialog(10);
  ASSERT_TRUE(colourDialog.has_value());
  EXPECT_NE(colourDialog->find("kind=color"), std::string::npos) << *colourDialog;
  p().Ui({"answer", "ok", "$0000FF"});
  EXPECT_TRUE(Eventually([] { return BothLedsShow(" mode 4 speed 1 "); }, 10)) << Led(1);
  EXPECT_NE(Led(1).find("FF0000"), std::string::npos) << Led(1);
  EXPECT_EQ(Led(2).find("FF0000"), std::string::npos) << Led(2);

  Click("ButtonClose");
  EXPECT_TRUE(Eventually([] { return !DialogShown(); }, 10)) << p().State("LEDForm");
  EXPECT_EQ(Field(p().State("AudioMainForm"), "visible"), "1");
}

TEST_F(PanelLedDialogTest, TheTabPictureOpensTheDialogToo) {
  ClickTabPicture();
  ASSERT_TRUE(Eventually([] { return DialogShown(); }, 10)) << p().State("LEDForm");
  Click("ButtonClose");
  EXPECT_TRUE(Eventually([] { return !DialogShown(); }, 10)) << p().State("LEDForm");
}

// Ember shows the LED page in the window; page mode 0 (set here on Graphite)
// leaves the tab picture without an action but its label opens the dialog.
TEST_F(PanelLedDialogTest, ThePageModeDecidesWhetherTheTabOrItsLabelOpensTheDialog) {
  const std::string graphiteLed = p().Folder() + "Skin\\Graphite\\SkinSetting.ini";
  ASSERT_EQ(p().IniGet(graphiteLed, "LED", "LEDPageMode"), "2");
  const struct {
    const char* skin;
    const char* pageMode;
    const char* control;
    bool opens;
  } cases[] = {{"Ember", "2", "PageLEDImage", false},
               {"Ember", "2", "PageLEDLabel", false},
               {"Graphite", "0", "PageLEDImage", false},
               {"Graphite", "0", "PageLEDLabel", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.skin) + " " + c.control);
    p().IniSet(graphiteLed, "LED", "LEDPageMode", c.pageMode);
    p().ChooseMenu(c.skin == std::string("Ember") ? "Graphite" : "Ember");
    p().ChooseMenu(c.skin);
    ClickTab(c.control);
    EXPECT_EQ(DialogShown(), c.opens) << p().State("LEDForm");
    if (DialogShown()) Click("ButtonClose");
  }
  p().IniSet(graphiteLed, "LED", "LEDPageMode", "2");
  p().ChooseMenu("Ember");
  p().ChooseMenu("Graphite");
}

}  // namespace
}  // namespace e2e
