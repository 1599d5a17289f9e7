// The 72xx chip model on its own: the HID command protocol, GPIO, the ENC
// button, the EEPROM's factory equalizer, the lighting controller and the
// state that is kept between daemon runs.
#include "machine/chip/chip.h"

#include <gtest/gtest.h>

namespace kvchip {
namespace {

Report Command(uint8_t byte2, uint8_t byte3, uint8_t byte4, size_t length = 65) {
  Report report(length, 0);
  report[1] = 0x60;
  report[2] = byte2;
  report[3] = byte3;
  if (length > 4) report[4] = byte4;
  return report;
}

TEST(ChipTest, AddressThenWriteThenReadBack) {
  Chip chip;
  chip.OutputReport(Command(0x22, 0x01, 0x10));
  EXPECT_EQ(chip.InputReport(65)[2], 0x00);  // the equalizer's low byte at power-on
  chip.OutputReport(Command(0xA5, 0x01, 0x20));
  EXPECT_EQ(chip.Register(0x0122), 0xA5);
  chip.OutputReport(Command(0x22, 0x01, 0x10));
  const Report answer = chip.InputReport(65);
  ASSERT_EQ(answer.size(), 65u);
  EXPECT_EQ(answer[2], 0xA5);
  EXPECT_EQ(chip.WrittenRegisters(), (std::map<uint16_t, uint8_t>{{0x0122, 0xA5}}));
  chip.OutputReport(Report(65, 0));  // clear
  EXPECT_EQ(chip.InputReport(65), Report(65, 0));
}

TEST(ChipTest, ShortAndUnknownReportsChangeNothing) {
  Chip chip;
  chip.OutputReport(Command(0x22, 0x01, 0x10, 4));  // byte 4 does not fit
  chip.OutputReport(Command(0x77, 0x01, 0x20, 4));
  Report vendor(65, 0);
  vendor[1] = 0x5A;
  vendor[4] = 0x20;
  chip.OutputReport(vendor);
  EXPECT_TRUE(chip.WrittenRegisters().empty());
  EXPECT_EQ(chip.InputReport(4), Report(4, 0));
}

TEST(ChipTest, GpioWriteAndReadUseTheTenPinLayout) {
  Chip chip;
  chip.OutputReport(Command(0x09, 0xFF, 0x3E));  // pins 0, 3 and 9
  EXPECT_EQ(chip.GpioOutputs(), 0x209);
  chip.OutputReport(Command(0, 0, 0x30));
  const Report answer = chip.InputReport(65);
  EXPECT_EQ(answer[2], 0x09);
  EXPECT_EQ(answer[3], 0x02);
}

TEST(ChipTest, EncButtonPullsInputPinsLowAndQueuesReports) {
  Chip chip;
  chip.SetGpioOutputs(0x001);
  chip.SetGpioDirection(9, true);
  EXPECT_EQ(chip.GpioLevels(), 0x201);  // an idle input reads high
  chip.SetEncButton(true);
  chip.SetEncButton(true);  // no change, no report
  EXPECT_EQ(chip.GpioLevels(), 0x001);
  chip.SetEncButton(false);
  const auto pressed = chip.TakeButtonReport();
  const auto released = chip.TakeButtonReport();
  ASSERT_TRUE(pressed && released);
  EXPECT_EQ(*pressed, (std::array<uint8_t, 5>{0, 0x01, 0x01, 0x00, 1}));
  EXPECT_EQ(*released, (std::array<uint8_t, 5>{0, 0x01, 0x01, 0x02, 0}));
  EXPECT_FALSE(chip.TakeButtonReport());
}

TEST(ChipTest, EepromCarriesTheFactoryEqualizerInBankZero) {
  const Eeprom eeprom;
  EXPECT_EQ(eeprom.Read(0x50, 0x8D), 0x01);  // valid
  EXPECT_EQ(eeprom.Read(0x50, 0x8E), 0x10);  // bank 0
  uint8_t bank[8];
  for (int i = 0; i < 8; ++i) bank[i] = *eeprom.Read(0x51, static_cast<uint8_t>(i));
  const int codes[5] = {bank[0] | (bank[1] & 0x0F) << 8, bank[1] >> 4 | bank[2] << 4,
                        bank[3] | (bank[4] & 0x0F) << 8, bank[4] >> 4 | bank[5] << 4,
                        bank[6] | (bank[7] & 0x0F) << 8};
  EXPECT_EQ(std::vector<int>(codes, codes + 5), (std::vector<int>{0x500, 0x480, 0x400, 0x380, 0x300}));
  EXPECT_EQ(bank[7] & 0x80, 0);  // equalizer on
  EXPECT_FALSE(eeprom.Read(0x52, 0));
}

TEST(ChipTest, LedControllerRefusesValuesOutOfRange) {
  LedController leds;
  EXPECT_FALSE(leds.SetMode(LedController::kModeCount));
  EXPECT_FALSE(leds.SetBrightness(101));
  EXPECT_FALSE(leds.SetSpeed(11));
  EXPECT_FALSE(leds.SetPaletteColor(7, 0));
  EXPECT_FALSE(leds.SetLedColor(2, 0));
  EXPECT_FALSE(leds.SetLedColor(0, 0x1000000));
  EXPECT_TRUE(leds.SetLedColor(1, 0x123456));
  LedController copy;
  ASSERT_TRUE(copy.Restore(leds.Describe()));
  EXPECT_EQ(copy.LedColor(1), 0x123456u);
  EXPECT_FALSE(copy.Restore("mode 9 speed 1 brightness 1 palette"));
}

TEST(ChipTest, StateSurvivesSaveAndRestoreButNotGarbage) {
  Chip chip;
  chip.WriteRegister(0x0120, 0x34);
  chip.SetGpioOutputs(0x3FF);
  chip.SetGpioDirection(4, true);
  chip.Leds().SetMode(3);
  chip.SetEncButton(true);
  chip.I2cEeprom().Write(0x51, 0x07, 0x80);
  Chip restored;
  restored.I2cEeprom() = chip.I2cEeprom();
  ASSERT_TRUE(restored.RestoreState(chip.SaveState()));
  EXPECT_EQ(restored.SaveState(), chip.SaveState());
  EXPECT_EQ(restored.Register(0x0120), 0x34);
  EXPECT_TRUE(restored.EncButtonPressed());
  EXPECT_EQ(restored.GpioLevels(), 0x3EF);  // the held button keeps input pin 4 low
  EXPECT_EQ(restored.I2cEeprom().Read(0x51, 0x07), 0x80);
  for (const char* bad : {"register 12345 00\n", "gpio 800 000\n", "led mode x\n", "bogus\n"}) {
    Chip target;
    target.WriteRegister(0x0001, 0x01);
    EXPECT_FALSE(target.RestoreState(bad)) << bad;
    EXPECT_EQ(target.Register(0x0001), 0x01) << "a refused text changes nothing";
  }
}

}  // namespace
}  // namespace kvchip
