// The Windows entry points: buffer filling and return values.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/profile.h"
#include "platform/profile/profile_edit.h"
#include "platform/profile/profile_store.h"

using namespace platform::profile;

namespace {

// An unresolvable name and an unloadable file both come back as nullptr, so readers treat them
// alike as missing. Callers must hold the returned pointer while they use sections, keys or string
// views taken from it, since those point into the parsed file.
std::shared_ptr<const ProfileFile> Open(LPCWSTR file) {
  const auto host = ProfileHostPath(file);
  return host ? LoadProfile(*host) : nullptr;
}

DWORD CopyString(std::wstring_view text, LPWSTR buffer, DWORD size) {
  // Size 0 has to leave early: size - 1 would wrap to 0xFFFFFFFF and the whole text would be
  // copied into a buffer with no room.
  if (size == 0) return 0;
  const size_t count = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = L'\0';
  return static_cast<DWORD>(count);
}

// Names, each with its NUL, then one more NUL. A list that does not fit with
// room to spare is cut to size-2 characters and ends in two NULs.
DWORD CopyList(const std::vector<std::wstring_view>& names, LPWSTR buffer, DWORD size) {
  if (size <= 2) {
    std::fill_n(buffer, size, L'\0');
    return 0;
  }
  std::wstring list;
  for (std::wstring_view name : names) list.append(name).push_back(L'\0');
  list.push_back(L'\0');
  // Names "a" and "bc" make a 6-character list with its NULs. Size 7 takes it whole and returns 5;
  // size 6 is already too small, so 4 characters are copied, two NULs follow and the result is 4.
  if (list.size() < size) {
    std::copy(list.begin(), list.end(), buffer);
    return static_cast<DWORD>(list.size() - 1);
  }
  std::copy_n(list.data(), size - 2, buffer);
  buffer[size - 2] = buffer[size - 1] = L'\0';
  return size - 2;
}

DWORD Found(DWORD count) {
  SetLastError(ERROR_SUCCESS);
  return count;
}

DWORD CopyDefault(LPCWSTR deflt, LPWSTR buffer, DWORD size) {
  std::wstring_view text = deflt ? deflt : L"";
  while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
  // Spaces go before quotes: a default of "x" in quotes with a space behind it still loses its
  // quotes, while spaces inside the quotes survive.
  const DWORD count = CopyString(StripQuotes(text), buffer, size);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return count;
}

int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'z') return c - L'a' + 10;
  if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
  // Larger than every base in use, so any other character ends the number, just as a letter too
  // big for the base does.
  return 99;
}

// RtlUnicodeStringToInteger with base 0.
uint32_t ParseInteger(const wchar_t* text) {
  while (*text != L'\0' && *text <= L' ') ++text;
  const bool negative = *text == L'-';
  if (*text == L'-' || *text == L'+') ++text;
  uint32_t base = 10;
  if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'o' || text[1] == L'b')) {
    base = text[1] == L'x' ? 16 : text[1] == L'o' ? 8 : 2;
    text += 2;
  }
  uint32_t value = 0;
  // "0x1F" gives 1 * 16 + 15 = 31, and "12abc" stops at 'a' with 12. Unsigned arithmetic makes
  // overflow wrap, so 4294967297 gives 1.
  for (int digit = DigitValue(*text); digit < static_cast<int>(base); digit = DigitValue(*++text)) {
    value = value * base + static_cast<uint32_t>(digit);
  }
  return negative ? 0u - value : value;
}

}  // namespace

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR file) {
  if (!buffer) return 0;
  const auto profile = Open(file);
  std::vector<std::wstring_view> names;
  if (profile) {
    for (const Section& section : profile->Sections()) {
      // A nameless section such as "[]" would add a lone NUL, which a caller walking the list
      // takes for its end.
      if (!section.name.empty()) names.push_back(section.name);
    }
  }
  const DWORD count = CopyList(names, buffer, size);
  // Success depends on the file being loaded, not on names being found: a file without sections
  // gives an empty list and ERROR_SUCCESS.
  SetLastError(profile ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return count;
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR deflt, LPWSTR buffer, DWORD size,
                               LPCWSTR file) {
  if (!buffer) return 0;
  if (!section) return GetPrivateProfileSectionNamesW(buffer, size, file);
  const auto profile = Open(file);
  if (!key) {
    const Section* found = profile ? profile->FindSection(section) : nullptr;
    std::vector<std::wstring_view> names;
    if (found) {
      for (const Key& entry : found->keys) {
        if (!entry.name.empty()) names.push_back(entry.name);
      }
    }
    return names.empty() ? CopyDefault(deflt, buffer, size) : Found(CopyList(names, buffer, size));
  }
  const Key* found = profile ? profile->FindKey(section, key) : nullptr;
  return found ? Found(CopyString(StripQuotes(found->value), buffer, size))
               : CopyDefault(deflt, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT deflt, LPCWSTR file) {
  WCHAR text[64];
  // A zero count covers a missing key as well as an empty value, so both give the default. Values
  // are cut to 63 characters before parsing.
  if (GetPrivateProfileStringW(section, key, L"", text, 64, file) == 0) return static_cast<UINT>(deflt);
  return ParseInteger(text);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
  if (!section && !key && !value) {
    if (!file) {
      ForgetAllProfiles();
    } else if (const auto host = ProfileHostPath(file)) {
      ForgetProfile(*host);
    }
    return TRUE;
  }
  if (!section) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const auto host = ProfileHostPath(file);
  // ProfileHostPath has already set the last-error for this failure, so it is left alone.
  if (!host) return FALSE;
  const auto current = LoadProfile(*host);
  // A missing file is written as an empty one, even when the call deletes.
  const ProfileFile empty{std::string()};
  const ProfileFile& profile = current ? *current : empty;
  // The key is tested before the value, so a NULL key deletes the section even when a value is
  // passed.
  const std::string updated = !key     ? DeleteSection(profile, section)
                              : !value ? DeleteKey(profile, section, key)
                                       : SetValue(profile, section, key, value);
  // Dropped before the replace and whatever its outcome, so the next call reads the disk again.
  // The local shared pointer keeps the old parse alive until this call returns.
  ForgetProfile(*host);
  if (!platform::ReplaceFileContents(UnixName(*host), updated)) return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
