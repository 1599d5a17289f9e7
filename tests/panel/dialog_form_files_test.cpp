// The panel's other windows: the About box, the two LED dialogs and the
// never-shown simple dialog, loaded from their form files.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "forms_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialogs.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"

namespace {

using namespace ui;
using panelforms::TRecordingForm;

// Holds the form loaded last. Find searches that form, so a test has to call Load first.
struct DialogFormTest : uitest::AppFixture, ::testing::Test {
  TRecordingForm* Load(const wchar_t* className, const panelforms::HandlerNames& handlers) {
    form = new TRecordingForm(&app, className, handlers);
    // The class name is also the file name: TLEDForm is read from TLEDForm.json. The handler names
    // go to the form before this call, because loading ties the events in the file to them.
    LoadForm(*form, panelforms::PanelFormFile(base::WideToUtf8(className) + ".json"));
    return form;
  }
  template <class T>
  T* Find(const std::wstring& name) {
    // Null stands for a missing component and for one of another type. ASSERT_NE does not compile
    // in a function that returns a value, so the miss is recorded as a failure and null goes back
    // to the caller.
    auto* found = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_NE(found, nullptr) << base::WideToUtf8(name);
    return found;
  }
  TRecordingForm* form = nullptr;
};

TEST_F(DialogFormTest, AboutBoxHasTheLogoAndTwoWrappedLabels) {
  Load(L"TAboutForm", {{L"WebLabelClick"}, {}, {}, {}});
  EXPECT_EQ(form->Caption(), L"About");
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->Position(), TPosition::poMainFormCenter);
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the commas inside the braces.
  EXPECT_EQ((TPoint{form->ClientWidth(), form->ClientHeight()}), (TPoint{479, 89}));
  auto* logo = Find<TImage>(L"LOGOKVImage");
  EXPECT_EQ(logo->BoundsRect(), (TRect{16, 20, 73, 69}));
  EXPECT_TRUE(logo->Stretch());
  auto* about = Find<TLabel>(L"AboutLabel");
  auto* web = Find<TLabel>(L"WebLabel");
  EXPECT_EQ(about->BoundsRect(), (TRect{88, 20, 348, 56}));
  // The label rectangles overlap by 5 pixels: this one starts at 51, while the one above ends at
  // 56.
  EXPECT_EQ(web->BoundsRect(), (TRect{88, 51, 261, 69}));
  for (TLabel* label : {about, web}) {
    EXPECT_TRUE(label->WordWrap());
    EXPECT_EQ(label->Font()->Name(), L"Tahoma");
    // A negative height measures the characters without the leading above them; -15 is about 11
    // points at 96 dots per inch.
    EXPECT_EQ(label->Font()->Height(), -15);
  }
  EXPECT_EQ(web->Font()->Color(), clBlue);
  EXPECT_EQ(web->Font()->Style(), fsUnderline);
  web->Click();
  // The recorder writes the handler's name and then the sender's, and the full comparison shows
  // that one click made exactly one call.
  EXPECT_EQ(form->calls, std::vector<std::wstring>{L"WebLabelClick WebLabel"});
}

// Grouped by the signature of the event: plain notifications, mouse buttons, a group with no
// handlers here, and closing. A name in the wrong group would be tied to an event of another type.
const panelforms::HandlerNames kLedHandlers{
    {L"FormShow", L"FormDestroy", L"ButtonSetColorClick", L"RadioButtonClick", L"RadioButtonOnClick",
     L"TrackBarEffectChange", L"TrackBarBrightnessChange", L"RadioButtonLED1Click", L"RadioButtonLED2Click",
     L"RadioButtonAllLEDClick", L"ButtonCloseClick"},
    {L"ShapeMouseDown", L"SingleColorShapeMouseDown", L"RadioButtonOffMouseDown", L"RadioButtonOnMouseDown",
     L"RadioButtonMouseDown"},
    {},
    {L"FormClose"}};

TEST_F(DialogFormTest, LedDialogTagsTieModesToTheirTrackBarsAndSwatches) {
  Load(L"TLEDForm", kLedHandlers);
  // Equality works both ways: a handler named in the form file but absent from the list fails, and
  // so does a listed one that the file no longer uses.
  EXPECT_EQ(panelforms::HandlersNamedIn(panelforms::PanelFormFile("TLEDForm.json")),
            panelforms::AllNames(kLedHandlers));
  EXPECT_EQ(form->Caption(), L"LEDForm");
  EXPECT_EQ((TPoint{form->ClientWidth(), form->ClientHeight()}), (TPoint{517, 548}));
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_TRUE(form->DoubleBuffered());

  // The rows stand in the order of the tags, row 0 being mode 1. Blinking, for example, is
  // modes[2] and has to carry tag 3, so a row cannot be moved without changing the form.
  const struct {
    const wchar_t* radio;
    const wchar_t* caption;
    const wchar_t* mouseDown;
    const wchar_t* trackBar;  // nullptr: the mode has no speed
    const wchar_t* swatch;    // nullptr: the mode has no colour
  } modes[] = {
      {L"RadioButtonOff", L"LED Off", L"RadioButtonOffMouseDown", nullptr, nullptr},
      {L"RadioButtonOn", L"Single color", L"RadioButtonOnMouseDown", nullptr, L"ShapeSingleColor"},
      {L"RadioButtonBlinking", L"Blinking", L"RadioButtonMouseDown", L"TrackBarBlinking", L"ShapeBlinkingColor"},
      {L"RadioButtonBreathe", L"Breathe", L"RadioButtonMouseDown", L"TrackBarBreathe", L"ShapeBreatheColor"},
      {L"RadioButtonRainbow", L"Rainbow", L"RadioButtonMouseDown", L"TrackBarRainbow", nullptr},
      {L"RadioButtonMultiBreathe", L"Multi Breathe", L"RadioButtonMouseDown", L"TrackBarMultiBreathe", nullptr},
      {L"RadioButtonSingleRandom", L"Single Random", L"RadioButtonMouseDown", L"TrackBarSingleRandom", nullptr},
  };
  auto* effects = Find<TGroupBox>(L"GroupBoxEffect");
  for (int mode = 1; mode <= 7; ++mode) {
    const auto& m = modes[mode - 1];
    SCOPED_TRACE(base::WideToUtf8(m.radio));
    auto* radio = Find<TRadioButton>(m.radio);
    EXPECT_EQ(radio->Tag(), mode);
    EXPECT_EQ(radio->Caption(), m.caption);
    EXPECT_EQ(radio->Checked(), mode == 1);
    // Radio buttons exclude each other within one parent, so all seven modes have to sit in the
    // same group box.
    EXPECT_EQ(radio->Parent(), effects);
    form->calls.clear();
    // Fires the event directly, since the form ties the modes to the mouse press. Five modes share
    // one handler, and the sender with its tag tells them apart.
    radio->OnMouseDown(radio, TMouseButton::mbLeft, ssLeft, 1, 1);
    EXPECT_EQ(form->calls, std::vector<std::wstring>{std::wstring(m.mouseDown) + L" " + m.radio});
    if (m.trackBar) {
      auto* track = Find<TTrackBar>(m.trackBar);
      EXPECT_EQ(track->Tag(), mode);
      EXPECT_EQ((std::vector<int>{track->Min(), track->Max(), track->PageSize(), track->Position()}),
                (std::vector<int>{1, 255, 1, 1}));
      EXPECT_TRUE(track->OnChange);
    }
    if (m.swatch) {
      auto* swatch = Find<TShape>(m.swatch);
      // The offset of 100 keeps these tags clear of the palette swatches below, which use 1 to 7:
      // single colour is 102, breathe 104.
      EXPECT_EQ(swatch->Tag(), mode + 100);
      EXPECT_EQ((TPoint{swatch->Width(), swatch->Height()}), (TPoint{22, 17}));
      EXPECT_EQ(swatch->Brush()->Color(), clWhite);
    }
  }

  for (int slot = 1; slot <= 7; ++slot) {
    auto* swatch = Find<TShape>(L"Shape" + std::to_wstring(slot));
    EXPECT_EQ(swatch->Tag(), slot);
    // Squares of 33 pixels, one every 53, which leaves gaps of 20. Slot 1 spans 127 to 160 and
    // slot 7 spans 445 to 478.
    EXPECT_EQ(swatch->BoundsRect(), (TRect{127 + 53 * (slot - 1), 24, 160 + 53 * (slot - 1), 57}));
    EXPECT_EQ(swatch->Parent(), Find<TGroupBox>(L"GroupBoxColor"));
    EXPECT_EQ(swatch->Brush()->Color(), clWhite);
    EXPECT_EQ(swatch->Pen()->Color(), clBlack);
    EXPECT_EQ(swatch->Pen()->Width(), 1);
  }
  auto* brightness = Find<TTrackBar>(L"TrackBarBrightness");
  EXPECT_EQ((std::vector<int>{brightness->Min(), brightness->Max(), brightness->Position()}),
            (std::vector<int>{1, 6, 1}));
  // The LED choice, the master or slave choice and the mode each have a checked button at the same
  // time, so they must be separate radio groups.
  EXPECT_TRUE(Find<TRadioButton>(L"RadioButtonAllLED")->Checked());
  EXPECT_FALSE(Find<TRadioButton>(L"RadioButtonLED1")->Checked());
  EXPECT_TRUE(Find<TRadioButton>(L"RadioButtonMaster")->Checked());
  EXPECT_FALSE(Find<TRadioButton>(L"RadioButtonSlave")->Checked());
  EXPECT_FALSE(Find<TRadioButton>(L"RadioButtonMaster")->OnClick) << "master and slave have no handlers";
  EXPECT_NE(Find<TColorDialog>(L"ColorDialog"), nullptr);
  EXPECT_EQ(Find<TBitBtn>(L"ButtonClose")->Caption(), L"Close");
}

TEST_F(DialogFormTest, LedColourGridHoldsFortyEightSwatchesAndItsButtons) {
  Load(L"TLEDColorForm", {});
  std::set<int> tags;
  std::set<TColor> colours;
  for (int i = 1; i <= 48; ++i) {
    auto* swatch = Find<TShape>(L"Shape" + std::to_wstring(i));
    // Find has already recorded the failure; going on lets one run name every missing swatch.
    if (!swatch) continue;
    tags.insert(swatch->Tag());
    colours.insert(swatch->Brush()->Color());
  }
  // Sets drop duplicates, so a size of 48 means that no two swatches share a tag. The tag values
  // themselves are not checked.
  EXPECT_EQ(tags.size(), 48u);
  EXPECT_EQ(colours.size(), 48u) << "every swatch offers a colour of its own";
  EXPECT_EQ(Find<TBitBtn>(L"OKButton")->Caption(), L"OK");
  EXPECT_EQ(Find<TBitBtn>(L"CancelButton")->Caption(), L"Cancel");
}

TEST_F(DialogFormTest, SimpleFormIsAnEmptyDialog) {
  Load(L"TSimpleForm", {});
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->ComponentCount(), 0);
  // Loading alone must not show the form.
  EXPECT_FALSE(form->Visible());
}

}  // namespace
