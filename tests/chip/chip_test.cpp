// The 72xx chip model on its own: the HID command protocol, each handle's
// own channel to it, GPIO, the ENC button, the EEPROM's factory equalizer,
// the lighting controller and the state that is kept between daemon runs.
#include "machine/chip/chip.h"

#include <gtest/gtest.h>

#include "devicewire/vendor_messages.h"

namespace kvchip {
namespace {

// Builds a report whose byte 1 is 0x60 and whose byte 4 selects the operation: here 0x10 picks a
// register, 0x20 writes one, 0x30 reads the GPIO pins and 0x3E sets them. The length must be at
// least 4; at exactly 4 the operation byte is left out.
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
  Channel channel;
  // The address goes low byte first, so 0x22, 0x01 picks register 0x0122.
  chip.OutputReport(channel, Command(0x22, 0x01, 0x10));
  EXPECT_EQ(channel.InputReport(65)[2], 0x00);  // the equalizer's low byte at power-on
  // A write carries the value in byte 2; the register is the one this channel picked before.
  chip.OutputReport(channel, Command(0xA5, 0x01, 0x20));
  EXPECT_EQ(chip.Register(0x0122), 0xA5);
  chip.OutputReport(channel, Command(0x22, 0x01, 0x10));
  const Report answer = channel.InputReport(65);
  ASSERT_EQ(answer.size(), 65u);
  EXPECT_EQ(answer[2], 0xA5);
  // Only the written register is listed; the earlier read left no entry.
  EXPECT_EQ(chip.WrittenRegisters(), (std::map<uint16_t, uint8_t>{{0x0122, 0xA5}}));
  chip.OutputReport(channel, Report(65, 0));  // clear
  EXPECT_EQ(channel.InputReport(65), Report(65, 0));
}

TEST(ChipTest, ShortAndUnknownReportsChangeNothing) {
  Chip chip;
  Channel channel;
  chip.OutputReport(channel, Command(0x22, 0x01, 0x10, 4));  // byte 4 does not fit
  chip.OutputReport(channel, Command(0x77, 0x01, 0x20, 4));
  // 0x20 in byte 4 would mean a write, but without 0x60 in byte 1 the report is not taken as one.
  Report vendor(65, 0);
  vendor[1] = 0x5A;
  vendor[4] = 0x20;
  chip.OutputReport(channel, vendor);
  EXPECT_TRUE(chip.WrittenRegisters().empty());
  EXPECT_EQ(channel.InputReport(4), Report(4, 0));
}

// What another handle may send between one handle's address report and its
// read: none of it may reach that handle's answer or its selected register.
struct Interference {
  const char* name;
  Report report;
};

TEST(ChipTest, EachChannelReadsTheAnswerToItsOwnRequest) {
  using devicewire::VendorCommand;
  // Were the selection shared, the first case would send the write at the end of the loop to
  // register 0x0000 instead of 0x018A.
  const Interference cases[] = {
      {"another register selected", Command(0x00, 0x00, 0x10)},
      {"a GPIO read", Command(0, 0, 0x30)},
      {"the clear report", Report(65, 0)},
      {"a library command",
       devicewire::VendorCommandReports(65, static_cast<uint8_t>(VendorCommand::ButtonReport), {})[0]},
      {"a chunk fetch", devicewire::FetchChunkReport(65, 1)},
  };
  for (const Interference& c : cases) {
    Chip chip;
    chip.WriteRegister(0x018A, 0x5A);
    Channel panel, scan;
    chip.OutputReport(panel, Command(0x8A, 0x01, 0x10));
    // Sent between the panel's request and its read, when a shared answer buffer would be
    // overwritten.
    chip.OutputReport(scan, c.report);
    const Report answer = panel.InputReport(65);
    EXPECT_EQ(answer[1], 0x60) << c.name;
    EXPECT_EQ(answer[2], 0x5A) << c.name;
    chip.OutputReport(panel, Command(0x5B, 0x01, 0x20));
    EXPECT_EQ(chip.WrittenRegisters(), (std::map<uint16_t, uint8_t>{{0x018A, 0x5B}})) << c.name;
  }
}

// A library command in chunks arrives whole while another handle sends its
// own commands between the chunks.
TEST(ChipTest, ChunksOfOneChannelAreNotBrokenByAnother) {
  using devicewire::VendorCommand;
  Chip chip;
  Channel lighting, scan;
  // Six bytes of payload do not fit one 8-byte report, hence three chunks, sent with a ping after
  // each.
  const std::vector<uint8_t> colour{0, 2, 7, 0x80, 0x00, 0x80};
  const auto chunks =
      devicewire::VendorCommandReports(8, static_cast<uint8_t>(VendorCommand::LedColor), colour);
  ASSERT_EQ(chunks.size(), 3u);
  const auto ping = devicewire::VendorCommandReports(8, static_cast<uint8_t>(VendorCommand::Ping), {});
  for (const Report& chunk : chunks) {
    chip.OutputReport(lighting, chunk);
    chip.OutputReport(scan, ping[0]);
  }
  // Each channel gets the answer to its own command, and the colour bytes 80 00 80 arrive as
  // 0x800080.
  EXPECT_EQ(lighting.InputReport(8), (Report{0, 0x7A, 0x51, 0, 0, 0, 0, 0}));
  EXPECT_EQ(scan.InputReport(8), (Report{0, 0x7A, 0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(chip.Sdk().slave.leds[1].palette[6], 0x800080u);
}

// Selection and answers belong to a channel, but the second one sees the register and the pins
// that the first one set.
TEST(ChipTest, RegistersAndPinsAreSharedByEveryChannel) {
  Chip chip;
  Channel first, second;
  chip.OutputReport(first, Command(0x22, 0x01, 0x10));
  chip.OutputReport(first, Command(0xA5, 0x01, 0x20));
  chip.OutputReport(first, Command(0x09, 0xFF, 0x3E));
  chip.OutputReport(second, Command(0x22, 0x01, 0x10));
  EXPECT_EQ(second.InputReport(65)[2], 0xA5);
  chip.OutputReport(second, Command(0, 0, 0x30));
  EXPECT_EQ(second.InputReport(65)[2], 0x09);
  EXPECT_EQ(second.InputReport(65)[3], 0x02);
}

TEST(ChipTest, GpioWriteAndReadUseTheTenPinLayout) {
  Chip chip;
  Channel channel;
  chip.OutputReport(channel, Command(0x09, 0xFF, 0x3E));  // pins 0, 3 and 9
  // 0x209 is bits 0, 3 and 9; the read returns it as low byte 0x09 and high byte 0x02.
  EXPECT_EQ(chip.GpioOutputs(), 0x209);
  chip.OutputReport(channel, Command(0, 0, 0x30));
  const Report answer = channel.InputReport(65);
  EXPECT_EQ(answer[2], 0x09);
  EXPECT_EQ(answer[3], 0x02);
}

TEST(ChipTest, EncButtonPullsInputPinsLowAndQueuesReports) {
  Chip chip;
  // Pin 0 is an output held high (0x001) and pin 9 an idle input (0x200), together 0x201. Pressing
  // the button pulls down the input only.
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
  // Bytes 2 and 3 hold the pin levels when the report was queued, low byte first, and byte 4 is 1
  // while pressed. Both reports are taken after the release, so the levels must be stored and not
  // read late.
  EXPECT_EQ(*pressed, (std::array<uint8_t, 5>{0, 0x01, 0x01, 0x00, 1}));
  EXPECT_EQ(*released, (std::array<uint8_t, 5>{0, 0x01, 0x01, 0x02, 0}));
  EXPECT_FALSE(chip.TakeButtonReport());
}

TEST(ChipTest, ARepeatedButtonReportIsThePresentStateAgain) {
  Chip chip;
  chip.SetGpioDirection(4, true);
  chip.SetEncButton(true);
  // Queues the current state once more, so pin 4 reads 0x00 in both pressed reports and 0x10 in
  // both released ones.
  chip.RepeatButtonReport();
  chip.SetEncButton(false);
  chip.RepeatButtonReport();
  const std::array<uint8_t, 5> pressed{0, 0x01, 0x00, 0x00, 1};
  const std::array<uint8_t, 5> released{0, 0x01, 0x10, 0x00, 0};
  for (const auto& expected : {pressed, pressed, released, released})
    EXPECT_EQ(chip.TakeButtonReport(), expected);
  EXPECT_FALSE(chip.TakeButtonReport());
}

TEST(ChipTest, EepromCarriesTheFactoryEqualizerInBankZero) {
  const Eeprom eeprom;
  EXPECT_EQ(eeprom.Read(0x50, 0x8D), 0x01);  // valid
  EXPECT_EQ(eeprom.Read(0x50, 0x8E), 0x10);  // bank 0
  uint8_t bank[8];
  for (int i = 0; i < 8; ++i) bank[i] = *eeprom.Read(0x51, static_cast<uint8_t>(i));
  // Three bytes hold two 12-bit codes: the middle byte gives its low half to the top of the first
  // and its high half to the bottom of the second. Bytes 00 05 48 give 0x500 and 0x480.
  const int codes[5] = {bank[0] | (bank[1] & 0x0F) << 8, bank[1] >> 4 | bank[2] << 4,
                        bank[3] | (bank[4] & 0x0F) << 8, bank[4] >> 4 | bank[5] << 4,
                        bank[6] | (bank[7] & 0x0F) << 8};
  EXPECT_EQ(std::vector<int>(codes, codes + 5), (std::vector<int>{0x500, 0x480, 0x400, 0x380, 0x300}));
  // The fifth code uses only the low half of byte 7, leaving the top bit for this switch.
  EXPECT_EQ(bank[7] & 0x80, 0);  // equalizer on
  // Nothing answers at 0x52, so the read yields no value.
  EXPECT_FALSE(eeprom.Read(0x52, 0));
}

TEST(ChipTest, StateSurvivesSaveAndRestoreButNotGarbage) {
  Chip chip;
  chip.WriteRegister(0x0120, 0x34);
  chip.SetGpioOutputs(0x3FF);
  chip.SetGpioDirection(4, true);
  chip.SetEncButton(true);
  chip.I2cEeprom().Write(0x51, 0x07, 0x80);
  Chip restored;
  // The EEPROM is copied on its own, apart from the state text.
  restored.I2cEeprom() = chip.I2cEeprom();
  ASSERT_TRUE(restored.RestoreState(chip.SaveState()));
  EXPECT_EQ(restored.SaveState(), chip.SaveState());
  EXPECT_EQ(restored.Register(0x0120), 0x34);
  EXPECT_TRUE(restored.EncButtonPressed());
  EXPECT_EQ(restored.GpioLevels(), 0x3EF);  // the held button keeps input pin 4 low
  EXPECT_EQ(restored.I2cEeprom().Read(0x51, 0x07), 0x80);
  // The speakers by their channels, in the block's order.
  const char* const garbage[] = {"register 12345 00\n",
                                 "gpio 800 000\n",
                                 "led mode x\n",
                                 "bogus\n",
                                 "sdk speakers R 0/0 L 0/0 C 0/0 SUB 0/0 LS 0/0 RS 0/0 LB 0/0 RB 0/0\n",
                                 "sdk speakers 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0\n"};
  for (const char* bad : garbage) {
    Chip target;
    // A known value shows up a reset or a partly applied text.
    target.WriteRegister(0x0001, 0x01);
    EXPECT_FALSE(target.RestoreState(bad)) << bad;
    EXPECT_EQ(target.Register(0x0001), 0x01) << "a refused text changes nothing";
  }
}

}  // namespace
}  // namespace kvchip
