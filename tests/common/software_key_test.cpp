/*
 * Checks the helpers that store and read strings and DWORDs under HKLM\SOFTWARE, run as a 32-bit
 * process on 64-bit Windows 7. What the write helpers store is read back through the 64-bit view,
 * so the tests see the WOW6432Node redirection instead of being subject to it. The read helper is
 * checked by its result code: 0 for a value, 1 for a missing key, 2 for a missing or oversized
 * value.
 */
#include "common/software_key.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/native_registry.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const wchar_t* kKey = L"KVN 72xx Software";

// One stored value of HKLM\<path>, read in the 64-bit view; nullopt when missing.
std::optional<platform::RegistryValue> NativeValue(const wchar_t* path, const wchar_t* name) {
  // A missing key becomes an empty list, so callers get the same nullopt for a missing key and a
  // missing value.
  for (const auto& value : test::NativeValues(path).value_or(std::vector<platform::RegistryValue>{})) {
    if (value.name == name) return value;
  }
  return std::nullopt;
}

class SoftwareKey : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
  test::TestMachine machine_{"win7-x64-sp1"};
};

TEST_F(SoftwareKey, StringsAndDwordsLandInThe32BitView) {
  EXPECT_EQ(WriteSoftwareString(kKey, L"UserPrivilegeExecution_C0", L"\"C:\\kv.exe\" -servicestart"), 0);
  EXPECT_EQ(WriteSoftwareDword(kKey, L"EncEnable", 1), 0);

  const auto command = NativeValue(L"SOFTWARE\\WOW6432Node\\KVN 72xx Software", L"UserPrivilegeExecution_C0");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->type, REG_SZ);
  // The NUL is appended as a character because a wstring built from a literal stops at the first
  // NUL.
  EXPECT_EQ(command->Text(), std::wstring(L"\"C:\\kv.exe\" -servicestart") + L'\0');  // the NUL is counted

  const auto enable = NativeValue(L"SOFTWARE\\WOW6432Node\\KVN 72xx Software", L"EncEnable");
  ASSERT_TRUE(enable);
  EXPECT_EQ(enable->type, REG_DWORD);
  // A REG_DWORD is stored low byte first, so 1 becomes 1, 0, 0, 0.
  EXPECT_EQ(enable->data, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_FALSE(NativeValue(L"SOFTWARE\\KVN 72xx Software", L"EncEnable"));
}

TEST_F(SoftwareKey, ReadDwordResults) {
  // A marker that must survive the failed read below.
  DWORD value = 77;
  EXPECT_EQ(ReadSoftwareDword(kKey, L"EncEnable", &value), 1);  // no key: created empty
  EXPECT_EQ(value, 77u);
  HKEY key = nullptr;
  // Opened without a view flag, this path is redirected like the helper's own, so both reach the
  // same key.
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVN 72xx Software", 0, KEY_READ | KEY_SET_VALUE, &key),
      ERROR_SUCCESS);
  // Starts at 99 so that the 0 checked below must come from the query.
  DWORD values = 99;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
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
