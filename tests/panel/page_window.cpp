/*
 * Builds the bare form that panel code under test treats as a sound page, and finds its controls
 * again by tag. The constructor sets the skin's slider travel and places the controls to suit it,
 * so positions computed from the skin fit the form. An image and a label may share a tag, because
 * each lookup asks for one class.
 */
#include "tests/panel/page_window.h"

#include "panel/sound/enc.h"
#include "panel/sound/equalizer.h"
#include "panel/sound/microphone.h"
#include "panel/sound/sound_3d.h"
#include "ui/graphic_controls.h"

namespace test {
namespace {

// Only the vertical place and height vary, as the sliders here move up and down.
template <class Control>
Control* AddControl(ui::TForm& form, int tag, int top, int height) {
  auto* control = new Control(&form);
  control->SetParent(&form);
  control->SetTag(tag);
  control->SetBounds(0, top, 40, height);
  return control;
}

}  // namespace

PageWindow::PageWindow(ui::TApplication& app) : form_(new ui::TForm(&app)) {
  skin_.numbers.eqSlider = {130, 120};
  skin_.numbers.virtualCenterX = 470;
  skin_.numbers.virtualCenterY = 250;
  skin_.numbers.virtualRadius = 130;
  for (int band = 0; band < panel::kEqBands; ++band) {
    AddControl<ui::TImage>(*form_, panel::kEqFirstBarDownTag + band, 130, 140);
    // Starts halfway along the travel: 130 plus half of 120. The bar's 140 is the travel plus the
    // slider's height of 20.
    AddControl<ui::TImage>(*form_, panel::kEqFirstSliderTag + band, 190, 20);
    AddControl<ui::TLabel>(*form_, panel::kEqFirstSliderTag + band, 110, 16);
  }
  for (int tag = panel::kD3FirstSliderTag; tag <= panel::kD3LastSliderTag; ++tag) {
    AddControl<ui::TImage>(*form_, tag, 165, 20);
    AddControl<ui::TLabel>(*form_, tag, 130, 16);
  }
  skin_.numbers.micSlider = {150, 120};
  skin_.numbers.micProgressLength = 200;
  AddControl<ui::TImage>(*form_, panel::kMicBarDownTag, 150, 140);
  AddControl<ui::TImage>(*form_, panel::kMicSliderTag, 210, 20);
  AddControl<ui::TLabel>(*form_, panel::kMicSliderTag, 212, 16);
  // Tag 0 singles nothing out, so this control is given a name instead.
  AddControl<ui::TImage>(*form_, 0, 236, 12)->SetName(L"MicProgressImage");
  skin_.numbers.encSlider = {150, 100};
  AddControl<ui::TImage>(*form_, panel::kEncSliderTag, 250, 20);
  AddControl<ui::TLabel>(*form_, 0, 212, 16)->SetName(L"ENCValueLabel");
}

ui::TImage* PageWindow::FindImageByTag(int tag) const { return ui::FindLastByTag<ui::TImage>(*form_, tag); }
ui::TLabel* PageWindow::FindLabelByTag(int tag) const { return ui::FindLastByTag<ui::TLabel>(*form_, tag); }

}  // namespace test
