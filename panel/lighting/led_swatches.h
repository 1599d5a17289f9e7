// The LED page's colour swatches: the seven palette swatches (tags 151 to
// 157), the breathe swatch (183) and the single-colour swatch (184), filled
// with the state's colours; a click selects one and lets the user pick its
// colour.
#pragma once

#include <array>

#include "panel/lighting/led_state.h"
#include "panel/look/skin_settings.h"
#include "panel/sound/sound_window.h"
#include "ui/graphic_controls.h"

namespace panel {

// The colour of each swatch, in kSwatchKeys order.
std::array<ui::TColor, kSwatchKeys.size()> LedSwatchColours(const LedState& state);
// Every swatch filled with its colour.
void FillLedSwatches(SoundWindow& window, const LedState& state);

// A click on `swatch`: it is outlined as the selected one and the colour
// dialog is shown; the chosen colour (not black, which the device cannot
// show) is stored, filled in and sent as the swatch's role wants.
void ChooseSwatchColour(SoundWindow& window, LedState& state, ui::TShape& swatch);

}  // namespace panel
