// The skin's pictures and the language's texts on the main window: single
// entries for the buttons and the device display, the tab pictures, the
// page rule, and the user's remembered choice.
#include <array>

#include "panel/core/device_state_display.h"
#include "panel/core/main_form.h"
#include "panel/look/language_apply.h"
#include "panel/look/language_texts.h"
#include "panel/look/skin_apply.h"

namespace panel {
namespace {

// The pictures that tell the pages apart: the tabs and the page's left-hand picture.
constexpr std::array<const wchar_t*, 8> kTabControls = {
    L"PageEQImage",  L"PageEffectImage", L"PageMicImage",      L"PageVirtual7p1Image",
    L"PageLEDImage", L"PageENCImage",    L"PageVMEffectImage", L"MainLeftImage",
};

}  // namespace

void TAudioMainForm::ShowSkinEntry(const wchar_t* section, const std::wstring& key, const wchar_t* control) {
  if (auto* image = dynamic_cast<ui::TImage*>(FindComponent(control)))
    ApplySkinImage(skin_->Settings().Entry(section, key), *image, skin_->Folders());
}

// The tab of `page` down, the others up, as the skin shows a page.
void TAudioMainForm::ShowTabs(int page) {
  DisplayState shown = state_;
  shown.page = page;
  for (const wchar_t* control : kTabControls) {
    if (auto* image = dynamic_cast<ui::TImage*>(FindComponent(control)))
      ApplySkinImage(ChooseSkinEntry(skin_->Settings(), control, shown), *image, skin_->Folders());
  }
}

void TAudioMainForm::ShowPage(int page) {
  DisplayState shown = state_;
  shown.page = page;
  skin_->ShowPage(shown, LedPageMode());
  languages_->ShowLabelsOnPage(shown, page, LedPageMode() == 1);
  // The Bee test is offered on the virtual 7.1 page only, and only when the package says so.
  if (auto* bee = dynamic_cast<ui::TControl*>(FindComponent(L"BeeCheckBox")))
    bee->SetVisible(page == kVirtual71Page && keys_.bee == 1);
}

// A label in its entry's pressed (down) or normal colour.
void TAudioMainForm::ColorLabel(ui::TLabel& label, bool down) {
  for (const PanelTextKey& key : PanelTextKeys()) {
    if (key.control && label.Name() == key.control) {
      languages_->ApplyText(key.key, label, down);
      return;
    }
  }
}

// The texts show every label that has one; the page rule then hides those
// of the other pages.
void TAudioMainForm::ApplyLanguageTexts() {
  languages_->ApplyLanguageTexts(state_);
  languages_->ShowLabelsOnPage(state_, state_.page, LedPageMode() == 1);
}

// The label that goes with a button is the one with its tag, else the one
// named after it ("D33DENImage", "D33DENLabel"). Controls the page rule
// hid stay hidden.
void TAudioMainForm::ShowSwitch(std::wstring_view imageControl) {
  auto* image = dynamic_cast<ui::TImage*>(FindComponent(imageControl));
  if (!image) return;
  const bool imageShown = image->Visible();
  ApplySkinImage(ChooseSkinEntry(skin_->Settings(), imageControl, state_), *image, skin_->Folders());
  if (!imageShown) image->Hide();
  ui::TLabel* label = image->Tag() > 0 ? FindLabelByTag(image->Tag()) : nullptr;
  if (!label && imageControl.ends_with(L"Image")) {
    const std::wstring name = std::wstring(imageControl.substr(0, imageControl.size() - 5)) + L"Label";
    label = dynamic_cast<ui::TLabel*>(FindComponent(name));
  }
  if (!label) return;
  const bool labelShown = label->Visible();
  for (const PanelTextKey& key : PanelTextKeys()) {
    if (key.control && label->Name() == key.control && (!key.shownWhen || key.shownWhen(state_))) {
      languages_->ApplyText(key.key, *label, key.downWhen && key.downWhen(state_));
      break;
    }
  }
  if (!labelShown) label->Hide();
}

void TAudioMainForm::ShowPresetName() { panel::ShowPresetName(*this, languages_->Texts(), state_.eqPreset); }

void TAudioMainForm::ShowDeviceState(bool active) {
  state_.deviceActive = active;
  const DeviceStateDisplay shown = DeviceStateShown(active);
  ShowSkinEntry(L"Main", shown.deviceInEntry, L"DeviceInImage");
  ShowSkinEntry(L"Main", shown.deviceOutEntry, L"DeviceOutImage");
  if (auto* label = dynamic_cast<ui::TLabel*>(FindComponent(L"DeviceActiveLabel")))
    languages_->ApplyText(shown.labelText, *label, false);
}

void TAudioMainForm::SaveUserChoices(const std::wstring& languageName) {
  panel::SaveUserChoices(PerUserConfigPath(installFolderName_), languageName, skin_->SkinName());
}

}  // namespace panel
