// The LED page's pictures from the skin's [LED] entries: the five checks
// and the three sliders Up or Down, the bars, and the checks as the state
// chooses them.
#pragma once

#include <string_view>

#include "panel/lighting/led_state.h"
#include "panel/sound/sound_window.h"

namespace panel {

// The check or slider named stem + "Image" with its stem + "UpImage" or
// stem + "DownImage" entry; a picture the page rule hid stays hidden.
void ShowLedPicture(SoundWindow& window, std::wstring_view stem, bool down);
// The effect checks and their sliders: the chosen effect's Down, the others Up.
void ShowLedEffectPictures(SoundWindow& window, int effectMode);
// The off, single and effect checks (and sliders) at the state.
void ShowLedChecks(SoundWindow& window, const LedState& state);
// Every picture of the page with its Up entry (the bars with theirs), shown.
void ApplyLedUpPictures(SoundWindow& window);

}  // namespace panel
