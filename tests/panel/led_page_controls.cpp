/*
 * Builds the named pictures, swatches and colour dialog that LED page tests look up on a form.
 * Each control gets the form as its owner, so the caller has nothing to free. Names are fixed, so
 * call it once per form.
 */
#include "tests/panel/led_page_controls.h"

#include <string>

#include "panel/look/skin_settings.h"
#include "ui/dialogs.h"
#include "ui/graphic_controls.h"

namespace test {
namespace {

void AddImage(ui::TForm& form, const std::wstring& name, int left, int width) {
  auto* image = new ui::TImage(&form);
  image->SetParent(&form);
  image->SetName(name);
  image->SetBounds(left, 170, width, 24);
}

}  // namespace

void AddLedPageControls(ui::TForm& form) {
  for (const wchar_t* stem : {L"ColorBreathe", L"ColorRainbow", L"ColorPulsating"}) {
    AddImage(form, std::wstring(stem) + L"BarImage", kLedBarLeft, kLedBarWidth);
    AddImage(form, std::wstring(stem) + L"SliderImage", kLedBarLeft, kLedSliderWidth);
    AddImage(form, std::wstring(stem) + L"CheckImage", 212, 22);
  }
  for (const wchar_t* check : {L"ColorLEDOffCheckImage", L"ColorSingleCheckImage"})
    AddImage(form, check, 212, 22);
  // Matched to kSwatchKeys by position: the order of both lists must agree, and there must be a
  // tag for each key.
  const int tags[] = {151, 152, 153, 154, 155, 156, 157, 184, 183};
  for (size_t i = 0; i < panel::kSwatchKeys.size(); ++i) {
    auto* swatch = new ui::TShape(&form);
    swatch->SetParent(&form);
    swatch->SetName(panel::kSwatchKeys[i]);
    swatch->SetTag(tags[i]);
  }
  (new ui::TColorDialog(&form))->SetName(L"ColorDialog");
}

}  // namespace test
