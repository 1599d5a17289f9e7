// Which skinned controls the current page shows.
#pragma once

#include "panel/look/display_state.h"
#include "panel/look/skin_settings.h"
#include "ui/forms.h"

namespace panel {

// Every skinned control of `form` is shown when its entry (chosen as the
// skin is applied) names a picture and belongs to every page or to the
// state's page. The LED page's pictures count as page 6 only while that page
// is current and `ledPageMode` is 1 (the LED settings are a page of the
// window); otherwise they are tested against page 1 and the colour swatches
// are hidden. The device pictures are left to the device display.
void ApplyPageRule(ui::TForm& form, const SkinSettings& skin, const DisplayState& state, int ledPageMode);

}  // namespace panel
