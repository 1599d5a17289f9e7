// SplitItems on arbitrary UTF-8 values.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz/scratch.h"
#include "panel/look/split_items.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring value = base::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::wstring> items = panel::SplitItems(value);
  if (value.empty()) {
    Check(items.empty());
    return 0;
  }
  // A value without quotes splits at every comma and nowhere else.
  if (value.find(L'"') == std::wstring::npos) {
    std::wstring joined;
    for (size_t i = 0; i < items.size(); ++i) joined += (i ? L"," : L"") + items[i];
    Check(joined == value);
    return 0;
  }
  // Quoted items only ever lose characters: no item is longer than the value,
  // and there is at most one item per comma plus one.
  size_t commas = 0;
  for (wchar_t c : value) commas += c == L',';
  Check(!items.empty() && items.size() <= commas + 1);
  for (const std::wstring& item : items) Check(item.size() <= value.size());
  return 0;
}
