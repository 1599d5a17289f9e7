// Putting the skin on the main window: each image control gets the entry the
// window's state selects, the window gets its shape, the separator lines and
// the LED colour swatches their skin's settings.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "panel/look/display_state.h"
#include "panel/look/skin_settings.h"
#include "ui/forms.h"
#include "ui/graphic_controls.h"

namespace panel {

// Shows the entry's picture at the entry's place, or hides the control when
// the entry names no file. A left or top that is given moves the control; a
// given width or height sizes it; with neither the control takes its
// picture's size. A picture that cannot be loaded raises the component
// library's file or graphic error.
void ApplySkinImage(const SkinImageEntry& entry, ui::TImage& image, const SkinFolders& folders);

// The main window's image controls the skin drives (each once, in the key
// table's order), without those whose owners apply them: the device
// pictures, the Effect page's second set, the LED page and the About logo.
const std::vector<std::wstring>& SkinnedControls();

// The entry `control` shows in `state`: a push button's Down entry while its
// switch is on (or its page is current), else its Up entry; the alpha and
// beta links by mode, the effect picture by effect, the left picture by page
// (empty on the pages without one), the level bar with no width. An empty
// entry for a control no key drives.
SkinImageEntry ChooseSkinEntry(const SkinSettings& skin, std::wstring_view control,
                               const DisplayState& state);

// Every skinned control of `form` gets its chosen entry; then the window
// takes its shape from the skin's MainForm_Frame.rgn when `regionCut`, else
// the size of its MainFormImage picture.
void ApplySkin(ui::TForm& form, const SkinSettings& skin, const DisplayState& state,
               const SkinFolders& folders, bool regionCut);

// Gives `form` the region stored in `path` and sizes it: the region's
// bounding right and bottom, then the MainFormImage picture's size. A file
// that cannot be read or is no rectangle region raises ui::EFOpenError.
void ApplyWindowRegion(ui::TForm& form, const std::wstring& path);

// Bevel2 to Bevel4 shown by BevelLine, Bevel5 to Bevel7 by BevelLine2.
void ApplyBevelLines(ui::TForm& form, const SkinNumbers& numbers);

// The swatches whose skin value gives a place: moved and sized there, given
// the skin's outline, a black pen and the fill of their slot's LED colour.
void PlaceSwatches(ui::TForm& form, const SkinNumbers& numbers,
                   const std::array<ui::TColor, kSwatchKeys.size()>& slotColours);

}  // namespace panel
