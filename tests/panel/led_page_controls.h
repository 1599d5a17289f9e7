// The LED page's controls on a bare test form: the three speed bars with
// their slider pictures, the five check pictures, the nine colour swatches
// (with the tags the form file gives them) and the colour dialog.
#pragma once

#include "ui/forms.h"

namespace test {

// The bars lie 220 wide at 440, the slider pictures 16 wide on them.
inline constexpr int kLedBarLeft = 440;
inline constexpr int kLedBarWidth = 220;
inline constexpr int kLedSliderWidth = 16;

void AddLedPageControls(ui::TForm& form);

}  // namespace test
