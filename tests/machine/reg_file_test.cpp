// `kvmachine reg export|import`: .reg files as regedit writes and reads them.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/text.h"
#include "tests/machine/reg_tool_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;
using platform::RegistryValue;

Bytes Utf16(const std::wstring& text) { return platform::RegistryStringData(text); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every kind of value, including the ones the quoted form cannot carry.
std::vector<RegistryValue> AllKindsOfValues() {
  Bytes counting(40);
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<BYTE>(i);
  return {
      {L"", REG_SZ, Utf16(std::wstring(L"default\0", 8))},
      {L"Text", REG_SZ, Utf16(std::wstring(L"He said \"hi\" C:\\x\0", 18))},
      {L"NoNul", REG_SZ, Utf16(L"abc")},
      {L"Lines", REG_SZ, Utf16(std::wstring(L"a\r\nb\0", 5))},
      {L"Empty", REG_SZ, {}},
      {L"Wide", REG_SZ, Utf16(std::wstring(L"\u0416\U0001F3A7\0", 3))},
      {L"Expand", REG_EXPAND_SZ, Utf16(std::wstring(L"%TEMP%\\x\0", 9))},
      {L"Multi", REG_MULTI_SZ, Utf16(std::wstring(L"Line1\0Line2\0Line3\0\0", 19))},
      {L"Dword", REG_DWORD, {10, 0, 0, 0}},
      {L"ShortDword", REG_DWORD, {1, 2}},
      {L"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {L"Binary", REG_BINARY, counting},
      {L"None", REG_NONE, {}},
      {L"Odd", 0x100, {1, 2, 3}},
      {L"quote\"name\\x", REG_DWORD, {1, 0, 0, 0}},
  };
}

void ExpectSameValues(const std::vector<RegistryValue>& actual, const std::vector<RegistryValue>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(base::WideToUtf8(expected[i].name));
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].type, expected[i].type);
    EXPECT_EQ(actual[i].data, expected[i].data);
  }
}

class KvmachineRegFile : public test::RegTool {
 protected:
  std::filesystem::path file_ = folder_ / "export.reg";
};

TEST_F(KvmachineRegFile, ExportAndImportRoundTripEveryValue) {
  HKEY key = Open(HKEY_CURRENT_USER, L"Software\\KvExport");
  for (const RegistryValue& value : AllKindsOfValues()) ASSERT_EQ(platform::RegSetStoredValue(key, value), 0);
  Open(key, L"Sub\\Deeper");
  Open(key, L"Alpha");
  ASSERT_EQ(platform::RegSetStoredValue(Open(key, L"Sub"), {L"In", REG_SZ, Utf16(std::wstring(L"sub\0", 4))}),
            0);

  const auto exported = Reg({"export", "HKCU\\Software\\KvExport", file_.string()});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string bytes = ReadFile(file_);
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "UTF-16LE with BOM";
  const std::string text = base::WideToUtf8(base::Utf16LeToWide(bytes.substr(2)));
  EXPECT_EQ(
      text.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KvExport]\r\n"
                 "@=\"default\"\r\n\"Text\"=\"He said \\\"hi\\\" C:\\\\x\"\r\n",
                 0),
      0u)
      << text;
  for (const char* line :
       {"\"NoNul\"=hex(1):61,00,62,00,63,00\r\n", "\"Empty\"=hex(1):\r\n", "\"Dword\"=dword:0000000a\r\n",
        "\"ShortDword\"=hex(4):01,02\r\n", "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\r\n",
        "\"None\"=hex(0):\r\n", "\"Odd\"=hex(100):01,02,03\r\n", "\"quote\\\"name\\\\x\"=dword:00000001\r\n",
        "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00\r\n",
        "\"Binary\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n",
        "=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\KvExport\\Alpha]\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\KvExport\\Sub]\r\n\"In\"=\"sub\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\KvExport\\Sub\\Deeper]\r\n\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\KvExport", "/f"}).exitCode, 0);
  const auto imported = Reg({"import", file_.string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  ExpectSameValues(Values(Open(HKEY_CURRENT_USER, L"Software\\KvExport")), AllKindsOfValues());
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\KvExport", (folder_ / "again.reg").string()}).exitCode, 0);
  EXPECT_EQ(ReadFile(folder_ / "again.reg"), bytes);
}

TEST_F(KvmachineRegFile, ExportAskedBeforeOverwriting) {
  WriteFile(file_, "keep");
  const auto asked = Reg({"export", "HKCU\\Software", file_.string()});
  EXPECT_EQ(asked.exitCode, 0);
  EXPECT_NE(asked.out.find("already exists. Overwrite (Yes/No)?"), std::string::npos);
  EXPECT_EQ(ReadFile(file_), "keep");
  EXPECT_EQ(Reg({"export", "HKCU\\Software", file_.string(), "/y"}).exitCode, 0);
  EXPECT_NE(ReadFile(file_), "keep");
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Missing", file_.string(), "/y"}).exitCode, 1);
}

TEST_F(KvmachineRegFile, ThirtyTwoBitViewExportsAndImportsInPlace) {
  ASSERT_EQ(
      Reg({"add", "HKLM\\SOFTWARE\\KvView", "/v", "X", "/t", "REG_DWORD", "/d", "7", "/reg:32"}).exitCode, 0);
  ASSERT_EQ(Reg({"export", "HKLM\\SOFTWARE\\KvView", file_.string(), "/reg:32"}).exitCode, 0);
  const std::wstring text = base::Utf16LeToWide(ReadFile(file_).substr(2));
  EXPECT_NE(text.find(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\KvView]\r\n\"X\"=dword:00000007"), std::wstring::npos);

  ASSERT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\KvView", "/f", "/reg:32"}).exitCode, 0);
  ASSERT_EQ(Reg({"import", file_.string(), "/reg:32"}).exitCode, 0);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\WOW6432Node\\KvView", "/v", "X"}).exitCode, 0);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\KvView"}).exitCode, 1);
}

TEST_F(KvmachineRegFile, ImportReadsTheEncodingsAndDeletions) {
  Open(HKEY_CURRENT_USER, L"Software\\KvDoomed\\Child");
  HKEY kept = Open(HKEY_CURRENT_USER, L"Software\\KvImport");
  ASSERT_EQ(platform::RegSetStoredValue(kept, {L"Old", REG_DWORD, {1, 0, 0, 0}}), 0);

  struct Case {
    const char* label;
    std::string bytes;
    std::vector<RegistryValue> expected;  // HKCU\Software\KvImport afterwards
  } cases[] = {
      {"UTF-8 without BOM, LF lines",
       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\KvImport]\n"
       "\"Old\"=-\n\"Name\"=\"Caf\xC3\xA9 \\\"x\\\"\" ; comment\n",
       {{L"Name", REG_SZ, Utf16(std::wstring(L"Caf\u00e9 \"x\"\0", 9))}}},
      {"UTF-8 BOM, spaces, continued hex",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n[HKCU\\Software\\KvImport]\r\n"
       "  @ = dword:A\r\n\"Bin\"=hex:01,\\\r\n    02 , 03\r\n",
       {{L"", REG_DWORD, {10, 0, 0, 0}}, {L"Bin", REG_BINARY, {1, 2, 3}}}},
      {"REGEDIT4 in ANSI",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KvImport]\r\n\"A\"=\"caf\xE9\"\r\n"
       "\"E\"=hex(2):25,54,45,4d,50,25,00\r\n\"M\"=hex(7):61,00,62,00,00\r\n",
       {{L"A", REG_SZ, Utf16(std::wstring(L"caf\u00e9\0", 5))},
        {L"E", REG_EXPAND_SZ, Utf16(std::wstring(L"%TEMP%\0", 7))},
        {L"M", REG_MULTI_SZ, Utf16(std::wstring(L"a\0b\0\0", 5))}}},
      {"UTF-16LE with BOM",
       "\xFF\xFE" + base::WideToUtf16Le(L"Windows Registry Editor Version 5.00\r\n\r\n"
                                        L"[HKEY_CURRENT_USER\\Software\\KvImport]\r\n"
                                        L"\"\u0416\"=hex(7):16,04,00,00,00,00\r\n"),
       {{L"\u0416", REG_MULTI_SZ, Utf16(std::wstring(L"\u0416\0\0", 3))}}},
  };
  const std::string deleteKey =
      "Windows Registry Editor Version 5.00\r\n[-HKEY_CURRENT_USER\\Software\\KvDoomed]\r\n"
      "[-HKEY_CURRENT_USER\\Software\\NeverWasThere]\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(file_, c.bytes);
    const auto result = Reg({"import", file_.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectSameValues(Values(kept), c.expected);
    ASSERT_EQ(Reg({"delete", "HKCU\\Software\\KvImport", "/va", "/f"}).exitCode, 0);
  }
  WriteFile(file_, deleteKey);
  ASSERT_EQ(Reg({"import", file_.string()}).exitCode, 0);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\KvDoomed"}).exitCode, 1);
}

TEST_F(KvmachineRegFile, BadFilesChangeNothing) {
  const std::string header = "Windows Registry Editor Version 5.00\r\n";
  const std::string key = "[HKEY_CURRENT_USER\\Software\\KvBad]\r\n\"Good\"=dword:00000001\r\n";
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"[HKEY_CURRENT_USER\\Software\\KvBad]\r\n", "not a registry file"},
      {header + key + "\"X\"=dword:123456789\r\n", "line 4: dword: needs 1 to 8 hex digits"},
      {header + "\"X\"=\"outside\"\r\n", "line 2: a value line outside a key"},
      {header + key + "[HKEY_CLASSES_ROOT\\.kv]\r\n", "line 4: 'HKEY_CLASSES_ROOT\\.kv' is not a key"},
      {header + key + "\"X\"=\"unclosed\r\n", "line 4: a quoted text without its closing"},
      {header + key + "\"X\"=hex:01,zz\r\n", "line 4: 'zz' is not a hex byte"},
      {header + key + "\"X\"=hex:01,\\", "continues past the end of the file"},
      {header + key + "\"X\"=text\r\n", "line 4: unknown data"},
      {header + key + "[HKEY_CURRENT_USER\\Software\\KvBad\r\n", "line 4: a key name without ']'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(file_, c.bytes);
    const auto result = Reg({"import", file_.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("ERROR: " + file_.string() + ": ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_EQ(Reg({"query", "HKCU\\Software\\KvBad"}).exitCode, 1) << "nothing imported";
  }

  WriteFile(file_, header + "[HKEY_LOCAL_MACHINE\\NewHive]\r\n");
  const auto refused = Reg({"import", file_.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "ERROR: " + file_.string() + ", line 2: Access is denied.\n");
}

}  // namespace
