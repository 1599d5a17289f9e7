// Device notifications for the main window: its registration for the
// arrival and removal of every device interface, and its handling of
// WM_DEVICECHANGE.
#pragma once

#include "panel/core/device_activation.h"
#include "platform/devices.h"

namespace panel {

// Registers `window` once for every interface class (a filter of the audio
// class with the all-classes flag): nullptr when the system refuses.
HDEVNOTIFY RegisterForDeviceNotifications(HWND window);

// The window's dispatch of WM_DEVICECHANGE: an interface's arrival goes to
// HandleDeviceArrival, its removal to HandleDeviceRemoval; then, for every
// event, the pending messages are processed. The window passes the message
// on to its default handling afterwards.
void DispatchDeviceChange(DeviceActivation& device, WPARAM event, LPARAM record);

}  // namespace panel
