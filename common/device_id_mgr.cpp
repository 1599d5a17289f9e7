#include "common/device_id_mgr.h"

#include <string_view>

#include "base/text.h"
#include "common/ini_decode.h"

namespace {

std::wstring TrimSpaces(std::wstring_view text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return {};
  return std::wstring(text.substr(first, text.find_last_not_of(L' ') - first + 1));
}

// Decodes and decrypts `code` and compares the text with `name`.
bool CodeMatchesName(const std::wstring& name, const std::wstring& code) {
  std::string narrow(code.size(), '\0');
  for (size_t i = 0; i < code.size(); ++i) narrow[i] = static_cast<char>(code[i] & 0xFF);

  BYTE cipher[1024];
  size_t cipherLength = 0;
  if (CDeviceIdMgr::DecodeBase64(narrow.data(), narrow.size(), cipher, sizeof cipher, &cipherLength) != 0) {
    return false;
  }
  BYTE plain[4096];
  size_t plainLength = 0;
  if (CDeviceIdMgr::DecryptDes(cipher, cipherLength, plain, sizeof plain, &plainLength) != 0) return false;

  // The text ends at its first NUL; codes made with the terminator included
  // verify as well.
  std::wstring text;
  for (size_t i = 0; i < plainLength && plain[i] != 0; ++i) text.push_back(WidenAnsiByte(plain[i]));
  return text == name;
}

}  // namespace

int CDeviceIdMgr::ReadFromConfig(const std::wstring& configPath, const std::wstring& section) {
  if (m_reader.Open(configPath) != 0) return 1;
  Clear();
  const CIniSectionDefine* define = m_reader.FindSection(section);
  if (!define) return 2;
  const auto& entries = define->m_section.m_entries;
  if (entries.empty()) return 3;
  // Every value once, also when keys repeat: the key names carry nothing.
  for (const auto& [key, value] : entries) m_rawEntries.push_back(value);
  return VerifyEntries() == 1 ? 4 : 0;
}

int CDeviceIdMgr::VerifyEntries() {
  for (const std::wstring& entry : m_rawEntries) {
    const size_t comma = entry.find(L',');
    if (comma == std::wstring::npos) continue;
    std::wstring name = TrimSpaces(std::wstring_view(entry).substr(0, comma));
    std::wstring code = TrimSpaces(std::wstring_view(entry).substr(comma + 1));
    if (name.empty() || code.empty()) return 1;
    if (CodeMatchesName(name, code)) m_verifiedEntries.emplace(std::move(name), std::move(code));
  }
  return 0;
}

bool CDeviceIdMgr::IsSupportedId(const std::wstring& hardwareId) const {
  const std::wstring candidate = base::AsciiUpper(hardwareId);
  for (const auto& [name, code] : m_verifiedEntries) {
    if (name.size() != candidate.size()) continue;
    const std::wstring pattern = base::AsciiUpper(name);
    std::wstring masked = candidate;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == L'X') masked[i] = L'X';
    }
    if (masked == pattern) return true;
  }
  return false;
}

void CDeviceIdMgr::Clear() {
  m_rawEntries.clear();
  m_verifiedEntries.clear();
}
