// The device's microphone among the system's audio endpoints.
#pragma once

#include <string>

#include "platform/mmdevice.h"

namespace panel {

// The description of the device's own sound capture device (the last one in
// the enumeration whose interface path begins "\\?\USB#VID_vvvv&PID_pppp",
// at most 259 characters); false when the device has none.
bool FindCaptureDeviceDescription(WORD vendorId, WORD productId, std::wstring* description);

// The active capture endpoint whose friendly name contains that description,
// with one reference for the caller to release; nullptr when there is none or
// a step fails.
IMMDevice* FindCaptureEndpoint(WORD vendorId, WORD productId);

}  // namespace panel
