// The factory settings copied from the package configuration into the
// registry when the wizard is shown.
#include "setup/default_device_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace {

// Runs WriteDefaultDeviceSettings on a simulated 64-bit Windows 7 and checks which values of the
// configuration file reach the registry. Dword reads one value back and returns nullopt when the
// key or the value is missing, so the tests can tell "not written" from "written as 0". The
// fixture gives each test its own machine and lets the process count as a 32-bit one.
std::optional<DWORD> Dword(const wchar_t* key, const wchar_t* name) {
  HKEY handle = nullptr;
  const std::wstring path = std::wstring(L"SOFTWARE\\KVN 72xx Software") + key;
  // No registry view is named, so the read goes to the view of the current process, the same one a
  // 32-bit setup program writes to.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status =
      RegQueryValueExW(handle, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS ? std::optional<DWORD>(value) : std::nullopt;
}

// The bit width is a setting of the whole process, not of the machine, so TearDown has to put it
// back to 0 or later tests would inherit it.
class DefaultDeviceSettingsTest : public testing::Test {
 protected:
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
  void TearDown() override { platform::SetProcessBitsForTesting(0); }
  test::TestMachine machine_{"win7-x64-sp1"};
};

TEST_F(DefaultDeviceSettingsTest, CopiesTheConfiguredDefaultsIntoTheRegistry) {
  const auto config = std::filesystem::path(KV_SOURCE_DIR) / "tests/setup/package/AudioConfig.cfg";
  std::filesystem::copy_file(config, machine_.DriveC() / "AudioConfig.cfg");
  WriteDefaultDeviceSettings(L"C:\\AudioConfig.cfg");

  struct Case {
    // Appended to the product's key, so an empty string means that key itself.
    const wchar_t* key;
    const wchar_t* name;
    // nullopt demands that the value does not exist; a value of 0 would fail the check.
    std::optional<DWORD> value;
  };
  const Case cases[] = {
      {L"\\EncValueMap", L"EncLevel1", 10},
      {L"\\EncValueMap", L"EncLevel2", 20},  // leading blanks and trailing text around the digits
      {L"\\EncValueMap", L"EncLevel5", 50},  // the gap after entry 2 does not stop the loop
      {L"\\EncValueMap", L"NoComma", std::nullopt},
      {L"", L"EncEnable", 1},
      {L"", L"VoiceMagicEnable", 0},            // further fields are ignored
      {L"", L"VoiceMagicLevel", std::nullopt},  // empty: not written
      {L"", L"Virtual7ch1Scalar", 12},
      {L"", L"V7ch1Scalar", std::nullopt},
      {L"", L"EncScalar", static_cast<DWORD>(-3)},
      {L"", L"EncGpio", std::nullopt},  // missing
  };
  // Each case reads the registry anew. A negative setting is stored as its 32-bit pattern: -3 is
  // expected as 4294967293.
  for (const Case& c : cases) {
    EXPECT_EQ(Dword(c.key, c.name), c.value) << testing::PrintToString(std::wstring(c.name));
  }
}

TEST_F(DefaultDeviceSettingsTest, AMissingConfigurationStillResetsTheNoiseCancellation) {
  WriteDefaultDeviceSettings(L"C:\\Missing\\AudioConfig.cfg");
  // Comparing an optional with 0u fails for nullopt too, so this proves that 0 was really written
  // and not just that nothing else was.
  EXPECT_EQ(Dword(L"", L"EncEnable"), 0u);
  EXPECT_EQ(Dword(L"", L"EncScalar"), std::nullopt);
}

}  // namespace
