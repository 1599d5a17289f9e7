// Requests on device sets and device nodes: listing, registry properties,
// property change (disable, enable, restart).
#include <utility>

#include "base/text.h"
#include "machine/daemon/device_handles.h"
#include "machine/daemon/devices_registry.h"
#include "machine/daemon/handlers.h"
#include "platform/devices.h"

namespace kvdaemon {
namespace {

// The node as the calling set named it; sets the status when it is gone.
DeviceNode* NodeOf(Call& call, const std::string& instanceId, PhysicalDevice** device) {
  DeviceNode* node = FindNode(call.state, instanceId, device);
  if (!node) call.status = ERROR_NO_SUCH_DEVINST;
  return node;
}

// Strings travel as UTF-8 of every stored character; the registry keeps UTF-16LE.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

void HandleDeviceSet(Call& call) {
  const uint32_t flags = call.request.U32();
  const std::string classGuid = call.request.String();
  if (call.Malformed()) return;
  const bool interfaces = flags & DIGCF_DEVICEINTERFACE;
  const bool allClasses = flags & DIGCF_ALLCLASSES;
  const bool present = flags & DIGCF_PRESENT;
  std::lock_guard lock(call.state.mutex);
  platform::daemon::Writer list;
  uint32_t count = 0;
  for (const PhysicalDevice& device : Devices(call.state).devices) {
    if (present && !device.plugged) continue;
    for (const DeviceNode& node : device.nodes) {
      std::vector<const DeviceInterface*> shown;
      for (const DeviceInterface& interface : node.interfaces)
        if ((!present || node.started) &&
            (allClasses || !interfaces || SameName(interface.classGuid, classGuid)))
          shown.push_back(&interface);
      if (interfaces ? shown.empty() : !allClasses && !SameName(node.setupClass, classGuid)) continue;
      list.String(node.instanceId)
          .String(node.setupClass)
          .U32(node.devInst)
          .U32(static_cast<uint32_t>(shown.size()));
      for (const DeviceInterface* interface : shown) {
        list.String(interface->classGuid).String(interface->path);
        // What opening it would tell, so a client that finds it unchanged need not ask.
        const bool hidFacts = node.started && node.hid;
        list.U32(hidFacts ? 1 : 0);
        if (hidFacts) WriteHidFacts(list, node);
      }
      ++count;
    }
  }
  call.reply.U32(count).Bytes(list.Data());
}

void HandleDeviceGetProperty(Call& call) {
  const std::string instanceId = call.request.String();
  const uint32_t property = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (!NodeOf(call, instanceId, nullptr)) return;
  const auto value = ReadNodeProperty(instanceId, property);
  if (!value) {
    call.status = property >= SPDRP_MAXIMUM_PROPERTY ? ERROR_INVALID_REG_PROPERTY : ERROR_INVALID_DATA;
    return;
  }
  const std::string bytes(value->data.begin(), value->data.end());
  call.reply.U32(value->type)
      .Bytes(IsText(value->type) ? base::WideToUtf8(base::Utf16LeToWide(bytes)) : bytes);
}

void HandleDeviceSetProperty(Call& call) {
  const std::string instanceId = call.request.String();
  const uint32_t property = call.request.U32();
  const bool set = call.request.U32() != 0;
  const uint32_t type = call.request.U32();
  const std::string data = call.request.Bytes();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (!NodeOf(call, instanceId, nullptr)) return;
  std::optional<platform::RegistryValue> value;
  if (set) {
    const std::string stored = IsText(type) ? base::WideToUtf16Le(base::Utf8ToWide(data)) : data;
    value = platform::RegistryValue{L"", type, std::vector<BYTE>(stored.begin(), stored.end())};
  }
  call.status = WriteNodeProperty(instanceId, property, value);
}

void HandleDevicePropertyChange(Call& call) {
  const std::string instanceId = call.request.String();
  const uint32_t change = call.request.U32();
  const uint32_t scope = call.request.U32();
  call.request.U32();  // the hardware profile: the machine has one
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  PhysicalDevice* device = nullptr;
  DeviceNode* node = NodeOf(call, instanceId, &device);
  if (!node) return;
  if ((change != DICS_ENABLE && change != DICS_DISABLE && change != DICS_PROPCHANGE) ||
      (scope != DICS_FLAG_GLOBAL && scope != DICS_FLAG_CONFIGSPECIFIC)) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  if (!device->plugged) {
    call.status = ERROR_NO_SUCH_DEVINST;
    return;
  }
  const bool configSpecific = scope == DICS_FLAG_CONFIGSPECIFIC;
  if (change != DICS_PROPCHANGE) {
    const uint32_t flags = ConfigFlags(instanceId, configSpecific);
    SetConfigFlags(instanceId, configSpecific,
                   change == DICS_DISABLE ? flags | kConfigFlagDisabled : flags & ~kConfigFlagDisabled);
  }
  // A running device Windows cannot stop now keeps its driver stack (a
  // filter stays loaded) until the machine's restart.
  bool needReboot = change != DICS_ENABLE && node->started &&
                    std::exchange(Devices(call.state).faults.restartNeedsReboot, false);
  if (change != DICS_ENABLE && !needReboot) StopNode(call.state, *device, *node);
  if (change != DICS_DISABLE && NodeEnabled(*device, *node) && !node->started) {
    // A device Windows cannot restart now keeps waiting for the machine's restart.
    needReboot = std::exchange(Devices(call.state).faults.restartNeedsReboot, false);
    if (!needReboot) StartNode(call.state, *device, *node);
  }
  call.reply.U32(needReboot ? 1 : 0);
}

}  // namespace kvdaemon
