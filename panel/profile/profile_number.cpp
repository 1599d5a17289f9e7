#include "panel/profile/profile_number.h"

#include <cwchar>

#include "common/config_reads.h"

namespace panel {

std::optional<int> ProfileNumber(const std::wstring& text) {
  const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  const wchar_t* start = text.c_str() + (hex ? 2 : 0);
  wchar_t* end = nullptr;
  const long value = std::wcstol(start, &end, hex ? 16 : 10);
  if (end == start || *end != L'\0') return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> ReadProfileNumber(const std::wstring& profile, const wchar_t* section, const wchar_t* key) {
  return ProfileNumber(ReadProfileText(profile, section, key));
}

std::wstring ReadProfileText(const std::wstring& profile, const wchar_t* section, const wchar_t* key) {
  return ReadConfigText(profile, section, key, kPathValueChars);
}

}  // namespace panel
