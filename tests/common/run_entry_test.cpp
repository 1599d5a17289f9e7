// The logon entry under the Run key, where Windows looks for it: the 32-bit
// view on a 64-bit machine, the only view on a 32-bit one.
#include "common/run_entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/native_registry.h"
#include "tests/support/test_machine.h"

namespace {

struct Machine {
  const char* os;
  const wchar_t* runKey;  // where the 32-bit entry lands, read in the 64-bit view
};

void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.os; }

// One machine of each kind: in a 32-bit program the same call lands under WOW6432Node on the first
// and in the plain key on the second.
const Machine kMachines[] = {
    {"win7-x64-sp1", L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {"winxp-x86", L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
};

// name=text pairs, with the stored text whole (its NUL shows as \0).
std::vector<std::wstring> Entries(const wchar_t* path) {
  std::vector<std::wstring> entries;
  // A missing key gives an empty list, just like a key without values. A test that must tell them
  // apart calls NativeValues itself.
  for (const platform::RegistryValue& value :
       test::NativeValues(path).value_or(std::vector<platform::RegistryValue>{})) {
    EXPECT_EQ(value.type, REG_SZ) << "value " << testing::PrintToString(value.name);
    std::wstring text = value.Text();
    // Only one closing NUL is made visible, as a backslash and a zero, so text stored without it
    // would not match the expected strings.
    if (!text.empty() && text.back() == L'\0') text.replace(text.size() - 1, 1, L"\\0");
    entries.push_back(value.name + L"=" + text);
  }
  return entries;
}

class RunEntry : public ::testing::TestWithParam<Machine> {
 protected:
  // As a 64-bit process the program would write to the native Run key, and the WOW6432Node
  // expectation would not hold.
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
  // GetParam() already works here because GoogleTest sets the parameter before it constructs the
  // fixture.
  test::TestMachine machine_{GetParam().os};
};

constexpr const wchar_t* kBoot = L"\"C:\\Program Files (x86)\\KVN\\kvpanel.exe\" -boot";

TEST_P(RunEntry, IsWrittenWithItsNulAndReplacedOnTheNextInstall) {
  // A different command goes in first, so the single entry expected below proves that the second
  // call replaced it.
  EXPECT_EQ(SetRunEntry(L"kvpanel", L"\"C:\\Old\\kvpanel.exe\" -boot"), 0);
  EXPECT_EQ(SetRunEntry(L"kvpanel", kBoot), 0);
  EXPECT_EQ(Entries(GetParam().runKey),
            std::vector<std::wstring>{L"kvpanel=\"C:\\Program Files (x86)\\KVN\\kvpanel.exe\" -boot\\0"});
  // On the 64-bit machine the native key must stay empty. On the 32-bit one that path is runKey
  // itself and holds the entry, so the check is skipped.
  if (std::wstring(GetParam().runKey).find(L"WOW6432Node") != std::wstring::npos) {
    EXPECT_EQ(Entries(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"), std::vector<std::wstring>{});
  }
}

TEST_P(RunEntry, DeleteTakesOnlyItsOwnValue) {
  ASSERT_EQ(SetRunEntry(L"OtherTool", L"C:\\other.exe"), 0);
  ASSERT_EQ(SetRunEntry(L"kvpanel", kBoot), 0);
  DeleteRunEntry(L"KVPANEL");  // names compare without case, as Windows compares them
  EXPECT_EQ(Entries(GetParam().runKey), std::vector<std::wstring>{L"OtherTool=C:\\other.exe\\0"});
  DeleteRunEntry(L"kvpanel");  // already gone
  DeleteRunEntry(L"");         // would be the key's default value: left alone
  EXPECT_EQ(Entries(GetParam().runKey), std::vector<std::wstring>{L"OtherTool=C:\\other.exe\\0"});
}

TEST_P(RunEntry, AnEmptyNameIsRefusedRatherThanSettingTheDefaultValue) {
  EXPECT_EQ(SetRunEntry(L"", kBoot), 2);
  EXPECT_EQ(Entries(GetParam().runKey), std::vector<std::wstring>{});
}

TEST_P(RunEntry, MissingRunKeyIsCreatedAndDeleteWithoutKeyDoesNothing) {
  HKEY key = nullptr;
  // Opened from a 32-bit process, this path is redirected on the 64-bit machine too, so the Run
  // key removed below is the one that runKey names.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegDeleteTreeW(key, L"Run");
  RegCloseKey(key);
  DeleteRunEntry(L"kvpanel");
  // Asked directly, because Entries would also return an empty list if the delete had created the
  // key.
  EXPECT_FALSE(test::NativeValues(GetParam().runKey));
  EXPECT_EQ(SetRunEntry(L"kvpanel", kBoot), 0);
  EXPECT_EQ(Entries(GetParam().runKey).size(), 1u);
}

TEST_P(RunEntry, AnUnusableRegistryGivesOne) {
  // The machine's registry file is overwritten with 4096 bytes that are no registry, so the write
  // has to fail.
  std::ofstream(machine_.Root() / "registry.db", std::ios::binary) << std::string(4096, 'x');
  EXPECT_EQ(SetRunEntry(L"kvpanel", kBoot), 1);
  DeleteRunEntry(L"kvpanel");  // nothing to reach, nothing to report
}

INSTANTIATE_TEST_SUITE_P(Machines, RunEntry, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<Machine>& info) {
                           std::string name = info.param.os;
                           // Test names may not contain hyphens, so win7-x64-sp1 becomes
                           // win7_x64_sp1.
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
