#include "common/software_key.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const wchar_t* kKey = L"KVN 72xx Software";

// Reads a value of the 64-bit view by full path, so the test sees where it really landed.
LSTATUS QueryNative(const wchar_t* path, const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_64KEY, &key);
  if (status != ERROR_SUCCESS) return status;
  DWORD size = 0;
  status = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
  data->resize(size);
  if (status == ERROR_SUCCESS) status = RegQueryValueExW(key, name, nullptr, type, data->data(), &size);
  RegCloseKey(key);
  return status;
}

class SoftwareKey : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
  test::TestMachine machine_{"win7-x64-sp1"};
};

TEST_F(SoftwareKey, StringsAndDwordsLandInThe32BitView) {
  EXPECT_EQ(WriteSoftwareString(kKey, L"UserPrivilegeExecution_C0", L"\"C:\\kv.exe\" -servicestart"), 0);
  EXPECT_EQ(WriteSoftwareDword(kKey, L"EncEnable", 1), 0);

  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(QueryNative(L"SOFTWARE\\WOW6432Node\\KVN 72xx Software", L"UserPrivilegeExecution_C0", &type, &data),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  const std::wstring stored(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(WCHAR));
  EXPECT_EQ(stored, std::wstring(L"\"C:\\kv.exe\" -servicestart") + L'\0');  // the NUL is counted

  ASSERT_EQ(QueryNative(L"SOFTWARE\\WOW6432Node\\KVN 72xx Software", L"EncEnable", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(QueryNative(L"SOFTWARE\\KVN 72xx Software", L"EncEnable", &type, &data), ERROR_FILE_NOT_FOUND);
}

TEST_F(SoftwareKey, ReadDwordResults) {
  DWORD value = 77;
  EXPECT_EQ(ReadSoftwareDword(kKey, L"EncEnable", &value), 1);  // no key: created empty
  EXPECT_EQ(value, 77u);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVN 72xx Software", 0, KEY_READ | KEY_SET_VALUE, &key), ERROR_SUCCESS);
  DWORD values = 99;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 0u);

  EXPECT_EQ(ReadSoftwareDword(kKey, L"EncEnable", &value), 2);  // key, but no value
  const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(RegSetValueExW(key, L"Wide", 0, REG_BINARY, eight, 8), ERROR_SUCCESS);
  EXPECT_EQ(ReadSoftwareDword(kKey, L"Wide", &value), 2);  // longer than 4 bytes
  RegCloseKey(key);

  WriteSoftwareDword(kKey, L"EncEnable", 0x12345678);
  EXPECT_EQ(ReadSoftwareDword(kKey, L"EncEnable", &value), 0);
  EXPECT_EQ(value, 0x12345678u);
}

}  // namespace
