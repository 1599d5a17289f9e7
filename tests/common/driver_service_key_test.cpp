// The filter driver's service key, written by a 32-bit program on 64-bit
// Windows and read back from the registry as the system sees it.
#include "common/driver_service_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/native_registry.h"
#include "tests/support/test_machine.h"

namespace {

// Windows does not redirect SYSTEM for 32-bit programs as it does SOFTWARE, so the same path
// serves for writing and for the native view, without WOW6432Node.
constexpr const wchar_t* kServices = L"SYSTEM\\CurrentControlSet\\Services";

// The bytes as the registry stores a REG_DWORD, lowest first: 3 gives 03 00 00 00. This lets the
// tests compare the raw data of a value.
std::vector<BYTE> Dword(DWORD value) {
  return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
}

class DriverServiceKey : public testing::Test {
 protected:
  void SetUp() override { platform::SetProcessBitsForTesting(32); }

  // The values of a key in enumeration order, read through the native view.
  std::vector<platform::RegistryValue> Values(const std::wstring& path) const {
    // A missing key gives an empty list, just like a key without values, so tests that index into
    // the result check its size first.
    return test::NativeValues(path).value_or(std::vector<platform::RegistryValue>{});
  }

  // Gives the names in the spelling in which they are stored, and an empty list if the key cannot
  // be opened.
  std::vector<std::wstring> SubKeys(const std::wstring& path) const {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
      platform::RegListSubKeys(key, &names);
      RegCloseKey(key);
    }
    return names;
  }

  test::TestMachine machine_{"win7-x64-sp1"};
};

// The order in which the values are enumerated is checked along with their contents. The service
// name goes into ImagePath unchanged, with ".sys" added.
TEST_F(DriverServiceKey, WritesTheFourValuesInOrder) {
  ASSERT_EQ(CreateDriverServiceKey(L"KvFilt"), 0);
  const std::vector<platform::RegistryValue> values = Values(std::wstring(kServices) + L"\\KvFilt");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].name, L"ErrorControl");
  EXPECT_EQ(values[0].type, REG_DWORD);
  EXPECT_EQ(values[0].data, Dword(1));
  EXPECT_EQ(values[1].name, L"Start");
  EXPECT_EQ(values[1].type, REG_DWORD);
  EXPECT_EQ(values[1].data, Dword(3));
  EXPECT_EQ(values[2].name, L"Type");
  EXPECT_EQ(values[2].type, REG_DWORD);
  EXPECT_EQ(values[2].data, Dword(1));
  EXPECT_EQ(values[3].name, L"ImagePath");
  EXPECT_EQ(values[3].type, REG_EXPAND_SZ);
  EXPECT_EQ(values[3].Text(), std::wstring(L"System32\\DRIVERS\\KvFilt.sys") + L'\0');  // NUL stored
}

// The key exists in another case and with a different Start value. Key names ignore case, so the
// call must open this key, set Start back to 3 and leave DisplayName alone.
TEST_F(DriverServiceKey, RewritesAnExistingKeyAndKeepsItsOtherValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\kvfilt", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD disabled = 4;
  RegSetValueExW(key, L"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&disabled), sizeof disabled);
  const std::vector<BYTE> name = platform::RegistryStringData(std::wstring(L"Old Filter") + L'\0');
  RegSetValueExW(key, L"DisplayName", 0, REG_SZ, name.data(), static_cast<DWORD>(name.size()));
  RegCloseKey(key);

  ASSERT_EQ(CreateDriverServiceKey(L"KvFilt"), 0);
  // The comparison here is case-sensitive, unlike the registry's own, so it can tell the old
  // spelling from a newly created key.
  const std::vector<std::wstring> services = SubKeys(kServices);
  EXPECT_EQ(std::count(services.begin(), services.end(), L"kvfilt"), 1);  // opened, not created again
  EXPECT_EQ(std::count(services.begin(), services.end(), L"KvFilt"), 0);
  std::vector<std::wstring> names;
  for (const platform::RegistryValue& value : Values(std::wstring(kServices) + L"\\KvFilt")) {
    names.push_back(value.name);
    if (value.name == L"Start") {
      EXPECT_EQ(value.data, Dword(3));
    }
  }
  // Start and DisplayName were there first and keep their places, even though Start is
  // overwritten; the three new values follow in the order in which they are written.
  EXPECT_EQ(names,
            (std::vector<std::wstring>{L"Start", L"DisplayName", L"ErrorControl", L"Type", L"ImagePath"}));
}

TEST_F(DriverServiceKey, RefusesWhatIsNoServiceName) {
  const std::vector<std::wstring> servicesBefore = SubKeys(kServices);
  // The cast gives all the elements one type, which a braced list in a for loop needs. A name with
  // a backslash would be a path to a deeper key and not the name of one service.
  for (const wchar_t* name : {static_cast<LPCWSTR>(nullptr), L"", L"Kv\\Filt", L"..\\Tunehost"}) {
    EXPECT_EQ(CreateDriverServiceKey(name), 1) << (name ? name : L"(null)");
  }
  EXPECT_TRUE(Values(kServices).empty());  // an empty name must not write into Services itself
  // Comparing with the list taken beforehand shows that none of the refused names left a key
  // behind.
  EXPECT_EQ(SubKeys(kServices), servicesBefore);
}

TEST_F(DriverServiceKey, DamagedRegistryGivesOne) {
  const std::filesystem::path db = machine_.Root() / "registry.db";
  // The side files go first, so that no pages waiting in the write-ahead log can stand in for the
  // damaged main file. Removing a file that does not exist is no error here.
  std::filesystem::remove(db.string() + "-wal");
  std::filesystem::remove(db.string() + "-shm");
  // trunc throws away the old contents, so nothing of the database is left, its header included.
  std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
  EXPECT_EQ(CreateDriverServiceKey(L"KvFilt"), 1);
}

}  // namespace
