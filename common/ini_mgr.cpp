#include "common/ini_mgr.h"

#include <new>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace {

bool IsHeader(std::wstring_view line) { return !line.empty() && line.front() == L'[' && line.back() == L']'; }

std::wstring HeaderName(std::wstring_view line) { return std::wstring(line.substr(1, line.size() - 2)); }

bool IsBlankOrComment(std::wstring_view line) { return line.empty() || line.front() == L';'; }

// Raw lines get one more trim (line feeds included) before they are parsed.
std::wstring_view TrimRawLine(const std::wstring& stored, std::wstring* buffer) {
  *buffer = TrimIniLine(stored);
  std::wstring_view line(*buffer);
  const size_t first = line.find_first_not_of(L'\n');
  if (first == std::wstring_view::npos) return {};
  return line.substr(first, line.find_last_not_of(L'\n') - first + 1);
}

void ParseSection(CIniSectionDefine* define) {
  std::wstring buffer;
  for (const std::wstring& raw : define->m_rawLines) {
    const std::wstring_view line = TrimRawLine(raw, &buffer);
    if (IsBlankOrComment(line)) continue;
    if (IsHeader(line)) {
      define->m_section.m_name = HeaderName(line);
      continue;
    }
    const size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos || equals == 0) continue;
    define->m_section.m_entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
}

}  // namespace

int CIniMgr::Open(const std::wstring& filePath) {
  m_filePath = filePath;
  std::optional<std::string> bytes;
  try {
    bytes = platform::ReadWholeFile(filePath);
  } catch (const std::bad_alloc&) {
    return 3;
  }
  if (!bytes) return 1;

  Clear();
  size_t markLength = 0;
  const IniEncoding encoding = DetectIniEncoding(*bytes, &markLength);
  try {
    if (!DecodeIniLines(std::string_view(*bytes).substr(markLength), encoding, &m_lines)) return 5;
  } catch (const std::bad_alloc&) {
    Clear();
    return 5;
  }
  bytes.reset();
  if (!BuildSections()) return 6;
  m_encoding = encoding;
  return 0;
}

bool CIniMgr::BuildSections() {
  try {
    CIniSectionDefine* current = nullptr;
    for (const std::wstring& line : m_lines) {
      if (IsBlankOrComment(line)) continue;
      if (IsHeader(line)) {
        auto define = std::make_unique<CIniSectionDefine>();
        define->m_name = HeaderName(line);
        define->m_rawLines.push_back(line);
        current = define.get();
        m_sections.push_back(std::move(define));
      } else if (current) {
        current->m_rawLines.push_back(line);
      }
    }
    for (const auto& define : m_sections) ParseSection(define.get());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const CIniSectionDefine* CIniMgr::FindSection(const std::wstring& section) const {
  for (const auto& define : m_sections) {
    if (define->m_name == section) return define.get();
  }
  return nullptr;
}

bool CIniMgr::HasSection(const std::wstring& section) const { return FindSection(section) != nullptr; }

void CIniMgr::GetKeyNames(const std::wstring& section, std::vector<std::wstring>* keys) const {
  const CIniSectionDefine* define = FindSection(section);
  if (!define) return;
  keys->clear();
  for (const auto& [key, value] : define->m_section.m_entries) keys->push_back(key);
}

std::wstring CIniMgr::GetValue(const std::wstring& section, const std::wstring& key) const {
  if (key.empty()) return {};
  const CIniSectionDefine* define = FindSection(section);
  if (!define) return {};
  for (const auto& [name, value] : define->m_section.m_entries) {
    if (name == key) return value;
  }
  return {};
}

void CIniMgr::Clear() {
  m_lines.clear();
  m_sections.clear();
}
