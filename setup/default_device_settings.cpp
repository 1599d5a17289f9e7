#include "setup/default_device_settings.h"

#include <vector>

#include "base/number.h"
#include "common/software_key.h"
#include "platform/profile.h"

namespace {

constexpr wchar_t kSoftwareKey[] = L"KVN 72xx Software";
constexpr wchar_t kEncValueMapKey[] = L"KVN 72xx Software\\EncValueMap";
constexpr int kEncValueMapEntries = 19;

std::wstring ReadConfigString(const std::wstring& configPath, const wchar_t* section, const wchar_t* key) {
  WCHAR value[1024] = L"";
  GetPrivateProfileStringW(section, key, L"", value, std::size(value), configPath.c_str());
  return value;
}

// Split at every comma, without quote handling.
std::vector<std::wstring> Fields(const std::wstring& text) {
  std::vector<std::wstring> fields(1);
  for (const wchar_t c : text) {
    if (c == L',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

DWORD Number(const std::wstring& field) { return static_cast<DWORD>(base::LeadingInt(field)); }

}  // namespace

void WriteDefaultDeviceSettings(const std::wstring& configPath) {
  for (int i = 1; i <= kEncValueMapEntries; ++i) {
    const std::vector<std::wstring> fields =
        Fields(ReadConfigString(configPath, L"EncValueMap", std::to_wstring(i).c_str()));
    if (fields.size() < 2) continue;
    WriteSoftwareDword(kEncValueMapKey, fields[0].c_str(), Number(fields[1]));
  }
  const struct {
    const wchar_t* key;
    const wchar_t* valueName;
  } kDefaults[] = {
      {L"EncEnable", L"EncEnable"},
      {L"VoiceMagicEnable", L"VoiceMagicEnable"},
      {L"VoiceMagicLevel", L"VoiceMagicLevel"},
      {L"V7ch1Scalar", L"Virtual7ch1Scalar"},
      {L"EncScalar", L"EncScalar"},
      {L"EncGpio", L"EncGpio"},
  };
  for (const auto& entry : kDefaults) {
    const std::wstring text = ReadConfigString(configPath, L"DefaultSet", entry.key);
    const bool alwaysWritten = std::wstring_view(entry.key) == L"EncEnable";  // empty: 0
    if (text.empty() && !alwaysWritten) continue;
    WriteSoftwareDword(kSoftwareKey, entry.valueName, text.empty() ? 0 : Number(Fields(text)[0]));
  }
}
