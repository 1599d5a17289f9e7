#include "tests/package/items.h"

#include <cwctype>

#include "platform/profile.h"

namespace test {

std::optional<std::wstring> ProfileValue(const std::wstring& file, const std::wstring& section,
                                         const std::wstring& key, unsigned bufferChars) {
  const std::wstring missing = L"\x1F<missing>\x1F";
  std::wstring buffer(bufferChars, L'\0');
  const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), missing.c_str(), buffer.data(),
                                                bufferChars, file.c_str());
  buffer.resize(length);
  if (buffer == missing) return std::nullopt;
  return buffer;
}

std::vector<std::wstring> ProfileKeys(const std::wstring& file, const std::wstring& section) {
  std::wstring buffer(32768, L'\0');
  const DWORD length =
      GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(), 32768, file.c_str());
  std::vector<std::wstring> keys;
  for (size_t start = 0; start < length;) {
    const size_t end = buffer.find(L'\0', start);
    keys.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

std::vector<std::wstring> SplitAtCommas(const std::wstring& value) {
  std::vector<std::wstring> items(1);
  for (wchar_t c : value) {
    if (c == L',') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

std::optional<long long> StrictInt(const std::wstring& item) {
  size_t i = 0;
  if (i < item.size() && (item[i] == L'-' || item[i] == L'+')) ++i;
  int base = 10;
  if (i < item.size() && item[i] == L'$') {
    base = 16;
    ++i;
  }
  if (i == item.size()) return std::nullopt;
  for (size_t j = i; j < item.size(); ++j) {
    if (base == 10 ? !std::iswdigit(item[j]) : !std::iswxdigit(item[j])) return std::nullopt;
  }
  const long long magnitude = std::stoll(item.substr(i), nullptr, base);
  return item[0] == L'-' ? -magnitude : magnitude;
}

}  // namespace test
