// The value functions of the registry API.
#include <cwchar>

#include "platform/registry.h"
#include "platform/registry/registry_data.h"
#include "platform/registry/registry_db.h"
#include "platform/registry/registry_handles.h"
#include "platform/registry/registry_path.h"
#include "platform/registry/registry_store.h"

using namespace platform::registry;
using platform::RegistryValue;

namespace {

constexpr size_t kMaxValueNameLength = 16383;

std::wstring ValueName(LPCWSTR name) { return name ? std::wstring(name) : std::wstring(); }

LSTATUS SetValue(HKEY key, const RegistryValue& value) {
  if (value.name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  return Call(true, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_SET_VALUE, &handle); status != ERROR_SUCCESS)
      return status;
    if (handle.keyId == kHklmId) return LSTATUS(ERROR_ACCESS_DENIED);
    PutValue(db, handle.keyId, value);
    return LSTATUS(ERROR_SUCCESS);
  });
}

// Finds the value `name` of `key` and hands it to `use`.
template <typename Use>
LSTATUS WithValue(HKEY key, const std::wstring& name, Use use) {
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_QUERY_VALUE, &handle); status != ERROR_SUCCESS)
      return status;
    const auto value = FindValue(db, handle.keyId, name);
    if (!value) return LSTATUS(ERROR_FILE_NOT_FOUND);
    return use(*value);
  });
}

}  // namespace

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
  if (!data && cbData) return ERROR_NOACCESS;
  return SetValue(key, RegistryValue{ValueName(name), type, StoredData(type, data, cbData)});
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD cbData) {
  if (reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  return WithValue(key, ValueName(name),
                   [&](const RegistryValue& value) { return CopyValueOut(value, type, data, cbData); });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) {
  return Call(true, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_SET_VALUE, &handle); status != ERROR_SUCCESS)
      return status;
    return RemoveValue(db, handle.keyId, ValueName(name)) ? LSTATUS(ERROR_SUCCESS)
                                                          : LSTATUS(ERROR_FILE_NOT_FOUND);
  });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD cbData) {
  if (!name || !nameSize || reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_QUERY_VALUE, &handle); status != ERROR_SUCCESS)
      return status;
    const auto value = ValueAt(db, handle.keyId, index);
    if (!value) return LSTATUS(ERROR_NO_MORE_ITEMS);
    if (value->name.size() >= *nameSize) return LSTATUS(ERROR_MORE_DATA);
    std::wmemcpy(name, value->name.c_str(), value->name.size() + 1);
    *nameSize = static_cast<DWORD>(value->name.size());
    return CopyValueOut(*value, type, data, cbData);
  });
}

namespace platform {

LSTATUS RegGetStoredValue(HKEY key, const std::wstring& name, RegistryValue* value) {
  return WithValue(key, name, [&](const RegistryValue& found) {
    *value = found;
    return LSTATUS(ERROR_SUCCESS);
  });
}

LSTATUS RegSetStoredValue(HKEY key, const RegistryValue& value) { return SetValue(key, value); }

LSTATUS RegListStoredValues(HKEY key, std::vector<RegistryValue>* values) {
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_QUERY_VALUE, &handle); status != ERROR_SUCCESS)
      return status;
    *values = Values(db, handle.keyId);
    return LSTATUS(ERROR_SUCCESS);
  });
}

}  // namespace platform
