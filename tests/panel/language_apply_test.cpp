// Language texts on the main window's controls: one entry on one control,
// the whole table by the window's state, the page-label row, the page rule.
#include "panel/look/language_apply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/panel/language_fixture.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"

namespace panel_test {
namespace {

using panel::DisplayState;
using panel::GlobalFont;
using panel::LanguageTexts;
using panel::PanelTextEntry;

// The Windows classes as ScreenFactor takes them. The class 0 in the cases below matches neither
// and gets the XP factor.
constexpr int kXpOsClass = 4;
constexpr int kVistaOsClass = 6;

// At 96, 120 and 192 pixels per inch the XP factor is nine tenths of the Vista one: 0.8 x 0.9 =
// 0.72 and 0.5 x 0.9 = 0.45. At 144 both classes share 0.6664. A density of 0 must give the plain
// factor 1.0 instead of a division by zero.
TEST(ScreenFactorTest, DependsOnDensityAndWindowsVersion) {
  const struct {
    int ppi, osClass;
    double factor;
  } cases[] = {
      {96, kVistaOsClass, 1.0},
      {96, kXpOsClass, 0.9},
      {120, kVistaOsClass, 0.8},
      {120, kXpOsClass, 0.72},
      {144, kVistaOsClass, 0.6664},
      {144, kXpOsClass, 0.6664},
      {96, 0, 0.9},  // unknown Windows: not Vista
      // Other densities keep the pixel size of 96 per inch.
      {192, kVistaOsClass, 0.5},
      {192, kXpOsClass, 0.45},
      {0, kVistaOsClass, 1.0},
  };
  for (const auto& c : cases) {
    // The double comparison allows a few units in the last place, so a factor computed as a
    // product still equals the literal in the table.
    EXPECT_DOUBLE_EQ(panel::ScreenFactor(c.ppi, c.osClass), c.factor) << c.ppi << " ppi, class " << c.osClass;
  }
}

// The cases tell the rounding rules apart: cutting off would turn 10.8 into 10, and rounding
// halves up would turn 4.5 into 5 and 22.5 into 23, where 4 and 22 are expected.
TEST(ScreenFactorTest, SizesRoundToNearestWithHalvesToEven) {
  const struct {
    int points;
    double factor;
    int size;
  } cases[] = {
      {12, 1.0, 12}, {12, 0.9, 11},                   // 10.8
      {5, 0.9, 4},                                    // 4.5: down to even
      {15, 0.9, 14},                                  // 13.5: up to even
      {25, 0.9, 22},                                  // 22.5
      {9, 0.8, 7},   {10, 0.72, 7}, {12, 0.6664, 8},  // 7.2, 7.2, 7.9968
      {9, 0.72, 6},                                   // 6.48
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panel::ScaledFontSize(c.points, c.factor), c.size) << c.points << " x " << c.factor;
  }
}

class ApplyTextTest : public LanguageFormTest {};

// Colour, font name and size are each chosen on their own: the entry's value first, then the
// global one, then what the label already had. An entry with only an up colour therefore still
// takes Segoe UI 9 from the global font.
TEST_F(ApplyTextTest, OwnValuesWinOverGlobalOnesAndNeitherLeavesTheLabel) {
  const GlobalFont global{0x111111, 0x222222, L"Segoe UI", 9};
  // A default GlobalFont gives nothing, so the cases that use it show what is left of the label's
  // own look.
  const GlobalFont none;
  PanelTextEntry plain;
  plain.text = L"Save";
  PanelTextEntry own = plain;
  // The has flags, not the values, say what an entry gives. Setting a value without its flag would
  // leave the global one in force.
  own.hasUpColor = own.hasDownColor = own.hasFont = own.hasFontSize = true;
  own.upColor = 255;
  own.downColor = 65535;
  own.fontName = L"Arial";
  own.fontSize = 12;
  PanelTextEntry blackUp = plain;  // an own colour of 0 is black, not "none"
  blackUp.hasUpColor = true;
  // A down colour alone must not stand in for the missing up colour: shown up, this entry leaves
  // the designed colour.
  PanelTextEntry onlyDown = plain;
  onlyDown.hasDownColor = true;
  onlyDown.downColor = 65535;

  // Taken from a fresh font, so the expectation follows the toolkit's default colour instead of
  // repeating its number.
  const ui::TColor designed = ui::TFont().Color();
  const struct {
    const char* name;
    // The table refers to the entries and fonts above without copying them, so they have to
    // outlive it.
    const PanelTextEntry& entry;
    const GlobalFont& global;
    bool down;
    ui::TColor color;
    const wchar_t* font;
    int size;
  } cases[] = {
      {"global up", plain, global, false, 0x111111, L"Segoe UI", 9},
      {"global down", plain, global, true, 0x222222, L"Segoe UI", 9},
      {"own up", own, global, false, 255, L"Arial", 12},
      {"own down", own, global, true, 65535, L"Arial", 12},
      {"nothing anywhere", plain, none, false, designed, L"Tahoma", 8},
      {"own black", blackUp, global, false, 0, L"Segoe UI", 9},
      {"own down only, shown up", onlyDown, none, false, designed, L"Tahoma", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new label for each case, because the designed colour and font can only be seen on a label
    // that no earlier case has written to.
    ui::TLabel& label = *new ui::TLabel(form_);
    panel::ApplyLanguageText(c.entry, c.global, 1.0, label, c.down);
    EXPECT_TRUE(label.Visible());
    EXPECT_EQ(label.Caption(), L"Save");
    EXPECT_EQ(label.Font()->Color(), c.color);
    EXPECT_EQ(label.Font()->Name(), c.font);
    EXPECT_EQ(label.Font()->Size(), c.size);
  }
}

TEST_F(ApplyTextTest, NullOrEmptyTextHidesTheLabel) {
  for (const wchar_t* text : {L"", L"(null)"}) {
    ui::TLabel& label = Label(L"Menu1Label");
    // The pass for the empty text has just hidden this same label. Without showing it again, the
    // pass for "(null)" would succeed even if nothing were done.
    label.SetVisible(true);
    PanelTextEntry entry;
    entry.text = text;
    panel::ApplyLanguageText(entry, GlobalFont{}, 1.0, label, false);
    EXPECT_FALSE(label.Visible()) << base::WideToUtf8(text);
    EXPECT_EQ(label.Caption(), L"Menu1Label") << "the caption stays";
  }
}

TEST_F(ApplyTextTest, SizeIsScaledAndOnlyGivenCoordinatesMove) {
  // A text, red up, yellow down, a font and 12 points: 12 points on
  // Windows 10, 11 (10.8) on XP, at 96 pixels per inch.
  PanelTextEntry entry;
  entry.text = L"Save";
  entry.hasUpColor = entry.hasDownColor = entry.hasFont = entry.hasFontSize = true;
  // Colours hold red in the lowest byte: 255 is 0x0000FF, pure red, and 65535 is 0x00FFFF, red and
  // green together, which is yellow.
  entry.upColor = 255;
  entry.downColor = 65535;
  entry.fontName = L"Arial";
  entry.fontSize = 12;
  // Top and width are left out on purpose, so the 208 and 65 set below have to survive both calls.
  entry.hasLeft = entry.hasHeight = true;
  entry.left = 40;
  entry.height = 30;
  ui::TLabel& label = Label(L"SXLabel");
  // With automatic sizing on, the new text and font could resize the label, and the check of its
  // width and height would mean nothing.
  label.SetAutoSize(false);
  label.SetBounds(8, 208, 65, 17);

  panel::ApplyLanguageText(entry, GlobalFont{}, panel::ScreenFactor(96, kVistaOsClass), label, false);
  EXPECT_EQ(label.Font()->Size(), 12);
  EXPECT_EQ(label.Font()->Color(), ui::clRed);
  panel::ApplyLanguageText(entry, GlobalFont{}, panel::ScreenFactor(96, kXpOsClass), label, true);
  EXPECT_EQ(label.Font()->Size(), 11);
  EXPECT_EQ(label.Font()->Color(), ui::clYellow);
  // The factor applies to the font size only. After the XP call the left edge is still 40, not 40
  // x 0.9 = 36, and the height is the entry's 30.
  EXPECT_EQ(label.BoundsRect(), (ui::TRect{40, 208, 40 + 65, 208 + 30}));
}

TEST_F(ApplyTextTest, StandardControlsTakeTextsAsLabelsDo) {
  auto* box = new ui::TCheckBox(form_);
  PanelTextEntry entry;
  entry.text = L"Test sound";
  // The entry has a text and nothing else, so colour, font and size all come from the global font.
  // Its second value, 0, is the down colour and is not used while down is false.
  panel::ApplyLanguageText(entry, GlobalFont{0x123456, 0, L"Verdana", 10}, 1.0, *box, false);
  EXPECT_EQ(box->Caption(), L"Test sound");
  EXPECT_EQ(box->Font()->Color(), 0x123456u);
  EXPECT_EQ(box->Font()->Name(), L"Verdana");
  EXPECT_EQ(box->Font()->Size(), 10);
}

// Works on the whole table: a test changes state_ or single entries, calls Apply() and reads the
// controls. Since each text is its own key, a caption tells which entry it came from, and the
// colour tells whether up or down was chosen.
class ApplyTextsTest : public LanguageFormTest {
 protected:
  // Every entry named after its key, on its section's page, up colour 1
  // and down colour 2.
  ApplyTextsTest() {
    const auto keys = panel::PanelTextKeys();
    // Entries have no key of their own; entry i belongs to key i, so both lists must keep the same
    // order.
    for (size_t i = 0; i < keys.size(); ++i) {
      PanelTextEntry& entry = texts_.entries[i];
      entry.text = keys[i].key;
      entry.page = keys[i].defaultPage;
      entry.hasUpColor = entry.hasDownColor = true;
      entry.upColor = kUp;
      entry.downColor = kDown;
    }
  }
  void Apply() { panel::ApplyLanguageTexts(*form_, texts_, state_, 1.0); }

  // Two different values are enough here, as the tests only need to tell which of them a label
  // received.
  static constexpr DWORD kUp = 1, kDown = 2;
  LanguageTexts texts_;
  DisplayState state_;
};

// The default state already has page 1 and preset 1, so PageEQLabel and EQS1Label are down in
// cases that never mention them. A case that sets the preset to 0 or 3 loses EQS1Label, and one
// that sets another page loses PageEQLabel.
TEST_F(ApplyTextsTest, LabelsShowTheDownColourWhileTheirConditionHolds) {
  const struct {
    const char* name;
    std::function<void(DisplayState&)> arrange;
    std::vector<const wchar_t*> down;  // of the labels below, these only
  } cases[] = {
      {"start-up state: page 1, preset 1, effect 1", [](DisplayState&) {}, {L"PageEQLabel", L"EQS1Label"}},
      {"3D page", [](DisplayState& s) { s.page = 5; }, {L"Page3DLabel", L"EQS1Label"}},
      {"ENC page", [](DisplayState& s) { s.page = 7; }, {L"PageENCLabel", L"EQS1Label"}},
      {"equalizer on, preset 3",
       [](DisplayState& s) { s.eqOn = true, s.eqPreset = 3; },
       {L"PageEQLabel", L"EQEQENLabel", L"EQS3Label"}},
      {"3D and FBM on",
       [](DisplayState& s) { s.d3On = s.fbmOn = true, s.eqPreset = 0; },
       {L"PageEQLabel", L"EQ3DENLabel", L"D33DENLabel", L"D3FBMLabel"}},
      {"living room, mute, narrow held",
       [](DisplayState& s) { s.effect = 4, s.micMute = s.narrowHeld = true, s.eqPreset = 0; },
       {L"PageEQLabel", L"EffectLivingroomLabel", L"MicMuteLabel", L"VirtualNarrowLabel"}},
      {"ENC and VoiceMagic on, voice 2",
       [](DisplayState& s) { s.encOn = s.vmOn = true, s.vmMode = 2; },
       {L"PageEQLabel", L"EQS1Label", L"ENCFunctionLabel", L"VMFunctionLabel", L"VMEffect2Label"}},
  };
  // Menu1Label, ColorBreatheLabel and DeviceActiveLabel are in no case's list, so they must keep
  // the up colour throughout.
  const wchar_t* const labels[] = {
      L"Menu1Label",
      L"PageEQLabel",
      L"Page3DLabel",
      L"PageENCLabel",
      L"EQEQENLabel",
      L"EQ3DENLabel",
      L"EQS1Label",
      L"EQS3Label",
      L"D33DENLabel",
      L"D3FBMLabel",
      L"EffectLivingroomLabel",
      L"MicMuteLabel",
      L"VirtualNarrowLabel",
      L"ENCFunctionLabel",
      L"VMFunctionLabel",
      L"VMEffect2Label",
      L"ColorBreatheLabel",
      L"DeviceActiveLabel",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the state starts afresh. The form keeps the colours of the case before, so Apply() must
    // also turn labels back up, not just turn them down.
    state_ = DisplayState{};
    c.arrange(state_);
    Apply();
    for (const wchar_t* name : labels) {
      // Compared as string views, since == on two wide character pointers would compare addresses
      // and not the names.
      const bool down = std::find_if(c.down.begin(), c.down.end(), [&](const wchar_t* d) {
                          return std::wstring_view(d) == name;
                        }) != c.down.end();
      EXPECT_EQ(Label(name).Font()->Color(), down ? kDown : kUp) << base::WideToUtf8(name);
    }
  }
}

// Some labels pick their entry by state: SXLabel shows the name of the selected preset, so preset
// 2 gives the text of LabelEQS2. The gain and the level are written as plain decimal numbers.
TEST_F(ApplyTextsTest, LabelsShowTheDeviceStatePresetNameAndNumbers) {
  state_.micGain = 37;
  state_.encLevel = 12;
  state_.eqPreset = 2;
  Apply();
  EXPECT_EQ(Label(L"DeviceActiveLabel").Caption(), L"LabelUnactive");
  EXPECT_EQ(Label(L"SXLabel").Caption(), L"LabelEQS2");
  EXPECT_EQ(Label(L"MicValueLabel").Caption(), L"37");
  EXPECT_EQ(Label(L"ENCValueLabel").Caption(), L"12");

  state_.deviceActive = true;
  state_.eqPreset = 0;
  Apply();
  EXPECT_EQ(Label(L"DeviceActiveLabel").Caption(), L"LabelActive");
  EXPECT_EQ(Label(L"SXLabel").Caption(), L"LabelSX") << "no preset selected";

  // A preset without a name leaves the text of LabelSX.
  EntryOf(texts_, L"LabelEQS4").text = L"(null)";
  state_.eqPreset = 4;
  Apply();
  EXPECT_EQ(Label(L"SXLabel").Caption(), L"LabelSX");
}

// A menu with an empty or "(null)" text is not hidden as a label would be; it gets its built-in
// caption. ModeMenu takes its text from LabelPlugin, not from a key of its own name.
TEST_F(ApplyTextsTest, MenusTakeTheirOwnTextOrTheBuiltInCaption) {
  EntryOf(texts_, L"LabelLanguage").text = L"";
  EntryOf(texts_, L"LabelSkin").text = L"(null)";
  EntryOf(texts_, L"LabelPlugin").text = L"Effekte";
  EntryOf(texts_, L"LabelClose").text = L"Beenden";
  // Stands for a caption left by an earlier language. The built-in one has to be written over it;
  // leaving the menu untouched would keep "Sprache".
  MenuItem(L"LanguageMenu").SetCaption(L"Sprache");
  Apply();
  EXPECT_EQ(MenuItem(L"LanguageMenu").Caption(), L"Language");
  EXPECT_EQ(MenuItem(L"SkinMenu").Caption(), L"Skin");
  EXPECT_EQ(MenuItem(L"ModeMenu").Caption(), L"Effekte");
  EXPECT_EQ(MenuItem(L"CloseMenu").Caption(), L"Beenden");
}

// Each line starts where the label before it ends, and the next label starts 7 pixels after the
// line's left edge, or 12 for the ENC label. So 48 + 70 = 118 for Bevel2, 118 + 7 = 125 for the
// effect label, and 369 + 12 = 381 for ENC.
TEST_F(ApplyTextsTest, PageLabelsAndLinesLineUpInOneRow) {
  const struct {
    const wchar_t* key;
    int width;
  } widths[] = {
      {L"LabelPageEQ", 70},          {L"LabelPageEffect", 80}, {L"LabelPageMic", 60},
      {L"LabelPageVirtual7ch1", 90}, {L"LabelPageENC", 100},   {L"LabelPageVMEffect", 50},
      {L"LabelPageLED", 40},
  };
  // Every label gets the same left edge, so only the row layout, working from the widths, can
  // spread them out.
  for (const auto& w : widths) {
    PanelTextEntry& entry = EntryOf(texts_, w.key);
    entry.hasLeft = entry.hasTop = entry.hasWidth = true;
    entry.left = 48;
    entry.top = 40;
    entry.width = w.width;
  }
  Apply();
  const struct {
    const wchar_t* control;
    int left;
  } row[] = {
      {L"PageEQLabel", 48},
      {L"Bevel2", 118},
      {L"PageEffectLabel", 125},
      {L"Bevel3", 205},
      {L"PageMicLabel", 212},
      {L"Bevel4", 272},
      {L"PageVirtual7p1Label", 279},
      {L"Bevel5", 369},
      {L"PageENCLabel", 381},  // 10 pixels before the ENC label
      {L"Bevel6", 481},
      {L"PageVMEffectLabel", 488},
      {L"Bevel7", 538},
      {L"PageLEDLabel", 545},
  };
  for (const auto& r : row) {
    const auto* control = dynamic_cast<ui::TControl*>(form_->FindComponent(r.control));
    EXPECT_EQ(control->Left(), r.left) << base::WideToUtf8(r.control);
    // The lines stand 22 pixels below the top of the labels: 40 + 22 = 62.
    EXPECT_EQ(control->Top(), std::wstring_view(r.control).starts_with(L"Bevel") ? 62 : 40)
        << base::WideToUtf8(r.control);
  }

  // Without the separator lines the labels stay where their texts put them.
  dynamic_cast<ui::TBevel*>(form_->FindComponent(L"Bevel2"))->SetVisible(false);
  // Hiding Bevel2 alone switches off the whole row: the ENC label, placed at 381 before, returns
  // to the 48 of its entry.
  Apply();
  EXPECT_EQ(Label(L"PageENCLabel").Left(), 48);
}

// Page 0 means every page, so Menu1Label shows in each case. A "(null)" text hides its label even
// where the page would allow it, and the LED label needs both page 6 and the LED settings being a
// page.
TEST_F(ApplyTextsTest, PageRuleShowsLabelsOfTheirPageAndLedLabelsOnlyOnTheLedPage) {
  EntryOf(texts_, L"LabelMicMute").page = 3;
  EntryOf(texts_, L"LabelMenu1").page = 0;
  EntryOf(texts_, L"LabelEQS1").text = L"(null)";
  const struct {
    int page;
    bool ledSettingsArePage;
    bool mute, menu, s1, led;
  } cases[] = {
      {1, true, false, true, false, false},
      {3, true, true, true, false, false},
      {6, true, false, true, false, true},
      {6, false, false, true, false, false},  // the LED settings open as a dialog
  };
  for (const auto& c : cases) {
    // All cases run on the same form, so the last one must hide the LED label that the case before
    // it has shown.
    panel::ShowLanguageLabelsOnPage(*form_, texts_, state_, c.page, c.ledSettingsArePage);
    EXPECT_EQ(Label(L"MicMuteLabel").Visible(), c.mute) << c.page;
    EXPECT_EQ(Label(L"Menu1Label").Visible(), c.menu) << c.page;
    EXPECT_EQ(Label(L"EQS1Label").Visible(), c.s1) << c.page;
    EXPECT_EQ(Label(L"ColorBreatheLabel").Visible(), c.led) << c.page << c.ledSettingsArePage;
  }
}

}  // namespace
}  // namespace panel_test
