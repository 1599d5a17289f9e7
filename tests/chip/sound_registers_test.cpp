// The chip's equalizer and 3D registers: their power-on values, the SDK
// library's on/off commands and queries acting on register 0x100, and the
// faults that make those commands misbehave once.
#include <gtest/gtest.h>

#include "machine/chip/chip.h"
#include "tests/chip/vendor_exchange.h"

namespace {

using test::Channel;
using test::Chip;
using test::Exchange;
using test::VendorCommand;
using test::VendorStatus;

constexpr size_t kLength = 65;

TEST(SoundRegistersTest, PowerOnValuesAreTheDefaultConfiguration) {
  const Chip chip;
  const std::pair<uint16_t, uint8_t> expected[] = {
      {0x0100, 0x00},                                                                  // equalizer and 3D off
      {0x0120, 0x00}, {0x0121, 0x04}, {0x0122, 0x00}, {0x0123, 0x04}, {0x0124, 0x00},  // flat bands
      {0x0125, 0x04}, {0x0126, 0x00}, {0x0127, 0x04}, {0x0128, 0x00}, {0x0129, 0xE4},  // flags A, C, B
      {0x018A, 0x01}, {0x018B, 0xA3}, {0x018C, 0xA3},                                  // FBM, alpha 10 beta 3
      {0x01CD, 0xAA}, {0x01CE, 0x5A},                                                  // nibbles 3D raises
  };
  for (const auto& [address, value] : expected)
    EXPECT_EQ(chip.Register(address), value) << std::hex << address;
  EXPECT_FALSE(chip.EqualizerOn());
  EXPECT_FALSE(chip.ThreeDOn());
  EXPECT_EQ(chip.EqualizerCodes(), (kvchip::BandCodes{0x400, 0x400, 0x400, 0x400, 0x400}));
  EXPECT_TRUE(chip.WrittenRegisters().empty()) << "power-on values are no writes";
}

struct SwitchCase {
  const char* name;
  VendorCommand onOff;
  VendorCommand query;
  uint8_t bit;
  bool (Chip::*isOn)() const;
};

const SwitchCase kSwitches[] = {
    {"equalizer", VendorCommand::EqOnOff, VendorCommand::EqQuery, 0x04, &Chip::EqualizerOn},
    {"3D", VendorCommand::D3OnOff, VendorCommand::D3Query, 0x80, &Chip::ThreeDOn},
};

uint8_t Query(Chip& chip, Channel& channel, VendorCommand query) {
  std::vector<uint8_t> answer;
  EXPECT_EQ(Exchange(chip, channel, query, {}, kLength, &answer, 1), VendorStatus::Done);
  return answer.at(0);
}

TEST(SoundRegistersTest, SdkSwitchesAreBitsOfRegister0x100) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.name);
    Chip chip;
    Channel channel;
    chip.WriteRegister(0x0100, 0x12);  // other bits stay as they are
    ASSERT_EQ(Exchange(chip, channel, c.onOff, {1}, kLength), VendorStatus::Done);
    EXPECT_EQ(chip.Register(0x0100), 0x12 | c.bit);
    EXPECT_TRUE((chip.*c.isOn)());
    EXPECT_EQ(Query(chip, channel, c.query), 1);
    // A register write (the panel's HID path) is what the query reads too.
    chip.WriteRegister(0x0100, 0x12);
    EXPECT_EQ(Query(chip, channel, c.query), 0);
    EXPECT_EQ(Exchange(chip, channel, c.onOff, {2}, kLength), VendorStatus::BadParameter);
    EXPECT_EQ(chip.Register(0x0100), 0x12);
  }
}

TEST(SoundRegistersTest, AnIgnoredSwitchIsAcknowledgedButNotCarriedOutOnce) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.name);
    Chip chip;
    Channel channel;
    chip.IgnoreNextSwitch(c.onOff);
    // A refused command does not use the fault up.
    EXPECT_EQ(Exchange(chip, channel, c.onOff, {2}, kLength), VendorStatus::BadParameter);
    EXPECT_EQ(chip.IgnoredSwitchesLeft(c.onOff), 1);
    EXPECT_EQ(Exchange(chip, channel, c.onOff, {1}, kLength), VendorStatus::Done);
    EXPECT_EQ(Query(chip, channel, c.query), 0) << "the ignored command changed the switch";
    EXPECT_EQ(chip.IgnoredSwitchesLeft(c.onOff), 0);
    EXPECT_EQ(Exchange(chip, channel, c.onOff, {1}, kLength), VendorStatus::Done);
    EXPECT_EQ(Query(chip, channel, c.query), 1);
  }
  // Each kind has its own fault.
  Chip chip;
  Channel channel;
  chip.IgnoreNextSwitch(VendorCommand::EqOnOff);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::D3OnOff, {1}, kLength), VendorStatus::Done);
  EXPECT_TRUE(chip.ThreeDOn());
  EXPECT_EQ(chip.IgnoredSwitchesLeft(VendorCommand::EqOnOff), 1);
  // Armed twice, two commands in a row are lost.
  chip.IgnoreNextSwitch(VendorCommand::EqOnOff);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(Exchange(chip, channel, VendorCommand::EqOnOff, {1}, kLength), VendorStatus::Done);
  EXPECT_FALSE(chip.EqualizerOn());
  EXPECT_EQ(chip.IgnoredSwitchesLeft(VendorCommand::EqOnOff), 0);
}

TEST(SoundRegistersTest, AStartingDeviceAnswersItsFirstQuestionsBusy) {
  Chip chip;
  Channel channel;
  chip.AnswerAfter(3);
  // Commands that ask nothing pass and are not counted.
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::EqOnOff, {1}, kLength), VendorStatus::Done);
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::LedStep, {0, 4}, kLength), VendorStatus::Done);
  EXPECT_EQ(chip.BusyAnswersLeft(), 3);
  const std::vector<uint8_t> i2cRead{0x50, 0x8D, 1, 0};
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::Ping, {}, kLength), VendorStatus::Busy);
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::I2cRead, i2cRead, kLength), VendorStatus::Busy);
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::EqQuery, {}, kLength), VendorStatus::Busy);
  EXPECT_EQ(chip.BusyAnswersLeft(), 0);
  std::vector<uint8_t> valid;
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::I2cRead, i2cRead, kLength, &valid, 1), VendorStatus::Done);
  EXPECT_EQ(valid, std::vector<uint8_t>{0x01});
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::Ping, {}, kLength), VendorStatus::Done);
}

}  // namespace
