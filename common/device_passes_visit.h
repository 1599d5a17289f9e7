// The device walk every pass shares; included by device_passes.h.
#pragma once

#include <cwchar>
#include <string>

template <typename Visit>
bool ForEachMatchingDevice(const GUID& deviceClass, bool presentOnly, size_t patternLength,
                           const CDeviceIdMgr& group, Visit visit) {
  const HDEVINFO set = SetupDiGetClassDevsW(&deviceClass, nullptr, nullptr,
                                            DIGCF_ALLCLASSES | (presentOnly ? DIGCF_PRESENT : 0));
  if (set == INVALID_HANDLE_VALUE) return false;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    DWORD type = 0;
    const auto ids = GetDeviceRegistryPropertyAlloc(set, &device, SPDRP_HARDWAREID, &type);
    if (!ids) continue;
    const std::wstring first(reinterpret_cast<const WCHAR*>(ids.get()));
    if (first.size() != patternLength || !group.IsSupportedId(first)) continue;
    visit(set, &device, first);
  }
  SetupDiDestroyDeviceInfoList(set);
  return true;
}
