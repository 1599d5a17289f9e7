// Rewriting the device-ID section of an AudioConfig.cfg in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Replaces the entries ("key=value" lines) of the first [section] of the file
// `bytes` with "1=<entry>", "2=<entry>", … and keeps every other byte: the
// byte-order mark and encoding, comments and other lines of the section,
// every other section, and the line ends (new lines take the file's CR LF or
// LF). Sections are found exactly as CIniMgr finds them. The new lines go
// where the first old entry was, else after the section's last line. A
// missing section is added at the end of the file. `entries` are ASCII.
// False with `error` set when the file's text cannot be taken apart (a
// partial last character, or a NUL, past which the programs read nothing).
bool ReplaceSectionEntries(std::string* bytes, std::wstring_view section,
                           const std::vector<std::string>& entries, std::string* error);
