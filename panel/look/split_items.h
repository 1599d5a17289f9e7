// The items of a skin, language or profile value: the comma is the only
// delimiter; an item that begins with a double quote runs to the matching
// closing quote (a doubled quote inside stands for one) and may hold commas;
// what follows that quote up to the next comma is dropped; any other item
// runs to the next comma. Spaces stay part of the items. An
// empty value has no items; a value ending in a comma has an empty last item.
#pragma once

#include <string>
#include <vector>

namespace panel {

std::vector<std::wstring> SplitItems(const std::wstring& value);

}  // namespace panel
