// The LED page's controls bound to the page: the five checks (and their
// labels, which the form gives the same handlers), the slider pictures'
// mouse events and the swatches.
#include <string>
#include <utility>

#include "panel/lighting/led_page.h"

namespace panel {
namespace {

// A slider event's cursor, from the slider's coordinates to the form's.
int FormX(ui::TObject* sender, int x) {
  // The picture moves under the cursor during a drag, so an x relative to the picture would not
  // measure the cursor's movement. With the picture at 40 in the form and the cursor 5 into it,
  // the result is 45. A sender that is no control keeps its x as it is.
  const auto* control = dynamic_cast<const ui::TControl*>(sender);
  return control ? control->FormRect().Left + x : x;
}

}  // namespace

// The handlers capture this page, so it must live as long as the form can call them.
void LedPage::RegisterHandlers(ui::TForm& form) {
  form.RegisterHandler(L"ColorBreatheCheckImageClick",
                       ui::TNotifyEvent([this](ui::TObject*) { SelectBreathe(); }));
  form.RegisterHandler(L"ColorRainbowCheckImageClick",
                       ui::TNotifyEvent([this](ui::TObject*) { SelectRainbow(); }));
  // The form's "Pulsating" controls stand for the multi-breathe effect, here and in the slider
  // table below.
  form.RegisterHandler(L"ColorPulsatingCheckImageClick",
                       ui::TNotifyEvent([this](ui::TObject*) { SelectMultiBreathe(); }));
  form.RegisterHandler(L"ColorLEDOffCheckImageClick",
                       ui::TNotifyEvent([this](ui::TObject*) { SelectOff(); }));
  form.RegisterHandler(L"ColorSingleCheckImageClick",
                       ui::TNotifyEvent([this](ui::TObject*) { SelectSingle(); }));
  // Each name is the stem of three handler names, such as ColorBreatheSliderImageMouseDown, and
  // the number tells the shared methods which slider is meant.
  const std::pair<const wchar_t*, int> sliders[] = {
      {L"ColorBreatheSliderImage", kLedEffectBreathe},
      {L"ColorRainbowSliderImage", kLedEffectRainbow},
      {L"ColorPulsatingSliderImage", kLedEffectMultiBreathe},
  };
  for (const auto& [name, effect] : sliders) {
    const std::wstring control = name;
    // The effect is copied into each handler, since the loop's own variable is gone by the time an
    // event arrives.
    form.RegisterHandler(control + L"MouseDown",
                         ui::TMouseEvent([this, effect = effect](ui::TObject* sender, ui::TMouseButton button,
                                                                 ui::TShiftState, int x, int) {
                           if (button == ui::TMouseButton::mbLeft) PressSlider(effect, FormX(sender, x));
                         }));
    form.RegisterHandler(
        control + L"MouseMove",
        ui::TMouseMoveEvent([this, effect = effect](ui::TObject* sender, ui::TShiftState, int x, int) {
          // Moves without a press come here too; DragTo ignores them while no drag is under way.
          DragSlider(effect, FormX(sender, x));
        }));
    form.RegisterHandler(control + L"MouseUp",
                         ui::TMouseEvent([this, effect = effect](ui::TObject*, ui::TMouseButton button,
                                                                 ui::TShiftState, int, int) {
                           // A release of any button is passed on, as ReleaseSlider uses the
                           // button only to decide whether the drag ends.
                           ReleaseSlider(effect, button == ui::TMouseButton::mbLeft);
                         }));
  }
  form.RegisterHandler(L"OnShapeMouseDown", ui::TMouseEvent([this](ui::TObject* sender, ui::TMouseButton,
                                                                   ui::TShiftState, int, int) {
                         // One handler serves all the swatches and tells them apart by the sender;
                         // a sender that is no shape is ignored.
                         if (auto* swatch = dynamic_cast<ui::TShape*>(sender)) OnShapeMouseDown(*swatch);
                       }));
}

}  // namespace panel
