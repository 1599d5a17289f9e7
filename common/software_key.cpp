#include "common/software_key.h"

#include <cwchar>
#include <string>

#include "platform/registry.h"

namespace {

// The caller closes the key; nullptr when it cannot be created.
HKEY CreateSoftwareKey(LPCWSTR keyName, DWORD* disposition) {
  const std::wstring path = std::wstring(L"SOFTWARE\\") + keyName;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

void SetValue(LPCWSTR keyName, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  DWORD disposition = 0;
  if (HKEY key = CreateSoftwareKey(keyName, &disposition)) {
    RegSetValueExW(key, valueName, 0, type, data, size);
    RegCloseKey(key);
  }
}

}  // namespace

int WriteSoftwareString(LPCWSTR keyName, LPCWSTR valueName, LPCWSTR data) {
  const DWORD size = static_cast<DWORD>((std::wcslen(data) + 1) * sizeof(WCHAR));
  SetValue(keyName, valueName, REG_SZ, reinterpret_cast<const BYTE*>(data), size);
  return 0;
}

int WriteSoftwareDword(LPCWSTR keyName, LPCWSTR valueName, DWORD data) {
  SetValue(keyName, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  return 0;
}

int ReadSoftwareDword(LPCWSTR keyName, LPCWSTR valueName, DWORD* value) {
  DWORD disposition = 0;
  HKEY key = CreateSoftwareKey(keyName, &disposition);
  if (!key) return 2;
  int result = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  if (disposition == REG_CREATED_NEW_KEY) {
    result = 1;
  } else if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) !=
             ERROR_SUCCESS) {
    result = 2;
  } else {
    *value = data;
  }
  RegCloseKey(key);
  return result;
}
