// The equalizer a headset keeps in its EEPROM, read into preset S1 when it
// becomes active: the bank its selector names, the valid flag, the flag
// byte's switches, the codes halved toward 0 dB, and the busy device whose
// answers come late.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/panel/sound_page_fixture.h"

namespace test {
namespace {

using panel::EqRecord;

std::string HexByte(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// The EEPROM's bank: five codes and a flag byte 0x7F (flag A clear: the
// equalizer on; bit 4: 3D on), as the chip stores a preset block.
EqRecord StoredRecord() {
  EqRecord stored;
  stored.band = {0x600, 0x200, 0x800, 0x400, 0xFC0};
  stored.flagA = false;
  stored.flagB = stored.flagC = stored.flagD = true;
  return stored;
}

class EqualizerEepromTest : public SoundPageTest {
 protected:
  void SeedBank(int bank, const EqRecord& record) {
    const panel::EqBlock block = panel::PackEqBlock(record);
    std::vector<std::string> args = {"eeprom", "0x51:" + HexByte(16 * bank)};
    for (int i = 0; i < 8; ++i) args.push_back(HexByte(block[i]));
    Device(args);
  }
  void SeedControl(int valid, int selector) {
    Device({"eeprom", "0x50:0x8D", HexByte(valid), HexByte(selector)});
  }
  std::array<uint16_t, panel::kEqBands> S1() const {
    return panel::UnpackEqBlock(panel::EqPresetOffset(1), image).band;
  }
};

TEST_F(EqualizerEepromTest, TheSelectedBankBecomesS1HalfwayToZeroDecibels) {
  const std::array<uint16_t, 5> halved = {0x500, 0x300, 0x600, 0x400, 0x9E0};
  const struct {
    const char* what;
    int selector;
    int bank;  // where the equalizer is stored
  } cases[] = {
      {"bank 0", 0x10, 0},
      {"bank 2", 0x12, 2},
      {"an unknown selector falls back to bank 0", 0x14, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    equalizer.InitEqDefaults();
    SeedControl(0x01, c.selector);
    SeedBank(c.bank, StoredRecord());
    EXPECT_EQ(equalizer.ReadEqFromEeprom(), 0);
    EXPECT_EQ(S1(), halved);
    EXPECT_TRUE(equalizer.Enabled()) << "flag byte 0x7F: bit 7 clear";
    EXPECT_TRUE(equalizer.Eeprom3D()) << "flag byte 0x7F: bit 4 set";
    EXPECT_EQ(DumpLine("equalizer"), "equalizer on, bands 0x500 0x300 0x600 0x400 0x9E0, flags 0xE");
  }
}

TEST_F(EqualizerEepromTest, NothingStoredOrNotValidLeavesTheBandsFlat) {
  SeedControl(0x01, 0x10);
  EqRecord erased = StoredRecord();
  erased.band[4] = 0xF00 | 0xFF;
  erased.flagA = erased.flagB = erased.flagC = erased.flagD = true;  // flag byte 0xFF
  SeedBank(0, erased);
  EXPECT_EQ(equalizer.ReadEqFromEeprom(), 2);
  EXPECT_TRUE(equalizer.Flat());
  EXPECT_FALSE(equalizer.Enabled()) << "nothing stored: the switch stays";

  SeedControl(0x00, 0x10);
  SeedBank(0, StoredRecord());
  EXPECT_EQ(equalizer.ReadEqFromEeprom(), 0);
  EXPECT_EQ(S1(), (std::array<uint16_t, 5>{0x400, 0x400, 0x400, 0x400, 0x400})) << "not valid: 0 dB";
  EXPECT_TRUE(equalizer.Flat());
  EXPECT_TRUE(equalizer.Enabled()) << "the flag byte's switch still counts";
  EXPECT_EQ(DumpLine("equalizer").substr(0, 13), "equalizer off") << "a flat equalizer is switched off";
}

// A headset that answers its first question busy: the valid flag's read is
// tried once more but not believed, so the bands stay at 0 dB.
TEST_F(EqualizerEepromTest, ABusyFirstAnswerLeavesTheStoredBandsUnread) {
  SeedControl(0x01, 0x10);
  SeedBank(0, StoredRecord());
  Device({"fault", "answer-after", "1"});
  EXPECT_EQ(equalizer.ReadEqFromEeprom(), 0);
  EXPECT_EQ(S1(), (std::array<uint16_t, 5>{0x400, 0x400, 0x400, 0x400, 0x400}));
  EXPECT_EQ(DumpLine("fault answer-after"), "") << "the fault was used up";
  EXPECT_EQ(equalizer.ReadEqFromEeprom(), 0);
  EXPECT_EQ(S1()[0], 0x500) << "answered at once: read";
}

}  // namespace
}  // namespace test
