// Text in each encoding CIniMgr reads, written as files onto the machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "common/ini_decode.h"
#include "tests/support/host_files.h"

namespace test {

// `text` (characters up to U+FFFF) as the bytes of a file in `encoding`,
// byte-order mark included; ANSI keeps each character's low byte.
inline std::string EncodeIniText(std::wstring_view text, IniEncoding encoding) {
  auto units = [&](std::string mark, size_t width, bool bigEndian) {
    std::string bytes = std::move(mark);
    for (const wchar_t c : text) {
      for (size_t k = 0; k < width; ++k) {
        const size_t shift = 8 * (bigEndian ? width - 1 - k : k);
        bytes.push_back(static_cast<char>(static_cast<uint32_t>(c) >> shift & 0xFF));
      }
    }
    return bytes;
  };
  switch (encoding) {
    case IniEncoding::Ansi:
      return units("", 1, false);
    case IniEncoding::Utf8:
      return "\xEF\xBB\xBF" + base::WideToUtf8(text);
    case IniEncoding::Utf16Le:
      return units("\xFF\xFE", 2, false);
    case IniEncoding::Utf16Be:
      return units("\xFE\xFF", 2, true);
    case IniEncoding::Utf32Le:
      return units(std::string("\xFF\xFE\0\0", 4), 4, false);
    case IniEncoding::Utf32Be:
      return units(std::string("\0\0\xFE\xFF", 4), 4, true);
  }
  return {};
}

// Writes `bytes` to C:\cfg\<name> and returns that Windows path.
inline std::wstring WriteIniFile(const TestMachine& machine, const std::string& name,
                                 const std::string& bytes) {
  WriteMachineFile(machine, "cfg/" + name, bytes);
  return L"C:\\cfg\\" + base::Utf8ToWide(name);
}

}  // namespace test
