/*
 * Selecting an effect records it, redraws the buttons and the picture, then gives the filter
 * driver the mode followed by the enable call.
 */
#include "panel/sound/sound_field.h"

#include "panel/core/direct_device.h"

namespace panel {
namespace {

// By tag; the buttons of tags 18 and 20 carry each other's names.
constexpr const wchar_t* kButtons[] = {L"EffectButtonNonImage", L"EffectButtonTheaterImage",
                                       L"EffectButtonStoneGalleryImage", L"EffectButtonLivingroomImage",
                                       L"EffectButtonBathroomImage"};
constexpr int kEffects = 5;

}  // namespace

void SoundField::ShowEffect(int effect) {
  const bool known = effect >= 1 && effect <= kEffects;
  window_.Shown().effect = known ? effect : 0;
  for (const wchar_t* button : kButtons) window_.ShowSwitch(button);
  if (known) window_.ShowSwitch(L"EffectPicImage");
}

void SoundField::SelectEffect(int effect) {
  current_ = effect;
  ShowEffect(effect);
  // Effects count from 1 and the driver's modes from 0, so effect 5 goes out as mode 4; `effect`
  // must be at least 1.
  SetFilterEffectMode(static_cast<DWORD>(effect - 1));
  SetFilterEffectEnable(1);
}

}  // namespace panel
