// Device-ID groups in the registry, as the 32-bit programs store them on
// 64-bit Windows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/device_id_mgr.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/common/device_id_entries.h"
#include "tests/support/native_registry.h"
#include "tests/support/test_machine.h"

namespace {

using test::kUsbAudioId;
using Values = std::vector<std::pair<std::wstring, std::wstring>>;

// Where the group key lands for a 32-bit process. SetValue names the same key without WOW6432Node,
// and the registry redirects it here, so checks through the 64-bit view have to spell the full
// path.
const std::wstring kNativeUsbKey = L"SOFTWARE\\WOW6432Node\\KVN USB DeviceId Group";

std::wstring Wide(const std::string& text) { return base::Utf8ToWide(text); }

// "USB\VID_7A3C&PID_72XX&REV_0100&MI_0<n>"
std::string Interface(int n) { return kUsbAudioId.substr(0, kUsbAudioId.size() - 1) + std::to_string(n); }

// machine_ is built before SetUp and destroyed after TearDown, so the 32-bit setting is in force
// only while the machine exists. TearDown passes 0 so that the 32 does not carry over to later
// tests in the same process.
class DeviceIdRegistry : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
  void TearDown() override { platform::SetProcessBitsForTesting(0); }

  // A group verified from `ids`, in the order given.
  static void Fill(CDeviceIdMgr* group, const std::vector<std::string>& ids) {
    // A result of 0 does not prove that all ids were accepted, since entries whose code does not
    // fit are dropped without an error. A failed ASSERT leaves only this function; the calling
    // test runs on.
    for (const std::string& id : ids) group->AddRawEntry(test::WideEntry(id));
    ASSERT_EQ(group->VerifyEntries(), 0);
  }
  // Names and texts of the values as stored (through the 64-bit view); none
  // without the key.
  static Values NativeValues(const std::wstring& path) {
    Values values;
    // The test:: prefix is needed, as this member hides the free function of the same name and
    // would otherwise call itself. value_or returns the vector by value, which keeps it alive for
    // the whole loop.
    for (const auto& value : test::NativeValues(path).value_or(std::vector<platform::RegistryValue>{})) {
      values.emplace_back(value.name, value.Text());
    }
    return values;
  }
  // Sets a string value of the group key through the process's own view.
  static void SetValue(const std::wstring& name, const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVN USB DeviceId Group", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size covers the closing NUL: "not ours" is stored as 9 characters. Because size() also
    // counts NULs inside the text, a value with text after a NUL is written in full.
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  test::TestMachine machine_{"win7-x64-sp1"};
};

TEST_F(DeviceIdRegistry, RoundTripNumbersByNameInThe32BitView) {
  CDeviceIdMgr written;
  // Given out of name order on purpose. The verified entries are walked by name, so the HID entry,
  // added second, becomes value 1, MI_00 becomes 2 and MI_03 becomes 3.
  Fill(&written, {Interface(3), "HID\\VID_7A3C&PID_72XX&REV_0100&MI_03", Interface(0)});
  ASSERT_EQ(written.WriteToRegistry(kUsbDeviceIdGroup), 0);

  Values expected;
  int number = 0;
  for (const auto& [name, code] : written.VerifiedEntries()) {
    expected.emplace_back(std::to_wstring(++number), name + L"," + code + L'\0');  // stored with its NUL
  }
  const Values stored = NativeValues(kNativeUsbKey);
  EXPECT_EQ(stored, expected);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].second.substr(0, 4), L"HID\\");
  // The branch of the 64-bit programs must hold no values. NativeValues gives an empty list for a
  // missing key as well as for one without values, so this does not tell the two apart.
  EXPECT_TRUE(NativeValues(L"SOFTWARE\\KVN USB DeviceId Group").empty());

  CDeviceIdMgr read;
  ASSERT_EQ(read.ReadFromRegistry(kUsbDeviceIdGroup), 0);
  EXPECT_EQ(read.VerifiedEntries(), written.VerifiedEntries());
}

// Five entries leave the values 1 to 5. Writing three must overwrite 1 to 3 and remove 4 and 5, or
// a later read would run on into old entries. Values with names that are not entry numbers have to
// survive.
TEST_F(DeviceIdRegistry, AShorterGroupRemovesTheValuesOfALongerOne) {
  CDeviceIdMgr five;
  Fill(&five, {Interface(0), Interface(1), Interface(2), Interface(3), Interface(4)});
  ASSERT_EQ(five.WriteToRegistry(kUsbDeviceIdGroup), 0);
  SetValue(L"Comment", L"not ours");
  SetValue(L"07", L"never read: not how entries are numbered");

  CDeviceIdMgr three;
  Fill(&three, {Interface(5), Interface(6), Interface(7)});
  ASSERT_EQ(three.WriteToRegistry(kUsbDeviceIdGroup), 0);
  std::vector<std::wstring> names;
  for (const auto& [name, text] : NativeValues(kNativeUsbKey)) names.push_back(name);
  // The order counts too: 1 to 3 were there before Comment and 07 and keep their places when
  // overwritten.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"1", L"2", L"3", L"Comment", L"07"}));

  CDeviceIdMgr read;
  ASSERT_EQ(read.ReadFromRegistry(kUsbDeviceIdGroup), 0);
  EXPECT_EQ(read.VerifiedEntries(), three.VerifiedEntries());

  // An empty group is valid to write: it removes 1 to 3 and leaves just the two foreign values.
  CDeviceIdMgr none;
  ASSERT_EQ(none.WriteToRegistry(kUsbDeviceIdGroup), 0);
  EXPECT_EQ(NativeValues(kNativeUsbKey).size(), 2u);
}

// The first read fails with 1 but creates the key as a side effect, so the same call then
// succeeds. The failed read keeps the group's entries, while the successful one replaces them,
// here with nothing.
TEST_F(DeviceIdRegistry, MissingKeyGivesOneAndLeavesAnEmptyKey) {
  CDeviceIdMgr group;
  Fill(&group, {Interface(0)});
  EXPECT_EQ(group.ReadFromRegistry(kHidDeviceIdGroup), 1);
  EXPECT_TRUE(group.IsSupportedId(Wide(Interface(0))));  // the group is left as it was

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\KVN HID DeviceId Group", 0,
                          KEY_READ | KEY_WOW64_64KEY, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(group.ReadFromRegistry(kHidDeviceIdGroup), 0);  // now it exists, empty
  EXPECT_TRUE(group.VerifiedEntries().empty());
}

TEST_F(DeviceIdRegistry, MalformedValueGivesOneAndKeepsTheEntriesBeforeIt) {
  SetValue(L"1", test::WideEntry(Interface(1)));
  // A comma followed by blanks alone makes the entry malformed, which ends the read with 1. Entry
  // 1 is already verified and stays; entry 3 is not reached.
  SetValue(L"2", Wide(Interface(2)) + L",  ");
  SetValue(L"3", test::WideEntry(Interface(3)));
  CDeviceIdMgr group;
  EXPECT_EQ(group.ReadFromRegistry(kUsbDeviceIdGroup), 1);
  EXPECT_TRUE(group.IsSupportedId(Wide(Interface(1))));
  EXPECT_FALSE(group.IsSupportedId(Wide(Interface(3))));
}

TEST_F(DeviceIdRegistry, ReadingStopsAtTheFirstMissingNumber) {
  SetValue(L"1", test::WideEntry(Interface(1)));
  // The NUL is added as a string of its own, because a literal with a NUL inside would be cut off
  // there. Reading has to drop the NUL and what follows it.
  SetValue(L"2", test::WideEntry(Interface(2)) + std::wstring(1, L'\0') + L"after the NUL");
  // With 3 missing, value 4 is not read, and the gap counts as the normal end of the group, not as
  // an error.
  SetValue(L"4", test::WideEntry(Interface(4)));
  CDeviceIdMgr group;
  EXPECT_EQ(group.ReadFromRegistry(kUsbDeviceIdGroup), 0);
  EXPECT_EQ(group.RawEntries(),
            (std::vector<std::wstring>{test::WideEntry(Interface(1)), test::WideEntry(Interface(2))}));
}

TEST_F(DeviceIdRegistry, LongEntriesComeBackWhole) {
  // The name has 922 characters; DES pads it to 928 bytes, which become 1,240 characters of
  // Base64, so the whole entry has 2,163. It sorts before the short one, so the short value is
  // read after it.
  const std::string longId = "USB\\VID_7A3C&PID_72XX&" + std::string(900, 'A');  // entry of over 2,000 bytes
  CDeviceIdMgr written;
  Fill(&written, {longId, Interface(0)});
  ASSERT_EQ(written.WriteToRegistry(kUsbDeviceIdGroup), 0);
  CDeviceIdMgr read;
  ASSERT_EQ(read.ReadFromRegistry(kUsbDeviceIdGroup), 0);
  EXPECT_EQ(read.VerifiedEntries(), written.VerifiedEntries());
}

TEST_F(DeviceIdRegistry, KeyThatCannotBeCreatedIsReported) {
  const std::wstring badName(300, L'K');  // longer than a key name may be
  CDeviceIdMgr group;
  Fill(&group, {Interface(0)});
  EXPECT_EQ(group.WriteToRegistry(badName), 1);
  EXPECT_EQ(group.ReadFromRegistry(badName), 1);
  // Neither the failed write nor the failed read may touch the entries in memory.
  EXPECT_TRUE(group.IsSupportedId(Wide(Interface(0))));
}

}  // namespace
