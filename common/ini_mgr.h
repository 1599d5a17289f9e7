// CIniMgr: our own read-only reader of INI-style files, with byte-order-mark
// detection. Only the device-ID sections of AudioConfig.cfg go through it;
// every other INI file is read with the private-profile functions.
//
// Unlike the private-profile functions it compares section and key names
// exactly (case-sensitive) and trims nothing but what the line rules below
// say: a key or value keeps the spaces around its '='.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ini_decode.h"

class CIniSection {
 public:
  // Set from the bracketed line while parsing; lookups go by the owning
  // CIniSectionDefine's name.
  std::wstring m_name;
  // In file order, duplicates kept.
  std::vector<std::pair<std::wstring, std::wstring>> m_entries;
};

// One section as found in the file.
class CIniSectionDefine {
 public:
  std::wstring m_name;  // the text between the header's brackets
  CIniSection m_section;
  // The header line followed by every later line up to the next header.
  std::vector<std::wstring> m_rawLines;
};

class CIniMgr {
 public:
  CIniMgr() = default;
  ~CIniMgr() { Clear(); }
  CIniMgr(const CIniMgr&) = delete;
  CIniMgr& operator=(const CIniMgr&) = delete;

  // Reads the whole file (a Windows path) and replaces the content.
  //   0 success
  //   1 the file cannot be opened and read (missing, a folder, unreadable)
  //   3 no memory for its bytes
  //   5 the text cannot be decoded (the object is then empty)
  //   6 no memory for a section (lines and the sections built so far remain)
  // After 1 or 3 the previous content is still there. (2 and 4, a length or
  // read failure after a successful open, are folded into 1: the platform
  // reads a file in one call.)
  int Open(const std::wstring& filePath);

  bool HasSection(const std::wstring& section) const;
  // Empties `keys` and fills it with the keys of the first section of that
  // name, in file order, duplicates included; a missing section leaves `keys`
  // untouched.
  void GetKeyNames(const std::wstring& section, std::vector<std::wstring>* keys) const;
  // The value of the first entry with that key in the first section of that
  // name; "" for an empty key, a missing section or a missing key.
  std::wstring GetValue(const std::wstring& section, const std::wstring& key) const;
  // Empties the lines and destroys the sections.
  void Clear();

  // The first section of that name, or nullptr.
  const CIniSectionDefine* FindSection(const std::wstring& section) const;

  IniEncoding Encoding() const { return m_encoding; }  // as recognised by the last successful Open
  const std::wstring& FilePath() const { return m_filePath; }
  const std::vector<std::wstring>& Lines() const { return m_lines; }

 private:
  bool BuildSections();

  IniEncoding m_encoding = IniEncoding::Ansi;
  std::wstring m_filePath;
  std::vector<std::wstring> m_lines;
  std::vector<std::unique_ptr<CIniSectionDefine>> m_sections;
};
