// Windows registered for device-interface notifications, and the records the
// posted WM_DEVICECHANGE messages point to.
#include "machine/daemon/handlers.h"
#include "platform/devices.h"

namespace kvdaemon {

void HandleRegisterDeviceNotify(Call& call) {
  const uint32_t window = call.request.U32();
  const std::string classGuid = call.request.String();
  const bool allClasses = call.request.U32() != 0;
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (!call.state.windows.count(window)) {
    call.status = ERROR_INVALID_WINDOW_HANDLE;
    return;
  }
  DeviceTree& tree = Devices(call.state);
  const uint32_t id = tree.nextNotification++;
  tree.notifications[id] = {window, classGuid, allClasses};
  call.reply.U32(id);
}

void HandleUnregisterDeviceNotify(Call& call) {
  const uint32_t id = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (Devices(call.state).notifications.erase(id) == 0) call.status = ERROR_INVALID_HANDLE;
}

void HandleDeviceChangeRecord(Call& call) {
  const uint32_t record = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto& records = Devices(call.state).changeRecords;
  const auto entry = records.find(record);
  if (entry == records.end()) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  call.reply.String(entry->second.classGuid).String(entry->second.name);
}

}  // namespace kvdaemon
