#include "panel/look/skin_pages.h"

#include <set>

#include "panel/look/entry_rules.h"
#include "panel/look/skin_apply.h"
#include "panel/look/skin_keys.h"

namespace panel {
namespace {

// The controls of a section's keys that applying the skin leaves to their
// owners but the page switch shows and hides: the Effect page's second set,
// the LED page's pictures.
std::vector<std::wstring> OwnerAppliedControlsOf(const wchar_t* section) {
  const std::vector<std::wstring>& skinned = SkinnedControls();
  std::vector<std::wstring> controls;
  std::set<std::wstring> seen(skinned.begin(), skinned.end());
  for (const SkinImageKey& key : SkinImageKeys()) {
    if (key.section == section && seen.insert(key.control).second) controls.push_back(key.control);
  }
  return controls;
}

void ShowByEntry(ui::TForm& form, const SkinSettings& skin, const DisplayState& state,
                 const std::wstring& control, int page) {
  auto* image = dynamic_cast<ui::TImage*>(form.FindComponent(control));
  if (!image) return;
  const SkinImageEntry entry = ChooseSkinEntry(skin, control, state);
  image->SetVisible(IsShownOnPage(entry.fileName, entry.page, page));
}

}  // namespace

void ApplyPageRule(ui::TForm& form, const SkinSettings& skin, const DisplayState& state, int ledPageMode) {
  static const std::vector<std::wstring> effectSecondSet = OwnerAppliedControlsOf(L"Effect");
  static const std::vector<std::wstring> ledControls = OwnerAppliedControlsOf(L"LED");

  for (const std::wstring& control : SkinnedControls()) ShowByEntry(form, skin, state, control, state.page);
  for (const std::wstring& control : effectSecondSet) ShowByEntry(form, skin, state, control, state.page);

  const bool ledPageShown = state.page == kLedPage && ledPageMode == 1;
  const int ledTestPage = ledPageShown ? kLedPage : kEqualizerPage;
  for (const std::wstring& control : ledControls) ShowByEntry(form, skin, state, control, ledTestPage);
  for (const wchar_t* swatch : kSwatchKeys) {
    if (auto* shape = dynamic_cast<ui::TControl*>(form.FindComponent(swatch)))
      shape->SetVisible(ledPageShown);
  }
}

}  // namespace panel
