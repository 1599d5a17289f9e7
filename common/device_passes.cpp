#include "common/device_passes.h"

#include <cstring>
#include <vector>

#include "base/text.h"
#include "platform/last_error.h"
#include "platform/processes.h"
#include "platform/registry.h"

namespace {

// The strings of a REG_MULTI_SZ buffer, up to the empty one that ends it.
std::vector<std::wstring> MultiStrings(const BYTE* buffer) {
  std::vector<std::wstring> items;
  for (auto* item = reinterpret_cast<const WCHAR*>(buffer); *item; item += std::wcslen(item) + 1)
    items.emplace_back(item);
  return items;
}

// One DIF_PROPERTYCHANGE through the class installer: 0, 1 the parameters
// were refused, 2 the installer failed.
int ChangeState(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD stateChange, DWORD scope) {
  SP_PROPCHANGE_PARAMS params{};
  params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
  params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  params.StateChange = stateChange;
  params.Scope = scope;
  params.HwProfile = 0;
  if (!SetupDiSetClassInstallParamsW(set, device, &params.ClassInstallHeader, sizeof(params))) return 1;
  return SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, device) ? 0 : 2;
}

// 0 the install parameters are clear, 5 they cannot be read, 6 a reboot is needed.
int RebootCheck(HDEVINFO set, PSP_DEVINFO_DATA device) {
  SP_DEVINSTALL_PARAMS_W params{};
  params.cbSize = sizeof(params);
  if (!SetupDiGetDeviceInstallParamsW(set, device, &params)) return 5;
  return params.Flags & DI_NEEDREBOOT ? 6 : 0;
}

}  // namespace

std::unique_ptr<BYTE[]> GetDeviceRegistryPropertyAlloc(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property,
                                                       DWORD* type) {
  DWORD size = 0;
  if (SetupDiGetDeviceRegistryPropertyW(set, device, property, type, nullptr, 0, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
    return nullptr;
  const DWORD capacity = size * 2 + 4;  // room for a property that grows meanwhile, and terminators
  std::unique_ptr<BYTE[]> buffer(new BYTE[capacity]());
  if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, type, buffer.get(), capacity, nullptr))
    return nullptr;
  return buffer;
}

int HasLowerFilter(HDEVINFO set, PSP_DEVINFO_DATA device, LPCWSTR filterName, DevicePassVariant variant) {
  DWORD type = 0;
  const auto filters = GetDeviceRegistryPropertyAlloc(set, device, SPDRP_LOWERFILTERS, &type);
  if (!filters || type != REG_MULTI_SZ) return 0;
  for (const std::wstring& name : MultiStrings(filters.get())) {
    if (base::EqualsIgnoreCase(name, filterName)) return 1;
    if (variant == DevicePassVariant::Uninstall) break;
  }
  return 0;
}

int RemoveDeviceFilter(const GUID& deviceClass, size_t patternLength, const CDeviceIdMgr& group,
                       LPCWSTR filterName, DevicePassVariant variant) {
  const bool visited = ForEachMatchingDevice(
      deviceClass, false, patternLength, group,
      [&](HDEVINFO set, PSP_DEVINFO_DATA device, const std::wstring&) {
        if (!HasLowerFilter(set, device, filterName, variant)) return;
        if (variant == DevicePassVariant::Uninstall) {
          SetupDiSetDeviceRegistryPropertyW(set, device, SPDRP_LOWERFILTERS, nullptr, 0);
          return;
        }
        DWORD type = 0;
        const auto filters = GetDeviceRegistryPropertyAlloc(set, device, SPDRP_LOWERFILTERS, &type);
        if (!filters) return;
        std::wstring kept;
        for (const std::wstring& name : MultiStrings(filters.get()))
          if (!base::EqualsIgnoreCase(name, filterName)) kept += name + L'\0';
        if (kept.empty()) {
          SetupDiSetDeviceRegistryPropertyW(set, device, SPDRP_LOWERFILTERS, nullptr, 0);
          return;
        }
        kept += L'\0';
        SetupDiSetDeviceRegistryPropertyW(set, device, SPDRP_LOWERFILTERS,
                                          reinterpret_cast<const BYTE*>(kept.data()),
                                          static_cast<DWORD>(kept.size() * sizeof(WCHAR)));
      });
  return visited ? 0 : 1;
}

int RestartDeviceSteps(HDEVINFO set, PSP_DEVINFO_DATA device) {
  if (const int step = ChangeState(set, device, DICS_DISABLE, DICS_FLAG_CONFIGSPECIFIC)) return step;
  Sleep(1000);  // lets the stack come down before it is rebuilt
  if (const int step = ChangeState(set, device, DICS_ENABLE, DICS_FLAG_GLOBAL)) return step + 2;
  if (const int step = ChangeState(set, device, DICS_ENABLE, DICS_FLAG_CONFIGSPECIFIC)) return step + 2;
  return RebootCheck(set, device);
}

int RestartDevice(HDEVINFO set, PSP_DEVINFO_DATA device, DevicePassVariant variant) {
  if (variant == DevicePassVariant::Setup) return RestartDeviceSteps(set, device) == 0 ? 1 : 0;
  const bool changed = ChangeState(set, device, DICS_DISABLE, DICS_FLAG_CONFIGSPECIFIC) == 0 &&
                       ChangeState(set, device, DICS_ENABLE, DICS_FLAG_CONFIGSPECIFIC) == 0;
  return changed && RebootCheck(set, device) == 0 ? 1 : 0;
}

int RestartMatchingDevices(const GUID& deviceClass, size_t patternLength, const CDeviceIdMgr& group,
                           DevicePassVariant variant) {
  const bool visited = ForEachMatchingDevice(deviceClass, true, patternLength, group,
                                             [&](HDEVINFO set, PSP_DEVINFO_DATA device, const std::wstring&) {
                                               RestartDevice(set, device, variant);
                                             });
  return visited ? 0 : 1;
}

void FilterCleanupAndRestart(const GUID& deviceClass, size_t patternLength, const CDeviceIdMgr& group,
                             LPCWSTR filterName, DevicePassVariant variant) {
  if (RemoveDeviceFilter(deviceClass, patternLength, group, filterName, variant) == 0)
    RestartMatchingDevices(deviceClass, patternLength, group, variant);
}

int FindMatchingDevice(const GUID& deviceClass, LPCWSTR pattern, const CDeviceIdMgr& group,
                       std::wstring* hardwareId) {
  bool found = false;
  const bool visited = ForEachMatchingDevice(deviceClass, true, std::wcslen(pattern), group,
                                             [&](HDEVINFO, PSP_DEVINFO_DATA, const std::wstring& id) {
                                               if (found) return;
                                               found = true;
                                               if (hardwareId) *hardwareId = id;
                                             });
  return !visited || found ? 1 : 0;
}
