// The sound pages' numbers: the equalizer's packed preset block, its
// registers, slider positions and codes, and the 3D record and sliders.
#include <gtest/gtest.h>

#include "panel/sound/eq_record.h"
#include "panel/sound/sound_3d.h"

namespace panel {
namespace {

constexpr EqTravel kTravel{130, 120};

TEST(EqSlider, PositionsAndCodesMeetAtTheEndsAndTheMiddle) {
  const struct {
    int top;
    uint16_t code;
    int offset;  // where the code shows again
  } cases[] = {
      {130, 0x9FF, 0},   // top: the upper half stretched three times
      {190, 0x400, 60},  // middle: 0 dB
      {250, 0x200, 120}, // bottom
      {160, 0x6FF, 30},  // a quarter down: (1280 - 1024) * 3 + 1023
      {220, 0x300, 90},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqCodeAtSlider(c.top, kTravel), c.code) << c.top;
    EXPECT_EQ(EqSliderOffset(c.code, kTravel), c.offset) << c.code;
  }
  // The drag snaps to the code's row: one row below the top is still 0x9FF's neighbour.
  EXPECT_EQ(EqCodeAtSlider(131, kTravel), 0x9E7);
  EXPECT_EQ(EqSliderOffset(0x9E7, kTravel), 1);
}

TEST(EqBlock, PacksBandsAndFlagsAsTheEepromDoesAndBack) {
  EqRecord record;
  record.band = {0x123, 0x456, 0x789, 0xABC, 0xDEF};
  record.flagA = true;
  record.flagB = false;
  record.flagC = true;
  record.flagD = true;
  record.spare = 0x5A;
  record.lastPreset = true;
  const EqBlock block = PackEqBlock(record);
  const EqBlock expected = {0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB, 0xEF, 0xDD, 0, 0, 0, 0, 0, 0, 0x5A, 0xDA};
  EXPECT_EQ(block, expected);
  EXPECT_EQ(UnpackEqBlock(block.data()), record);

  record.lastPreset = false;
  EXPECT_EQ(PackEqBlock(record)[15], 0x5A) << "bit 7 of byte 15 is the last-preset mark alone";
}

TEST(EqRegisters, CarryTheFlagsInTheLastRegisterOnly) {
  EqRecord record;  // flat, flags A, B and C
  record.band[4] = 0x9FF;
  const auto values = EqRegisterValues(record);
  const std::array<uint8_t, 10> expected = {0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0xFF, 0xE9};
  EXPECT_EQ(values, expected);
}

TEST(ConfigImage, StartsWithTheDefaultBlockAndFourFlatPresetsFitBehindIt) {
  const ConfigImage image = DefaultConfigImage();
  EXPECT_EQ(image[0x1FF], 0xFF);
  const D3Record d3 = Read3DRecord(image);
  EXPECT_FALSE(d3.enable);
  EXPECT_TRUE(d3.fbm);
  EXPECT_EQ(d3.leftAlpha, 10);
  EXPECT_EQ(d3.leftBeta, 3);
  EXPECT_EQ(d3.rightAlpha, 10);
  EXPECT_EQ(d3.rightBeta, 3);
  EXPECT_EQ(EqPresetOffset(1), 0x100u);
  EXPECT_EQ(EqPresetOffset(4), 0x130u);
}

TEST(D3Record, StoringKeepsTheOtherBitsOfTheSwitchByte) {
  ConfigImage image = DefaultConfigImage();
  image[0xA1] = 0x15;
  D3Record record;
  record.enable = true;
  record.fbm = false;
  record.leftAlpha = 15;
  record.rightBeta = 0;
  Store3DRecord(record, image);
  EXPECT_EQ(image[0xA1], 0x95);
  EXPECT_EQ(image[0xE7], 0xF3);
  EXPECT_EQ(image[0xE8], 0xA0);
}

TEST(D3Slider, RowsGiveValuesFifteenToZero) {
  const struct {
    int top, value;
  } cases[] = {{105, 15}, {225, 0}, {165, 8}, {145, 10}, {215, 2}, {90, 15}, {240, 0}};
  for (const auto& c : cases) EXPECT_EQ(D3SliderValue(c.top, 120), c.value) << c.top;
  EXPECT_EQ(D3SliderTop(10, 120), 145);
  EXPECT_EQ(D3SliderTop(3, 120), 201);
}

}  // namespace
}  // namespace panel
