#include "common/driver_service_key.h"

#include <string>
#include <string_view>

#include "platform/registry.h"

namespace {

bool SetDword(HKEY key, LPCWSTR name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

// Stored with its terminating NUL, as Windows programs write strings.
bool SetExpandString(HKEY key, LPCWSTR name, const std::wstring& value) {
  const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
  return RegSetValueExW(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size) ==
         ERROR_SUCCESS;
}

}  // namespace

int CreateDriverServiceKey(LPCWSTR serviceName) {
  // An empty name would write the driver values into the Services key itself.
  if (!serviceName || !*serviceName ||
      std::wstring_view(serviceName).find(L'\\') != std::wstring_view::npos) {
    return 1;
  }
  const std::wstring path = std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + serviceName;
  std::wstring keyClass = serviceName;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, keyClass.data(), REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return 1;
  }
  // Every value is attempted, so one refusal leaves as little missing as possible.
  bool written = SetDword(key, L"ErrorControl", 1);
  written &= SetDword(key, L"Start", 3);
  written &= SetDword(key, L"Type", 1);
  written &= SetExpandString(key, L"ImagePath", std::wstring(L"System32\\DRIVERS\\") + serviceName + L".sys");
  RegFlushKey(key);
  RegCloseKey(key);
  return written ? 0 : 2;
}
