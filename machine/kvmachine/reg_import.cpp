// Reading .reg files.
#include <string>
#include <string_view>

#include "base/text.h"
#include "machine/kvmachine/reg_file.h"

namespace kvmachine {
namespace {

constexpr std::wstring_view kHeader5 = L"Windows Registry Editor Version 5.00";
constexpr std::wstring_view kHeader4 = L"REGEDIT4";

// The byte order marks are tested first because they settle the encoding; text without one has to
// be judged by its content.
std::wstring DecodeText(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<BYTE>(bytes[0]) == 0xFF && static_cast<BYTE>(bytes[1]) == 0xFE) {
    return base::Utf16LeToWide(std::string_view(bytes).substr(2));
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return base::Utf8ToWide(std::string_view(bytes).substr(3));
  std::wstring text = base::Utf8ToWide(bytes);
  // Bytes that are not valid UTF-8 do not come back the same from the round trip, and the file is
  // then read as ANSI. Plain ASCII passes as UTF-8.
  return base::WideToUtf8(text) == bytes ? text : base::AnsiToWide(bytes);
}

// Accepts LF and CRLF endings. Text ending in a line break yields one more, empty line, and empty
// text yields a single empty line, which Run then refuses as a header.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Nothing but blanks or a comment may follow the data.
bool EndsCleanly(std::wstring_view rest) {
  rest = Trim(rest);
  return rest.empty() || rest.front() == L';';
}

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && base::EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads the lines in order and appends one entry for each key or value. The string views handed
// between the methods point into lines_, which must therefore not change while Run is working.
class Parser {
 public:
  Parser(std::vector<std::wstring> lines, std::vector<RegFileEntry>* entries)
      : lines_(std::move(lines)), entries_(entries) {}

  bool Run(std::string* error) {
    const std::wstring_view header = Trim(lines_.empty() ? std::wstring_view() : lines_[0]);
    // The header must match exactly, case included; only blanks around it are ignored.
    if (header != kHeader5 && header != kHeader4) {
      *error =
          "not a registry file (the first line must be \"Windows Registry Editor Version 5.00\" or "
          "\"REGEDIT4\")";
      return false;
    }
    ansiStrings_ = header == kHeader4;
    // ParseHexList also moves index_ forward over continuation lines, so the loop goes on after
    // the last line it used.
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      if (!ParseLine(Trim(lines_[index_]))) {
        *error = "line " + std::to_string(index_ + 1) + ": " + problem_;
        return false;
      }
    }
    return true;
  }

 private:
  // Returns false so that a caller can store the message and fail in one statement.
  bool Problem(const std::string& text) {
    problem_ = text;
    return false;
  }

  int LineNumber() const { return static_cast<int>(index_ + 1); }

  bool ParseLine(std::wstring_view line) {
    if (line.empty() || line.front() == L';') return true;
    if (line.front() == L'[') return ParseKey(line);
    if (!inKey_) return Problem("a value line outside a key");
    RegFileEntry entry;
    // Taken before ParseData, which may move index_ on; the entry keeps the line on which its
    // value starts.
    entry.line = LineNumber();
    // Skips the opening quote or the '@'. For '@' the name stays empty, which is how the default
    // value is represented.
    size_t pos = 1;
    if (line.front() == L'"') {
      if (!ParseQuoted(line, &pos, &entry.value.name)) return false;
    } else if (line.front() != L'@') {
      return Problem("expected [KEY], \"name\"=data or @=data");
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != L'=') return Problem("expected '=' after the value name");
    const std::wstring_view data = Trim(line.substr(pos + 1));
    if (data == L"-") {
      entry.kind = RegFileEntry::Kind::DeleteValue;
    } else {
      entry.kind = RegFileEntry::Kind::SetValue;
      if (!ParseData(data, &entry.value)) return false;
    }
    entries_->push_back(std::move(entry));
    return true;
  }

  bool ParseKey(std::wstring_view line) {
    // Searching from the end lets a key name contain ']' itself: [HKCU\a]b] names HKCU\a]b.
    const size_t close = line.rfind(L']');
    if (close == std::wstring_view::npos) return Problem("a key name without ']'");
    std::wstring name(line.substr(1, close - 1));
    const bool remove = !name.empty() && name.front() == L'-';
    if (remove) name.erase(0, 1);
    const auto key = ParseKeyName(name);
    if (!key)
      return Problem("'" + base::WideToUtf8(name) +
                     "' is not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER");
    RegFileEntry entry;
    entry.kind = remove ? RegFileEntry::Kind::DeleteKey : RegFileEntry::Kind::OpenKey;
    entry.line = LineNumber();
    entry.key = *key;
    entries_->push_back(std::move(entry));
    // A deleted key takes no values, so a value line after [-KEY] is refused until another key is
    // opened.
    inKey_ = !remove;
    return true;
  }

  // Reads a quoted text starting after its opening quote at *pos - 1.
  bool ParseQuoted(std::wstring_view line, size_t* pos, std::wstring* text) {
    // The scan starts just after the opening quote, and on success *pos is left just after the
    // closing one, where the caller goes on reading.
    for (size_t i = *pos; i < line.size(); ++i) {
      const wchar_t c = line[i];
      if (c == L'"') {
        *pos = i + 1;
        return true;
      }
      // A '\' that ends the line has nothing to escape and is kept as text; the closing quote is
      // then missing and the line fails.
      if (c != L'\\' || i + 1 == line.size()) {
        *text += c;
        continue;
      }
      const wchar_t escaped = line[++i];
      *text += escaped == L'n' ? L'\n' : escaped == L'r' ? L'\r' : escaped == L'0' ? L'\0' : escaped;
    }
    return Problem("a quoted text without its closing '\"'");
  }

  bool ParseData(std::wstring_view data, platform::RegistryValue* value) {
    if (!data.empty() && data.front() == L'"') {
      std::wstring text;
      size_t pos = 1;
      if (!ParseQuoted(data, &pos, &text)) return false;
      if (!EndsCleanly(data.substr(pos))) return Problem("unexpected text after the string");
      value->type = REG_SZ;
      // The file's quoted text has no NUL, but the stored string needs its closing one.
      value->data = platform::RegistryStringData(text + L'\0');
      return true;
    }
    if (StartsWithIgnoreCase(data, L"dword:")) return ParseDword(data.substr(6), value);
    if (StartsWithIgnoreCase(data, L"hex:")) {
      value->type = REG_BINARY;
      return ParseHexList(data.substr(4), value);
    }
    if (StartsWithIgnoreCase(data, L"hex(")) {
      // The digits start at position 4, after "hex(". A `close` of 5 to 12 means 1 to 8 digits,
      // which fit a DWORD: hex(1a): gives type 26.
      const size_t close = data.find(L"):");
      if (close == std::wstring_view::npos || close == 4 || close > 12)
        return Problem("a bad hex(type): prefix");
      DWORD type = 0;
      for (wchar_t c : data.substr(4, close - 4)) {
        if (HexDigit(c) < 0) return Problem("a bad hex(type): prefix");
        type = type << 4 | static_cast<DWORD>(HexDigit(c));
      }
      value->type = type;
      return ParseHexList(data.substr(close + 2), value);
    }
    return Problem("unknown data (expected \"text\", dword:, hex: or hex(type):)");
  }

  bool ParseDword(std::wstring_view digits, platform::RegistryValue* value) {
    size_t count = 0;
    DWORD number = 0;
    // Counts every digit, even past eight; the unsigned shift only drops high bits then, and the
    // count check below refuses the line.
    while (count < digits.size() && HexDigit(digits[count]) >= 0) {
      number = number << 4 | static_cast<DWORD>(HexDigit(digits[count]));
      ++count;
    }
    if (count == 0 || count > 8 || !EndsCleanly(digits.substr(count)))
      return Problem("dword: needs 1 to 8 hex digits");
    value->type = REG_DWORD;
    // Stored lowest byte first: dword:0000000a becomes 0A 00 00 00.
    value->data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                   static_cast<BYTE>(number >> 24)};
    return true;
  }

  // Comma-separated bytes; a trailing '\' continues the list on the next line.
  bool ParseHexList(std::wstring_view first, platform::RegistryValue* value) {
    std::wstring list(Trim(first));
    // Joins the lines before anything is split. "01,02,\" followed by "  03" becomes "01,02,03". A
    // '\' on the file's last line is an error.
    while (!list.empty() && list.back() == L'\\') {
      list.pop_back();
      if (index_ + 1 >= lines_.size()) return Problem("the hex data continues past the end of the file");
      list += Trim(lines_[++index_]);
    }
    if (const size_t comment = list.find(L';'); comment != std::wstring::npos) list.erase(comment);
    std::vector<BYTE> bytes;
    std::wstring_view rest = Trim(list);
    while (!rest.empty()) {
      const size_t comma = rest.find(L',');
      const std::wstring_view item = Trim(rest.substr(0, comma));
      rest = comma == std::wstring_view::npos ? std::wstring_view() : Trim(rest.substr(comma + 1));
      // "01,02," gives two bytes, while the gap in "01,,02" is refused below. An empty list is
      // valid and gives a value without data.
      if (item.empty() && rest.empty()) break;  // a trailing comma
      // With one or two characters, the first and the last are all there are. A single digit is a
      // whole byte, so "a" gives 0A.
      if (item.empty() || item.size() > 2 || HexDigit(item[0]) < 0 || HexDigit(item.back()) < 0) {
        return Problem("'" + base::WideToUtf8(std::wstring(item)) + "' is not a hex byte");
      }
      bytes.push_back(static_cast<BYTE>(item.size() == 2 ? HexDigit(item[0]) << 4 | HexDigit(item[1])
                                                         : HexDigit(item[0])));
    }
    // Under a REGEDIT4 header the bytes of these three types are ANSI text and are widened to the
    // stored string form; other types keep their bytes as listed.
    const bool ansiString =
        value->type == REG_SZ || value->type == REG_EXPAND_SZ || value->type == REG_MULTI_SZ;
    value->data =
        ansiStrings_ && ansiString
            ? platform::RegistryStringData(base::AnsiToWide(std::string(bytes.begin(), bytes.end())))
            : bytes;
    return true;
  }

  std::vector<std::wstring> lines_;
  std::vector<RegFileEntry>* entries_;
  // Zero-based position in lines_; messages and entries use index_ + 1.
  size_t index_ = 0;
  // True while the latest key line opened a key, which value lines require.
  bool inKey_ = false;
  bool ansiStrings_ = false;
  std::string problem_;
};

}  // namespace

// Parses into a local list, so `entries` is replaced only when the whole file was read.
bool ParseRegFile(const std::string& bytes, std::vector<RegFileEntry>* entries, std::string* error) {
  std::vector<RegFileEntry> parsed;
  if (!Parser(SplitLines(DecodeText(bytes)), &parsed).Run(error)) return false;
  *entries = std::move(parsed);
  return true;
}

}  // namespace kvmachine
