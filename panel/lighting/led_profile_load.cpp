// LoadLEDUI: a profile's [LED] keys into the lighting's state.
#include "common/config_reads.h"
#include "panel/lighting/led_page.h"
#include "panel/lighting/led_pictures.h"
#include "panel/lighting/led_swatches.h"
#include "ui/sysutils.h"

namespace panel {

// An absent or empty key keeps the state's value; each stored key shows at
// once, so a failing key leaves the page showing those before it.
void LedPage::LoadLEDUI(const std::wstring& profile) {
  for (const LedKey& key : LedKeys()) {
    const std::wstring text = ReadConfigText(profile, L"LED", key.name);
    if (text.empty()) continue;
    key.field(state_) = ui::StrToInt(text);
    if (key.shows == LedKeyShows::Checks) ShowLedChecks(window_, state_);
    if (key.shows == LedKeyShows::Swatch) FillLedSwatches(window_, state_);
  }
  if (window_.DeviceActive() && state_.pageMode == 1) thread_.Signal();
}

}  // namespace panel
