/*
 * Turns raw file bytes into lines, sections and keys in two passes, and answers lookups on the
 * result. The constructor picks the encoding first, because it decides the unit width and how
 * lines are decoded; SplitLines then records byte ranges, and Interpret decodes each range and
 * classifies it. Sections and keys hold decoded copies of their text plus line indexes, which lead
 * back to the byte offsets.
 */
#include "platform/profile/profile_file.h"

#include <cstdint>

#include "base/text.h"

namespace platform::profile {
namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

}  // namespace

bool IsBlank(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::wstring_view TrimSpaces(std::wstring_view text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

std::wstring_view StripQuotes(std::wstring_view value) {
  // The length test keeps a value that is a single quote character from matching itself as both
  // ends. Just one pair is removed.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

ProfileFile::ProfileFile(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string_view view = bytes_;
  if (view.starts_with(kUtf16LeBom)) {
    encoding_ = Encoding::Utf16Le;
    SplitLines(kUtf16LeBom.size(), 2);
  } else {
    SplitLines(0, 1);
  }
  Interpret();
}

void ProfileFile::SplitLines(size_t bom, size_t unit) {
  // Rounds down to whole characters: 7 bytes with a 2-byte BOM give 2 + 5 / 2 * 2 = 6, leaving the
  // last byte outside every line.
  textEnd_ = bom + (bytes_.size() - bom) / unit * unit;
  const auto at = [&](size_t offset) -> uint32_t {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes_[i])); };
    // Whole units are compared, so a UTF-16 character that merely contains the byte 0x0A, such as
    // U+0A05, does not end a line.
    return unit == 1 ? byte(offset) : byte(offset) | byte(offset + 1) << 8;
  };
  bool breakSeen = false;
  size_t pos = bom;
  while (pos < textEnd_) {
    Line line;
    line.start = pos;
    while (pos < textEnd_ && at(pos) != '\r' && at(pos) != '\n') pos += unit;
    line.end = pos;
    if (pos < textEnd_) {
      // For "a\r\n" in ANSI the line gets start 0, end 1 and next 3. A CR as the last character
      // has nothing after it to look at and counts as a break by itself.
      const bool crlf = at(pos) == '\r' && pos + unit < textEnd_ && at(pos + unit) == '\n';
      if (!breakSeen) lineBreak_ = crlf ? L"\r\n" : at(pos) == '\r' ? L"\r" : L"\n";
      breakSeen = true;
      pos += crlf ? 2 * unit : unit;
    }
    line.next = pos;
    // Each line starts where the one before it ended, so the lines cover the text without gaps. A
    // final break adds no extra empty line, and empty text gives no lines.
    lines_.push_back(line);
  }
}

std::wstring ProfileFile::Decode(const Line& line) const {
  const std::string_view text(bytes_.data() + line.start, line.end - line.start);
  switch (encoding_) {
    case Encoding::Utf16Le:
      return base::Utf16LeToWide(text);
    case Encoding::Ansi:
      break;
  }
  return base::AnsiToWide(text);
}

std::string ProfileFile::Encode(std::wstring_view text) const {
  switch (encoding_) {
    case Encoding::Utf16Le:
      return base::WideToUtf16Le(text);
    case Encoding::Ansi:
      break;
  }
  return base::WideToAnsi(text);
}

void ProfileFile::Interpret() {
  Section* current = nullptr;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    const std::wstring decoded = Decode(line);
    const std::wstring_view text = TrimSpaces(decoded);
    if (text.empty()) continue;
    if (text.front() == L'[') {
      // The name ends at the first ']', or with the line when there is none.
      line.kind = LineKind::Header;
      // The previous section must be closed before emplace_back, which may move the sections and
      // leave the old pointer dangling.
      if (current) current->endLine = i;
      current = &sections_.emplace_back();
      // For "[ab]" the bracket is at 3, giving a length of 2. Without a bracket the count stays
      // huge and substr clamps it to the end of the line.
      current->name = TrimSpaces(text.substr(1, text.find(L']') - 1));
      current->header = current->lastEntry = i;
      current->endLine = lines_.size();
      continue;
    }
    const size_t equals = text.find(L'=');
    // A leading ';' is tested before '=', so ";a=1" is a comment and not a key.
    line.kind = text.front() == L';'                ? LineKind::Comment
                : equals == std::wstring_view::npos ? LineKind::Other
                                                    : LineKind::Entry;
    // Keys before the first section belong to none and are never seen.
    if (!current || line.kind != LineKind::Entry) continue;
    current->lastEntry = i;
    // The first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
    current->keys.push_back(
        {std::wstring(TrimSpaces(text.substr(0, equals))), std::wstring(Trim(text.substr(equals + 1))), i});
  }
}

const Section* ProfileFile::FindSection(std::wstring_view name) const {
  name = TrimSpaces(name);
  for (const Section& section : sections_) {
    if (base::EqualsIgnoreCase(section.name, name)) return &section;
  }
  return nullptr;
}

const Key* ProfileFile::FindKey(std::wstring_view section, std::wstring_view key) const {
  // Just the first section of that name is searched; keys under a later duplicate are not found.
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  key = TrimSpaces(key);
  for (const Key& candidate : found->keys) {
    if (base::EqualsIgnoreCase(candidate.name, key)) return &candidate;
  }
  return nullptr;
}

}  // namespace platform::profile
