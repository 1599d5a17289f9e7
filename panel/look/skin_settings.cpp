#include "panel/look/skin_settings.h"

#include "base/number.h"
#include "common/config_reads.h"
#include "panel/look/entry_rules.h"
#include "panel/look/skin_keys.h"
#include "panel/look/split_items.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

// The loader's slots: six items of at most 127 characters each.
constexpr size_t kItemSlots = 6;
constexpr size_t kItemChars = 127;
constexpr size_t kFileNameChars = 63;
constexpr unsigned kValueChars = 255;

// The value's items as the loader's slots hold them: the surplus past the
// sixth item dropped, each item cut to its slot.
std::vector<std::wstring> SlotItems(const std::wstring& value) {
  std::vector<std::wstring> items = SplitItems(value);
  if (items.size() > kItemSlots) items.resize(kItemSlots);
  for (std::wstring& item : items) {
    if (item.size() > kItemChars) item.resize(kItemChars);
  }
  return items;
}

std::vector<std::wstring> ReadItems(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  return SlotItems(ReadConfigText(file, section, key, kValueChars));
}

// Item `index` converted leniently; false when it is missing or empty.
bool LenientItem(const std::vector<std::wstring>& items, size_t index, int& out) {
  if (index >= items.size() || items[index].empty()) return false;
  out = base::LeadingInt(items[index]);
  return true;
}

// Item `index` with the component library's strict conversion; a missing
// item converts as empty text and so raises too.
int StrictItem(const std::vector<std::wstring>& items, size_t index) {
  return ui::StrToInt(index < items.size() ? items[index] : std::wstring());
}

SliderTravel ReadSlider(const std::wstring& file, const wchar_t* section, const wchar_t* key, int topShift) {
  const std::vector<std::wstring> items = ReadItems(file, section, key);
  return {StrictItem(items, 0) + topShift, StrictItem(items, 1)};
}

SwatchGeometry ReadSwatch(const std::wstring& topFile, const wchar_t* key) {
  const std::vector<std::wstring> items = ReadItems(topFile, L"LED", key);
  SwatchGeometry swatch;
  if (items.empty() || items[0].empty()) return swatch;
  swatch.given = true;
  int* fields[] = {&swatch.left, &swatch.top, &swatch.width, &swatch.height, &swatch.shape};
  for (size_t i = 0; i < std::size(fields); ++i) LenientItem(items, i, *fields[i]);
  return swatch;
}

void ReadSpecialKeys(const SkinFolders& folders, bool oldVersion, SkinNumbers& numbers) {
  const std::wstring file = folders.SettingFile();
  const int shiftY = oldVersion ? kOldVersionShiftY : 0;
  const int shiftX = oldVersion ? kOldVersionShiftX : 0;
  numbers.eqSlider = ReadSlider(file, L"EQ", L"EQSlider", shiftY);
  numbers.micSlider = ReadSlider(file, L"Mic", L"MicSlider", shiftY);
  numbers.micProgressLength = StrictItem(ReadItems(file, L"Mic", L"MicProgressLength"), 0);
  const std::vector<std::wstring> center = ReadItems(file, L"Virtual7ch1", L"VirtualCenter");
  numbers.virtualCenterX = StrictItem(center, 0) + shiftX;
  numbers.virtualCenterY = StrictItem(center, 1) + shiftY;
  numbers.previousVirtualRadius = numbers.virtualRadius;
  numbers.virtualRadius = StrictItem(center, 2);
  numbers.encSlider = ReadSlider(file, L"ENC", L"ENCSlider", 0);
  numbers.bevelLine = ReadConfigInt(file, L"Main", L"BevelLine") != 0;
  numbers.bevelLine2 = ReadConfigInt(file, L"Main", L"BevelLine2") != 0;

  const std::wstring topFile = folders.TopSettingFile();
  numbers.ledPageMode = ReadConfigInt(topFile, L"LED", L"LEDPageMode");
  numbers.ledFastRightSide = ReadConfigInt(topFile, L"LED", L"LEDFastRightSide");
  for (size_t i = 0; i < kSwatchKeys.size(); ++i) numbers.swatches[i] = ReadSwatch(topFile, kSwatchKeys[i]);
}

}  // namespace

const SkinImageEntry& SkinSettings::Entry(std::wstring_view section, std::wstring_view key) const {
  static const SkinImageEntry kEmpty;
  const int index = FindSkinImageKey(section, key);
  return index < 0 || static_cast<size_t>(index) >= entries.size() ? kEmpty : entries[index];
}

SkinImageEntry ParseImageEntry(const std::wstring& value, int defaultPage, bool oldVersion) {
  const std::vector<std::wstring> items = SlotItems(value);
  SkinImageEntry entry;
  if (!items.empty()) entry.fileName = items[0].substr(0, kFileNameChars);
  entry.hasLeft = LenientItem(items, 1, entry.left);
  entry.hasTop = LenientItem(items, 2, entry.top);
  entry.hasWidth = LenientItem(items, 3, entry.width);
  entry.hasHeight = LenientItem(items, 4, entry.height);
  if (!LenientItem(items, 5, entry.page)) entry.page = defaultPage;
  ShiftForOldVersion(oldVersion, defaultPage, entry.hasLeft, entry.left, entry.hasTop, entry.top);
  return entry;
}

void LoadSkinSettings(const SkinFolders& folders, bool oldVersion, SkinSettings& skin) {
  const std::vector<SkinImageKey>& keys = SkinImageKeys();
  skin.entries.assign(keys.size(), SkinImageEntry{});
  const std::wstring file = folders.SettingFile();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::wstring value =
        ReadConfigText(file, keys[i].section.c_str(), keys[i].key.c_str(), kValueChars);
    skin.entries[i] = ParseImageEntry(value, keys[i].defaultPage, oldVersion);
  }
  ReadSpecialKeys(folders, oldVersion, skin.numbers);
}

}  // namespace panel
