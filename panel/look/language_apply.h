// Putting the language texts on the main window: one entry on one control,
// every entry by the window's state, the row of page labels, the numbers
// and preset name some labels show, the menu captions, and the page rule
// for the labels.
#pragma once

#include "panel/look/display_state.h"
#include "panel/look/language_texts.h"
#include "ui/controls.h"
#include "ui/forms.h"

namespace panel {

// The factor a text's point size is multiplied by, so that the pixel layout
// of the language files holds at the screen's density: 1.0, 0.8 and 0.6664
// at 96, 120 and 144 pixels per inch on Windows Vista and later (OS class 6),
// 0.9, 0.72 and 0.6664 before. Other densities keep the text's pixel size of
// 96 per inch: 96 / ppi, times 0.9 before Vista.
double ScreenFactor(int pixelsPerInch, int osClass);

// `points` times `screenFactor`, rounded to the nearest integer, halves to even.
int ScaledFontSize(int points, double screenFactor);

// Shows `entry` on a label or standard control (other controls are left
// alone): hidden when its text is empty or "(null)", otherwise shown with
// the text; then the up or down colour, font name and size (the entry's,
// else the global ones) and the position and size it gives.
void ApplyLanguageText(const LanguageTextEntry& entry, const GlobalFont& global, double screenFactor,
                       ui::TControl& control, bool down);

// Every entry of the table on its control of `form` (controls the form does
// not have are skipped), in its down colour while the table's condition
// holds in `state`; then the page-label row when Bevel2 is shown, the
// selected preset's name on SXLabel, the gain and ENC level numbers, and the
// captions of the Language, Skin, Plugin and Close menus.
void ApplyLanguageTexts(ui::TForm& form, const LanguageTexts& texts, const DisplayState& state,
                        double screenFactor);

// The name of preset 1 to 4 on SXLabel; a preset without a name of its
// own leaves the label's text.
void ShowPresetName(ui::TForm& form, const LanguageTexts& texts, int preset);

// Lays the page labels and the separator lines out in one row: each line at
// the right edge of the label before it and at Bevel2's top, each label 5
// pixels after its line (10 before PageENCLabel). Nothing moves unless all
// of them are on the form.
void LayOutPageLabelRow(ui::TForm& form);

// The page rule for the labels: each one the table captions is shown when
// its entry's text names something and its page is 0 or `page`. The LED
// page's labels are tested against page 6 only while that is the page and
// the LED settings are a page of the window (`ledSettingsArePage`), else
// against page 1.
void ShowLanguageLabelsOnPage(ui::TForm& form, const LanguageTexts& texts, const DisplayState& state,
                              int page, bool ledSettingsArePage);

}  // namespace panel
