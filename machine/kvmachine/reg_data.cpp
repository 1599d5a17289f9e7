/*
 * Converts registry types and data between their stored form and command-line text, in both
 * directions. TypeName and TypeFromName go through one name table, so a type is typed in the way
 * it is shown. ParseAddData clears the output buffer and picks a parser by type; DisplayData goes
 * the other way and falls back to a plain hex dump when the type has no text form here or a number
 * has the wrong size. No state is kept between calls.
 */
#include "machine/kvmachine/reg_data.h"

#include <cstdint>

#include "base/text.h"
#include "base/wide_format.h"

namespace kvmachine {
namespace {

struct TypeEntry {
  DWORD type;
  const wchar_t* name;
};

// Searched by number; a type without an entry is shown as hex, so 12 becomes "0xc".
constexpr TypeEntry kTypes[] = {
    {REG_NONE, L"REG_NONE"},
    {REG_SZ, L"REG_SZ"},
    {REG_EXPAND_SZ, L"REG_EXPAND_SZ"},
    {REG_BINARY, L"REG_BINARY"},
    {REG_DWORD, L"REG_DWORD"},
    {5, L"REG_DWORD_BIG_ENDIAN"},
    {6, L"REG_LINK"},
    {REG_MULTI_SZ, L"REG_MULTI_SZ"},
    {8, L"REG_RESOURCE_LIST"},
    {9, L"REG_FULL_RESOURCE_DESCRIPTOR"},
    {10, L"REG_RESOURCE_REQUIREMENTS_LIST"},
    {REG_QWORD, L"REG_QWORD"},
};

// The types TypeFromName can return. Each has a case in ParseAddData, so a type added here needs
// one there too.
constexpr DWORD kAddTypes[] = {REG_NONE,  REG_SZ,       REG_EXPAND_SZ, REG_BINARY,
                               REG_DWORD, REG_MULTI_SZ, REG_QWORD};

// -1 marks a character that is no hex digit; callers must test for it before shifting or adding
// the result.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Decimal, or hex after "0x"; nothing else, and nothing past `max`.
std::optional<uint64_t> ParseNumber(const std::wstring& text, uint64_t max) {
  // A bare "0x" does not count as hex: it is read as decimal and fails at the 'x'.
  const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  const std::wstring digits = hex ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  const uint64_t base = hex ? 16 : 10;
  uint64_t number = 0;
  for (wchar_t c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0 || static_cast<uint64_t>(digit) >= base) return std::nullopt;
    // Tests before multiplying, so the 64-bit arithmetic cannot wrap. With max 4294967295 and
    // number 429496729, a next digit 5 gives the limit 429496729 and passes, while 6 gives
    // 429496728 and is refused.
    if (number > (max - static_cast<uint64_t>(digit)) / base) return std::nullopt;
    number = number * base + static_cast<uint64_t>(digit);
  }
  return number;
}

// Lowest byte first whatever the host's byte order: 10 in 4 bytes becomes 0A 00 00 00.
void AppendLittleEndian(uint64_t number, size_t bytes, std::vector<BYTE>* out) {
  for (size_t i = 0; i < bytes; ++i) out->push_back(static_cast<BYTE>(number >> (8 * i)));
}

// Hex digits; an odd count reads as if it had a leading 0.
bool ParseHex(const std::wstring& text, std::vector<BYTE>* out) {
  size_t i = 0;
  // Taking the lone digit first leaves an even count, so text[i + 1] below stays in range. "ABC"
  // becomes 0A BC.
  if (text.size() % 2) {
    const int digit = HexDigit(text[0]);
    if (digit < 0) return false;
    out->push_back(static_cast<BYTE>(digit));
    i = 1;
  }
  for (; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<BYTE>(high << 4 | low));
  }
  return true;
}

bool ParseMultiString(const std::wstring& data, wchar_t separator, std::vector<BYTE>* stored,
                      std::string* error) {
  std::wstring joined;  // items each closed by a NUL
  std::wstring item;
  bool open = false;  // an item has started since the last separator
  for (size_t i = 0; i < data.size(); ++i) {
    // A separator of L'\0' stands for the two typed characters '\' and '0', not for a NUL in the
    // data.
    const bool atSeparator = separator ? data[i] == separator : data.compare(i, 2, L"\\0") == 0;
    if (!atSeparator) {
      item += data[i];
      open = true;
      continue;
    }
    // An empty item would put a NUL where readers expect the end of the list. This refuses a
    // leading separator and two in a row; one trailing separator is accepted, because no item
    // follows it.
    if (!open) {
      *error = "REG_MULTI_SZ data may not hold empty items.";
      return false;
    }
    joined += item + L'\0';
    item.clear();
    open = false;
    // The typed "\0" is two characters long; this steps over the second.
    if (!separator) ++i;
  }
  // The last item needs no separator. "a\0b" is stored as a, NUL, b, NUL and the list's own NUL;
  // empty data is stored as that last NUL alone.
  if (open) joined += item + L'\0';
  joined += L'\0';
  *stored = platform::RegistryStringData(joined);
  return true;
}

std::wstring Hex(const std::vector<BYTE>& bytes) {
  std::wstring text;
  for (BYTE byte : bytes) text += base::FormatWide(3, L"%02X", byte);
  return text;
}

}  // namespace

std::wstring TypeName(DWORD type) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type == type) return entry.name;
  }
  return base::FormatWide(16, L"0x%x", type);
}

std::optional<DWORD> TypeFromName(const std::wstring& name) {
  for (DWORD type : kAddTypes) {
    if (base::EqualsIgnoreAsciiCase(name, TypeName(type))) return type;
  }
  return std::nullopt;
}

std::wstring DisplayData(const platform::RegistryValue& value) {
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return value.String();
    case REG_MULTI_SZ: {
      std::wstring joined;
      for (const std::wstring& item : value.Strings()) joined += (joined.empty() ? L"" : L"\\0") + item;
      return joined;
    }
    case REG_DWORD:
      // Data of any other length leaves the switch and is shown byte by byte instead of as a
      // number.
      if (value.data.size() == 4) return base::FormatWide(16, L"0x%x", *value.Dword());
      break;
    case REG_QWORD:
      if (value.data.size() == 8) {
        uint64_t number = 0;
        for (size_t i = 0; i < 8; ++i) number |= static_cast<uint64_t>(value.data[i]) << (8 * i);
        return base::FormatWide(24, L"0x%llx", static_cast<unsigned long long>(number));
      }
      break;
  }
  return Hex(value.data);
}

bool ParseAddData(DWORD type, const std::wstring& data, wchar_t separator, std::vector<BYTE>* stored,
                  std::string* error) {
  // ParseHex and AppendLittleEndian append, so bytes left from an earlier call would end up in
  // front of the new ones.
  stored->clear();
  switch (type) {
    case REG_NONE:
    case REG_SZ:
    case REG_EXPAND_SZ:
      *stored = platform::RegistryStringData(data + L'\0');
      return true;
    case REG_MULTI_SZ:
      return ParseMultiString(data, separator, stored, error);
    case REG_DWORD:
    case REG_QWORD: {
      const size_t bytes = type == REG_DWORD ? 4 : 8;
      const auto number = ParseNumber(data, bytes == 4 ? UINT32_MAX : UINT64_MAX);
      if (!number) {
        *error = "The data '" + base::WideToUtf8(data) + "' is not a " + (bytes == 4 ? "32" : "64") +
                 "-bit number (decimal or 0x hex).";
        return false;
      }
      AppendLittleEndian(*number, bytes, stored);
      return true;
    }
    case REG_BINARY:
      if (!ParseHex(data, stored)) {
        *error = "The data '" + base::WideToUtf8(data) + "' is not hexadecimal.";
        return false;
      }
      return true;
  }
  *error = "Unsupported registry data type.";
  return false;
}

}  // namespace kvmachine
