// Reading what the programs left on the machine: its folders and files as
// the package's 32-bit programs see them, and values in one view
// (KEY_WOW64_32KEY or KEY_WOW64_64KEY) of HKEY_LOCAL_MACHINE.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/registry.h"

namespace e2e {

// A shell folder of the machine (SHGetFolderPathW).
inline std::wstring Folder(int csidl) {
  WCHAR path[MAX_PATH] = L"";
  EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path), S_OK) << csidl;
  return path;
}

inline bool Exists(const std::wstring& windowsPath) {
  return GetFileAttributesW(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool KeyExists(const std::wstring& path, REGSAM view = KEY_WOW64_32KEY) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// A REG_SZ value; nullopt when the key or value is missing.
inline std::optional<std::wstring> StringValue(const std::wstring& path, const wchar_t* name,
                                               REGSAM view = KEY_WOW64_32KEY) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t data[1024] = L"";
  DWORD size = sizeof(data) - sizeof(wchar_t);
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return std::wstring(data);
}

inline std::optional<DWORD> DwordValue(const std::wstring& path, const wchar_t* name,
                                       REGSAM view = KEY_WOW64_32KEY) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD data = 0;
  DWORD size = sizeof(data);
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return data;
}

}  // namespace e2e
