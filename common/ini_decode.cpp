#include "common/ini_decode.h"

#include <cstdint>

namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

std::wstring_view TrimChar(std::wstring_view text, wchar_t c) {
  const size_t first = text.find_first_not_of(c);
  if (first == std::wstring_view::npos) return {};
  return text.substr(first, text.find_last_not_of(c) - first + 1);
}

unsigned char Byte(std::string_view data, size_t index) { return static_cast<unsigned char>(data[index]); }

// Lead bytes and the length of the sequence they start. Sequences of up to
// six bytes are read as early UTF-8 allowed them; overlong forms pass,
// anything above U+FFFF does not.
struct Lead {
  unsigned char mask;
  unsigned char value;
  size_t length;
};
constexpr Lead kLeads[] = {{0x80, 0x00, 1}, {0xE0, 0xC0, 2}, {0xF0, 0xE0, 3},
                           {0xF8, 0xF0, 4}, {0xFC, 0xF8, 5}, {0xFE, 0xFC, 6}};

// The character at `*pos`, moving past it; false for a malformed sequence.
bool NextUtf8(std::string_view data, size_t* pos, wchar_t* c) {
  const unsigned char lead = Byte(data, *pos);
  const Lead* match = nullptr;
  for (const Lead& candidate : kLeads) {
    if ((lead & candidate.mask) == candidate.value) {
      match = &candidate;
      break;
    }
  }
  if (!match || match->length > data.size() - *pos)
    return false;  // a continuation byte, 0xFE, 0xFF, or cut off
  uint32_t codePoint = lead & ~match->mask & 0xFF;
  for (size_t k = 1; k < match->length; ++k) {
    const unsigned char next = Byte(data, *pos + k);
    if ((next & 0xC0) != 0x80) return false;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  if (codePoint > 0xFFFF) return false;
  *c = static_cast<wchar_t>(codePoint);
  *pos += match->length;
  return true;
}

// Whole 32-bit units, none above 0xFFFF.
bool ValidUtf32(std::string_view data, IniUnitLayout layout) {
  if (data.size() % 4 != 0) return false;
  for (size_t pos = 0; pos < data.size(); pos += 4) {
    if (ReadIniUnit(data, pos, layout) > 0xFFFF) return false;
  }
  return true;
}

// The whole data is checked before any line is made.
bool ValidUtf8(std::string_view data) {
  wchar_t c = 0;
  for (size_t pos = 0; pos < data.size();) {
    if (!NextUtf8(data, &pos, &c)) return false;
  }
  return true;
}

// Cuts the characters `next` gives into lines, up to the first NUL. Lines
// are made one at a time, so a large file needs no second copy of its text.
template <typename Next>
void SplitLines(Next next, std::vector<std::wstring>* lines) {
  std::wstring piece;
  wchar_t c = 0;
  while (next(&c) && c != L'\0') {
    if (c != L'\n') {
      piece.push_back(c);
    } else if (!piece.empty()) {
      lines->push_back(TrimIniLine(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) lines->push_back(TrimIniLine(piece));
}

}  // namespace

IniEncoding DetectIniEncoding(std::string_view bytes, size_t* markLength) {
  using namespace std::string_view_literals;
  struct Mark {
    std::string_view bytes;
    IniEncoding encoding;
  };
  static constexpr Mark kMarks[] = {
      {"\xFF\xFE\x00\x00"sv, IniEncoding::Utf32Le}, {"\x00\x00\xFE\xFF"sv, IniEncoding::Utf32Be},
      {"\xEF\xBB\xBF"sv, IniEncoding::Utf8},        {"\xFF\xFE"sv, IniEncoding::Utf16Le},
      {"\xFE\xFF"sv, IniEncoding::Utf16Be},
  };
  for (const Mark& mark : kMarks) {
    if (StartsWith(bytes, mark.bytes)) {
      *markLength = mark.bytes.size();
      return mark.encoding;
    }
  }
  *markLength = 0;
  return IniEncoding::Ansi;
}

IniUnitLayout UnitLayoutOf(IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::Utf16Le:
      return {2, false};
    case IniEncoding::Utf16Be:
      return {2, true};
    case IniEncoding::Utf32Le:
      return {4, false};
    case IniEncoding::Utf32Be:
      return {4, true};
    case IniEncoding::Ansi:
    case IniEncoding::Utf8:
      break;
  }
  return {1, false};
}

uint32_t ReadIniUnit(std::string_view data, size_t pos, IniUnitLayout layout) {
  uint32_t unit = 0;
  for (size_t k = 0; k < layout.width; ++k) {
    unit = unit << 8 | Byte(data, pos + (layout.bigEndian ? k : layout.width - 1 - k));
  }
  return unit;
}

std::wstring TrimIniLine(std::wstring_view line) {
  return std::wstring(TrimChar(TrimChar(line, L' '), L'\r'));
}

bool DecodeIniLines(std::string_view data, IniEncoding encoding, std::vector<std::wstring>* lines) {
  size_t pos = 0;
  switch (encoding) {
    case IniEncoding::Ansi:
      SplitLines(
          [&](wchar_t* c) {
            if (pos == data.size()) return false;
            *c = WidenAnsiByte(Byte(data, pos++));
            return true;
          },
          lines);
      return true;
    case IniEncoding::Utf16Le:
    case IniEncoding::Utf16Be:
    case IniEncoding::Utf32Le:
    case IniEncoding::Utf32Be: {
      const IniUnitLayout layout = UnitLayoutOf(encoding);
      if (layout.width == 4 && !ValidUtf32(data, layout)) return false;
      // A UTF-16 file's odd last byte is not a whole character and is ignored.
      SplitLines(
          [&](wchar_t* c) {
            if (data.size() - pos < layout.width) return false;
            *c = static_cast<wchar_t>(ReadIniUnit(data, pos, layout));
            pos += layout.width;
            return true;
          },
          lines);
      return true;
    }
    case IniEncoding::Utf8:
      if (!ValidUtf8(data)) return false;
      SplitLines([&](wchar_t* c) { return pos < data.size() && NextUtf8(data, &pos, c); }, lines);
      return true;
  }
  return false;
}
