// The 32-bit registry view: WOW6432Node redirection on 64-bit machines and
// its absence on 32-bit ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/platform/registry/registry_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using Names = std::vector<std::wstring>;

// Follows keys created under HKLM\SOFTWARE to the view they land in, while process bitness, view
// flags and machine type vary. CreateAs acts as a process of the given bitness, stamps the key
// with a Bits value and returns to 64, after which the tests look the key up by flag or by its
// full path. The bitness outlives the call that sets it and steers later registry calls, so a test
// that sets 32 itself must go back to 64 before it looks natively.
constexpr REGSAM kNative = KEY_READ | KEY_WOW64_64KEY;
constexpr wchar_t kNativePath[] = L"SOFTWARE\\KvView";
// The 32-bit view's key by its full path, so that a native lookup finds it without redirection.
constexpr wchar_t kWow64Path[] = L"SOFTWARE\\WOW6432Node\\KvView";

// Where a key created through HKLM\SOFTWARE lands.
struct ViewCase {
  const char* label;
  int processBits;
  REGSAM flags;
  const wchar_t* path;
  bool landsInWow64Node;
};

// A flag outranks the bitness, which decides only where flags are 0. If the explicit path were
// redirected again, the key would land under a second WOW6432Node and the lookup at kWow64Path
// would miss it.
const ViewCase kViewCases[] = {
    {"32-bit process", 32, 0, L"SOFTWARE\\KvView", true},
    {"32-bit process asking for 64", 32, KEY_WOW64_64KEY, L"SOFTWARE\\KvView", false},
    {"64-bit process", 64, 0, L"SOFTWARE\\KvView", false},
    {"64-bit process asking for 32", 64, KEY_WOW64_32KEY, L"SOFTWARE\\KvView", true},
    {"explicit WOW6432Node is not doubled", 32, 0, L"SOFTWARE\\WOW6432Node\\KvView", true},
    {"any case of SOFTWARE", 32, 0, L"software\\KvView", true},
};

// Creates HKLM\<path> as a process of `bits` and tells where it landed.
void CreateAs(int bits, REGSAM flags, const wchar_t* path) {
  platform::SetProcessBitsForTesting(bits);
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_LOCAL_MACHINE, path, &key, KEY_ALL_ACCESS | flags), ERROR_SUCCESS);
  // Records which process made the key, so that two keys seen under the same path can be told
  // apart.
  ASSERT_EQ(test::SetDword(key, L"Bits", static_cast<DWORD>(bits)), ERROR_SUCCESS);
  platform::SetProcessBitsForTesting(64);
}

TEST(RegistryWow64, CreateThroughSoftwareLandsInTheViewsKey) {
  test::TestMachine machine("win7-x64-sp1");
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.label);
    CreateAs(c.processBits, c.flags, c.path);
    // kNative pins the lookup to the 64-bit view. Both places are checked, so a key created in
    // both fails as well.
    EXPECT_EQ(test::KeyExists(HKEY_LOCAL_MACHINE, kWow64Path, kNative), c.landsInWow64Node);
    EXPECT_EQ(test::KeyExists(HKEY_LOCAL_MACHINE, kNativePath, kNative), !c.landsInWow64Node);
    // Clears both places so the next case starts without the key. The results are ignored because
    // one of the two is normally absent.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kNativePath);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kWow64Path);
  }
}

TEST(RegistryWow64, EachViewReadsItsOwnKey) {
  test::TestMachine machine("win7-x64-sp1");
  CreateAs(32, 0, L"SOFTWARE\\KvView");
  CreateAs(64, 0, L"SOFTWARE\\KvView");
  platform::SetProcessBitsForTesting(32);
  EXPECT_EQ(test::ReadDword(HKEY_LOCAL_MACHINE, kNativePath, L"Bits"), 32u);
  // Same path and same process as the line before, but the flag leads to the other key.
  EXPECT_EQ(test::ReadDword(HKEY_LOCAL_MACHINE, kNativePath, L"Bits", kNative), 64u);
  platform::SetProcessBitsForTesting(64);
  EXPECT_EQ(test::ReadDword(HKEY_LOCAL_MACHINE, kNativePath, L"Bits"), 64u);
  EXPECT_EQ(test::ReadDword(HKEY_LOCAL_MACHINE, kNativePath, L"Bits", KEY_READ | KEY_WOW64_32KEY), 32u);

  // Deleting in one view leaves the other.
  EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kNativePath, KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
  // The bitness is 64 here, so plain KEY_READ looks natively and the full path shows whether the
  // 32-bit key is gone.
  EXPECT_FALSE(test::KeyExists(HKEY_LOCAL_MACHINE, kWow64Path));
  EXPECT_TRUE(test::KeyExists(HKEY_LOCAL_MACHINE, kNativePath));
}

TEST(RegistryWow64, AnOpenedSoftwareHandleKeepsItsView) {
  test::TestMachine machine("win7-x64-sp1");
  platform::SetProcessBitsForTesting(32);
  test::Key software;
  // The view is settled at this open, while the process counts as 32-bit.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS, software.Out()), ERROR_SUCCESS);
  test::Key child;
  ASSERT_EQ(test::CreateKey(software, L"KvView", &child), ERROR_SUCCESS);
  // Microsoft belongs to the machine and KvView was added after it, yet KvView comes first:
  // sub-keys are listed by name, whereas values keep creation order.
  EXPECT_EQ(test::SubKeyNames(software), (Names{L"KvView", L"Microsoft"})) << "the 32-bit view's SOFTWARE";

  // The handle stays in the 32-bit view whoever uses it.
  platform::SetProcessBitsForTesting(64);
  // Were the view chosen anew on each call, this key would land in the native SOFTWARE and the
  // next check would fail.
  ASSERT_EQ(test::CreateKey(software, L"Second", &child), ERROR_SUCCESS);
  EXPECT_TRUE(test::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Second"));
  EXPECT_TRUE(test::KeyExists(HKEY_LOCAL_MACHINE, kWow64Path));

  // A native SOFTWARE handle reaches the 32-bit view with the flag.
  test::Key native;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS, native.Out()), ERROR_SUCCESS);
  EXPECT_TRUE(test::KeyExists(native, L"Second", KEY_READ | KEY_WOW64_32KEY));
  EXPECT_FALSE(test::KeyExists(native, L"Second"));
  // The path already names WOW6432Node, so the flag must not redirect it a second time, through a
  // handle just as from the root.
  EXPECT_TRUE(test::KeyExists(native, L"WOW6432Node\\Second", KEY_READ | KEY_WOW64_32KEY));
}

TEST(RegistryWow64, CurrentUserIsNotRedirected) {
  test::TestMachine machine("win7-x64-sp1");
  platform::SetProcessBitsForTesting(32);
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvView", &key), ERROR_SUCCESS);
  platform::SetProcessBitsForTesting(64);
  // Looked up as a 64-bit process: the key a 32-bit one made sits at the plain path.
  EXPECT_TRUE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\KvView"));
  EXPECT_FALSE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\WOW6432Node\\KvView"));
}

TEST(RegistryWow64, ThirtyTwoBitMachinesHaveOneView) {
  test::TestMachine machine("win7-x86");
  for (const REGSAM flags : {REGSAM(0), KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    SCOPED_TRACE(flags);
    CreateAs(32, flags, L"SOFTWARE\\KvView");
    // CreateAs has set the bitness back to 64, and the key is still found, since there is no
    // second view to look in.
    EXPECT_EQ(test::ReadDword(HKEY_LOCAL_MACHINE, kNativePath, L"Bits"), 32u);
    EXPECT_FALSE(test::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node"));
    // Asserted because a key left behind would let the next flag's checks pass on old data.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kNativePath), ERROR_SUCCESS);
  }
}

}  // namespace
