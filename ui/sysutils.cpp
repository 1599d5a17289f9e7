#include "ui/sysutils.h"

#include <cstdint>
#include <optional>

#include "base/text.h"

namespace ui {
namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::optional<int> ParseInt(const std::wstring& text) {
  size_t i = text.find_first_not_of(L' ');
  if (i == std::wstring::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == L'+' || text[i] == L'-') negative = text[i++] == L'-';
  unsigned base = 10;
  if (text.compare(i, 1, L"$") == 0) {
    base = 16;
    i += 1;
  } else if (text.compare(i, 2, L"0x") == 0 || text.compare(i, 2, L"0X") == 0) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  // Decimal magnitudes up to 2^31 (INT_MIN's), hexadecimal ones up to 2^32 - 1.
  const uint64_t most = base == 10 ? (negative ? 0x80000000u : 0x7FFFFFFFu) : 0xFFFFFFFFu;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    if (magnitude > most) return std::nullopt;
  }
  const auto bits = static_cast<uint32_t>(negative ? 0u - magnitude : magnitude);
  return static_cast<int>(bits);
}

}  // namespace

Exception::Exception(std::wstring message)
    : message_(std::move(message)), utf8_(base::WideToUtf8(message_)) {}

int StrToInt(const std::wstring& text) {
  const std::optional<int> value = ParseInt(text);
  if (!value) throw EConvertError(L"'" + text + L"' is not a valid integer value");
  return *value;
}

int StrToIntDef(const std::wstring& text, int def) { return ParseInt(text).value_or(def); }

}  // namespace ui
