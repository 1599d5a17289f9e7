/*
 * Turns each lighting request into one device library call, choosing the master or slave entry by
 * the flag fixed at construction. The master entries take the device number first; the slave
 * entries have no such argument, so device_ plays no part there. All calls share the same last
 * argument.
 */
#include "panel/lighting/led_calls.h"

#include "panel/core/device_sdk.h"
#include "panel/lighting/led_colour.h"

namespace panel {
namespace {

// The last argument of every lighting call.
constexpr int kCallWait = 500;

}  // namespace

void LedCalls::PaletteSize(BYTE size) const {
  if (master_)
    DeviceSdk().fnDLLKV_SetRGB_Step(device_, size, kCallWait);
  else
    DeviceSdk().fnDLLKV_UsbHidSlave_SetRGB_Step_Ex(size, kCallWait);
}

// The colour's lowest byte is red: 0x00F0CAA6 goes out as red 166, green 202 and blue 240.
void LedCalls::PaletteColour(BYTE led, BYTE slot, ui::TColor colour) const {
  if (master_)
    DeviceSdk().fnDLLKV_SetRGB_Color(device_, led, slot, Red(colour), Green(colour), Blue(colour), kCallWait);
  else
    DeviceSdk().fnDLLKV_UsbHidSlave_SetRGB_Color_Ex(led, slot, Red(colour), Green(colour), Blue(colour),
                                                    kCallWait);
}

void LedCalls::ModeColour(BYTE led, BYTE mode, ui::TColor colour) const {
  if (master_)
    DeviceSdk().fnDLLKV_SetRGB_SingleColor(device_, led, mode, Red(colour), Green(colour), Blue(colour),
                                           kCallWait);
  else
    DeviceSdk().fnDLLKV_UsbHidSlave_SetRGB_SingleColor_Ex(led, mode, Red(colour), Green(colour), Blue(colour),
                                                          kCallWait);
}

void LedCalls::Brightness(BYTE led, BYTE level) const {
  if (master_)
    DeviceSdk().fnDLLKV_SetRGB_Brightness(device_, led, level, kCallWait);
  else
    DeviceSdk().fnDLLKV_UsbHidSlave_SetRGB_Brightness_Ex(led, level, kCallWait);
}

// Mode and speed travel in one call, so a change of speed alone has to name the mode again.
void LedCalls::Mode(BYTE led, BYTE mode, BYTE speed) const {
  if (master_)
    DeviceSdk().fnDLLKV_SetRGB_Mode(device_, led, mode, speed, kCallWait);
  else
    DeviceSdk().fnDLLKV_UsbHidSlave_SetRGB_Mode_Ex(led, mode, speed, kCallWait);
}

}  // namespace panel
