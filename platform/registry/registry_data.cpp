/*
 * Converts value data between the caller's WCHAR form and the UTF-16LE bytes kept in the registry.
 * StoredData handles the way in; ApiData, ApiDataSize and CopyValueOut handle the way out and
 * decode strings through RegistryValue::Text. Sizes given to callers are therefore counted after
 * decoding, while non-string data passes through unchanged.
 */
#include "platform/registry/registry_data.h"

#include <cstring>
#include <cwchar>
#include <string_view>

#include "base/text.h"

namespace platform::registry {

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::vector<BYTE> StoredData(DWORD type, const BYTE* data, DWORD cbData) {
  if (!data || cbData == 0) return {};
  if (!IsStringType(type)) return std::vector<BYTE>(data, data + cbData);
  // The division drops a partial last character: with 4-byte WCHAR, cbData 10 gives 2 characters
  // and ignores 2 bytes.
  std::wstring text(cbData / sizeof(WCHAR), L'\0');
  std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
  return RegistryStringData(text);
}

std::vector<BYTE> ApiData(const RegistryValue& value) {
  if (!IsStringType(value.type)) return value.data;
  const std::wstring text = value.Text();
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(WCHAR));
}

DWORD ApiDataSize(const RegistryValue& value) {
  if (!IsStringType(value.type)) return static_cast<DWORD>(value.data.size());
  return static_cast<DWORD>(value.Text().size() * sizeof(WCHAR));
}

LSTATUS CopyValueOut(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  if (type) *type = value.type;
  const std::vector<BYTE> bytes = ApiData(value);
  const auto size = static_cast<DWORD>(bytes.size());
  if (data) {
    // A non-null data needs a non-null cbData, holding the buffer size on entry. If it is too
    // small, nothing is copied.
    if (*cbData < size) {
      *cbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, bytes.data(), size);
  }
  if (cbData) *cbData = size;
  return ERROR_SUCCESS;
}

}  // namespace platform::registry

namespace platform {

std::vector<BYTE> RegistryStringData(const std::wstring& text) {
  const std::string bytes = base::WideToUtf16Le(text);
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::wstring RegistryValue::Text() const {
  return base::Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::wstring RegistryValue::String() const {
  std::wstring text = Text();
  // Cuts at the first terminator, so strings stored with and without one read the same.
  text.resize(std::wcslen(text.c_str()));
  return text;
}

std::vector<std::wstring> RegistryValue::Strings() const {
  const std::wstring text = Text();
  std::vector<std::wstring> items;
  size_t start = 0;
  while (start < text.size()) {
    // For a, NUL, b, NUL, NUL, end is 1, then 3, then equals start at 4, giving a and b.
    const size_t end = text.find(L'\0', start);
    if (end == start) break;  // the empty item that closes the list
    items.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return items;
}

std::optional<DWORD> RegistryValue::Dword() const {
  if (data.size() != sizeof(DWORD)) return std::nullopt;
  // The top byte is cast first because shifting 0x80 by 24 would overflow int. Bytes 78 56 34 12
  // give 0x12345678.
  return static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
}

}  // namespace platform
