// A sequence of private-profile writes, deletions and reads on one file
// whose first bytes the input gives. The input: a byte giving the length of
// the starting file, that many bytes, then calls of two to four bytes each.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/profile.h"
#include "platform/win_errors.h"

using fuzz::Check;

namespace {

// Names as programs pass them: the same name in other spellings, names with
// blanks and brackets, and one the file may hold already.
constexpr const wchar_t* kSections[] = {L"s", L"S", L" s ", L"two words", L"x]y", L"", L"a\tb", L"LED"};
constexpr const wchar_t* kKeys[] = {L"k", L"K", L" k ", L"k2", L"a=b", L";c", L"[k]", L"S1"};
// Values that read back as written.
constexpr const wchar_t* kValues[] = {L"v", L"0x400,1", L"a b", L"", L"\u00e9\u20ac", L"Tahoma"};

class Input {
 public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return position_ >= bytes_.size(); }
  uint8_t Byte() { return AtEnd() ? 0 : static_cast<uint8_t>(bytes_[position_++]); }
  std::string_view Take(size_t count) {
    const std::string_view part = bytes_.substr(position_, count);
    position_ += part.size();
    return part;
  }
  template <size_t N>
  const wchar_t* Pick(const wchar_t* const (&names)[N]) {
    return names[Byte() % N];
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

std::wstring Read(const wchar_t* section, const wchar_t* key, const std::wstring& file) {
  wchar_t buffer[256];
  const DWORD count = GetPrivateProfileStringW(section, key, L"-", buffer, 256, file.c_str());
  Check(count < 256 && buffer[count] == L'\0');
  return std::wstring(buffer, count);
}

// A section name a header can hold and a key a line can: no ']' in the one,
// no '=' and no leading '[' or ';' in the other, neither empty.
bool Writable(std::wstring_view section, std::wstring_view key) {
  while (!key.empty() && key.front() == L' ') key.remove_prefix(1);
  return section.find(L']') == std::wstring_view::npos && !section.empty() && !key.empty() &&
         key.find(L'=') == std::wstring_view::npos && key.front() != L'[' && key.front() != L';';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view start = input.Take(input.Byte());
  const std::wstring file = platform::WindowsPathOf(fuzz::WriteScratchFile("calls.ini", start));

  for (int calls = 0; !input.AtEnd() && calls < 64; ++calls) {
    const uint8_t op = input.Byte() % 6;
    const wchar_t* section = input.Pick(kSections);
    const wchar_t* key = input.Pick(kKeys);
    switch (op) {
      case 0: {
        const wchar_t* value = input.Pick(kValues);
        Check(WritePrivateProfileStringW(section, key, value, file.c_str()));
        // The value reads back whenever the file can hold the names.
        if (Writable(section, key)) Check(Read(section, key, file) == value);
        break;
      }
      case 1:
        Check(WritePrivateProfileStringW(section, key, nullptr, file.c_str()));
        break;
      case 2:
        Check(WritePrivateProfileStringW(section, nullptr, nullptr, file.c_str()));
        break;
      case 3:
        Read(section, key, file);
        Read(section, nullptr, file);
        Read(nullptr, nullptr, file);
        break;
      case 4:
        GetPrivateProfileIntW(section, key, 7, file.c_str());
        break;
      case 5:  // forgets the kept parse: the next call reads the file again
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
        break;
    }
  }
  return 0;
}
