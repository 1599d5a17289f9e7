/*
 * Turns one requested change into the complete new contents of a profile, without touching the
 * disk or the parsed file it is given. The parse supplies line numbers, these lead to byte
 * offsets, and the old bytes are cut and rejoined there around newly encoded text. Each changed
 * result then passes through Finish, which compares it with the old bytes and parses it afresh,
 * because the old offsets no longer fit.
 */
#include "platform/profile/profile_edit.h"

namespace platform::profile {
namespace {

// Replaces the bytes in [from, to); equal offsets make it a pure insertion. Both must be line
// boundaries of this same file, or a UTF-16 character could be split.
std::string Splice(const ProfileFile& file, size_t from, size_t to, std::wstring_view text) {
  const std::string& bytes = file.Bytes();
  std::string result;
  const std::string encoded = file.Encode(text);
  result.reserve(bytes.size() - (to - from) + encoded.size());
  result.append(bytes, 0, from).append(encoded).append(bytes, to);
  return result;
}

// Windows writes text that comes before the first header back with an empty
// line between it and that header; a file that has the empty line keeps it.
std::string SeparateLeadingText(std::string bytes) {
  const ProfileFile file(std::move(bytes));
  const std::vector<Line>& lines = file.Lines();
  if (file.Sections().empty()) return file.Bytes();
  const size_t header = file.Sections().front().header;
  // No line is added when the header opens the file or a blank line already precedes it, so
  // repeated writes don't pile up empty lines.
  if (header == 0 || lines[header - 1].kind == LineKind::Blank) return file.Bytes();
  return Splice(file, lines[header].start, lines[header].start, file.LineBreak());
}

// The new bytes of a write; a write that changes nothing leaves them as they were.
std::string Finish(const ProfileFile& before, std::string after) {
  return after == before.Bytes() ? after : SeparateLeadingText(std::move(after));
}

}  // namespace

std::string SetValue(const ProfileFile& file, std::wstring_view section, std::wstring_view key,
                     std::wstring_view value) {
  const std::vector<Line>& lines = file.Lines();
  const std::wstring& lineBreak = file.LineBreak();
  if (const Key* existing = file.FindKey(section, key)) {
    const Line& line = lines[existing->line];
    // Only the text up to line.end is replaced, so an existing break stays. Setting K to 2 in a
    // file ending in "k=1" without a break gives "k=2" plus a break.
    const std::wstring text =
        existing->name + L"=" + std::wstring(value) + (line.HasBreak() ? L"" : lineBreak);
    return Finish(file, Splice(file, line.start, line.end, text));
  }
  const std::wstring entry = std::wstring(TrimSpaces(key)) + L"=" + std::wstring(value) + lineBreak;
  if (const Section* found = file.FindSection(section)) {
    const Line& last = lines[found->lastEntry];
    // With "[a]", "x=1", ";c" the new key lands between "x=1" and ";c". If the last entry ends the
    // file without a break, one goes in first, or both keys would share a line.
    return Finish(file, Splice(file, last.next, last.next, (last.HasBreak() ? L"" : lineBreak) + entry));
  }
  std::wstring text;
  if (!lines.empty() && !lines.back().HasBreak()) text = lineBreak;
  text += L"[" + std::wstring(TrimSpaces(section)) + L"]" + lineBreak + entry;
  // Inserting at TextEnd rather than at the end of the bytes keeps new UTF-16 text aligned when a
  // stray odd byte trails the file.
  return Finish(file, Splice(file, file.TextEnd(), file.TextEnd(), text));
}

std::string DeleteKey(const ProfileFile& file, std::wstring_view section, std::wstring_view key) {
  const Key* existing = file.FindKey(section, key);
  if (!existing) return file.Bytes();
  const Line& line = file.Lines()[existing->line];
  // Cutting to line.next takes the break along, so no empty line remains. A later duplicate of the
  // key is then the one found.
  return Finish(file, Splice(file, line.start, line.next, L""));
}

std::string DeleteSection(const ProfileFile& file, std::wstring_view section) {
  const Section* found = file.FindSection(section);
  if (!found) return file.Bytes();
  const std::vector<Line>& lines = file.Lines();
  const std::string& bytes = file.Bytes();
  const size_t end = found->endLine < lines.size() ? lines[found->endLine].start : file.TextEnd();
  std::string result(bytes, 0, lines[found->header].start);
  for (size_t i = found->header; i < found->endLine; ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::Comment) result.append(bytes, line.start, line.next - line.start);
  }
  result.append(bytes, end);
  return Finish(file, std::move(result));
}

}  // namespace platform::profile
