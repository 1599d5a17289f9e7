#include "platform/profile/profile_edit.h"

namespace platform::profile {
namespace {

std::string Splice(const ProfileFile& file, size_t from, size_t to, std::wstring_view text) {
  const std::string& bytes = file.Bytes();
  std::string result;
  const std::string encoded = file.Encode(text);
  result.reserve(bytes.size() - (to - from) + encoded.size());
  result.append(bytes, 0, from).append(encoded).append(bytes, to);
  return result;
}

}  // namespace

std::string SetValue(const ProfileFile& file, std::wstring_view section, std::wstring_view key,
                     std::wstring_view value) {
  const std::vector<Line>& lines = file.Lines();
  const std::wstring& lineBreak = file.LineBreak();
  if (const Key* existing = file.FindKey(section, key)) {
    const Line& line = lines[existing->line];
    return Splice(file, line.start, line.end, existing->name + L"=" + std::wstring(value));
  }
  const std::wstring entry = std::wstring(Trim(key)) + L"=" + std::wstring(value) + lineBreak;
  if (const Section* found = file.FindSection(section)) {
    const Line& last = lines[found->lastText];
    return Splice(file, last.next, last.next, (last.HasBreak() ? L"" : lineBreak) + entry);
  }
  std::wstring text;
  if (!lines.empty() && !lines.back().HasBreak()) text = lineBreak;
  text += L"[" + std::wstring(Trim(section)) + L"]" + lineBreak + entry;
  return Splice(file, file.TextEnd(), file.TextEnd(), text);
}

std::string DeleteKey(const ProfileFile& file, std::wstring_view section, std::wstring_view key) {
  const Key* existing = file.FindKey(section, key);
  if (!existing) return file.Bytes();
  const Line& line = file.Lines()[existing->line];
  return Splice(file, line.start, line.next, L"");
}

std::string DeleteSection(const ProfileFile& file, std::wstring_view section) {
  const Section* found = file.FindSection(section);
  if (!found) return file.Bytes();
  const std::vector<Line>& lines = file.Lines();
  const size_t end = found->endLine < lines.size() ? lines[found->endLine].start : file.TextEnd();
  return Splice(file, lines[found->header].start, end, L"");
}

}  // namespace platform::profile
