// The supported-device group as the setup program installs it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/device_id_mgr.h"
#include "platform/registry.h"
#include "tests/common/device_id_entries.h"

namespace test {

// The supported-device group where the 32-bit programs read it: values "1", "2", … of signed entries.
inline void InstallGroup(std::initializer_list<std::string> ids = {kUsbAudioId}) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(L"SOFTWARE\\") + kUsbDeviceIdGroup).c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  int number = 0;
  for (const auto& id : ids) {
    const std::wstring entry = WideEntry(id);
    ASSERT_EQ(RegSetValueExW(key, std::to_wstring(++number).c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(entry.c_str()),
                             static_cast<DWORD>((entry.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

}  // namespace test
