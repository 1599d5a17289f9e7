// SetupDiGetClassDevsW and the walking of its sets.
#include "platform/daemon/devices_sets.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/hid_handle_facts.h"
#include "platform/last_error.h"

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

namespace platform::devices {
namespace {

std::mutex setsMutex;
std::set<DeviceInfoSet*> liveSets;

// Whether the device's instance id lies under `enumerator` ("USB", "HID", or a full id).
bool UnderEnumerator(const std::string& instanceId, PCWSTR enumerator) {
  if (!enumerator || !*enumerator) return true;
  const std::wstring id = base::Utf8ToWide(instanceId);
  const std::wstring prefix = enumerator;
  return base::EqualsIgnoreCase(id.substr(0, prefix.size()), prefix) &&
         (id.size() == prefix.size() || id[prefix.size()] == L'\\');
}

void Fill(const SetDevice& device, PSP_DEVINFO_DATA data) {
  data->ClassGuid = device.setupClass;
  data->DevInst = device.devInst;
  data->Reserved = 0;
}

// The set's interfaces of `interfaceClass` that the enumeration visits, in order.
std::vector<std::pair<SetDevice*, SetInterface*>> Interfaces(DeviceInfoSet& set, SetDevice* only,
                                                             const GUID& interfaceClass) {
  std::vector<std::pair<SetDevice*, SetInterface*>> found;
  for (SetDevice& device : set.devices) {
    if (only && only != &device) continue;
    for (SetInterface& interface : device.interfaces)
      if (IsEqualGUID(interface.classGuid, interfaceClass)) found.emplace_back(&device, &interface);
  }
  return found;
}

}  // namespace

DeviceInfoSet* FindSet(HDEVINFO set) {
  std::lock_guard lock(setsMutex);
  auto* candidate = static_cast<DeviceInfoSet*>(set);
  if (!liveSets.count(candidate)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return candidate;
}

SetDevice* FindDevice(HDEVINFO handle, PSP_DEVINFO_DATA data) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return nullptr;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(data ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  for (SetDevice& device : set->devices)
    if (device.devInst == data->DevInst) return &device;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

}  // namespace platform::devices

using namespace platform::devices;

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND, DWORD flags) {
  if ((!classGuid && !(flags & DIGCF_ALLCLASSES)) || (flags & ~0x1Fu)) {
    SetLastError(flags & ~0x1Fu ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  Writer request;
  request.U32(flags).String(classGuid ? base::WideToUtf8(platform::GuidText(*classGuid)) : "");
  // Read before asking: a device that stops while the daemon answers makes the facts stale at once.
  const auto learned = platform::daemon::CurrentDeviceStops();
  const auto reply = platform::daemon::Call(Request::DeviceSet, request);
  if (reply.status != ERROR_SUCCESS) {
    SetLastError(reply.status);
    return INVALID_HANDLE_VALUE;
  }
  Reader reader(reply.payload);
  const uint32_t count = reader.U32();
  const std::string listed = reader.Bytes();
  Reader entries(listed);
  auto set = std::make_unique<DeviceInfoSet>();
  for (uint32_t i = 0; i < count && entries.Ok(); ++i) {
    SetDevice device;
    device.instanceId = entries.String();
    platform::ParseGuid(base::Utf8ToWide(entries.String()).c_str(), &device.setupClass);
    device.devInst = entries.U32();
    const uint32_t interfaceCount = entries.U32();
    for (uint32_t k = 0; k < interfaceCount && entries.Ok(); ++k) {
      SetInterface interface {};
      platform::ParseGuid(base::Utf8ToWide(entries.String()).c_str(), &interface.classGuid);
      interface.path = base::Utf8ToWide(entries.String());
      if (entries.U32() == 1) {
        const auto facts = platform::daemon::ReadHidInterfaceFacts(entries);
        if (entries.Ok()) platform::daemon::RememberHidInterface(interface.path, facts, learned);
      }
      device.interfaces.push_back(std::move(interface));
    }
    if (UnderEnumerator(device.instanceId, enumerator)) set->devices.push_back(std::move(device));
  }
  if (!reader.Ok() || !entries.Ok()) {
    SetLastError(ERROR_INVALID_DATA);
    return INVALID_HANDLE_VALUE;
  }
  std::lock_guard lock(setsMutex);
  liveSets.insert(set.get());
  SetLastError(ERROR_SUCCESS);
  return set.release();
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  {
    std::lock_guard lock(setsMutex);
    liveSets.erase(set);
  }
  delete set;
  return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA data) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(data ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= set->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  Fill(set->devices[index], data);
  return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA deviceData, const GUID* interfaceClass,
                                 DWORD index, PSP_DEVICE_INTERFACE_DATA interfaceData) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  SetDevice* only = deviceData ? FindDevice(handle, deviceData) : nullptr;
  if (deviceData && !only) return FALSE;
  if (!interfaceClass || !interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    SetLastError(interfaceData && interfaceClass ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto found = Interfaces(*set, only, *interfaceClass);
  if (index >= found.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  interfaceData->InterfaceClassGuid = *interfaceClass;
  interfaceData->Flags = SPINT_ACTIVE;
  // Which device and which of its interfaces, for the detail call.
  const auto& [device, interface] = found[index];
  interfaceData->Reserved = (static_cast<ULONG_PTR>(device - set->devices.data()) << 16 |
                             static_cast<ULONG_PTR>(interface - device->interfaces.data())) +
                            1;
  return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                      PDWORD requiredSize, PSP_DEVINFO_DATA deviceData) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  const ULONG_PTR position = interfaceData ? interfaceData->Reserved - 1 : ~ULONG_PTR{0};
  const size_t deviceIndex = position >> 16, interfaceIndex = position & 0xFFFF;
  if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) ||
      deviceIndex >= set->devices.size() || interfaceIndex >= set->devices[deviceIndex].interfaces.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SetDevice& device = set->devices[deviceIndex];
  const std::wstring& path = device.interfaces[interfaceIndex].path;
  const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                          (path.size() + 1) * sizeof(WCHAR));
  if (requiredSize) *requiredSize = needed;
  if (detail && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (!detail || detailSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  if (deviceData) {
    if (deviceData->cbSize != sizeof(SP_DEVINFO_DATA)) {
      SetLastError(ERROR_INVALID_USER_BUFFER);
      return FALSE;
    }
    Fill(device, deviceData);
  }
  return TRUE;
}

BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO handle, PSP_DEVINFO_DATA data, LPWSTR id, DWORD idSize,
                                 PDWORD requiredSize) {
  const SetDevice* device = FindDevice(handle, data);
  if (!device) return FALSE;
  const std::wstring text = base::Utf8ToWide(device->instanceId);
  if (requiredSize) *requiredSize = static_cast<DWORD>(text.size() + 1);
  if (!id || idSize < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(id, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return TRUE;
}
