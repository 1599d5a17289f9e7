// Our declarations of the vendor SDK library "DLLKV_UsbAudio72xx_x32.dll":
// its result codes, the records it takes and its 249 exports.
#pragma once

#include "devicewire/vendor_messages.h"
#include "platform/win_types.h"

// Results. Functions the library does not carry out give
// DLLKV_ERROR_NOT_SUPPORTED.
constexpr int DLLKV_OK = 0;
constexpr int DLLKV_ERROR_NO_DEVICE = 1;          // no active device, or it is gone
constexpr int DLLKV_ERROR_INVALID_PARAMETER = 2;  // a null pointer, a bad length or index
constexpr int DLLKV_ERROR_TRANSFER = 3;           // the device did not take or answer a report
constexpr int DLLKV_ERROR_REFUSED = 4;            // the device answered that it refused the command
constexpr int DLLKV_ERROR_NOT_SUPPORTED = 5;

// The speaker placement for DLLKV_SetVirtual7ch1: on/off, then per channel
// (L, R, C, SUB, LS, RS, LB, RB: devicewire::kVirtual71Channels) the
// distances, then the angles in radians.
struct DllkvVirtual7ch1Block {
  int enable;
  float distance[8];
  float angle[8];
};
static_assert(sizeof(DllkvVirtual7ch1Block) == 68);

constexpr DWORD DLLKV_AUDIO_COMMAND_LENGTH = 234;
constexpr int DLLKV_ENC_PARAMETERS_LENGTH = 16;
constexpr int DLLKV_BUTTON_REPORT_LENGTH = static_cast<int>(devicewire::kButtonReportBytes);

// Called on the library's scanning thread for every button report.
using DllkvButtonCallback = int (*)(WORD vendorId, WORD productId, BYTE* report);
using DllkvDeviceChangeCallback = int (*)(WORD vendorId, WORD productId, int arrived);

#include "payloads/sdk/dllkv_exports.h"

#define DLLKV_DECLARE(name, parameters) extern "C" int name parameters;
DLLKV_EXPORTS(DLLKV_DECLARE, DLLKV_DECLARE)
#undef DLLKV_DECLARE
