// The installed-programs entry, read where Windows reads it.
#include "common/uninstall_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/native_registry.h"
#include "tests/support/test_machine.h"

namespace {

// Both names can mean the same entry: a 32-bit process that opens kEntry64 is redirected to
// kEntry32. Values reads in the 64-bit view, where they are two separate keys.
constexpr const wchar_t* kEntry32 =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVN72xxAudioExt";
constexpr const wchar_t* kEntry64 =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVN72xxAudioExt";

// name=text of every value in enumeration order (creation order), read in the
// 64-bit view so the test sees where things really are; nullopt without the key.
std::optional<std::vector<std::wstring>> Values(const wchar_t* path) {
  // Absent and empty stay distinct: nullopt means there is no key, an empty list means a key
  // without values. The delete tests depend on that difference.
  const auto values = test::NativeValues(path);
  if (!values) return std::nullopt;
  std::vector<std::wstring> texts;
  for (const platform::RegistryValue& value : *values) {
    EXPECT_EQ(value.type, REG_SZ);
    const std::wstring text = value.Text();
    EXPECT_TRUE(!text.empty() && text.back() == L'\0') << "stored without its NUL";
    texts.push_back(value.name + L"=" + value.String());
  }
  return texts;
}

// The folder ends in a backslash and the file name has no extension, so the record has to join
// them as they are and add .exe.
PackageConfig Config() {
  PackageConfig config;
  config.InstallFolderFullPath = L"C:\\Program Files (x86)\\KVN 72xx Audio\\";
  config.UninstallFileName = L"kvremove";
  config.UninstallDisplayName = L"KVN 72xx USB Audio";
  config.Publisher = L"KVN Electronics";
  return config;
}

class UninstallEntry : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
  test::TestMachine machine_{"win7-x64-sp1"};
};

// The record holds the plain path without WOW6432Node and a command without quotes. Redirection
// and quoting come in only when the entry is written, which is why icon and command are still
// equal here.
TEST_F(UninstallEntry, RecordComesFromTheConfiguration) {
  const UninstallRecord record = MakeUninstallRecord(Config(), L"1.2.3.4");
  EXPECT_EQ(record.KeyPath, kEntry64);
  EXPECT_EQ(record.DisplayName, L"KVN 72xx USB Audio");
  EXPECT_EQ(record.UninstallString, L"C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe");
  EXPECT_EQ(record.DisplayIcon, record.UninstallString);
  EXPECT_EQ(record.DisplayVersion, L"1.2.3.4");
  EXPECT_EQ(record.Publisher, L"KVN Electronics");
}

// The command is quoted because its path contains spaces, and an unquoted command line could be
// split at the first of them. DisplayIcon is a path and not a command, so it stays bare. The list
// is in creation order, so the order of the writes is checked too.
TEST_F(UninstallEntry, FiveValuesInThe32BitViewWithAQuotedCommand) {
  WriteUninstallEntry(MakeUninstallRecord(Config(), L"1.2.3.4"));
  EXPECT_EQ(Values(kEntry32),
            (std::vector<std::wstring>{
                L"DisplayName=KVN 72xx USB Audio",
                L"UninstallString=\"C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe\"",
                L"DisplayIcon=C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe",
                L"DisplayVersion=1.2.3.4",
                L"Publisher=KVN Electronics",
            }));
  EXPECT_FALSE(Values(kEntry64));
}

TEST_F(UninstallEntry, ASecondInstallReplacesValueByValue) {
  WriteUninstallEntry(MakeUninstallRecord(Config(), L"1.0.0.1"));
  HKEY key = nullptr;
  // No view flag is given, so this 32-bit process opens the redirected key that
  // WriteUninstallEntry has just filled.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEntry64, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const wchar_t size[] = L"2048";
  // sizeof counts bytes including the final NUL, which Values insists on for each string.
  ASSERT_EQ(
      RegSetValueExW(key, L"EstimatedSize", 0, REG_SZ, reinterpret_cast<const BYTE*>(size), sizeof size),
      ERROR_SUCCESS);
  RegCloseKey(key);

  UninstallRecord record = MakeUninstallRecord(Config(), L"2.0.0.7");
  record.UninstallString = L"\"C:\\KVN\\kvremove.exe\"";  // quoted already: kept as it is
  WriteUninstallEntry(record);
  // EstimatedSize survives and still comes last, so the second write replaced the five values in
  // place; deleting and recreating the key would have lost it.
  EXPECT_EQ(Values(kEntry32), (std::vector<std::wstring>{
                                  L"DisplayName=KVN 72xx USB Audio",
                                  L"UninstallString=\"C:\\KVN\\kvremove.exe\"",
                                  L"DisplayIcon=C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe",
                                  L"DisplayVersion=2.0.0.7",
                                  L"Publisher=KVN Electronics",
                                  L"EstimatedSize=2048",
                              }));
}

TEST_F(UninstallEntry, DeleteLeavesNothingBehind) {
  WriteUninstallEntry(MakeUninstallRecord(Config(), L"1.2.3.4"));
  // A 64-bit program's entry of the same name is not ours.
  HKEY native = nullptr;
  // KEY_WOW64_64KEY takes this 32-bit process past the redirection, so the key is made in the
  // native view beside the redirected one.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEntry64, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                            nullptr, &native, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(native);

  DeleteUninstallEntry(kUninstallKeyPath);
  EXPECT_FALSE(Values(kEntry32));
  EXPECT_TRUE(Values(kEntry64));
  // Only the entry's own key may go; the Uninstall key above it holds other programs' entries and
  // has to stay.
  EXPECT_TRUE(Values(L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  DeleteUninstallEntry(kUninstallKeyPath);  // gone already
  EXPECT_FALSE(Values(kEntry32));
}

// The extra key stands for something another program put below the entry, which a delete must not
// take along.
TEST_F(UninstallEntry, AKeyWithSubKeysKeepsOnlyTheSubKeys) {
  WriteUninstallEntry(MakeUninstallRecord(Config(), L"1.2.3.4"));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallKeyPath) + L"\\Extra").c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  DeleteUninstallEntry(kUninstallKeyPath);
  // An empty list, not nullopt: the values are gone but the key remains, since it still carries
  // its subkey.
  EXPECT_EQ(Values(kEntry32), std::vector<std::wstring>{});
  EXPECT_TRUE(Values((std::wstring(kEntry32) + L"\\Extra").c_str()));
}

// An empty path must stop both the write and the delete before they reach the registry.
TEST_F(UninstallEntry, WithoutAKeyPathNothingIsTouched) {
  UninstallRecord record = MakeUninstallRecord(Config(), L"1.2.3.4");
  record.KeyPath.clear();
  WriteUninstallEntry(record);
  DeleteUninstallEntry(L"");
  EXPECT_FALSE(Values(kEntry32));
  // The redirected root is there but has no values, so the record's strings weren't stored in it
  // for want of a subkey.
  EXPECT_EQ(Values(L"SOFTWARE\\WOW6432Node"), std::vector<std::wstring>{});
}

// A plain test because the fixture is tied to 64-bit Windows 7. A 32-bit system has no WOW6432Node
// redirection, so the same calls are checked at kEntry64.
TEST(UninstallEntryXp, LandsInTheOnlyView) {
  test::TestMachine machine("winxp-x86");
  platform::SetProcessBitsForTesting(32);
  WriteUninstallEntry(MakeUninstallRecord(Config(), L"1.2.3.4"));
  // value_or turns a missing key into a count of 0, which fails the check cleanly instead of
  // reading an empty optional.
  EXPECT_EQ(Values(kEntry64).value_or(std::vector<std::wstring>{}).size(), 5u);
  DeleteUninstallEntry(kUninstallKeyPath);
  EXPECT_FALSE(Values(kEntry64));
}

}  // namespace
