// Values: stored byte layout, the W functions' sizes and buffer rules,
// enumeration order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/platform/registry/registry_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using Bytes = std::vector<BYTE>;

// Compares values from three sides: the bytes a W caller passes, the form kept in registry.db and
// the bytes handed back. Callers count in WCHARs, four bytes each here, while stored strings are
// UTF-16 with the low byte first, so CallerBytes and Utf16 build the two sides separately.
// RegGetStoredValue shows the stored side, and RegQueryValueExW and RegEnumValueW show the
// caller's. The fixture gives each of its tests a machine and an open Software\KvTest key. The
// last test needs neither and reads RegistryValue objects built by hand.
class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvTest", &key_), ERROR_SUCCESS);
  }

  // Declared before key_ so that it is destroyed after it: the handle closes while its machine
  // still exists.
  test::TestMachine machine_{"win7-x64-sp1"};
  test::Key key_;
};

// What a caller passes: WCHAR text (with the characters it counts) or bytes.
struct ValueCase {
  const char* label;
  DWORD type;
  std::wstring text;  // used for string types: every character is passed, NULs included
  Bytes bytes;        // used for the other types
  Bytes stored;       // what registry.db holds
};

// Takes UTF-16 units, not characters, and writes the low byte first: 0x0416 becomes 16 04. A
// character past U+FFFF has to be given as its two surrogates.
Bytes Utf16(std::initializer_list<unsigned> units) {
  Bytes bytes;
  for (unsigned unit : units) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}

// The explicit lengths keep the NULs inside the text, where a plain literal would stop at the
// first one. U+1F3A7 gives its surrogates this way: less 0x10000 it is 0xF3A7, whose upper part
// 0x3C makes 0xD83C and whose low ten bits 0x3A7 make 0xDFA7.
const ValueCase kValueCases[] = {
    {"string with its NUL", REG_SZ, std::wstring(L"Hi\0", 3), {}, Utf16({'H', 'i', 0})},
    {"string without NUL", REG_SZ, L"Hi", {}, Utf16({'H', 'i'})},
    {"empty string, no bytes", REG_SZ, L"", {}, {}},
    {"non-Latin and past U+FFFF",
     REG_SZ,
     std::wstring(L"\u0416\U0001F3A7\0", 3),
     {},
     Utf16({0x0416, 0xD83C, 0xDFA7, 0})},
    {"expandable string",
     REG_EXPAND_SZ,
     std::wstring(L"%TEMP%\\x\0", 9),
     {},
     Utf16({'%', 'T', 'E', 'M', 'P', '%', '\\', 'x', 0})},
    {"multi-string", REG_MULTI_SZ, std::wstring(L"a\0bc\0\0", 6), {}, Utf16({'a', 0, 'b', 'c', 0, 0})},
    {"dword", REG_DWORD, L"", {0x78, 0x56, 0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}},
    {"binary", REG_BINARY, L"", {0x00, 0x01, 0xFF, 0x80}, {0x00, 0x01, 0xFF, 0x80}},
    {"none, empty", REG_NONE, L"", {}, {}},
    {"qword kept raw", REG_QWORD, L"", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"dword of the wrong size kept raw", REG_DWORD, L"", {0xAA, 0xBB}, {0xAA, 0xBB}},
};

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The bytes a W caller passes and gets back.
Bytes CallerBytes(const ValueCase& c) {
  if (!IsString(c.type)) return c.bytes;
  const auto* begin = reinterpret_cast<const BYTE*>(c.text.data());
  // size() leaves out the terminator std::wstring adds itself, so a case without a NUL really
  // passes none. "Hi" with its NUL is 12 bytes here and 6 when stored.
  return Bytes(begin, begin + c.text.size() * sizeof(WCHAR));
}

TEST_F(RegistryValues, EveryTypeRoundTripsWithWindowsByteLayout) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(c.label);
    const Bytes given = CallerBytes(c);
    // Every case writes the same value V, so type and data left over from the case before would
    // show up. For an empty case the pointer may be null, which is fine with a size of 0.
    ASSERT_EQ(RegSetValueExW(key_, L"V", 0, c.type, given.data(), static_cast<DWORD>(given.size())),
              ERROR_SUCCESS);

    platform::RegistryValue stored;
    ASSERT_EQ(platform::RegGetStoredValue(key_, L"V", &stored), ERROR_SUCCESS);
    EXPECT_EQ(stored.type, c.type);
    EXPECT_EQ(stored.data, c.stored);

    DWORD type = 0;
    DWORD size = 0;
    // A null buffer asks for type and size only.
    ASSERT_EQ(RegQueryValueExW(key_, L"V", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(size, given.size());
    // The eight extra bytes are a guard the call is not told about, since `size` still holds the
    // exact length. For an empty value back[0] is already the guard.
    Bytes back(size + 8, 0xBD);
    ASSERT_EQ(RegQueryValueExW(key_, L"V", nullptr, &type, back.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + size), given);
    EXPECT_EQ(back[size], 0xBD) << "no terminator is added";
  }
}

TEST_F(RegistryValues, StringByteCountIsCharactersTimesWcharSize) {
  // A caller counting only part of the text stores only that part.
  const wchar_t text[] = L"Headset";
  // Four of the seven characters and no NUL: the stored text must end at "Head" by its length
  // alone.
  ASSERT_EQ(RegSetValueExW(key_, L"Part", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4 * sizeof(WCHAR)),
            ERROR_SUCCESS);
  platform::RegistryValue stored;
  ASSERT_EQ(platform::RegGetStoredValue(key_, L"Part", &stored), ERROR_SUCCESS);
  EXPECT_EQ(stored.Text(), L"Head");
}

TEST_F(RegistryValues, SmallBufferGivesMoreDataAndTheSizeNeeded) {
  ASSERT_EQ(test::SetString(key_, L"Name", L"KVN 72xx"), ERROR_SUCCESS);
  // Eight characters and the NUL.
  const DWORD needed = 9 * sizeof(WCHAR);

  std::vector<BYTE> buffer(needed, 0xBD);
  // One byte short is enough to fail. The call replaces `size` with the full need and still
  // reports the type.
  DWORD size = needed - 1;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key_, L"Name", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(buffer[0], 0xBD) << "nothing copied on ERROR_MORE_DATA";

  size = needed;
  EXPECT_EQ(RegQueryValueExW(key_, L"Name", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(buffer.data()), L"KVN 72xx");

  EXPECT_EQ(RegQueryValueExW(key_, L"Name", nullptr, nullptr, buffer.data(), nullptr),
            ERROR_INVALID_PARAMETER);
  // A null pointer with a count above zero gives an error code, not a crash.
  EXPECT_EQ(RegSetValueExW(key_, L"Bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
}

TEST_F(RegistryValues, MissingValuesAndTheDefaultValue) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, L"Nope", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // The default value does not exist until it is set, and fails like any unknown name.
  EXPECT_EQ(RegQueryValueExW(key_, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key_, L"Nope"), ERROR_FILE_NOT_FOUND);

  // NULL and "" both name the default value.
  ASSERT_EQ(test::SetString(key_, nullptr, L"default"), ERROR_SUCCESS);
  platform::RegistryValue stored;
  // Written through null, read and deleted through "", then looked up through null again: crossing
  // the spellings shows that both reach one value.
  ASSERT_EQ(platform::RegGetStoredValue(key_, L"", &stored), ERROR_SUCCESS);
  EXPECT_EQ(stored.String(), L"default");
  EXPECT_EQ(RegDeleteValueW(key_, L""), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key_, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, NamesIgnoreCaseAndKeepTheFirstSpelling) {
  ASSERT_EQ(test::SetDword(key_, L"Volume", 1), ERROR_SUCCESS);
  ASSERT_EQ(test::SetDword(key_, L"VOLUME", 2), ERROR_SUCCESS);
  EXPECT_EQ(test::ValueNames(key_), std::vector<std::wstring>{L"Volume"});
  // The key was created as Software\KvTest, so case is ignored in the path as well as in the value
  // name.
  EXPECT_EQ(test::ReadDword(HKEY_CURRENT_USER, L"software\\kvtest", L"volume"), 2u);
}

TEST_F(RegistryValues, EnumerationKeepsCreationOrder) {
  // The names are out of alphabetical order on purpose, so a sorted listing would fail.
  for (const wchar_t* name : {L"A", L"C", L"D", L"B"})
    ASSERT_EQ(test::SetDword(key_, name, 0), ERROR_SUCCESS);
  EXPECT_EQ(test::ValueNames(key_), (std::vector<std::wstring>{L"A", L"C", L"D", L"B"}));

  // Rewriting keeps the place; deleting and creating again moves to the end.
  ASSERT_EQ(test::SetDword(key_, L"C", 5), ERROR_SUCCESS);
  EXPECT_EQ(test::ValueNames(key_), (std::vector<std::wstring>{L"A", L"C", L"D", L"B"}));
  ASSERT_EQ(RegDeleteValueW(key_, L"C"), ERROR_SUCCESS);
  ASSERT_EQ(test::SetDword(key_, L"C", 6), ERROR_SUCCESS);
  EXPECT_EQ(test::ValueNames(key_), (std::vector<std::wstring>{L"A", L"D", L"B", L"C"}));
}

TEST_F(RegistryValues, EnumValueBufferRules) {
  ASSERT_EQ(test::SetString(key_, L"Language", L"English"), ERROR_SUCCESS);

  wchar_t name[16];
  DWORD nameSize = 8;  // "Language" needs 9 with its NUL
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // A name that does not fit leaves its size alone, unlike the data size further down, which is
  // set to what is needed.
  EXPECT_EQ(nameSize, 8u);

  nameSize = 9;
  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegEnumValueW(key_, 0, name, &nameSize, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(name), L"Language");
  // Nine went in with the NUL counted, eight come out without it.
  EXPECT_EQ(nameSize, 8u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 8 * sizeof(WCHAR));

  std::vector<BYTE> data(4);
  size = 4;
  // Must be raised again: the 8 left by the last call would make the name fail first, and the data
  // size would go untested.
  nameSize = 16;
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &nameSize, nullptr, &type, data.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8 * sizeof(WCHAR));

  nameSize = 16;
  EXPECT_EQ(RegEnumValueW(key_, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryValues, QueryInfoReportsCountsAndLargestSizes) {
  ASSERT_EQ(test::SetString(key_, L"LongestValueName", L"abc"), ERROR_SUCCESS);  // 4 chars = 16 bytes
  ASSERT_EQ(test::SetDword(key_, L"D", 1), ERROR_SUCCESS);
  test::Key sub;
  ASSERT_EQ(test::CreateKey(key_, L"Sub", &sub), ERROR_SUCCESS);
  // Reusing `sub` closes the handle to Sub, but the key itself stays and is counted.
  ASSERT_EQ(test::CreateKey(key_, L"LongerSub", &sub), ERROR_SUCCESS);

  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                             &maxName, &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  // Name lengths leave out the NUL: "LongerSub" is 9 and "LongestValueName" is 16.
  EXPECT_EQ(maxSubKey, 9u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 16u);
  // Measured as the caller would receive it, 16 bytes, though the same text takes 8 bytes in
  // UTF-16.
  EXPECT_EQ(maxData, 4 * sizeof(WCHAR));
}

TEST(RegistryValueText, ReadsStoredStringsAndNumbers) {
  platform::RegistryValue multi{L"M", REG_MULTI_SZ,
                                platform::RegistryStringData(std::wstring(L"one\0two\0\0", 9))};
  // The empty string made by the final NUL ends the list and is not an entry.
  EXPECT_EQ(multi.Strings(), (std::vector<std::wstring>{L"one", L"two"}));
  EXPECT_EQ(multi.String(), L"one");
  platform::RegistryValue unterminated{L"M", REG_MULTI_SZ, platform::RegistryStringData(L"x")};
  EXPECT_EQ(unterminated.Strings(), std::vector<std::wstring>{L"x"});
  platform::RegistryValue number{L"D", REG_DWORD, {0x0A, 0, 0, 0x80}};
  // The low byte comes first, so 0A 00 00 80 reads as 0x8000000A. The top bit must survive as part
  // of an unsigned number.
  EXPECT_EQ(number.Dword(), 0x8000000Au);
  number.data.pop_back();
  // Three bytes give no number at all, not a partial one.
  EXPECT_FALSE(number.Dword().has_value());
}

}  // namespace
