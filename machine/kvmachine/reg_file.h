// .reg files as regedit and reg.exe write and read them.
//
// Export writes "Windows Registry Editor Version 5.00" text in UTF-16LE with
// a BOM and CRLF lines: the key and its sub-tree (sub-keys in enumeration
// order), values as "name"="text", dword:0000000a, hex:.. or hex(N):.. (long
// hex lists wrapped with '\'), @ for the default value. Strings that would not
// survive the quoted form (no single closing NUL, line breaks) are written as
// hex(1), so every value reads back byte for byte.
//
// Import reads UTF-16LE (BOM), UTF-8 (with or without BOM) or ANSI text,
// "Windows Registry Editor Version 5.00" or "REGEDIT4" (whose hex(1), hex(2)
// and hex(7) data is ANSI), and the deletions [-KEY] and "name"=-.
#pragma once

#include <string>
#include <vector>

#include "machine/kvmachine/reg_common.h"
#include "platform/registry.h"

namespace kvmachine {

// The file's bytes for `key` (opened for reading), named `key.fullName`.
LSTATUS ExportRegFile(HKEY key, const RegKeyName& name, std::string* bytes);

struct RegFileEntry {
  enum class Kind { OpenKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = Kind::OpenKey;
  int line = 0;
  RegKeyName key;                 // OpenKey, DeleteKey
  platform::RegistryValue value;  // SetValue; the name for DeleteValue
};

// False with `error` ("line N: ...") when the text is not a .reg file or a
// line cannot be read; nothing is returned then.
bool ParseRegFile(const std::string& bytes, std::vector<RegFileEntry>* entries, std::string* error);

}  // namespace kvmachine
