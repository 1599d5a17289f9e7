/*
 * Turns lighting requests into calls of the device SDK. The plain functions add the device, LED
 * address, wait and index, and split a colour into red, green and blue. Each has a retrying form
 * that passes it to the WithRetry template, so one rule for refused calls holds for them all.
 */
#include "panel/lighting/led_sends.h"

#include "panel/core/device_sdk.h"
#include "panel/lighting/led_colour.h"
#include "panel/lighting/led_state.h"
#include "platform/sync.h"

namespace panel {
namespace {

constexpr BYTE kAllLeds = 0;
constexpr BYTE kFirstLed = 1;
constexpr int kSdkWait = 50;
constexpr DWORD kRetryPauseMs = 10;

template <class Send>
void WithRetry(Send send) {
  // 0 means success. Any other answer costs the caller a 10 ms pause and one last call.
  if (send() == 0) return;
  Sleep(kRetryPauseMs);
  send();
}

}  // namespace

int SendLedMode(int mode, int speed) {
  // Mode and speed are cut to one byte, so a speed of 256 would go out as 0. The mode addresses
  // all LEDs, while the colour calls address the first.
  return DeviceSdk().fnDLLKV_SetRGB_Mode_ById(kLightingDevice, kAllLeds, static_cast<BYTE>(mode),
                                              static_cast<BYTE>(speed), kSdkWait, kSdkDeviceIndex);
}

int SendLedPaletteColour(int slot, int rgb) {
  return DeviceSdk().fnDLLKV_SetRGB_Color_ById(kLightingDevice, kFirstLed, static_cast<BYTE>(slot), Red(rgb),
                                               Green(rgb), Blue(rgb), kSdkWait, kSdkDeviceIndex);
}

int SendLedSingleColour(int mode, int rgb) {
  return DeviceSdk().fnDLLKV_SetRGB_SingleColor_ById(kLightingDevice, kFirstLed, static_cast<BYTE>(mode),
                                                     Red(rgb), Green(rgb), Blue(rgb), kSdkWait,
                                                     kSdkDeviceIndex);
}

int SendLedPaletteSize() {
  return DeviceSdk().fnDLLKV_SetRGB_Step_ById(kLightingDevice, kPaletteSize, kSdkWait, kSdkDeviceIndex);
}

void SendLedModeWithRetry(int mode, int speed) {
  WithRetry([&] { return SendLedMode(mode, speed); });
}

void SendLedPaletteColourWithRetry(int slot, int rgb) {
  WithRetry([&] { return SendLedPaletteColour(slot, rgb); });
}

void SendLedSingleColourWithRetry(int mode, int rgb) {
  WithRetry([&] { return SendLedSingleColour(mode, rgb); });
}

void SendLedPaletteSizeWithRetry() {
  WithRetry([] { return SendLedPaletteSize(); });
}

}  // namespace panel
