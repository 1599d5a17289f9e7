// Registry values as they are stored, read through the 64-bit view, so a
// test sees where a 32-bit program's writes really landed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace test {

// Every value of HKLM\<path> in enumeration order; nullopt without the key.
inline std::optional<std::vector<platform::RegistryValue>> NativeValues(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<platform::RegistryValue> values;
  platform::RegListStoredValues(key, &values);
  RegCloseKey(key);
  return values;
}

}  // namespace test
