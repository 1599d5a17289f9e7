#include "tools/devid-sign/config_section.h"

#include <cstdint>

#include "common/ini_decode.h"

namespace {

// `ascii` in the file's code units.
std::string Encode(std::string_view ascii, IniUnitLayout layout) {
  std::string bytes;
  for (const char c : ascii) {
    for (size_t k = 0; k < layout.width; ++k) {
      const bool low = layout.bigEndian ? k + 1 == layout.width : k == 0;
      bytes.push_back(low ? c : '\0');
    }
  }
  return bytes;
}

// One line of the file: its bytes as they stand, line feed included (only
// the last line may lack one), and the line the reader makes of it.
struct Piece {
  std::string bytes;
  std::wstring line;
};

bool IsHeader(const std::wstring& line) {
  return !line.empty() && line.front() == L'[' && line.back() == L']';
}

bool IsEntry(const std::wstring& line) {
  if (line.empty() || line.front() == L';' || IsHeader(line)) return false;
  const size_t equals = line.find(L'=');
  return equals != std::wstring::npos && equals > 0;
}

// Works on code units, so UTF-8 is taken byte by byte: every byte of a
// multi-byte character is above 0x7F, and the ASCII characters that make up
// headers and entries are recognised all the same.
bool SplitPieces(std::string_view data, IniUnitLayout layout, std::vector<Piece>* pieces,
                 std::string* error) {
  if (data.size() % layout.width != 0) {
    *error = "the file ends inside a character";
    return false;
  }
  std::wstring units;
  size_t start = 0;
  const size_t count = data.size() / layout.width;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t unit = ReadIniUnit(data, i * layout.width, layout);
    if (unit == 0) {
      *error = "the file holds a NUL character, and the programs read nothing after it";
      return false;
    }
    if (unit != L'\n' && i + 1 < count) {
      units.push_back(static_cast<wchar_t>(unit));
      continue;
    }
    if (unit != L'\n') units.push_back(static_cast<wchar_t>(unit));
    pieces->push_back(
        {std::string(data.substr(start * layout.width, (i + 1 - start) * layout.width)), TrimIniLine(units)});
    units.clear();
    start = i + 1;
  }
  return true;
}

}  // namespace

bool ReplaceSectionEntries(std::string* bytes, std::wstring_view section,
                           const std::vector<std::string>& entries, std::string* error) {
  size_t markLength = 0;
  const IniUnitLayout layout = UnitLayoutOf(DetectIniEncoding(*bytes, &markLength));
  std::vector<Piece> pieces;
  if (!SplitPieces(std::string_view(*bytes).substr(markLength), layout, &pieces, error)) return false;

  const std::string lineFeed = Encode("\n", layout);
  bool crlf = true;  // Windows' line end, unless the file already uses another
  for (const Piece& piece : pieces) {
    if (piece.bytes.ends_with(lineFeed)) {
      crlf = piece.bytes.ends_with(Encode("\r\n", layout));
      break;
    }
  }
  const std::string lineEnd = Encode(crlf ? "\r\n" : "\n", layout);
  std::vector<std::string> added;
  for (size_t i = 0; i < entries.size(); ++i) {
    added.push_back(Encode(std::to_string(i + 1) + '=' + entries[i], layout) + lineEnd);
  }

  const std::wstring header = L"[" + std::wstring(section) + L"]";
  size_t headerAt = 0;
  while (headerAt < pieces.size() && pieces[headerAt].line != header) ++headerAt;
  size_t insertAt = pieces.size();
  if (headerAt == pieces.size()) {
    added.insert(added.begin(), Encode(std::string(header.begin(), header.end()), layout) + lineEnd);
    if (!pieces.empty()) added.insert(added.begin(), lineEnd);  // a blank line before the new section
  } else {
    size_t end = headerAt + 1;
    while (end < pieces.size() && !IsHeader(pieces[end].line)) ++end;
    insertAt = headerAt + 1;
    for (size_t i = headerAt + 1; i < end; ++i) {
      if (!pieces[i].line.empty()) insertAt = i + 1;
    }
    size_t removed = 0;
    for (size_t i = headerAt + 1; i < end - removed;) {
      if (!IsEntry(pieces[i].line)) {
        ++i;
        continue;
      }
      if (removed == 0) insertAt = i;
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
    }
  }
  // A last line without a line end gets one before new lines follow it.
  if (insertAt == pieces.size() && !pieces.empty() && !pieces.back().bytes.ends_with(lineFeed)) {
    pieces.back().bytes += lineEnd;
  }

  std::string result = bytes->substr(0, markLength);
  for (size_t i = 0; i <= pieces.size(); ++i) {
    if (i == insertAt) {
      for (const std::string& text : added) result += text;
    }
    if (i < pieces.size()) result += pieces[i].bytes;
  }
  *bytes = std::move(result);
  return true;
}
