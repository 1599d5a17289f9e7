// The private-profile reads on arbitrary file bytes: the section and key
// lists, every value and number, and buffers too small for them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/win_errors.h"

using fuzz::Check;
using platform::profile::ProfileFile;

namespace {

// A list read into a buffer of `size`: it ends in two NULs, and the count
// leaves out only the last; a list cut short counts size-2.
std::wstring ReadList(LPCWSTR section, DWORD size, const std::wstring& file) {
  std::vector<wchar_t> buffer(size + 1, L'#');
  const DWORD count = section
                          ? GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), size, file.c_str())
                          : GetPrivateProfileSectionNamesW(buffer.data(), size, file.c_str());
  Check(buffer[size] == L'#');
  if (size <= 2) {
    Check(count == 0);
    return {};
  }
  Check(count <= size - 2 && buffer[count] == L'\0');
  // Whole, the last name's NUL comes before; cut, one more NUL follows.
  Check(count == 0 || buffer[count - 1] == L'\0' || (count == size - 2 && buffer[count + 1] == L'\0'));
  return std::wstring(buffer.data(), count);
}

// A value into a buffer of `size`: cut to size-1 characters and ended by a NUL.
std::wstring ReadValue(const std::wstring& section, const std::wstring& key, DWORD size,
                       const std::wstring& file) {
  std::vector<wchar_t> buffer(size + 1, L'#');
  const DWORD count =
      GetPrivateProfileStringW(section.c_str(), key.c_str(), L"none", buffer.data(), size, file.c_str());
  Check(buffer[size] == L'#');
  if (size == 0) {
    Check(count == 0 && buffer[0] == L'#');
    return {};
  }
  Check(count < size && buffer[count] == L'\0');
  return std::wstring(buffer.data(), count);
}

bool HasNul(std::wstring_view text) { return text.find(L'\0') != std::wstring_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring file = platform::WindowsPathOf(fuzz::WriteScratchFile("profile.ini", bytes));
  const ProfileFile parse(bytes);
  const DWORD room = static_cast<DWORD>(size + 4);

  const std::wstring names = ReadList(nullptr, room, file);
  for (DWORD small : {0u, 1u, 2u, 3u, 7u}) {
    const std::wstring cut = ReadList(nullptr, small, file);
    Check(names.compare(0, cut.size(), cut) == 0);
  }

  size_t checkedSections = 0;
  for (const auto& section : parse.Sections()) {
    if (HasNul(section.name) || parse.FindSection(section.name) != &section) continue;
    if (++checkedSections > 16) break;
    const std::wstring keys = ReadList(section.name.c_str(), room, file);
    Check(section.keys.empty() <= keys.empty());  // keys with empty names are not listed
    for (const auto& key : section.keys) {
      if (HasNul(key.name) || parse.FindKey(section.name, key.name) != &key) continue;
      const std::wstring value = ReadValue(section.name, key.name, room, file);
      Check(GetLastError() == ERROR_SUCCESS);
      Check(value == platform::profile::StripQuotes(key.value));
      const std::wstring cut = ReadValue(section.name, key.name, 3, file);
      Check(value.compare(0, cut.size(), cut) == 0);
      GetPrivateProfileIntW(section.name.c_str(), key.name.c_str(), -1, file.c_str());
    }
  }
  return 0;
}
