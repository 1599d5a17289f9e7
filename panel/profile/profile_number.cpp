#include "panel/profile/profile_number.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "common/config_reads.h"

namespace panel {

// A whole decimal (with an optional minus) or "0x" hexadecimal number that
// fits an int, nothing else: no blanks, no plus and no second prefix, which
// wcstol alone would take.
std::optional<int> ProfileNumber(const std::wstring& text) {
  const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  const size_t first = hex ? 2 : (!text.empty() && text[0] == L'-' ? 1 : 0);
  const auto digit = [hex](wchar_t c) { return hex ? std::iswxdigit(c) != 0 : std::iswdigit(c) != 0; };
  if (first == text.size() || !std::all_of(text.begin() + first, text.end(), digit)) return std::nullopt;
  errno = 0;
  const long value = std::wcstol(text.c_str() + (hex ? 2 : 0), nullptr, hex ? 16 : 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> ReadProfileNumber(const std::wstring& profile, const wchar_t* section, const wchar_t* key) {
  return ProfileNumber(ReadProfileText(profile, section, key));
}

std::wstring ReadProfileText(const std::wstring& profile, const wchar_t* section, const wchar_t* key) {
  return ReadConfigText(profile, section, key, kPathValueChars);
}

}  // namespace panel
