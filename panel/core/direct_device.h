// The control panel's direct roads to the device, besides the SDK library:
// control requests to the KvFilt filter's device object, and HID reports
// that read and write single chip registers and the GPIO pins. Every
// operation opens what it needs, does one exchange, closes again, and
// reports only through its result code.
#pragma once

#include <string>

#include "devicewire/register_reports.h"
#include "platform/win_types.h"

namespace panel {

constexpr int kGpioPinCount = devicewire::kGpioPins;

// "\\.\Class#UsbAudioExtension&VVVV&PPPP" of the device probed last; empty
// before the first probe, when every filter request fails with 1.
const std::wstring& FilterDevicePath();

// Sets FilterDevicePath for the IDs and opens it once: 0 it opened, 1 not.
int ProbeFilterDevice(WORD vendorId, WORD productId);

// 0 done (the driver's second word in `value`), 1 device not opened, 2 request failed.
int FilterBeginRequest(DWORD* value);
// 0 done (`value` replaced by the driver's second word), 1 device not opened,
// 2 request failed, 3 the request returned no bytes.
int FilterEndRequest(WORD parameter, DWORD* value);
// 0 done, 1 device not opened, 2 request failed.
int SetFilterEffectMode(DWORD mode);
int SetFilterEffectEnable(DWORD flag);

// The first present HID interface whose attributes carry exactly these IDs,
// opened for reading and writing (shared, overlapped); nullptr when none.
// The caller closes it.
HANDLE OpenHidDevice(WORD vendorId, WORD productId);

// From the interface's capabilities; 0 when they cannot be read.
DWORD GetOutputReportLength(HANDLE device);
DWORD GetInputReportLength(HANDLE device);

// 0 done, 1 no output report length, 2 address report refused, 3 data report refused.
int WriteDeviceRegister(HANDLE device, WORD address, BYTE value);
// 0 done, 1 no output report length, 2 address report refused, 3 no input
// report length, 4 input report not received.
int ReadDeviceRegister(HANDLE device, WORD address, BYTE* value);
// `levels`: one byte per pin, 0 or 1. 0 done, 1 no output report length,
// 2 output reports of 4 bytes or less, 3 report refused.
int WriteGpioPins(HANDLE device, const BYTE levels[kGpioPinCount]);
// 0 done, 1 no output report length, 2 output reports of 4 bytes or less,
// 3 request refused, 4 no input report length, 5 input reports of 4 bytes or
// less, 6 input report not received.
int ReadGpioPins(HANDLE device, BYTE levels[kGpioPinCount]);
// Ends an exchange: 0 done, 1 no output report length, 2 report refused.
int ClearCommandReport(HANDLE device);

}  // namespace panel
