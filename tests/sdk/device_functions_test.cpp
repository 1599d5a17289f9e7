// The SDK's sound-feature functions against the simulated chip, read back
// from the machine's device dump.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "machine/chip/eeprom.h"
#include "tests/sdk/sdk_fixture.h"

namespace {

using test::SdkTest;

// Calls the SDK's sound, I2C, register and GPIO functions on the simulated headset and compares
// the result with the text of the device dump and, where a read function exists, with the value
// read back. Packet and Send serve the audio-command tests: byte 0 holds the group, byte 1 the
// operation, the payload starts at byte 2, and an answer comes back in the same bytes. The fixture
// replugs and activates the headset before each test, so a test that picks another device need not
// switch back. DLLKV_ERROR_INVALID_PARAMETER marks arguments that are malformed in themselves,
// DLLKV_ERROR_REFUSED values the chip does not take.
std::array<BYTE, DLLKV_AUDIO_COMMAND_LENGTH> Packet(BYTE group, BYTE operation,
                                                    std::vector<BYTE> payload = {}) {
  // The braces zero the packet, so bytes the payload does not reach are sent as 0 and a short
  // payload such as {1, 0, 0, 0, 13, 0} needs no padding.
  std::array<BYTE, DLLKV_AUDIO_COMMAND_LENGTH> packet{};
  packet[0] = group;
  packet[1] = operation;
  // The payload must fit in the DLLKV_AUDIO_COMMAND_LENGTH - 2 bytes behind the header, since the
  // copy takes its length from the payload alone.
  std::copy(payload.begin(), payload.end(), packet.begin() + 2);
  return packet;
}

// Sends a full-length packet. The packet is taken by reference because the library writes its
// answer over it; the length is a local copy, so tests of a wrong length call the SDK function
// directly.
int Send(std::array<BYTE, DLLKV_AUDIO_COMMAND_LENGTH>& packet) {
  DWORD length = DLLKV_AUDIO_COMMAND_LENGTH;
  return panel::DeviceSdk().fnDLLKV_AudioCommand(packet.data(), &length);
}

// Copies the bytes instead of casting the pointer, because the fields read here start at offsets 2
// and 6 of a byte array, which need not be aligned for an int32_t. Bytes 1, 0, 0, 0 give 1.
int32_t Int32At(const BYTE* bytes) {
  int32_t value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// A failed choice also drops the device that SetUp had made active: the next call finds none, and
// only a successful choice brings the functions back.
TEST_F(SdkTest, SetActiveDeviceNeedsAPresentHeadset) {
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, 0x7FFF), DLLKV_ERROR_NO_DEVICE);
  // The functions then have no device until one is chosen again.
  EXPECT_EQ(sdk.fnDLLKV_SetVirtual7ch1_OnOff(1), DLLKV_ERROR_NO_DEVICE);
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, test::kProductId), DLLKV_OK);
  EXPECT_EQ(sdk.fnDLLKV_SetVirtual7ch1_OnOff(1), DLLKV_OK);
}

// One on/off function and the ways to observe it. A case without a query function is judged by the
// dump line alone.
struct SwitchCase {
  const char* name;
  std::function<int(const panel::DeviceSdkTable&, int)> set;
  std::function<int(const panel::DeviceSdkTable&, int*)> query;  // empty: none
  const char* dumpLine;                                          // the dump line showing the switch
  std::array<const char*, 2> shown;                              // what it says when off, on
};

// Runs every switch through the same steps: set it, look for the matching text in the dump, then
// ask the library where it can tell.
TEST_F(SdkTest, SwitchesReachTheChipAndReadBack) {
  const SwitchCase cases[] = {
      {"equalizer",
       [](auto& s, int on) { return s.fnDLLKV_SetEQ_OnOff_ById(on, 0); },
       [](auto& s, int* on) { return s.fnDLLKV_IsEQ_Enable_ById(on, 0); },
       "equalizer ",
       {"equalizer off,", "equalizer on,"}},
      {"3D",
       [](auto& s, int on) { return s.fnDLLKV_Set3D_OnOff_ById(on, 0); },
       [](auto& s, int* on) { return s.fnDLLKV_Is3D_Enable_ById(on, 0); },
       "3d ",
       {"3d off,", "3d on,"}},
      {"virtual 7.1",
       [](auto& s, int on) { return s.fnDLLKV_SetVirtual7ch1_OnOff(on); },
       nullptr,
       "sdk switches",
       {" v71 0", " v71 1"}},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting with on and ending with on makes the switch go both from on to off and from off to
    // on, whatever state it had before the loop.
    for (int on : {1, 0, 1}) {
      ASSERT_EQ(c.set(sdk, on), DLLKV_OK);
      // shown is indexed by the value just sent, so the off text must stand first in each case.
      EXPECT_NE(test::SdkTest::DumpLine(c.dumpLine).find(c.shown[on]), std::string::npos)
          << test::SdkTest::DumpLine(c.dumpLine);
      // The virtual 7.1 case passes nullptr, which makes an empty std::function. It tests as
      // false, and calling it would throw.
      if (c.query) {
        // -1 is neither off nor on, so a query that returns DLLKV_OK without writing the state
        // still fails the next check.
        int state = -1;
        EXPECT_EQ(c.query(sdk, &state), DLLKV_OK);
        EXPECT_EQ(state, on);
      }
    }
    // Only 0 and 1 are switch values; 2 is not taken as another way to say on.
    EXPECT_EQ(c.set(sdk, 2), DLLKV_ERROR_INVALID_PARAMETER);
  }
  int state = 0;
  EXPECT_EQ(sdk.fnDLLKV_IsEQ_Enable_ById(nullptr, 0), DLLKV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sdk.fnDLLKV_IsEQ_Enable_ById(&state, 1), DLLKV_ERROR_INVALID_PARAMETER);  // only device 0
}

// Both configuration calls come before the dump is read, so one line must show both marks and the
// second call may not clear the first.
TEST_F(SdkTest, ConfigurationCallsMarkTheEffectsAsConfigured) {
  ASSERT_EQ(sdk.fnDLLKV_ConfigEQ_ById(0), DLLKV_OK);
  ASSERT_EQ(sdk.fnDLLKV_Config3D_ById(0), DLLKV_OK);
  const std::string line = DumpLine("sdk switches");
  EXPECT_NE(line.find("eq-config 1"), std::string::npos) << line;
  EXPECT_NE(line.find("3d-config 1"), std::string::npos) << line;
}

TEST_F(SdkTest, SpeakerBlockAndScalarAreKeptAsSent) {
  DllkvVirtual7ch1Block block{};
  block.enable = 1;
  // Multiples of 0.25 and 0.5 are exact in binary, so the dump prints them without rounding noise.
  // Entry 3 becomes 0.75/1.5, which the dump shows as SUB; each speaker gets its own pair, so
  // swapped entries would show.
  for (int k = 0; k < 8; ++k) {
    block.distance[k] = 0.25f * static_cast<float>(k);
    block.angle[k] = 0.5f * static_cast<float>(k);
  }
  ASSERT_EQ(sdk.fnDLLKV_SetVirtual7ch1(&block), DLLKV_OK);
  ASSERT_EQ(sdk.fnDLLKV_SetVirtual7ch1_Scalar(0.8f), DLLKV_OK);
  EXPECT_EQ(DumpLine("sdk speakers"),
            "sdk speakers L 0/0 R 0.25/0.5 C 0.5/1 SUB 0.75/1.5 LS 1/2 RS 1.25/2.5 LB 1.5/3 RB 1.75/3.5");
  // 0.8 has no exact float form; with nine significant digits the nearest float prints as
  // 0.800000012.
  EXPECT_NE(DumpLine("sdk values").find("v71-scalar 0.800000012"), std::string::npos);
  // This test makes no on/off call; the switch is checked here for the enable field of the block.
  EXPECT_NE(DumpLine("sdk switches").find(" v71 1"), std::string::npos);

  // One angle that is not a number makes the chip refuse the block, while a null pointer counts as
  // a bad argument. The speaker line must afterwards read as it did before both calls.
  block.angle[3] = std::nanf("");
  EXPECT_EQ(sdk.fnDLLKV_SetVirtual7ch1(&block), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(sdk.fnDLLKV_SetVirtual7ch1(nullptr), DLLKV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DumpLine("sdk speakers"),
            "sdk speakers L 0/0 R 0.25/0.5 C 0.5/1 SUB 0.75/1.5 LS 1/2 RS 1.25/2.5 LB 1.5/3 RB 1.75/3.5");
}

// Covers both ways into the same feature: the switch goes through the audio command, the
// parameters through their own function, and the read-all operation must return the two together.
TEST_F(SdkTest, EncIsSwitchedTunedAndReadBackThroughTheAudioCommand) {
  // The switch is a 32-bit number with the low byte first, so 1, 0, 0, 0 means on.
  auto on = Packet(4, 0, {1, 0, 0, 0});
  ASSERT_EQ(Send(on), DLLKV_OK);
  std::array<BYTE, DLLKV_ENC_PARAMETERS_LENGTH> parameters{};
  // Each byte gets its own value, 0xA0, 0xA1 and so on, so a shifted or swapped byte shows up in
  // the comparison below.
  for (BYTE i = 0; i < parameters.size(); ++i) parameters[i] = static_cast<BYTE>(0xA0 + i);
  const int32_t strength = 12;
  // The strength takes bytes 8 to 11 of the parameters. It replaces the pattern there, because the
  // chip checks this number's range.
  std::memcpy(parameters.data() + 8, &strength, 4);
  ASSERT_EQ(sdk.fnDLLKV_SetEnc_Parameters(parameters.data()), DLLKV_OK);

  EXPECT_NE(DumpLine("sdk switches").find(" enc 1"), std::string::npos);
  EXPECT_NE(DumpLine("sdk values").find("enc-strength 12 "), std::string::npos) << DumpLine("sdk values");

  // Operation 8 reads everything of group 4: the switch at byte 2, the strength at byte 6 and the
  // whole parameter block from byte 134.
  auto readAll = Packet(4, 8);
  readAll[200] = 0x55;  // answers replace what the caller left in the packet
  ASSERT_EQ(Send(readAll), DLLKV_OK);
  EXPECT_EQ(Int32At(&readAll[2]), 1);
  EXPECT_EQ(Int32At(&readAll[6]), 12);
  EXPECT_TRUE(std::equal(parameters.begin(), parameters.end(), readAll.begin() + 134));
  EXPECT_EQ(readAll[200], 0);
  EXPECT_EQ(readAll[0], 4);  // group and operation stay

  std::memcpy(parameters.data() + 8, "\x1F\0\0\0", 4);  // 31: beyond the slider
  EXPECT_EQ(sdk.fnDLLKV_SetEnc_Parameters(parameters.data()), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(sdk.fnDLLKV_SetEnc_Parameters(nullptr), DLLKV_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkTest, VoiceMagicKeepsItsSwitchAndPitch) {
  auto on = Packet(7, 0, {1, 0, 0, 0});
  ASSERT_EQ(Send(on), DLLKV_OK);
  // The pitch follows the 32-bit switch as a signed 16-bit number, low byte first: 0xFD, 0xFF is
  // 0xFFFD, or 65533 - 65536 = -3.
  auto pitch = Packet(7, 2, {1, 0, 0, 0, 0xFD, 0xFF, 0, 0, 0, 0});  // on, −3
  ASSERT_EQ(Send(pitch), DLLKV_OK);
  EXPECT_NE(DumpLine("sdk switches").find(" vm 1"), std::string::npos);
  EXPECT_NE(DumpLine("sdk values").find("vm-pitch -3 "), std::string::npos) << DumpLine("sdk values");

  auto readAll = Packet(7, 8);
  ASSERT_EQ(Send(readAll), DLLKV_OK);
  EXPECT_EQ(Int32At(&readAll[2]), 1);
  // The pitch must come back as the same two bytes that were sent, now at bytes 6 and 7 behind the
  // switch.
  EXPECT_EQ(readAll[6], 0xFD);
  EXPECT_EQ(readAll[7], 0xFF);

  auto off = Packet(7, 0, {0, 0, 0, 0});
  ASSERT_EQ(Send(off), DLLKV_OK);
  EXPECT_NE(DumpLine("sdk switches").find(" vm 0"), std::string::npos);
}

// The first three packets have the right length and reach the chip, which refuses their content:
// an unknown group, a switch value of 2 and a pitch of 13. The calls after them fail on their
// arguments instead.
TEST_F(SdkTest, AudioCommandsTheChipDoesNotKnowAreRefused) {
  auto unknownGroup = Packet(5, 0, {1, 0, 0, 0});
  EXPECT_EQ(Send(unknownGroup), DLLKV_ERROR_REFUSED);
  auto badSwitch = Packet(4, 0, {2, 0, 0, 0});
  EXPECT_EQ(Send(badSwitch), DLLKV_ERROR_REFUSED);
  auto pitchTooHigh = Packet(7, 2, {1, 0, 0, 0, 13, 0});
  EXPECT_EQ(Send(pitchTooHigh), DLLKV_ERROR_REFUSED);
  auto packet = Packet(4, 0);
  // The length has to be exactly that of an audio command packet; 100 is turned down although the
  // packet behind it is full size.
  DWORD shortLength = 100;
  EXPECT_EQ(sdk.fnDLLKV_AudioCommand(packet.data(), &shortLength), DLLKV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sdk.fnDLLKV_AudioCommand(nullptr, &shortLength), DLLKV_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkTest, LongCommandsTravelInManyShortReports) {
  // A second headset whose reports carry 4 message bytes each.
  ASSERT_EQ(Plug(0x7220, "KV7220-0001", 9), ERROR_SUCCESS);
  ASSERT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, 0x7220), DLLKV_OK);
  // Bytes 8 to 11 hold 20, 0, 0, 0, a strength of 20 that the chip accepts. At 4 message bytes per
  // report these 16 bytes alone need four reports, so the check below also covers joining them in
  // order.
  std::array<BYTE, DLLKV_ENC_PARAMETERS_LENGTH> parameters{1,  2, 3, 4, 5,  6,  7,  8,
                                                           20, 0, 0, 0, 13, 14, 15, 16};
  ASSERT_EQ(sdk.fnDLLKV_SetEnc_Parameters(parameters.data()), DLLKV_OK);
  auto readAll = Packet(4, 8);
  ASSERT_EQ(Send(readAll), DLLKV_OK);
  EXPECT_TRUE(std::equal(parameters.begin(), parameters.end(), readAll.begin() + 134));
  EXPECT_NE(DumpLine("sdk values", "KV7220-0001").find("enc-strength 20 "), std::string::npos);
  // The first headset kept its own state.
  EXPECT_EQ(DumpLine("sdk values").find("enc-strength 20 "), std::string::npos);
  // The machine is shared by the whole program and SetUp unplugs only the first headset, so this
  // one has to be removed here.
  EXPECT_EQ(Unplug("KV7220-0001"), ERROR_SUCCESS);
}

TEST_F(SdkTest, ReadsTheEepromOverI2c) {
  // A freshly built Eeprom serves as the reference, so the test carries no copy of the factory
  // bytes.
  const kvchip::Eeprom factory;
  std::array<BYTE, 16> bank{};
  ASSERT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x51, 0x00, bank.data(), 16, 100, 0), DLLKV_OK);
  for (uint8_t i = 0; i < bank.size(); ++i) EXPECT_EQ(bank[i], *factory.Read(0x51, i)) << int{i};
  BYTE control = 0;
  ASSERT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x50, 0x8D, &control, 1, 100, 0), DLLKV_OK);
  EXPECT_EQ(control, *factory.Read(0x50, 0x8D));

  EXPECT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x52, 0x00, &control, 1, 100, 0), DLLKV_ERROR_REFUSED);  // nobody there
  // Two bytes from 0xFF would need address 0x100, beyond the last one of the page; the read is
  // refused rather than wrapped to 0x00.
  EXPECT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x51, 0xFF, bank.data(), 2, 100, 0),
            DLLKV_ERROR_REFUSED);  // past the page
  EXPECT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x51, 0x00, bank.data(), 0, 100, 0), DLLKV_ERROR_INVALID_PARAMETER);
}

// Registers are checked in both directions: a written value must appear in the dump and be
// returned by the read function.
TEST_F(SdkTest, RegistersAndGpioModes) {
  ASSERT_EQ(sdk.fnDLLKV_Write_Register_ById(0x0D44, 0x5A, 0), DLLKV_OK);
  EXPECT_NE(DeviceDump().find("register 0x0D44 = 0x5A"), std::string::npos);
  BYTE value = 0;
  ASSERT_EQ(sdk.fnDLLKV_Read_Register_ById(0x0D44, &value, 0), DLLKV_OK);
  EXPECT_EQ(value, 0x5A);
  ASSERT_EQ(sdk.fnDLLKV_Read_Register_ById(0x0000, &value, 0), DLLKV_OK);
  EXPECT_EQ(value, 0x72);  // the chip id

  // The dump's input mask shows pin n as its n-th digit.
  auto pinIsInput = [](int pin) {
    // The text "inputs " is 7 characters long, so adding 7 lands on the digit of pin 0, and pin 3
    // is the digit three places further on.
    const std::string line = DumpLine("gpio");
    return line.at(line.find("inputs ") + 7 + static_cast<size_t>(pin)) == '1';
  };
  // Mode 0 makes the pin an input and mode 1 an output. Setting both in turn shows that the digit
  // follows the call and was not just left that way.
  ASSERT_EQ(sdk.fnDLLKV_SetGpioModeEx_ById(3, 0, 0), DLLKV_OK);
  EXPECT_TRUE(pinIsInput(3)) << DumpLine("gpio");
  ASSERT_EQ(sdk.fnDLLKV_SetGpioModeEx_ById(3, 1, 0), DLLKV_OK);
  EXPECT_FALSE(pinIsInput(3)) << DumpLine("gpio");
  EXPECT_EQ(sdk.fnDLLKV_SetGpioModeEx_ById(10, 0, 0), DLLKV_ERROR_INVALID_PARAMETER);
}

}  // namespace
