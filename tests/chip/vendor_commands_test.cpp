// The chip's side of the SDK library's commands: the chunked transport, the
// answers, and the settings surviving a save and restore.
#include "machine/chip/vendor_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/chip/chip.h"
#include "tests/chip/vendor_exchange.h"

namespace {

using devicewire::VendorCommand;
using devicewire::VendorStatus;
using kvchip::Channel;
using kvchip::Chip;
using kvchip::Report;
using test::Exchange;
using test::VendorReport;

std::vector<uint8_t> AudioPacket(uint8_t group, uint8_t operation, std::vector<uint8_t> body = {}) {
  std::vector<uint8_t> packet(234, 0);
  packet[0] = group;
  packet[1] = operation;
  std::copy(body.begin(), body.end(), packet.begin() + 2);
  return packet;
}

TEST(VendorCommandsTest, ALongCommandAndItsAnswerCrossManyShortReports) {
  for (size_t length : {8u, 9u, 65u}) {
    SCOPED_TRACE(length);
    Chip chip;
    Channel channel;
    std::vector<uint8_t> parameters(16);
    for (uint8_t i = 0; i < 16; ++i) parameters[i] = static_cast<uint8_t>(0x40 + i);
    parameters[8] = 25;
    parameters[9] = parameters[10] = parameters[11] = 0;
    ASSERT_EQ(Exchange(chip, channel, VendorCommand::EncParameters, parameters, length), VendorStatus::Done);
    std::vector<uint8_t> answer;
    ASSERT_EQ(Exchange(chip, channel, VendorCommand::AudioCommand, AudioPacket(4, 8), length, &answer, 232),
              VendorStatus::Done);
    EXPECT_EQ(answer[4], 25);  // strength in the first block
    EXPECT_TRUE(std::equal(parameters.begin(), parameters.end(),
                           answer.begin() + 132));  // the second block
    EXPECT_EQ(chip.Sdk().encStrength, 25);
  }
}

TEST(VendorCommandsTest, BrokenOrUnknownCommandsAreAnsweredWithoutEffect) {
  Chip chip;
  Channel channel;
  const size_t length = 8;
  // Chunk 1 of a message whose chunk 0 never came.
  chip.OutputReport(channel, VendorReport(length, static_cast<uint8_t>(VendorCommand::EqOnOff), 1, {1}));
  EXPECT_EQ(static_cast<VendorStatus>(channel.InputReport(length)[4]), VendorStatus::BadSequence);
  EXPECT_EQ(Exchange(chip, channel, static_cast<VendorCommand>(0x6E), {}, length),
            VendorStatus::UnknownCommand);
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::EqOnOff, {2}, length), VendorStatus::BadParameter);
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::ButtonReport, {}, length), VendorStatus::NoData);
  EXPECT_FALSE(chip.EqualizerOn());
  // Another group is no command of the library's: the answer stays.
  const Report before = channel.InputReport(length);
  Report other = VendorReport(length, static_cast<uint8_t>(VendorCommand::EqOnOff), 0, {1, 0, 1});
  other[1] = 0x55;
  chip.OutputReport(channel, other);
  EXPECT_EQ(channel.InputReport(length), before);
  EXPECT_FALSE(chip.EqualizerOn());
}

TEST(VendorCommandsTest, ButtonReportsAreHandedOutInOrder) {
  Chip chip;
  Channel channel;
  chip.SetGpioDirection(0, true);
  chip.SetEncButton(true);
  chip.SetEncButton(false);
  std::vector<uint8_t> first, second;
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::ButtonReport, {}, 65, &first, 5), VendorStatus::Done);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::ButtonReport, {}, 65, &second, 5), VendorStatus::Done);
  // Pin 0, the only input, follows the button; the outputs stay low.
  EXPECT_EQ(first, (std::vector<uint8_t>{0, 1, 0x00, 0x00, 1}));
  EXPECT_EQ(second, (std::vector<uint8_t>{0, 1, 0x01, 0x00, 0}));
  EXPECT_EQ(Exchange(chip, channel, VendorCommand::ButtonReport, {}, 65), VendorStatus::NoData);
}

TEST(VendorCommandsTest, SettingsSurviveSaveAndRestore) {
  Chip chip;
  Channel channel;
  const size_t length = 65;
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::EqOnOff, {1}, length), VendorStatus::Done);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::D3Config, {}, length), VendorStatus::Done);
  std::vector<uint8_t> block(68, 0);
  block[0] = 1;
  const float distance = 1.25f, angle = -0.5f, scalar = 0.8f;
  std::memcpy(&block[4 + 4 * 3], &distance, 4);
  std::memcpy(&block[36 + 4 * 3], &angle, 4);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::Virtual7ch1Block, block, length), VendorStatus::Done);
  std::vector<uint8_t> scalarBytes(4);
  std::memcpy(scalarBytes.data(), &scalar, 4);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::Virtual7ch1Scalar, scalarBytes, length),
            VendorStatus::Done);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::AudioCommand, AudioPacket(7, 2, {1, 0, 0, 0, 0xF6, 0xFF}),
                     length),
            VendorStatus::Done);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::LedMode, {58, 0, 5, 200}, length), VendorStatus::Done);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::LedColor, {0, 2, 7, 0x80, 0x00, 0x80}, length),
            VendorStatus::Done);
  ASSERT_EQ(Exchange(chip, channel, VendorCommand::LedStep, {0, 4}, length), VendorStatus::Done);

  Chip restored;
  ASSERT_TRUE(restored.RestoreState(chip.SaveState()));
  EXPECT_EQ(restored.Sdk().Describe(), chip.Sdk().Describe());
  EXPECT_EQ(restored.Sdk().speakerDistance[3], distance);
  EXPECT_EQ(restored.Sdk().speakerAngle[3], angle);
  EXPECT_EQ(restored.Sdk().virtual71Scalar, scalar);
  EXPECT_EQ(restored.Sdk().voiceMagicPitch, -10);
  EXPECT_EQ(restored.Sdk().master.leds[1].speed, 200);
  EXPECT_EQ(restored.Sdk().slave.leds[1].palette[6], 0x800080u);
  EXPECT_EQ(restored.Sdk().slave.paletteSize, 4);

  EXPECT_FALSE(restored.RestoreState(chip.SaveState() + "sdk switches eq 1\n"));
  EXPECT_FALSE(restored.RestoreState("sdk led master 3 mode 1 speed 1 brightness 1 palette 0 colours 0\n"));
}

}  // namespace
