#include "common/config_reads.h"

#include <vector>

#include "base/number.h"
#include "platform/profile.h"
#include "ui/sysutils.h"

std::wstring ReadConfigText(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                            unsigned maxChars) {
  std::vector<WCHAR> buffer(maxChars + 1);
  GetPrivateProfileStringW(section, key, L"", buffer.data(), maxChars + 1, file.c_str());
  return buffer.data();
}

int ReadConfigInt(const std::wstring& file, const wchar_t* section, const wchar_t* key, int absentValue) {
  const std::wstring text = ReadConfigText(file, section, key);
  return text.empty() ? absentValue : base::LeadingInt(text);
}

int ReadConfigIntStrict(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  return ui::StrToInt(ReadConfigText(file, section, key));
}

float ReadV7ch1Scalar(const std::wstring& file) {
  constexpr int kAbsentTenths = 20;
  return static_cast<float>(ReadConfigInt(file, L"DefaultSet", L"V7ch1Scalar", kAbsentTenths) * 0.1);
}
