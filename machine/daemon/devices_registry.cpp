#include "machine/daemon/devices_registry.h"

#include "base/text.h"

namespace kvdaemon {
namespace {

constexpr wchar_t kEnumKey[] = L"SYSTEM\\CurrentControlSet\\Enum\\";
constexpr wchar_t kProfileEnumKey[] =
    L"SYSTEM\\CurrentControlSet\\Hardware Profiles\\0001\\System\\CurrentControlSet\\Enum\\";

// The SPDRP_* codes we keep and the value names Windows stores them under.
struct PropertyName {
  uint32_t property;
  const wchar_t* name;
};
constexpr PropertyName kProperties[] = {
    {0x00, L"DeviceDesc"}, {0x01, L"HardwareID"},   {0x02, L"CompatibleIDs"}, {0x04, L"Service"},
    {0x07, L"Class"},      {0x08, L"ClassGUID"},    {0x09, L"Driver"},        {0x0A, L"ConfigFlags"},
    {0x0B, L"Mfg"},        {0x0C, L"FriendlyName"}, {0x11, L"UpperFilters"},  {0x12, L"LowerFilters"},
};

const wchar_t* ValueName(uint32_t property) {
  for (const auto& entry : kProperties)
    if (entry.property == property) return entry.name;
  return nullptr;
}

std::wstring KeyPath(const std::string& instanceId, bool configSpecific) {
  return (configSpecific ? kProfileEnumKey : kEnumKey) + base::Utf8ToWide(instanceId);
}

platform::RegistryValue Text(const wchar_t* name, DWORD type, const std::wstring& text) {
  platform::RegistryValue value;
  value.name = name;
  value.type = type;
  const std::wstring terminated = text + L'\0';
  for (const wchar_t c : terminated) {
    value.data.push_back(static_cast<BYTE>(c & 0xFF));
    value.data.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
  }
  return value;
}

platform::RegistryValue MultiText(const wchar_t* name, const std::vector<std::wstring>& items) {
  std::wstring joined;
  for (const auto& item : items) joined += item + L'\0';
  return Text(name, REG_MULTI_SZ, joined);
}

platform::RegistryValue Number(const wchar_t* name, uint32_t number) {
  platform::RegistryValue value;
  value.name = name;
  value.type = REG_DWORD;
  for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<BYTE>(number >> shift));
  return value;
}

}  // namespace

void CreateNodeKey(const DeviceNode& node) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(node.instanceId, false).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return;
  if (disposition == REG_CREATED_NEW_KEY) {
    platform::RegSetStoredValue(key, Text(L"DeviceDesc", REG_SZ, base::Utf8ToWide(node.description)));
    platform::RegSetStoredValue(key, MultiText(L"HardwareID", node.hardwareIds));
    platform::RegSetStoredValue(key, Text(L"Service", REG_SZ, base::Utf8ToWide(node.service)));
    platform::RegSetStoredValue(key, Text(L"Class", REG_SZ, base::Utf8ToWide(node.className)));
    platform::RegSetStoredValue(key, Text(L"ClassGUID", REG_SZ, base::Utf8ToWide(node.setupClass)));
    platform::RegSetStoredValue(key, Number(L"ConfigFlags", 0));
  }
  RegCloseKey(key);
}

std::optional<platform::RegistryValue> ReadNodeProperty(const std::string& instanceId, uint32_t property) {
  const wchar_t* name = ValueName(property);
  if (!name) return std::nullopt;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(instanceId, false).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  platform::RegistryValue value;
  const LSTATUS status = platform::RegGetStoredValue(key, name, &value);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

uint32_t WriteNodeProperty(const std::string& instanceId, uint32_t property,
                           const std::optional<platform::RegistryValue>& value) {
  const wchar_t* name = ValueName(property);
  if (!name) return ERROR_INVALID_PARAMETER;
  HKEY key = nullptr;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(instanceId, false).c_str(), 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) return status;
  if (value) {
    platform::RegistryValue named = *value;
    named.name = name;
    status = platform::RegSetStoredValue(key, named);
  } else {
    status = RegDeleteValueW(key, name);
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;  // deleting what is not there succeeds
  }
  RegCloseKey(key);
  return static_cast<uint32_t>(status);
}

uint32_t ConfigFlags(const std::string& instanceId, bool configSpecific) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(instanceId, configSpecific).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return 0;
  platform::RegistryValue value;
  const bool read = platform::RegGetStoredValue(key, configSpecific ? L"CSConfigFlags" : L"ConfigFlags",
                                                &value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read ? value.Dword().value_or(0) : 0;
}

void SetConfigFlags(const std::string& instanceId, bool configSpecific, uint32_t flags) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(instanceId, configSpecific).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  platform::RegSetStoredValue(key, Number(configSpecific ? L"CSConfigFlags" : L"ConfigFlags", flags));
  RegCloseKey(key);
}

}  // namespace kvdaemon
