// The registry side of a device-ID group: HKLM\SOFTWARE\<group name>, one
// REG_SZ value per entry, named "1", "2", … without gaps.
#include <string>
#include <string_view>
#include <vector>

#include "common/device_id_mgr.h"
#include "platform/registry.h"

namespace {

HKEY CreateGroupKey(const std::wstring& groupName, DWORD* disposition) {
  const std::wstring path = L"SOFTWARE\\" + groupName;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// True for a value name the numbering could have written above `count`:
// decimal digits without a leading zero. Compared as text, so any length works.
bool IsNumberAbove(const std::wstring& name, DWORD count) {
  if (name.empty() || name[0] == L'0') return false;
  for (wchar_t c : name) {
    if (c < L'0' || c > L'9') return false;
  }
  const std::wstring limit = std::to_wstring(count);
  return name.size() != limit.size() ? name.size() > limit.size() : name > limit;
}

// Removes the entries of an earlier, longer group, which a later read would
// otherwise take for part of this one.
bool RemoveValuesAbove(HKEY key, DWORD count) {
  std::vector<std::wstring> stale;
  std::vector<WCHAR> name(16384);
  for (DWORD index = 0;; ++index) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    const LSTATUS status =
        RegEnumValueW(key, index, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return false;
    std::wstring text(name.data(), nameSize);
    if (IsNumberAbove(text, count)) stale.push_back(std::move(text));
  }
  for (const std::wstring& value : stale) {
    if (RegDeleteValueW(key, value.c_str()) != ERROR_SUCCESS) return false;
  }
  return true;
}

// The value's text up to its first NUL, whatever its length.
LSTATUS ReadText(HKEY key, const std::wstring& name, std::wstring* text) {
  for (;;) {
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    std::vector<WCHAR> data(size / sizeof(WCHAR) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(WCHAR));
    status =
        RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew in between
    if (status != ERROR_SUCCESS) return status;
    const std::wstring_view returned(data.data(), size / sizeof(WCHAR));
    *text = returned.substr(0, returned.find(L'\0'));
    return ERROR_SUCCESS;
  }
}

}  // namespace

int CDeviceIdMgr::WriteToRegistry(const std::wstring& groupName) {
  DWORD disposition = 0;
  HKEY key = CreateGroupKey(groupName, &disposition);
  if (!key) return 1;
  bool written = true;
  DWORD number = 0;
  for (const auto& [name, code] : m_verifiedEntries) {
    const std::wstring text = name + L',' + code;
    const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    if (RegSetValueExW(key, std::to_wstring(++number).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()), size) != ERROR_SUCCESS) {
      written = false;
      break;
    }
  }
  if (written) written = RemoveValuesAbove(key, number);
  RegCloseKey(key);
  return written ? 0 : 1;
}

int CDeviceIdMgr::ReadFromRegistry(const std::wstring& groupName) {
  DWORD disposition = 0;
  HKEY key = CreateGroupKey(groupName, &disposition);
  if (!key) return 1;
  if (disposition == REG_CREATED_NEW_KEY) {
    RegCloseKey(key);
    return 1;
  }
  Clear();
  bool complete = true;
  for (DWORD number = 1;; ++number) {
    std::wstring text;
    const LSTATUS status = ReadText(key, std::to_wstring(number), &text);
    if (status == ERROR_FILE_NOT_FOUND) break;
    if (status != ERROR_SUCCESS) {
      complete = false;
      break;
    }
    m_rawEntries.push_back(std::move(text));
  }
  RegCloseKey(key);
  const int verified = VerifyEntries();
  return complete && verified == 0 ? 0 : 1;
}
