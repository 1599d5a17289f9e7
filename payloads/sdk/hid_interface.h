// How the library finds its device: among the machine's present HID
// interfaces, the first whose attributes carry the IDs it targets.
#pragma once

#include "platform/win_types.h"

namespace dllkv {

// The interface opened for reading and writing (shared, overlapped), with
// its output report length in `*reportLength` (0 when the capabilities
// cannot be read); nullptr when no present interface matches.
HANDLE OpenHidInterface(WORD vendorId, WORD productId, DWORD* reportLength);

}  // namespace dllkv
