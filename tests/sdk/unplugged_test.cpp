// Every function the panel calls fails cleanly while the headset is away and
// works again once it is back, without the device being chosen again.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/sdk/sdk_fixture.h"

namespace {

using test::SdkTest;
using Table = panel::DeviceSdkTable;

// Runs one table of 31 SDK calls twice, first with the headset unplugged and then with it back,
// and expects every call to fail with DLLKV_ERROR_NO_DEVICE and later to succeed. The arguments
// are valid, so the missing device is the only reason for a failure. The buffers the calls use are
// static and shared by both rounds. The empty callback here gives the button scan something to
// call. The order of the table matters: the call that chooses the device comes last.
int IgnoreButton(WORD, WORD, BYTE*) { return 0; }

// The name is printed when a call fails, since the lambdas cannot be told apart in a message.
struct DeviceCall {
  const char* name;
  std::function<int(const Table&)> call;
};

// Builds the table once and hands out a reference to it. The array size must equal the number of
// entries: with fewer entries the rest would hold empty functions that throw when called, and with
// more the code would not compile.
const std::array<DeviceCall, 31>& DeviceCalls() {
  // Static storage lets the lambdas use these variables without capturing them and keeps them
  // alive after the function returns. The packet switches group 4 on: group 4, operation 0, then 1
  // as a 32-bit number whose upper bytes are the zeros left by the initialiser.
  static std::array<BYTE, DLLKV_AUDIO_COMMAND_LENGTH> packet{4, 0, 1};
  static DWORD length = DLLKV_AUDIO_COMMAND_LENGTH;
  static std::array<BYTE, DLLKV_ENC_PARAMETERS_LENGTH> parameters{};
  // A zeroed block and zeroed parameters are values the chip accepts, which the second round needs
  // in order to expect DLLKV_OK.
  static DllkvVirtual7ch1Block block{};
  static int state = 0;
  static BYTE byte = 0;
  // SetActive_Device stands last so that the thirty calls before it run in the second round
  // without a new choice. Moved to the front, it would hide a library that does not find the
  // headset again by itself.
  static const std::array<DeviceCall, 31> calls{{
      {"AudioCommand", [](const Table& s) { return s.fnDLLKV_AudioCommand(packet.data(), &length); }},
      {"ConfigEQ_ById", [](const Table& s) { return s.fnDLLKV_ConfigEQ_ById(0); }},
      {"IsEQ_Enable_ById", [](const Table& s) { return s.fnDLLKV_IsEQ_Enable_ById(&state, 0); }},
      {"SetEQ_OnOff_ById", [](const Table& s) { return s.fnDLLKV_SetEQ_OnOff_ById(1, 0); }},
      {"Read_I2C_ById", [](const Table& s) { return s.fnDLLKV_Read_I2C_ById(0x50, 0x8D, &byte, 1, 100, 0); }},
      {"Config3D_ById", [](const Table& s) { return s.fnDLLKV_Config3D_ById(0); }},
      {"Is3D_Enable_ById", [](const Table& s) { return s.fnDLLKV_Is3D_Enable_ById(&state, 0); }},
      {"Set3D_OnOff_ById", [](const Table& s) { return s.fnDLLKV_Set3D_OnOff_ById(1, 0); }},
      {"SetVirtual7ch1_OnOff", [](const Table& s) { return s.fnDLLKV_SetVirtual7ch1_OnOff(1); }},
      {"SetVirtual7ch1", [](const Table& s) { return s.fnDLLKV_SetVirtual7ch1(&block); }},
      {"SetVirtual7ch1_Scalar", [](const Table& s) { return s.fnDLLKV_SetVirtual7ch1_Scalar(0.5f); }},
      {"Read_Register_ById", [](const Table& s) { return s.fnDLLKV_Read_Register_ById(0x0120, &byte, 0); }},
      {"Write_Register_ById", [](const Table& s) { return s.fnDLLKV_Write_Register_ById(0x0D44, 1, 0); }},
      {"SetEnc_Parameters", [](const Table& s) { return s.fnDLLKV_SetEnc_Parameters(parameters.data()); }},
      {"SetGpioModeEx_ById", [](const Table& s) { return s.fnDLLKV_SetGpioModeEx_ById(4, 0, 0); }},
      {"ScanButton_ById",
       [](const Table& s) { return s.fnDLLKV_ScanButton_ById(0x7A3C, 0x721F, IgnoreButton, 1, 0); }},
      {"SetRGB_Mode", [](const Table& s) { return s.fnDLLKV_SetRGB_Mode(58, 1, 4, 2, 500); }},
      {"SetRGB_Color", [](const Table& s) { return s.fnDLLKV_SetRGB_Color(58, 1, 1, 1, 2, 3, 500); }},
      {"SetRGB_SingleColor",
       [](const Table& s) { return s.fnDLLKV_SetRGB_SingleColor(58, 1, 2, 1, 2, 3, 500); }},
      {"SetRGB_Step", [](const Table& s) { return s.fnDLLKV_SetRGB_Step(58, 7, 500); }},
      {"SetRGB_Brightness", [](const Table& s) { return s.fnDLLKV_SetRGB_Brightness(58, 1, 3, 500); }},
      {"SetRGB_Mode_ById", [](const Table& s) { return s.fnDLLKV_SetRGB_Mode_ById(58, 0, 4, 2, 50, 0); }},
      {"SetRGB_Color_ById",
       [](const Table& s) { return s.fnDLLKV_SetRGB_Color_ById(58, 1, 1, 1, 2, 3, 50, 0); }},
      {"SetRGB_SingleColor_ById",
       [](const Table& s) { return s.fnDLLKV_SetRGB_SingleColor_ById(58, 1, 2, 1, 2, 3, 50, 0); }},
      {"SetRGB_Step_ById", [](const Table& s) { return s.fnDLLKV_SetRGB_Step_ById(58, 7, 50, 0); }},
      {"UsbHidSlave_SetRGB_Mode_Ex",
       [](const Table& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Mode_Ex(1, 4, 2, 500); }},
      {"UsbHidSlave_SetRGB_Color_Ex",
       [](const Table& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Color_Ex(1, 1, 1, 2, 3, 500); }},
      {"UsbHidSlave_SetRGB_SingleColor_Ex",
       [](const Table& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_SingleColor_Ex(1, 2, 1, 2, 3, 500); }},
      {"UsbHidSlave_SetRGB_Step_Ex",
       [](const Table& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Step_Ex(7, 500); }},
      {"UsbHidSlave_SetRGB_Brightness_Ex",
       [](const Table& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Brightness_Ex(1, 3, 500); }},
      {"SetActive_Device", [](const Table& s) { return s.fnDLLKV_SetActive_Device(0x7A3C, 0x721F); }},
  }};
  return calls;
}

// SetUp has already chosen the headset, so the library has an active device that disappears. The
// first round also ends with a failed SetActive_Device for the same ids, and the calls after the
// replug must recover even from that.
TEST_F(SdkTest, EveryDeviceFunctionFailsWhileTheHeadsetIsAwayAndRecovers) {
  ASSERT_EQ(Unplug(test::kSerial), ERROR_SUCCESS);
  for (const DeviceCall& c : DeviceCalls()) EXPECT_EQ(c.call(sdk), DLLKV_ERROR_NO_DEVICE) << c.name;

  // Plugged in with the same ids, serial and report length as in SetUp, so it counts as the same
  // headset coming back.
  ASSERT_EQ(Plug(test::kProductId, test::kSerial, 65), ERROR_SUCCESS);
  // Back again: the library finds the new interface by itself.
  for (const DeviceCall& c : DeviceCalls()) EXPECT_EQ(c.call(sdk), DLLKV_OK) << c.name;
  // The table's scan call passes a callback and 1; this one passes no callback and 0, so that the
  // scan does not stay on for later tests in the shared library.
  EXPECT_EQ(sdk.fnDLLKV_ScanButton_ById(0x7A3C, 0x721F, nullptr, 0, 0), DLLKV_OK);
}

}  // namespace
