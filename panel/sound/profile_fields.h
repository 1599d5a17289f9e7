// The numbers of a profile's sound values: an equalizer preset's fields and
// a speaker icon's position, each as the panel accepts them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "panel/sound/eq_record.h"
#include "panel/sound/virtual71_geometry.h"

namespace panel {

inline constexpr int kEqPresetFields = kEqBands + 1;

// The five band codes and the switch as numbers; nothing when a field is
// missing or no number, or a band code lies outside 0 to 0xFFFF.
std::optional<std::array<int, kEqPresetFields>> EqPresetNumbers(const std::vector<std::wstring>& fields);

// "left,top", each a number as ProfileNumber takes it; anything else gives
// no position.
std::optional<IconPosition> SpeakerPosition(const std::wstring& value);

}  // namespace panel
