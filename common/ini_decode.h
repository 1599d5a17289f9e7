// How CIniMgr turns the bytes of a file into lines: byte-order-mark detection
// and the decoding of each encoding. Kept apart from the section building so
// the device-ID signing tool can find lines exactly as the reader does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class IniEncoding : int {
  Ansi = 0,  // no byte-order mark
  Utf8 = 1,
  Utf16Le = 2,
  Utf16Be = 3,
  Utf32Le = 4,
  Utf32Be = 5,
};

// The encoding named by the byte-order mark at the start of `bytes` and the
// mark's length. The UTF-32LE mark is tested before the UTF-16LE one, so a
// UTF-16LE file whose first character is U+0000 reads as UTF-32LE.
IniEncoding DetectIniEncoding(std::string_view bytes, size_t* markLength);

// How an encoding lays out its code units: ANSI and UTF-8 one byte each,
// UTF-16 two and UTF-32 four, in the byte order the mark gave.
struct IniUnitLayout {
  size_t width = 1;
  bool bigEndian = false;
};
IniUnitLayout UnitLayoutOf(IniEncoding encoding);
// The code unit that starts at byte `pos` (width bytes must be there).
uint32_t ReadIniUnit(std::string_view data, size_t pos, IniUnitLayout layout);

// An ANSI byte as the reader widens it: by sign extension into a 16-bit
// character, so 0x80-0xFF become U+FF80-U+FFFF. Entry verification widens its
// decrypted bytes the same way, so both sides of its comparison agree.
inline wchar_t WidenAnsiByte(unsigned char byte) {
  return static_cast<wchar_t>(byte < 0x80 ? byte : 0xFF00u | byte);
}

// The trimming applied to every line: spaces first, then carriage returns, so
// "[Name] \r" keeps its space.
std::wstring TrimIniLine(std::wstring_view line);

// Decodes the text after the mark into lines. The text ends at the first NUL
// character; lines split at LF, runs of LFs give no empty lines, each piece is
// trimmed (TrimIniLine) and kept even when that empties it. UTF-16 units are
// kept one character each (no surrogate pairing); UTF-32 and UTF-8 text
// holding a character above U+FFFF, UTF-32 data that is not whole units, and
// malformed UTF-8 anywhere in the data are refused: false, `lines` untouched.
bool DecodeIniLines(std::string_view data, IniEncoding encoding, std::vector<std::wstring>* lines);
