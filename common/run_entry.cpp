#include "common/run_entry.h"

#include "common/trace.h"
#include "platform/registry.h"

const wchar_t* const kRunKeyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

int SetRunEntry(const std::wstring& valueName, const std::wstring& commandLine) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return 1;
  }
  LSTATUS status = ERROR_INVALID_PARAMETER;
  if (!valueName.empty()) {
    const DWORD size = static_cast<DWORD>((commandLine.size() + 1) * sizeof(WCHAR));
    status = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(commandLine.c_str()), size);
  }
  RegCloseKey(key);
  if (status == ERROR_SUCCESS) return 0;
  Trace(L"***** SetRunEntry, RegSetValueEx = %d *****\n", static_cast<int>(status));
  return 2;
}

void DeleteRunEntry(const std::wstring& valueName) {
  if (valueName.empty()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, valueName.c_str());
  RegCloseKey(key);
}
