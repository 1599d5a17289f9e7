// Small helpers shared by the registry tests.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace test {

// An open key, closed at the end of its scope.
class Key {
 public:
  Key() = default;
  ~Key() { Close(); }
  // A copy would own the same handle, and both destructors would close it.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // Closes the held handle before lending the address, so one Key can serve several calls in a row
  // without leaking.
  PHKEY Out() {
    Close();
    return &key_;
  }
  operator HKEY() const { return key_; }
  void Close() {
    if (key_) RegCloseKey(key_);
    // Clearing the handle makes a second Close, or the destructor after it, do nothing.
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// key->Out() closes whatever `key` held before the create call runs, even if that call then fails.
// So `root` must not come from the same Key.
inline LSTATUS CreateKey(HKEY root, const wchar_t* path, Key* key, REGSAM sam = KEY_ALL_ACCESS,
                         DWORD* disposition = nullptr) {
  return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, key->Out(),
                         disposition);
}

inline bool KeyExists(HKEY root, const wchar_t* path, REGSAM sam = KEY_READ) {
  Key key;
  return RegOpenKeyExW(root, path, 0, sam, key.Out()) == ERROR_SUCCESS;
}

inline LSTATUS SetDword(HKEY key, const wchar_t* name, DWORD number) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
}

// Counts the closing NUL as part of the data: "abc" passes 4 WCHARs, which is 16 bytes where WCHAR
// has four.
inline LSTATUS SetString(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// The DWORD value `name` of root\path, or 0 when the key or value is missing.
inline DWORD ReadDword(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM sam = KEY_READ) {
  Key key;
  if (RegOpenKeyExW(root, path, 0, sam, key.Out()) != ERROR_SUCCESS) return 0;
  DWORD number = 0;
  DWORD size = sizeof(number);
  // A value longer than four bytes fails here and reads as 0. The type is not asked for, so a
  // shorter value of another type is not told apart.
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
      ERROR_SUCCESS) {
    return 0;
  }
  return number;
}

// Value names in enumeration order.
inline std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // Set anew on each turn: the call takes the room including the NUL and gives back the length
    // without it. A name of more than 255 characters ends the list early.
    DWORD size = 256;
    if (RegEnumValueW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

// Sub-key names in enumeration order.
inline std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // Same in-and-out size as in ValueNames, so it cannot move out of the loop.
    DWORD size = 256;
    if (RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

}  // namespace test
