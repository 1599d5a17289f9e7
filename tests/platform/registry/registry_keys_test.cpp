// Keys: creation and disposition, paths, deletion rules, enumeration order,
// handles and access rights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/platform/registry/registry_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using Names = std::vector<std::wstring>;

// Runs the registry's key functions through creation, spelling, order, deletion and access rights.
// The fixture builds a new machine for each test, which is why the tests can share the path
// Software\\KvTest and leave their keys behind. Most set up keys through the test helpers and then
// call the Windows function under test directly, so that its exact error code can be compared. The
// last two tests make machines of their own, because the system version or the change of machine
// is what they are about.
class RegistryKeys : public ::testing::Test {
 protected:
  test::TestMachine machine_{"win7-x64-sp1"};
};

TEST_F(RegistryKeys, CreateReportsDispositionAndMakesMissingParents) {
  test::Key key;
  DWORD disposition = 0;
  // KvTest, A and B are all missing at this point, so a single call has to create three levels.
  // The disposition speaks for the last one.
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest\\A\\B", &key, KEY_ALL_ACCESS, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\KvTest\\A"));

  // The same path in other letters must lead to the same key, which the disposition confirms.
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"SOFTWARE\\kvtest\\a\\b", &key, KEY_ALL_ACCESS, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  // Names are limited to 255 characters.
  test::Key longName;
  // The limit is for a single name and not for the path: this key lies four levels down, so its
  // full path is well over 255 characters and still accepted.
  EXPECT_EQ(test::CreateKey(key, std::wstring(255, L'x').c_str(), &longName), ERROR_SUCCESS);
  EXPECT_EQ(test::CreateKey(HKEY_CURRENT_USER, (L"Software\\" + std::wstring(256, L'x')).c_str(), &key),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeys, PathSpellings) {
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest\\MixedCase", &key), ERROR_SUCCESS);
  // Case does not matter, and doubled or trailing backslashes are passed over. A leading backslash
  // is an error of its own, different from that of a key that does not exist.
  struct Case {
    const wchar_t* path;
    LSTATUS expected;
  } cases[] = {
      {L"software\\KVTEST\\mixedcase", ERROR_SUCCESS},
      {L"Software\\KvTest\\MixedCase\\", ERROR_SUCCESS},
      {L"Software\\\\KvTest\\MixedCase\\\\", ERROR_SUCCESS},
      {L"\\Software\\KvTest", ERROR_BAD_PATHNAME},
      {L"Software\\KvTest\\Missing", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    // Starts as something other than null, so the check after the call shows that a failed open
    // sets the handle to null.
    HKEY opened = reinterpret_cast<HKEY>(0x1234);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, c.path, 0, KEY_READ, &opened), c.expected);
    EXPECT_EQ(opened != nullptr, c.expected == ERROR_SUCCESS);
    if (opened) RegCloseKey(opened);
  }
  test::Key parent;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KvTest", 0, KEY_READ, parent.Out()), ERROR_SUCCESS);
  EXPECT_EQ(test::SubKeyNames(parent), Names{L"MixedCase"}) << "the created spelling is kept";
}

TEST_F(RegistryKeys, SubKeysEnumerateSortedByUpcasedName) {
  test::Key parent;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &parent), ERROR_SUCCESS);
  // Created in an order that matches neither expected list. Sorting the names by their plain
  // character codes would not do either: it would put _x before b.
  for (const wchar_t* name : {L"b", L"\u00e4", L"_x", L"C", L"A"}) {
    test::Key child;
    ASSERT_EQ(test::CreateKey(parent, name, &child), ERROR_SUCCESS);
  }
  // '_' (0x5F) sorts after the upper-case letters, 'ä' as 'Ä' (0xC4) after that.
  EXPECT_EQ(test::SubKeyNames(parent), (Names{L"A", L"b", L"C", L"_x", L"\u00e4"}));

  std::vector<std::wstring> listed;
  // The platform's own listing has to agree in content and order with the names the test helper
  // collects.
  ASSERT_EQ(platform::RegListSubKeys(parent, &listed), ERROR_SUCCESS);
  EXPECT_EQ(listed, test::SubKeyNames(parent));

  // A and a are the same name to the registry, so the old key must go before the new spelling can
  // take its place. It sorts to the front again, since both become A in upper case.
  ASSERT_EQ(RegDeleteKeyW(parent, L"A"), ERROR_SUCCESS);
  test::Key again;
  ASSERT_EQ(test::CreateKey(parent, L"a", &again), ERROR_SUCCESS);
  EXPECT_EQ(test::SubKeyNames(parent), (Names{L"a", L"b", L"C", L"_x", L"\u00e4"}));

  wchar_t name[2];
  DWORD size = 1;  // no room for the NUL
  // The first name is a, which needs two cells with its NUL.
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  size = 2;
  // Five subkeys have the indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(parent, 5, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryKeys, DeleteKeyRefusesKeysWithSubKeys) {
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest\\Child", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KvTest"), ERROR_ACCESS_DENIED);
  // A null name is refused, unlike the empty one further down.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KvTest\\Nope"), ERROR_FILE_NOT_FOUND);

  // Gives the key a value before it is deleted: values do not stand in the way of a deletion,
  // subkeys do.
  ASSERT_EQ(test::SetDword(key, L"V", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(key, L""), ERROR_SUCCESS) << "\"\" deletes the handle's own key";
  // The same call was refused above and works now that Child is gone.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KvTest"), ERROR_SUCCESS);
  EXPECT_FALSE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\KvTest"));
}

TEST_F(RegistryKeys, DeleteTreeRemovesEverythingBelow) {
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest\\A\\B", &key), ERROR_SUCCESS);
  // Values are set at the bottom and at the top, so the deletion has to clear the key it starts
  // from as well as those below it.
  ASSERT_EQ(test::SetDword(key, L"V", 1), ERROR_SUCCESS);
  test::Key top;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &top), ERROR_SUCCESS);
  ASSERT_EQ(test::SetDword(top, L"Top", 1), ERROR_SUCCESS);

  // NULL empties the key and keeps it.
  ASSERT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\KvTest"));
  EXPECT_TRUE(test::ValueNames(top).empty());
  EXPECT_TRUE(test::SubKeyNames(top).empty());

  // Fills the tree again through the old handle, which still works because emptying the key did
  // not delete it.
  ASSERT_EQ(test::CreateKey(top, L"A\\B", &key), ERROR_SUCCESS);
  // With a name given, the named key goes together with its contents.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KvTest"), ERROR_SUCCESS);
  EXPECT_FALSE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\KvTest"));
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KvTest"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeys, MachineRootAndHivesAreProtected) {
  test::Key key;
  // A key directly below the machine root would be a new hive, which cannot be made this way.
  EXPECT_EQ(test::CreateKey(HKEY_LOCAL_MACHINE, L"NewHive", &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(test::SetDword(HKEY_LOCAL_MACHINE, L"V", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SYSTEM"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, nullptr), ERROR_ACCESS_DENIED);
  // The refusals must come before any work is done: a key deep inside SYSTEM is still there after
  // both attempts to delete the tree.
  EXPECT_TRUE(test::KeyExists(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services"));
}

TEST_F(RegistryKeys, HandleOfADeletedKeyReportsKeyDeleted) {
  test::Key kept;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &kept), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KvTest"), ERROR_SUCCESS);

  DWORD size = 0;
  // The handle is still open, so the answer is that its key was deleted and not that the handle is
  // invalid.
  EXPECT_EQ(RegQueryValueExW(kept, L"V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(test::SetDword(kept, L"V", 1), ERROR_KEY_DELETED);
  test::Key child;
  EXPECT_EQ(test::CreateKey(kept, L"Child", &child), ERROR_KEY_DELETED);

  // A new key of the same name is another key.
  test::Key again;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &again), ERROR_SUCCESS);
  EXPECT_EQ(test::SetDword(kept, L"V", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(test::SetDword(again, L"V", 1), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, HandlesAndAccessRights) {
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &key), ERROR_SUCCESS);
  ASSERT_EQ(test::SetDword(key, L"V", 7), ERROR_SUCCESS);

  test::Key reader;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KvTest", 0, KEY_READ, reader.Out()), ERROR_SUCCESS);
  EXPECT_EQ(test::SetDword(reader, L"V", 8), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(reader, L"V"), ERROR_ACCESS_DENIED);
  // Looked up again by path. The value is still 7, so neither refused call changed anything before
  // it failed.
  EXPECT_EQ(test::ReadDword(HKEY_CURRENT_USER, L"Software\\KvTest", L"V"), 7u);

  test::Key writer;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KvTest", 0, KEY_WRITE, writer.Out()), ERROR_SUCCESS);
  DWORD size = 0;
  // The right to write does not include the right to read, not even to ask for a value's size.
  EXPECT_EQ(RegQueryValueExW(writer, L"V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(test::SetDword(writer, L"V", 9), ERROR_SUCCESS);
  // Creating below a handle ignores the handle's rights, as Windows does.
  test::Key child;
  EXPECT_EQ(test::CreateKey(reader, L"Child", &child), ERROR_SUCCESS);

  // A plain HKEY, because the test closes it by hand and goes on using the stale handle.
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(closed, L"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // Null is no handle, while the predefined root on the next line can be closed with success.
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  // The two flags ask for opposite views of the registry and exclude each other. Software itself
  // could be opened above, so the path is not the cause.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_WOW64_32KEY | KEY_WOW64_64KEY, &closed),
            ERROR_INVALID_PARAMETER);
}

TEST(RegistryStandardKeys, FreshMachineHasThem) {
  struct Case {
    const char* os;
    // Tells whether the machine should have the WOW6432Node branch, where a 64-bit Windows keeps
    // the keys of 32-bit programs.
    bool is64Bit;
  };
  for (const Case& c : {Case{"win7-x64-sp1", true}, Case{"winxp-x86", false}}) {
    SCOPED_TRACE(c.os);
    test::TestMachine machine(c.os);
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "registry.db"))
        << "made by the first registry call";
    // The first look-up in this loop is also the first registry call on the new machine, so the
    // standard keys have to be in place by the time it is answered.
    for (const wchar_t* path :
         {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"SYSTEM\\CurrentControlSet\\Services"}) {
      EXPECT_TRUE(test::KeyExists(HKEY_LOCAL_MACHINE, path, KEY_READ | KEY_WOW64_64KEY));
    }
    // Asks for the 64-bit view and names the branch in the path itself. It must exist on the
    // 64-bit system and be absent on the 32-bit one.
    EXPECT_EQ(
        test::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run",
                        KEY_READ | KEY_WOW64_64KEY),
        c.is64Bit);
    EXPECT_TRUE(test::KeyExists(HKEY_CURRENT_USER, L"Software"));
  }
}

TEST(RegistryMachines, SwitchingMachinesDropsHandles) {
  test::TestMachine first("win10-x64");
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &key), ERROR_SUCCESS);
  ASSERT_EQ(test::SetDword(key, L"V", 1), ERROR_SUCCESS);

  // The first machine still exists here; making another one is enough to switch to it.
  test::TestMachine second("win10-x64");
  // The handle belongs to the other machine and is now unknown, which is a different error from
  // that of a deleted key.
  EXPECT_EQ(test::SetDword(key, L"V", 2), ERROR_INVALID_HANDLE);
  // Both machines run the same system, yet the key made on the first does not show up on the
  // second.
  EXPECT_FALSE(test::KeyExists(HKEY_CURRENT_USER, L"Software\\KvTest"));
}

}  // namespace
