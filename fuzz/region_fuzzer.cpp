// A skin's window region file on arbitrary bytes, applied to a window.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "fuzz/scratch.h"
#include "panel/look/skin_apply.h"
#include "platform/files.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/region.h"
#include "ui/sysutils.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring file = platform::WindowsPathOf(fuzz::WriteScratchFile("MainForm_Frame.rgn", bytes));
  // Both statics are built on the first input and kept for later ones. The clock comes first
  // because the application is constructed from it; the form is new for each input.
  static base::ManualClock clock{1000};
  static ui::TApplication app{clock};
  ui::TForm form(&app);

  // Parsing the same bytes directly gives the expected outcome: applying the file must succeed
  // exactly when this holds a region, and throw EFOpenError otherwise.
  const std::optional<ui::TRegion> region = ui::RegionFromData(data, size);
  try {
    panel::ApplyWindowRegion(form, file);
    Check(region.has_value());
  } catch (const ui::EFOpenError&) {
    Check(!region.has_value());
    // Leaving here keeps the dereference of region below from running on an empty optional.
    return 0;
  }
  // What a region file holds survives being written out and read back.
  const std::vector<uint8_t> written = ui::RegionToData(*region);
  const std::optional<ui::TRegion> again = ui::RegionFromData(written.data(), written.size());
  Check(again && again->rects == region->rects && again->bounds == region->bounds);
  for (const ui::TRect& rect : region->rects) region->Contains({rect.Left, rect.Top});
  return 0;
}
