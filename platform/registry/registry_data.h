// Value data at the API border: callers speak WCHAR (4 bytes here), the
// registry stores strings as UTF-16LE as Windows does.
#pragma once

#include <vector>

#include "platform/registry.h"

namespace platform::registry {

bool IsStringType(DWORD type);
// The stored form of what a caller passed to RegSetValueExW: for string
// types cbData / sizeof(WCHAR) characters, else the bytes as given.
std::vector<BYTE> StoredData(DWORD type, const BYTE* data, DWORD cbData);
// The bytes RegQueryValueExW hands out for a stored value.
std::vector<BYTE> ApiData(const RegistryValue& value);
DWORD ApiDataSize(const RegistryValue& value);

// Copies a value out the way RegQueryValueExW does: type always (when
// asked), the size into *cbData, the data when `data` is large enough,
// else ERROR_MORE_DATA.
LSTATUS CopyValueOut(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD cbData);

}  // namespace platform::registry
