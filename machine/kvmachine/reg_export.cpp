// Writing .reg files.
#include <string>

#include "base/text.h"
#include "base/wide_format.h"
#include "machine/kvmachine/reg_file.h"

namespace kvmachine {
namespace {

// regedit wraps hex lists once a line reaches this many characters.
constexpr size_t kHexLineLimit = 77;

// Puts a '\' before each '\' and '"', which ParseQuoted in the import takes off again: C:\a is
// written as C:\\a.
std::wstring Escape(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') escaped += L'\\';
    escaped += c;
  }
  return escaped;
}

// A REG_SZ reads back identically from "text" only when it is text closed by
// exactly one NUL and holds nothing the line format cannot carry.
bool FitsQuotedForm(const platform::RegistryValue& value) {
  // The size test also keeps empty text from the comparison below, where find would give npos and
  // size() - 1 would wrap round to the same number.
  if (value.data.size() < 2 || value.data.size() % 2) return false;
  const std::wstring text = value.Text();
  return text.find(L'\0') == text.size() - 1 && text.find_first_of(L"\r\n") == std::wstring::npos;
}

// `lineLength` is what already stands on the line before the first byte. Each byte with its comma
// adds 3; a continuation line starts at 2 for its indent, so it takes 25 bytes (2 + 75 = 77)
// before the next wrap. The last byte gets neither comma nor wrap.
std::wstring HexList(const std::vector<BYTE>& bytes, size_t lineLength) {
  std::wstring list;
  for (size_t i = 0; i < bytes.size(); ++i) {
    list += base::FormatWide(3, L"%02x", bytes[i]);
    if (i + 1 == bytes.size()) break;
    list += L',';
    lineLength += 3;
    if (lineLength >= kHexLineLimit) {
      list += L"\\\r\n  ";
      lineLength = 2;
    }
  }
  return list;
}

std::wstring ValueLine(const platform::RegistryValue& value) {
  const std::wstring name = value.name.empty() ? L"@=" : L"\"" + Escape(value.name) + L"\"=";
  if (value.type == REG_SZ && FitsQuotedForm(value)) return name + L"\"" + Escape(value.String()) + L"\"";
  // A REG_DWORD whose data yields no number is written as hex(4): below, which keeps its bytes.
  if (value.type == REG_DWORD && value.Dword())
    return name + base::FormatWide(16, L"dword:%08x", *value.Dword());
  const std::wstring type =
      value.type == REG_BINARY ? L"hex:" : base::FormatWide(20, L"hex(%x):", value.type);
  return name + type + HexList(value.data, name.size() + type.size());
}

// Writes the key's own section, then goes down into each child before the next one. The first
// error ends the whole export, but every opened child is closed before its status is looked at.
LSTATUS ExportKey(HKEY key, const RegKeyName& name, std::wstring* text) {
  std::vector<platform::RegistryValue> values;
  if (const LSTATUS status = platform::RegListStoredValues(key, &values); status != ERROR_SUCCESS)
    return status;
  std::vector<std::wstring> children;
  if (const LSTATUS status = platform::RegListSubKeys(key, &children); status != ERROR_SUCCESS) return status;
  *text += L"\r\n[" + name.fullName + L"]\r\n";
  for (const platform::RegistryValue& value : values) *text += ValueLine(value) + L"\r\n";
  for (const std::wstring& child : children) {
    HKEY opened = nullptr;
    LSTATUS status = RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &opened);
    if (status == ERROR_SUCCESS) {
      status = ExportKey(opened, SubKeyName(name, child), text);
      RegCloseKey(opened);
    }
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// `bytes` is set only after the whole sub-tree was read, so a failed export leaves it as it was.
LSTATUS ExportRegFile(HKEY key, const RegKeyName& name, std::string* bytes) {
  std::wstring text = L"\uFEFFWindows Registry Editor Version 5.00\r\n";
  if (const LSTATUS status = ExportKey(key, name, &text); status != ERROR_SUCCESS) return status;
  text += L"\r\n";
  *bytes = base::WideToUtf16Le(text);
  return ERROR_SUCCESS;
}

}  // namespace kvmachine
