// Finding the package's device among the present ones, and telling a
// device's IDs from its hardware ID or interface path.
#pragma once

#include <string>

#include "platform/guid.h"
#include "platform/win_types.h"

namespace panel {

// The only interface class whose removal the panel acts on.
inline constexpr GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// The headset the panel looks for first, before any search has found one.
inline constexpr WORD kDefaultVendorId = 0x7A3C;
inline constexpr WORD kDefaultProductId = 0x721F;

// The four characters behind "VID_" (or, without it, "Vid_") as a
// hexadecimal number, read up to the first character that is not a hex
// digit; the same for "PID_"/"Pid_". Without a vendor part both are 0 (the
// product is not looked for); without a product part the product is 0.
void ParseVidPid(const std::wstring& text, WORD* vendorId, WORD* productId);

// Reads the [USB_VID_PID] group of the package configuration at
// `configPath` afresh and looks for a present audio device it accepts:
// FindMatchingDevice's answer, 1 with the device's hardware ID, 0 none.
int SearchDevicePresent(const std::wstring& configPath, std::wstring* hardwareId);

}  // namespace panel
