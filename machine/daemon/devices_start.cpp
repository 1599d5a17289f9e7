// Starting and stopping device nodes, and what hangs on it: the KvFilt
// filter's device object, the audio side's capture devices and the
// WM_DEVICECHANGE notifications of the registered windows.
#include <filesystem>

#include "base/text.h"
#include "machine/daemon/audio_devices.h"
#include "machine/daemon/devices_registry.h"
#include "machine/daemon/handlers.h"
#include "machine/daemon/state.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace kvdaemon {
namespace {

constexpr wchar_t kFilterName[] = L"KvFilt";
constexpr wchar_t kFilterServiceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\KvFilt";
constexpr uint32_t kLowerFilters = 0x12;           // SPDRP_LOWERFILTERS
constexpr uint32_t kDeviceChange = 0x0219;         // WM_DEVICECHANGE
constexpr int64_t kDeviceArrival = 0x8000;         // DBT_DEVICEARRIVAL
constexpr int64_t kDeviceRemoveComplete = 0x8004;  // DBT_DEVICEREMOVECOMPLETE
constexpr size_t kKeptChangeRecords = 256;

bool LowerFiltersNameKvFilt(const std::string& instanceId) {
  const auto filters = ReadNodeProperty(instanceId, kLowerFilters);
  if (!filters || filters->type != REG_MULTI_SZ) return false;
  for (const std::wstring& name : filters->Strings())
    if (base::EqualsIgnoreCase(name, kFilterName)) return true;
  return false;
}

// The driver service key exists and the image it names is on disk.
bool FilterDriverInstalled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFilterServiceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  platform::RegistryValue value;
  const bool read = platform::RegGetStoredValue(key, L"ImagePath", &value) == ERROR_SUCCESS;
  RegCloseKey(key);
  const platform::Machine* machine = platform::CurrentMachine();
  if (!read || !machine) return false;
  // Driver image paths are relative to the Windows folder unless they are full paths.
  std::wstring image = value.String();
  const std::wstring systemRoot = L"\\SystemRoot\\";
  if (base::EqualsIgnoreCase(image.substr(0, systemRoot.size()), systemRoot))
    image.erase(0, systemRoot.size());
  if (image.size() < 2 || image[1] != L':')
    image = L"C:\\" + std::wstring(machine->Spec().WindowsFolderName()) + L"\\" + image;
  const auto host = platform::HostPath(image);
  std::error_code error;
  return host && std::filesystem::is_regular_file(*host, error);
}

CaptureDeviceInfo CaptureInfo(const PhysicalDevice& device, const DeviceNode& node) {
  CaptureDeviceInfo info;
  info.instanceId = node.instanceId;
  info.description = node.description;
  info.interfacePath = node.interfaces.empty() ? "" : node.interfaces.front().path;
  info.vendorId = device.vendorId;
  info.productId = device.productId;
  info.serial = device.serial;
  return info;
}

}  // namespace

bool NodeEnabled(const PhysicalDevice& device, const DeviceNode& node) {
  return device.plugged && !(ConfigFlags(node.instanceId, false) & kConfigFlagDisabled) &&
         !(ConfigFlags(node.instanceId, true) & kConfigFlagDisabled);
}

void AttachFilterIfConfigured(State&, const PhysicalDevice&, DeviceNode& node) {
  if (node.audioFunction && LowerFiltersNameKvFilt(node.instanceId) && FilterDriverInstalled())
    node.filter = FilterState{};
}

void StartNode(State& state, PhysicalDevice& device, DeviceNode& node) {
  if (node.started) return;
  node.started = true;
  ++node.generation;
  AttachFilterIfConfigured(state, device, node);
  if (node.capture) AudioDeviceArrived(state, CaptureInfo(device, node));
  NotifyDeviceChange(state, node, true);
}

void StopNode(State& state, PhysicalDevice&, DeviceNode& node) {
  if (!node.started) return;
  node.started = false;
  ++node.generation;                                  // open handles go stale
  if (state.deviceStops) ++state.deviceStops->stops;  // and what clients know about them
  node.filter.reset();
  if (node.capture) AudioDeviceRemoved(state, node.instanceId);
  NotifyDeviceChange(state, node, false);
}

void RestartAllDevices(State& state) {
  for (PhysicalDevice& device : Devices(state).devices) {
    for (auto node = device.nodes.rbegin(); node != device.nodes.rend(); ++node)
      StopNode(state, device, *node);
    for (DeviceNode& node : device.nodes)
      if (NodeEnabled(device, node)) StartNode(state, device, node);
  }
}

void NotifyDeviceChange(State& state, const DeviceNode& node, bool arrival) {
  DeviceTree& tree = state.devices;
  for (const DeviceInterface& interface : node.interfaces) {
    for (const auto& [id, registration] : tree.notifications) {
      const auto window = state.windows.find(registration.window);
      if (window == state.windows.end()) continue;
      if (!registration.allClasses && !SameName(registration.classGuid, interface.classGuid)) continue;
      const uint32_t record = tree.nextChangeRecord++;
      tree.changeRecords[record] = {interface.classGuid, interface.path};
      while (tree.changeRecords.size() > kKeptChangeRecords)
        tree.changeRecords.erase(tree.changeRecords.begin());
      QueuedMessage message;
      message.window = registration.window;
      message.message = kDeviceChange;
      message.wParam = arrival ? kDeviceArrival : kDeviceRemoveComplete;
      message.lParam = record;
      // Delivered as a posted message is: a thread asleep on its queue wakes.
      Deliver(state, window->second.thread, message);
    }
  }
}

}  // namespace kvdaemon
