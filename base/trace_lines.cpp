/*
 * Builds trace lines by setting names, values and messages between fixed markers. The builders
 * hand their views to TraceLine as a length and a pointer, and FormatWideV cuts the result to the
 * trace buffer's size. Caller text is passed only as an argument, so a percent sign in it is
 * copied as it stands.
 */
#include "base/trace_lines.h"

#include <algorithm>
#include <climits>
#include <cstdarg>

#include "base/wide_format.h"

namespace base {
namespace {

// Arguments for "%.*s": views need not end in a NUL, and an empty one may
// have no data at all (which would print "(null)").
int Length(std::wstring_view text) { return static_cast<int>(std::min<size_t>(text.size(), INT_MAX)); }
const wchar_t* Data(std::wstring_view text) { return text.empty() ? L"" : text.data(); }

}  // namespace

std::wstring TraceLine(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring line = FormatWideV(kTraceBufferChars, format, args);
  va_end(args);
  return line;
}

std::wstring EntryLine(std::wstring_view name) { return TraceLine(L"==> %.*s\n", Length(name), Data(name)); }

// Each length must come directly before its pointer, the order in which %.*s takes them.
std::wstring ProgramEntryLine(std::wstring_view program, std::wstring_view method) {
  return TraceLine(L"%.*s:  ==> %.*s\n", Length(program), Data(program), Length(method), Data(method));
}

std::wstring StepLine(std::wstring_view text) {
  return TraceLine(L"===== %.*s =====\n", Length(text), Data(text));
}

std::wstring InfoLine(std::wstring_view text) {
  return TraceLine(L"##### %.*s #####\n", Length(text), Data(text));
}

std::wstring InfoValueLine(std::wstring_view name, std::wstring_view value) {
  return TraceLine(L"##### %.*s = %.*s\n", Length(name), Data(name), Length(value), Data(value));
}

std::wstring FailureLine(std::wstring_view text) {
  return TraceLine(L"***** %.*s *****\n", Length(text), Data(text));
}

}  // namespace base
