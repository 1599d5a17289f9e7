/*
 * Runs tables of good and bad text through the parsers for speaker positions and equalizer
 * presets. Both return an optional: one bad field empties the whole result, so a caller never gets
 * half a position or preset.
 */
#include "panel/sound/profile_fields.h"

#include <gtest/gtest.h>

#include <climits>

namespace panel {
namespace {

// Decimal and prefixed hex give the same result: 0x78,0X2D is 120,45. A minus sign is accepted
// before decimal digits, and the limits are exactly those of an int.
TEST(ProfileFieldsTest, SpeakerPositionTakesTwoWholeNumbersOnly) {
  const struct {
    const wchar_t* value;
    std::optional<IconPosition> position;
  } cases[] = {
      {L"120,45", IconPosition{120, 45}},
      {L"0x78,0X2D", IconPosition{120, 45}},
      {L"-8,0", IconPosition{-8, 0}},
      {L"2147483647,-2147483648", IconPosition{INT_MAX, INT_MIN}},
      {L"120", std::nullopt},
      {L"1,2,3", std::nullopt},
      {L"12a,4", std::nullopt},
      {L",4", std::nullopt},
      {L" 1,2", std::nullopt},  // blanks are no digits
      {L"+1,2", std::nullopt},
      {L"0x-5,2", std::nullopt},   // a sign after the prefix
      {L"0x0x5,2", std::nullopt},  // a second prefix
      {L"0x,2", std::nullopt},
      {L"2147483648,0", std::nullopt},  // beyond an int
      {L"99999999999,0", std::nullopt},
      {L"0xFFFFFFFFF,0", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SpeakerPosition(c.value), c.position) << testing::PrintToString(c.value);
}

// Band codes run from 0 to 0xFFFF, so 0x10000 is the first one refused. Fields after the sixth are
// ignored, and five are too few.
TEST(ProfileFieldsTest, EqPresetNeedsSixNumbersAndBandCodesInRange) {
  const struct {
    std::vector<std::wstring> fields;
    bool accepted;
  } cases[] = {
      {{L"0x400", L"0x400", L"0x400", L"0x400", L"0x400", L"1"}, true},
      {{L"0", L"0xFFFF", L"1", L"2", L"3", L"0", L"extra"}, true},
      {{L"0x400", L"0x400", L"0x400", L"0x400", L"0x400"}, false},
      {{L"0x400", L"0x400", L"0x400", L"0x400", L"0x10000", L"1"}, false},
      {{L"-1", L"0x400", L"0x400", L"0x400", L"0x400", L"1"}, false},
      {{L"0x400", L"0x400", L"bass", L"0x400", L"0x400", L"1"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqPresetNumbers(c.fields).has_value(), c.accepted) << testing::PrintToString(c.fields);
  }
}

}  // namespace
}  // namespace panel
