#include "panel/look/split_items.h"

namespace panel {
namespace {

// Reads the quoted item that starts at `i` (on its opening quote) into
// `item`; returns where the item's text ends (its closing quote, passed).
size_t ReadQuoted(const std::wstring& value, size_t i, std::wstring& item) {
  for (++i; i < value.size(); ++i) {
    if (value[i] != L'"') {
      item += value[i];
    } else if (i + 1 < value.size() && value[i + 1] == L'"') {
      item += value[++i];
    } else {
      return i + 1;
    }
  }
  return i;
}

}  // namespace

std::vector<std::wstring> SplitItems(const std::wstring& value) {
  std::vector<std::wstring> items;
  if (value.empty()) return items;
  for (size_t i = 0;;) {
    std::wstring item;
    if (value[i] == L'"') {
      // The item ends at its closing quote; what follows it up to the comma is dropped.
      for (i = ReadQuoted(value, i, item); i < value.size() && value[i] != L','; ++i) {
      }
    } else {
      while (i < value.size() && value[i] != L',') item += value[i++];
    }
    items.push_back(std::move(item));
    if (i >= value.size()) return items;
    if (++i == value.size()) {  // a final comma: one more, empty item
      items.emplace_back();
      return items;
    }
  }
}

}  // namespace panel
