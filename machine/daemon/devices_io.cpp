// Handles on devices: HID interfaces (attributes, capabilities, reports to
// and from the chip) and KvFilt's device object (control requests). A handle
// names the node and the start it was opened in; once the device stops, or
// starts again, every request on it fails with ERROR_DEVICE_NOT_CONNECTED.
// A HID handle carries its own channel to the chip: the reports it sends are
// answered to it alone.
#include <utility>

#include "machine/daemon/device_handles.h"
#include "machine/daemon/filter_driver.h"
#include "machine/daemon/handlers.h"
#include "platform/deviceio.h"
#include "platform/devices.h"

namespace kvdaemon {
namespace {

struct OpenDevice {
  Object* object = nullptr;
  PhysicalDevice* device = nullptr;
  DeviceNode* node = nullptr;
};

// The device behind a handle of `kind`, still in the start it was opened in;
// otherwise the call's status says why.
void WriteHidAttributes(platform::daemon::Writer& reply, const HidFunction& hid) {
  reply.U32(hid.vendorId).U32(hid.productId).U32(hid.version);
}

void WriteHidCaps(platform::daemon::Writer& reply, const HidFunction& hid) {
  reply.U32(hid.usagePage).U32(hid.usage).U32(hid.inputLength).U32(hid.outputLength).U32(0);
}

}  // namespace

void WriteHidFacts(platform::daemon::Writer& list, const DeviceNode& node) {
  list.I64(static_cast<int64_t>(node.generation)).U32(node.hid->exclusive ? 1 : 0);
  WriteHidAttributes(list, *node.hid);
  WriteHidCaps(list, *node.hid);
}

namespace {

OpenDevice Resolve(Call& call, uint32_t handle, const char* kind) {
  const auto object = Lookup(call, handle, ObjectKind::Device);
  if (!object) return {};
  // "kind\ninstance id\ngeneration", as DeviceHandleName wrote it.
  const std::string& name = object->name;
  const size_t first = name.find('\n'), second = name.find('\n', first + 1);
  const std::string handleKind = name.substr(0, first);
  const std::string instanceId = name.substr(first + 1, second - first - 1);
  const std::string generation = name.substr(second + 1);
  if (handleKind != kind) {
    call.status = ERROR_INVALID_HANDLE;
    return {};
  }
  OpenDevice open;
  open.object = object.get();
  open.node = FindNode(call.state, instanceId, &open.device);
  if (!open.node || !open.node->started || std::to_string(open.node->generation) != generation ||
      (kind == std::string(kFilterHandle) && !open.node->filter)) {
    call.status = ERROR_DEVICE_NOT_CONNECTED;
    return {};
  }
  return open;
}

}  // namespace

std::string DeviceHandleName(const char* kind, const DeviceNode& node) {
  return DeviceHandleName(kind, node.instanceId, node.generation);
}

std::string DeviceHandleName(const char* kind, const std::string& instanceId, uint64_t generation) {
  return std::string(kind) + "\n" + instanceId + "\n" + std::to_string(generation);
}

void HandleDeviceOpen(Call& call) {
  const std::string path = call.request.String();
  const uint32_t access = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  PhysicalDevice* device = nullptr;
  const char* kind = kHidHandle;
  DeviceNode* node = FindByInterfacePath(call.state, path, &device);
  if (!node) {
    node = FindByFilterPath(call.state, path, &device);
    kind = kFilterHandle;
  }
  // Only HID interfaces and the filter's object can be opened; the others belong to their drivers.
  if (!node || !node->started || (kind == kHidHandle && !node->hid)) {
    call.status = ERROR_FILE_NOT_FOUND;
    return;
  }
  if (node->hid && node->hid->exclusive && (access & (GENERIC_READ | GENERIC_WRITE))) {
    call.status = ERROR_ACCESS_DENIED;
    return;
  }
  auto object = std::make_shared<Object>(ObjectKind::Device);
  object->name = DeviceHandleName(kind, *node);
  object->access = access;
  if (kind == kHidHandle) object->chipChannel.emplace();
  call.reply.U32(call.state.AddHandle(call.client, std::move(object)));
  // What the client will ask next, so it need not ask.
  call.reply.U32(kind == kHidHandle ? 1 : 0);
  if (kind == kHidHandle) {
    WriteHidAttributes(call.reply, *node->hid);
    WriteHidCaps(call.reply, *node->hid);
  }
}

void HandleHidOpenKnown(Call& call) {
  const uint32_t handle = call.request.U32();
  const std::string path = call.request.String();
  const int64_t generation = call.request.I64();
  const uint32_t access = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  PhysicalDevice* device = nullptr;
  const DeviceNode* node = FindByInterfacePath(call.state, path, &device);
  // Named after the start the client saw: if the node has stopped or gone
  // since, the handle resolves to no device, as one opened just before.
  auto object = std::make_shared<Object>(ObjectKind::Device);
  object->name = DeviceHandleName(kHidHandle, node ? node->instanceId : std::string(),
                                  static_cast<uint64_t>(generation));
  object->access = access;
  object->chipChannel.emplace();
  if (handle < platform::daemon::kClientHidHandles || !call.state.AddHandleAt(call.client, handle, object))
    call.status = ERROR_INVALID_HANDLE;
}

void HandleHidAttributes(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const OpenDevice open = Resolve(call, handle, kHidHandle);
  if (!open.node) return;
  WriteHidAttributes(call.reply, *open.node->hid);
}

void HandleHidCaps(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const OpenDevice open = Resolve(call, handle, kHidHandle);
  if (!open.node) return;
  WriteHidCaps(call.reply, *open.node->hid);
}

void HandleHidSetOutputReport(Call& call) {
  const uint32_t handle = call.request.U32();
  const std::string report = call.request.Bytes();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const OpenDevice open = Resolve(call, handle, kHidHandle);
  if (!open.node) return;
  if (report.size() != open.node->hid->outputLength || report.empty()) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  DeviceFaults& faults = Devices(call.state).faults;
  if (std::exchange(faults.refuseNextReport, false)) {
    call.status = ERROR_GEN_FAILURE;
    return;
  }
  if (open.device->chip)
    open.device->chip->OutputReport(*open.object->chipChannel, kvchip::Report(report.begin(), report.end()));
  // The cable comes out right after this report has gone through.
  if (std::exchange(faults.unplugDuringNextExchange, false)) UnplugDevice(call.state, open.device->serial);
}

void HandleHidGetInputReport(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t length = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const OpenDevice open = Resolve(call, handle, kHidHandle);
  if (!open.node) return;
  if (length != open.node->hid->inputLength || length == 0) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  // Only a chip answers, so another device's reports read all zero.
  const kvchip::Report report = open.object->chipChannel->InputReport(length);
  call.reply.Bytes(std::string(report.begin(), report.end()));
}

void HandleDeviceControl(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t code = call.request.U32();
  const std::string input = call.request.Bytes();
  const uint32_t outputCapacity = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const OpenDevice open = Resolve(call, handle, kFilterHandle);
  if (!open.node) return;
  std::string output;
  call.status = FilterControl(*open.node->filter, code, input, outputCapacity, &output);
  if (call.status == ERROR_SUCCESS) call.reply.Bytes(output);
}

}  // namespace kvdaemon
