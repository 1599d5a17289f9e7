#include "panel/sound/profile_fields.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "panel/look/split_items.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

// A whole decimal (with an optional minus) or "0x" hexadecimal number that
// fits an int, nothing else: no blanks, no plus and no second prefix, which
// wcstol alone would take.
std::optional<int> ProfileNumber(const std::wstring& item) {
  const bool hex = item.size() > 2 && item[0] == L'0' && (item[1] == L'x' || item[1] == L'X');
  const size_t first = hex ? 2 : (!item.empty() && item[0] == L'-' ? 1 : 0);
  const auto digit = [hex](wchar_t c) { return hex ? std::iswxdigit(c) != 0 : std::iswdigit(c) != 0; };
  if (first == item.size() || !std::all_of(item.begin() + first, item.end(), digit)) return std::nullopt;
  errno = 0;
  const long value = std::wcstol(item.c_str() + (hex ? 2 : 0), nullptr, hex ? 16 : 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<std::array<int, kEqPresetFields>> EqPresetNumbers(const std::vector<std::wstring>& fields) {
  if (fields.size() < kEqPresetFields) return std::nullopt;
  std::array<int, kEqPresetFields> numbers{};
  try {
    for (int i = 0; i < kEqPresetFields; ++i) numbers[i] = ui::StrToInt(fields[i]);
  } catch (const ui::EConvertError&) {
    return std::nullopt;
  }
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
