/*
 * Turns text from a profile into numbers and rejects the whole group when one part does not
 * convert, so the caller gets a complete set or nothing.
 */
#include "panel/sound/profile_fields.h"

#include "panel/look/split_items.h"
#include "panel/profile/profile_number.h"
#include "ui/sysutils.h"

namespace panel {

std::optional<std::array<int, kEqPresetFields>> EqPresetNumbers(const std::vector<std::wstring>& fields) {
  // A longer list passes and its surplus fields are ignored.
  if (fields.size() < kEqPresetFields) return std::nullopt;
  std::array<int, kEqPresetFields> numbers{};
  try {
    for (int i = 0; i < kEqPresetFields; ++i) numbers[i] = ui::StrToInt(fields[i]);
  } catch (const ui::EConvertError&) {
    return std::nullopt;
  }
  // The range applies to the bands alone; the last number, the switch, passes with whatever value
  // it was converted to.
  for (int i = 0; i < kEqBands; ++i)
    if (numbers[i] < 0 || numbers[i] > 0xFFFF) return std::nullopt;
  return numbers;
}

std::optional<IconPosition> SpeakerPosition(const std::wstring& value) {
  const std::vector<std::wstring> items = SplitItems(value);
  if (items.size() != 2) return std::nullopt;
  const std::optional<int> left = ProfileNumber(items[0]);
  const std::optional<int> top = ProfileNumber(items[1]);
  if (!left || !top) return std::nullopt;
  return IconPosition{*left, *top};
}

}  // namespace panel
