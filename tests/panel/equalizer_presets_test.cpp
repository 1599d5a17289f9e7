// The equalizer's presets in the configuration image and on the chip: the
// last-preset mark of S4, loading a preset (a flat one writes nothing, and
// nothing is written while the panel is out of step with the device), the
// texts a profile gives a preset, and the equalizer bit of register 0x100.
#include <gtest/gtest.h>

#include "tests/panel/sound_page_fixture.h"

namespace test {
namespace {

using panel::EqPresetOffset;

using EqualizerPresetsTest = SoundPageTest;

TEST_F(EqualizerPresetsTest, OnlyS4CarriesTheLastPresetMark) {
  for (int slot = 0; slot < 4; ++slot) equalizer.StoreEqPreset(slot);
  for (int preset = 1; preset <= 4; ++preset)
    EXPECT_EQ(image[EqPresetOffset(preset) + 15] & 0x80, preset == 4 ? 0x80 : 0) << "S" << preset;
}

TEST_F(EqualizerPresetsTest, LoadingAPresetWritesItsTenRegistersUnlessFlatOrOutOfStep) {
  window.sync = false;
  equalizer.ApplyEqPresetText({L"0x700", L"0x580", L"0x400", L"0x3C0", L"0x480", L"1"}, 1, 0);
  EXPECT_EQ(equalizer.LoadEqPreset(2), 0);
  EXPECT_NE(DumpLine("equalizer").find("bands 0x400 0x400"), std::string::npos) << "out of step: nothing sent";
  EXPECT_EQ(equalizer.LoadEqPreset(1), 5) << "S1 is flat";
  EXPECT_TRUE(equalizer.Flat());

  window.sync = true;
  EXPECT_EQ(equalizer.LoadEqPreset(2), 0);
  EXPECT_NE(DumpLine("equalizer").find("bands 0x700 0x580 0x400 0x3C0 0x480, flags 0xE"), std::string::npos)
      << DumpLine("equalizer");
}

// A profile's text that is no six numbers leaves the preset and the switch
// as they were.
TEST_F(EqualizerPresetsTest, TextThatIsNoPresetChangesNothing) {
  equalizer.ApplyEqPresetText({L"0x500", L"0x400", L"0x400", L"0x400", L"0x400", L"0"}, 2, 0);
  const panel::ConfigImage before = image;
  const std::vector<std::vector<std::wstring>> texts = {
      {},
      {L"0x600", L"loud", L"0x400", L"0x400", L"0x400", L"1"},
      {L"0x600", L"0x400", L"0x400", L"0x400", L"0x400"},
      {L"0x600", L"0x400", L"0x400", L"0x400", L"0x400", L""},
      {L"-1", L"0x400", L"0x400", L"0x400", L"0x400", L"1"},
      {L"0x10000", L"0x400", L"0x400", L"0x400", L"0x400", L"1"},
  };
  for (const auto& fields : texts) {
    equalizer.ApplyEqPresetText(fields, 2, 0);
    EXPECT_EQ(image, before) << fields.size() << " fields";
    EXPECT_FALSE(equalizer.Enabled());
  }
}

TEST_F(EqualizerPresetsTest, TheEnableRegisterCarriesTheSwitchAndTheBands) {
  equalizer.ApplyEqPresetText({L"0x9FF", L"0x400", L"0x400", L"0x400", L"0x200", L"1"}, 0, 0);
  EXPECT_EQ(equalizer.WriteEqEnableRegister(true), 0);
  EXPECT_EQ(DumpLine("equalizer"), "equalizer on, bands 0x9FF 0x400 0x400 0x400 0x200, flags 0xE");
  EXPECT_EQ(equalizer.WriteEqEnableRegister(false), 0);
  EXPECT_EQ(DumpLine("equalizer").substr(0, 14), "equalizer off,");
  Unplug();
  EXPECT_EQ(equalizer.WriteEqEnableRegister(true), 1) << "no device to open";
}

}  // namespace
}  // namespace test
