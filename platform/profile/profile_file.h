// One INI file as read from disk: its bytes, its encoding, where each line
// lies, and the sections and keys those lines mean. Edits work on the byte
// ranges, so every line they do not touch stays exactly as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// Only a file starting with the UTF-16LE BOM is Unicode; any other file,
// one with a UTF-8 or UTF-16BE BOM included, is ANSI text.
enum class Encoding { Ansi, Utf16Le };

// What a line means; blank lines hold nothing but spaces.
enum class LineKind { Blank, Header, Comment, Entry, Other };

struct Line {
  size_t start = 0;  // byte offset of the line
  size_t end = 0;    // byte offset after its text, before the line break
  size_t next = 0;   // byte offset of the following line
  LineKind kind = LineKind::Blank;
  bool HasBreak() const { return next > end; }
};

struct Key {
  std::wstring name;   // without the spaces around it
  std::wstring value;  // without the blanks around it, quotes still on
  size_t line = 0;
};

struct Section {
  std::wstring name;      // without the spaces around it
  size_t header = 0;      // line of "[name]"
  size_t lastEntry = 0;   // last key line of the section (the header when it has none)
  size_t endLine = 0;     // first line after the section
  std::vector<Key> keys;  // in file order
};

class ProfileFile {
 public:
  // Parses any bytes; nothing is rejected.
  explicit ProfileFile(std::string bytes);

  const std::string& Bytes() const { return bytes_; }
  Encoding GetEncoding() const { return encoding_; }
  const std::vector<Line>& Lines() const { return lines_; }
  const std::vector<Section>& Sections() const { return sections_; }
  // The offset after the last whole character (an odd UTF-16 byte lies beyond).
  size_t TextEnd() const { return textEnd_; }
  // The line break new lines get: the file's first one, else CR LF.
  const std::wstring& LineBreak() const { return lineBreak_; }

  // The first section / key of that name (spaces around names ignored), or nullptr.
  const Section* FindSection(std::wstring_view name) const;
  const Key* FindKey(std::wstring_view section, std::wstring_view key) const;

  // Text in the file's encoding, for splicing into Bytes().
  std::string Encode(std::wstring_view text) const;

 private:
  void SplitLines(size_t bom, size_t unit);
  std::wstring Decode(const Line& line) const;
  void Interpret();

  std::string bytes_;
  Encoding encoding_ = Encoding::Ansi;
  size_t textEnd_ = 0;
  std::wstring lineBreak_ = L"\r\n";
  std::vector<Line> lines_;
  std::vector<Section> sections_;
};

// Blanks around a value: space, TAB, LF, VT, FF, CR, ^Z.
bool IsBlank(wchar_t c);
std::wstring_view Trim(std::wstring_view text);
// Around names and whole lines only the space is dropped; a TAB, CR or LF
// at either end is part of the name.
std::wstring_view TrimSpaces(std::wstring_view text);
// A value without its enclosing quotes ("x" or 'x'), if it has them.
std::wstring_view StripQuotes(std::wstring_view value);

}  // namespace platform::profile
