/*
 * Switches the listen setting of a headset's capture endpoints in the registry and, separately,
 * restarts a Windows service by name. SetListenToDevice walks the capture endpoints, picks those
 * whose device string contains both the vendor and the product id, and writes the on or off bytes
 * to each. It reports no result, so a key that cannot be opened is silently passed over.
 * RestartService shares no state with it and returns a code for the step that failed.
 */
#include "panel/sound/listen_to_device.h"

#include <array>
#include <string>

#include "base/wide_format.h"
#include "common/trace.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/sync.h"

namespace panel {
namespace {

constexpr wchar_t kCaptureEndpoints[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture";
constexpr wchar_t kDeviceValue[] = L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1";
constexpr const wchar_t* kListenValues[] = {L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1",
                                            L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},4"};
// With the pause below, a stopping service gets at least about ten seconds before StopAndWait
// gives up.
constexpr int kStopQueries = 1000;
constexpr DWORD kStopQueryPause = 10;
constexpr DWORD kMaxKeyName = 256;

using ListenValue = std::array<BYTE, 16>;

// On and off differ only in bytes 8 and 9, both 0xFF or both 0x00.
ListenValue ListenBytes(bool on) {
  const BYTE flag = on ? 0xFF : 0x00;
  return {0x0B, 0, 0, 0, 0x01, 0, 0, 0, flag, flag, 0, 0, 0, 0, 0, 0};
}

// The endpoint's device string; empty when it has none.
std::wstring DeviceString(const std::wstring& propertiesPath) {
  HKEY key = nullptr;
  // KEY_WOW64_64KEY selects the 64-bit registry view, so a 32-bit process sees the same endpoints.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, propertiesPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return {};
  DWORD type = 0, size = 0;
  std::wstring text;
  if (RegQueryValueExW(key, kDeviceValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    // The size is in bytes and may include the terminator, so the text is cut at its first null
    // character below.
    text.resize(size / sizeof(wchar_t));
    if (RegQueryValueExW(key, kDeviceValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
      text.clear();
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  }
  RegCloseKey(key);
  return text;
}

// The text occurs in `device` at a position after its first character.
bool NamesAfterFirst(const std::wstring& device, const std::wstring& text) {
  return device.find(text, 1) != std::wstring::npos;
}

void WriteListenValues(const std::wstring& propertiesPath, bool on) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, propertiesPath.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return;
  const ListenValue bytes = ListenBytes(on);
  // Both values get the same bytes; one that fails to be written does not stop the other.
  for (const wchar_t* name : kListenValues)
    RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegFlushKey(key);
  RegCloseKey(key);
}

// Asks a running service to stop and waits for it: 0 stopped, else 1 or 2.
int StopAndWait(SC_HANDLE service) {
  SERVICE_STATUS status{};
  // A refused stop request returns 1 at once; 2 means the service took the request but was not
  // seen stopped in time.
  if (!ControlService(service, SERVICE_CONTROL_STOP, &status)) return 1;
  for (int query = 0; query < kStopQueries; ++query) {
    if (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED) return 0;
    Sleep(kStopQueryPause);
  }
  return 2;
}

}  // namespace

void SetListenToDevice(bool on, WORD vendorId, WORD productId) {
  HKEY endpoints = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCaptureEndpoints, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY,
                    &endpoints) != ERROR_SUCCESS)
    return;
  // The ids are searched as lower-case hexadecimal without leading zeros: 0x0A1B becomes "a1b",
  // which is found inside "0a1b".
  const std::wstring vendor = base::FormatWide(16, L"%x", vendorId);
  const std::wstring product = base::FormatWide(16, L"%x", productId);
  for (DWORD index = 0;; ++index) {
    wchar_t name[kMaxKeyName];
    // RegEnumKeyExW overwrites the size with the name's length, so it is set again for each
    // endpoint.
    DWORD nameSize = kMaxKeyName;
    if (RegEnumKeyExW(endpoints, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::wstring properties = std::wstring(kCaptureEndpoints) + L"\\" + name + L"\\Properties";
    const std::wstring device = DeviceString(properties);
    if (NamesAfterFirst(device, vendor) && NamesAfterFirst(device, product))
      WriteListenValues(properties, on);
  }
  RegCloseKey(endpoints);
}

// Returns 0 when started, 1 or 2 from StopAndWait, 3 when the start failed and 4 when the manager
// or the service could not be opened. A service that is already stopped is just started.
int RestartService(const wchar_t* serviceName) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = manager ? OpenServiceW(manager, serviceName, SERVICE_ALL_ACCESS) : nullptr;
  int result = 4;
  if (service) {
    SERVICE_STATUS status{};
    // A failed status query counts as not running, so the code goes straight to the start, whose
    // own failure then gives 3.
    const bool running = QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED;
    result = running ? StopAndWait(service) : 0;
    if (result == 0 && !StartServiceW(service, 0, nullptr)) result = 3;
  }
  if (result != 0) Trace(L"***** RestartService %s, ret = %d *****", serviceName, result);
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return result;
}

}  // namespace panel
