// `kvmachine reg query|add|delete`, run as a person would run them.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "tests/machine/reg_tool_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Utf16(const std::wstring& text) { return platform::RegistryStringData(text); }

class KvmachineReg : public test::RegTool {};

TEST_F(KvmachineReg, ThirtyTwoBitViewLandsInWow6432Node) {
  const auto added =
      Reg({"add", "HKLM\\SOFTWARE\\KVN 72xx Software", "/v", "X", "/t", "REG_DWORD", "/d", "5", "/reg:32"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, "The operation completed successfully.\n");

  const auto wow = Reg({"query", "HKLM\\SOFTWARE\\WOW6432Node\\KVN 72xx Software"});
  EXPECT_EQ(wow.exitCode, 0) << wow.err;
  EXPECT_EQ(wow.out,
            "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\KVN 72xx Software\n    X    REG_DWORD    0x5\n\n");

  const auto native = Reg({"query", "HKLM\\SOFTWARE\\KVN 72xx Software"});
  EXPECT_EQ(native.exitCode, 1);
  EXPECT_EQ(native.err, "ERROR: The system was unable to find the specified registry key or value.\n");

  const auto view32 = Reg({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\KVN 72xx Software", "/v", "x", "/reg:32"});
  EXPECT_EQ(view32.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\KVN 72xx Software\n    X    REG_DWORD    0x5\n\n");
}

TEST_F(KvmachineReg, QueryPrintsAsRegExe) {
  HKEY key = Open(HKEY_CURRENT_USER, L"Software\\KvQuery");
  ASSERT_EQ(platform::RegSetStoredValue(key, {L"Text", REG_SZ, Utf16(std::wstring(L"Hello, World\0", 13))}),
            0);
  ASSERT_EQ(platform::RegSetStoredValue(key, {L"Number", REG_DWORD, {0x23, 0x01, 0, 0}}), 0);
  ASSERT_EQ(platform::RegSetStoredValue(key, {L"List", REG_MULTI_SZ, Utf16(std::wstring(L"a\0b\0\0", 5))}),
            0);
  ASSERT_EQ(platform::RegSetStoredValue(key, {L"Raw", REG_BINARY, {0x0A, 0xFF}}), 0);
  HKEY sub = Open(key, L"Sub");
  Open(key, L"Empty");
  ASSERT_EQ(platform::RegSetStoredValue(sub, {L"", REG_SZ, Utf16(std::wstring(L"inner\0", 6))}), 0);
  ASSERT_EQ(platform::RegSetStoredValue(sub, {L"Text", REG_EXPAND_SZ, Utf16(std::wstring(L"%TEMP%\0", 7))}),
            0);

  const std::string top =
      "HKEY_CURRENT_USER\\Software\\KvQuery\n"
      "    Text    REG_SZ    Hello, World\n"
      "    Number    REG_DWORD    0x123\n"
      "    List    REG_MULTI_SZ    a\\0b\n"
      "    Raw    REG_BINARY    0AFF\n\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"query", "HKCU\\Software\\KvQuery"},
       "\n" + top +
           "HKEY_CURRENT_USER\\Software\\KvQuery\\Empty\nHKEY_CURRENT_USER\\Software\\KvQuery\\Sub\n"},
      {{"query", "HKCU\\Software\\KvQuery\\", "/s"},
       "\n" + top + "HKEY_CURRENT_USER\\Software\\KvQuery\\Empty\n\n" +
           "HKEY_CURRENT_USER\\Software\\KvQuery\\Sub\n    (Default)    REG_SZ    inner\n"
           "    Text    REG_EXPAND_SZ    %TEMP%\n\n"},
      {{"query", "HKCU\\Software\\KvQuery", "/v", "NUMBER"},
       "\nHKEY_CURRENT_USER\\Software\\KvQuery\n    Number    REG_DWORD    0x123\n\n"},
      {{"query", "HKCU\\Software\\KvQuery", "/ve"},
       "\nHKEY_CURRENT_USER\\Software\\KvQuery\n    (Default)    REG_SZ    (value not set)\n\n"},
      {{"query", "HKCU\\Software\\KvQuery", "/v", "Text", "/s"},
       "\nHKEY_CURRENT_USER\\Software\\KvQuery\n    Text    REG_SZ    Hello, World\n\n"
       "HKEY_CURRENT_USER\\Software\\KvQuery\\Sub\n    Text    REG_EXPAND_SZ    %TEMP%\n\n"
       "End of search: 2 match(es) found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto result = Reg(c.args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\KvQuery", "/v", "Missing"}).exitCode, 1);
}

TEST_F(KvmachineReg, AddStoresEachTypeAsWindowsDoes) {
  struct Case {
    std::vector<std::string> options;
    DWORD type;
    Bytes stored;
  } cases[] = {
      {{}, REG_SZ, Utf16(std::wstring(L"\0", 1))},
      {{"/d", "Caf\xC3\xA9"}, REG_SZ, Utf16(std::wstring(L"Caf\u00e9\0", 5))},
      {{"/t", "reg_expand_sz", "/d", "%TEMP%\\x"}, REG_EXPAND_SZ, Utf16(std::wstring(L"%TEMP%\\x\0", 9))},
      {{"/t", "REG_MULTI_SZ", "/d", "a\\0bc"}, REG_MULTI_SZ, Utf16(std::wstring(L"a\0bc\0\0", 6))},
      {{"/t", "REG_MULTI_SZ", "/s", "#", "/d", "a#b#"}, REG_MULTI_SZ, Utf16(std::wstring(L"a\0b\0\0", 5))},
      {{"/t", "REG_DWORD", "/d", "10"}, REG_DWORD, {10, 0, 0, 0}},
      {{"/t", "REG_DWORD", "/d", "0xFFFFFFFF"}, REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{"/t", "REG_QWORD", "/d", "0x100000002"}, REG_QWORD, {2, 0, 0, 0, 1, 0, 0, 0}},
      {{"/t", "REG_BINARY", "/d", "abc"}, REG_BINARY, {0x0A, 0xBC}},
      {{"/t", "REG_NONE", "/d", "x"}, REG_NONE, Utf16(std::wstring(L"x\0", 2))},
  };
  HKEY key = Open(HKEY_CURRENT_USER, L"Software\\KvAdd");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args{"add", "HKCU\\Software\\KvAdd", "/v", "V", "/f"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto result = Reg(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    platform::RegistryValue value;
    ASSERT_EQ(platform::RegGetStoredValue(key, L"V", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, c.stored);
  }
}

TEST_F(KvmachineReg, AddWithoutForceKeepsAnExistingValue) {
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\KvAdd", "/v", "V", "/d", "old"}).exitCode, 0);
  const auto asked = Reg({"add", "HKCU\\Software\\KvAdd", "/v", "v", "/d", "new"});  // no answer on stdin
  EXPECT_EQ(asked.exitCode, 0);
  EXPECT_NE(asked.out.find("Value v exists, overwrite (Yes/No)?"), std::string::npos) << asked.out;
  EXPECT_NE(asked.out.find("The operation was cancelled."), std::string::npos);
  platform::RegistryValue value;
  ASSERT_EQ(platform::RegGetStoredValue(Open(HKEY_CURRENT_USER, L"Software\\KvAdd"), L"V", &value), 0);
  EXPECT_EQ(value.String(), L"old");
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\KvAdd", "/v", "V", "/d", "new", "/f"}).exitCode, 0);
  ASSERT_EQ(platform::RegGetStoredValue(Open(HKEY_CURRENT_USER, L"Software\\KvAdd"), L"V", &value), 0);
  EXPECT_EQ(value.String(), L"new");
}

TEST_F(KvmachineReg, DeleteValuesAndKeys) {
  HKEY key = Open(HKEY_CURRENT_USER, L"Software\\KvDelete");
  Open(key, L"Sub\\Deeper");
  for (const wchar_t* name : {L"", L"A", L"B", L"C"}) {
    ASSERT_EQ(platform::RegSetStoredValue(key, {name, REG_DWORD, {1, 0, 0, 0}}), ERROR_SUCCESS);
  }
  const std::string path = "HKCU\\Software\\KvDelete";
  EXPECT_EQ(Reg({"delete", path, "/v", "a", "/f"}).exitCode, 0);
  EXPECT_EQ(Reg({"delete", path, "/ve", "/f"}).exitCode, 0);
  auto names = [&] {
    std::vector<std::wstring> names;
    for (const auto& value : Values(key)) names.push_back(value.name);
    return names;
  };
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"B", L"C"}));
  EXPECT_EQ(Reg({"delete", path, "/v", "A", "/f"}).exitCode, 1);

  const auto unconfirmed = Reg({"delete", path, "/va"});
  EXPECT_NE(unconfirmed.out.find("The operation was cancelled."), std::string::npos);
  EXPECT_EQ(names().size(), 2u);
  EXPECT_EQ(Reg({"delete", path, "/va", "/f"}).exitCode, 0);
  EXPECT_TRUE(names().empty());

  EXPECT_EQ(Reg({"delete", path, "/f"}).exitCode, 0) << "the whole sub-tree goes";
  EXPECT_EQ(Reg({"query", path}).exitCode, 1);
  EXPECT_EQ(Reg({"delete", path, "/f"}).exitCode, 1);
  const auto hive = Reg({"delete", "HKLM\\SOFTWARE", "/f"});
  EXPECT_EQ(hive.err, "ERROR: Access is denied.\n");
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE", "/f", "/reg:32"}).err, "ERROR: Access is denied.\n")
      << "WOW6432Node stays";
}

TEST_F(KvmachineReg, BadInputGivesOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no operation given"},
      {{"frob"}, "unknown operation 'frob'"},
      {{"query"}, "wrong number of arguments"},
      {{"query", "HKCU\\Software", "/x"}, "unknown option /x"},
      {{"query", "HKCU\\Software", "/v"}, "/v needs a value"},
      {{"query", "HKCU\\Software", "/s", "/S"}, "/S is given twice"},
      {{"query", "HKCU\\Software", "/v", "a", "/ve"}, "/v and /ve exclude each other"},
      {{"query", "HKCU\\Software", "/reg:32", "/reg:64"}, "exclude each other"},
      {{"query", "HKCR\\Software"}, "Invalid key name."},
      {{"query", "HKCU\\Software\\\\Twice"}, "Invalid key name."},
      {{"add", "HKCU"}, "Invalid key name."},
      {{"add", "HKCU\\", "/v", "a"}, "Invalid key name."},
      {{"add", "HKCU\\Software\\K", "/t", "REG_COLOUR"}, "Unsupported registry data type 'REG_COLOUR'."},
      {{"add", "HKCU\\Software\\K", "/t", "REG_DWORD"}, "REG_DWORD needs /d DATA"},
      {{"add", "HKCU\\Software\\K", "/t", "REG_DWORD", "/d", "-1"}, "is not a 32-bit number"},
      {{"add", "HKCU\\Software\\K", "/t", "REG_DWORD", "/d", "4294967296"}, "is not a 32-bit number"},
      {{"add", "HKCU\\Software\\K", "/t", "REG_BINARY", "/d", "0x12"}, "is not hexadecimal"},
      {{"add", "HKCU\\Software\\K", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"}, "may not hold empty items"},
      {{"add", "HKCU\\Software\\K", "/s", "ab"}, "/s takes one character"},
      {{"add", "HKLM\\NewHive", "/f"}, "Access is denied."},
      {{"delete", "HKCU\\Software", "/v", "a", "/va"}, "exclude each other"},
      {{"export", "HKCU\\Software"}, "wrong number of arguments"},
      {{"import", "/nonexistent/file.reg"}, "Cannot read the file /nonexistent/file.reg."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto result = Reg(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("ERROR: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST_F(KvmachineReg, DamagedOrLockedDatabaseGivesOneLine) {
  const std::string database = (root_ / "registry.db").string();
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\KvLock", "/v", "V", "/d", "1"}).exitCode, 0);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE keys SET written = 0;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  const auto locked = Reg({"add", "HKCU\\Software\\KvLock", "/v", "V", "/d", "2", "/f"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(locked.exitCode, 1);
  EXPECT_EQ(locked.err, "ERROR: The registry is locked by another process (" + database + "); try again.\n");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  std::string error;
  ASSERT_TRUE(platform::UseMachine(root_, &error)) << error;  // lets go of registry.db
  for (const char* part : {"registry.db-wal", "registry.db-shm"}) std::filesystem::remove(root_ / part);
  std::ofstream(database, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
  const auto damaged = Reg({"query", "HKCU\\Software"});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_EQ(damaged.err, "ERROR: The registry database " + database + " is damaged or is not a registry.\n");
}

}  // namespace
