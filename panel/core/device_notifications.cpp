/*
 * Subscribes a window to device interface events and turns the records into calls on
 * DeviceActivation.
 */
#include "panel/core/device_notifications.h"

#include <string>

#include "common/device_passes.h"
#include "ui/application.h"

namespace panel {

HDEVNOTIFY RegisterForDeviceNotifications(HWND window) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  // With the all-classes flag the system ignores this GUID. HID removals therefore arrive too, and
  // HandleDeviceRemoval acts on no others.
  filter.dbcc_classguid = kAudioDeviceClass;
  return RegisterDeviceNotificationW(window, &filter,
                                     DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
}

void DispatchDeviceChange(DeviceActivation& device, WPARAM event, LPARAM record) {
  const auto* change = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
  // Order matters: other events may carry no record at all, and the class and name fields exist
  // only in a device interface record, so event, pointer and type are checked before those are
  // read.
  const bool isInterface = (event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) && change &&
                           change->dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
  if (isInterface && event == DBT_DEVICEARRIVAL) {
    device.HandleDeviceArrival();
  } else if (isInterface) {
    // Copies: the record lasts only until this thread takes its next message.
    const GUID interfaceClass = change->dbcc_classguid;
    device.HandleDeviceRemoval(interfaceClass, std::wstring(change->dbcc_name));
  }
  ui::Application().ProcessMessages();
}

}  // namespace panel
