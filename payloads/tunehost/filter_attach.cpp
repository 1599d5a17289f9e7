// At service start: puts the KvFilt filter into the lower filters of every
// present device the installed USB device-ID group accepts, and restarts
// those devices so Windows loads it.
#include <cwchar>

#include "common/device_id_mgr.h"
#include "common/device_passes.h"
#include "common/trace.h"
#include "payloads/tunehost/tunehost.h"
#include "platform/last_error.h"

namespace tunehost {
namespace {

// Appends the filter to the device's lower-filter list unless it is there.
void AddLowerFilter(HDEVINFO set, PSP_DEVINFO_DATA device) {
  if (HasLowerFilter(set, device, kFilterDriverName)) return;
  std::wstring filters;
  DWORD type = 0;
  if (const auto current = GetDeviceRegistryPropertyAlloc(set, device, SPDRP_LOWERFILTERS, &type)) {
    for (auto* name = reinterpret_cast<const WCHAR*>(current.get()); *name; name += std::wcslen(name) + 1)
      filters += std::wstring(name) + L'\0';
  }
  filters += std::wstring(kFilterDriverName) + L'\0' + L'\0';
  if (!SetupDiSetDeviceRegistryPropertyW(set, device, SPDRP_LOWERFILTERS,
                                         reinterpret_cast<const BYTE*>(filters.data()),
                                         static_cast<DWORD>(filters.size() * sizeof(WCHAR))))
    Trace(L"***** Tunehost: LowerFilters FAIL, error = %u *****\n", GetLastError());
}

}  // namespace

int AttachFilterDriver() {
  CDeviceIdMgr group;
  if (group.ReadFromRegistry(kUsbDeviceIdGroup) != 0 || group.VerifiedEntries().empty()) {
    TraceFailure(L"Tunehost: no supported device group");
    return 1;
  }
  const bool visited =
      ForEachMatchingDevice(kAudioDeviceClass, true, std::wcslen(kDeviceHardwareIdPattern), group,
                            [](HDEVINFO set, PSP_DEVINFO_DATA device, const std::wstring& hardwareId) {
                              AddLowerFilter(set, device);
                              if (!RestartDevice(set, device))
                                Trace(L"***** Tunehost: restart of %s FAIL *****\n", hardwareId.c_str());
                            });
  return visited ? 0 : 1;
}

}  // namespace tunehost
