/*
 * Puts the skin's pictures on the LED page's checks, sliders and bars. Everything goes through
 * ApplyEntry, which finds a control by name and applies the [LED] entry of the given key; the
 * other functions build these names from a stem and choose between Up and Down. The lighting state
 * is only read here.
 */
#include "panel/lighting/led_pictures.h"

#include <string>

#include "panel/look/skin_apply.h"

namespace panel {
namespace {

// In effect order, because ShowLedEffectPictures looks a stem up with effect - 1.
constexpr const wchar_t* kEffectStems[] = {L"ColorBreathe", L"ColorRainbow", L"ColorPulsating"};
constexpr wchar_t kOffCheck[] = L"ColorLEDOffCheck";
constexpr wchar_t kSingleCheck[] = L"ColorSingleCheck";

void ApplyEntry(SoundWindow& window, const std::wstring& control, const std::wstring& key, bool keepHidden) {
  auto* image = dynamic_cast<ui::TImage*>(window.Form().FindComponent(control));
  if (!image) return;
  // Noted before the entry is applied, since applying it can make the picture visible again.
  const bool hidden = !image->Visible();
  ApplySkinImage(window.Skin().Entry(L"LED", key), *image, window.SkinFolder());
  if (keepHidden && hidden) image->Hide();
}

}  // namespace

void ShowLedPicture(SoundWindow& window, std::wstring_view stem, bool down) {
  const std::wstring name(stem);
  ApplyEntry(window, name + L"Image", name + (down ? L"DownImage" : L"UpImage"), true);
}

void ShowLedEffectPictures(SoundWindow& window, int effectMode) {
  // With no effect chosen none of the numbers match, so all three go Up.
  for (int effect = kLedEffectBreathe; effect <= kLedEffectMultiBreathe; ++effect) {
    const std::wstring stem = kEffectStems[effect - 1];
    ShowLedPicture(window, stem + L"Check", effect == effectMode);
    ShowLedPicture(window, stem + L"Slider", effect == effectMode);
  }
}

void ShowLedChecks(SoundWindow& window, const LedState& state) {
  ShowLedPicture(window, kOffCheck, state.off == 1);
  ShowLedPicture(window, kSingleCheck, state.singleColor == 1);
  ShowLedEffectPictures(window, state.effectMode);
}

void ApplyLedUpPictures(SoundWindow& window) {
  for (const wchar_t* stem : kEffectStems) {
    const std::wstring name(stem);
    ApplyEntry(window, name + L"BarImage", name + L"BarImage", false);
    ApplyEntry(window, name + L"SliderImage", name + L"SliderUpImage", false);
    ApplyEntry(window, name + L"CheckImage", name + L"CheckUpImage", false);
  }
  for (const std::wstring& check : {std::wstring(kOffCheck), std::wstring(kSingleCheck)})
    ApplyEntry(window, check + L"Image", check + L"UpImage", false);
}

}  // namespace panel
