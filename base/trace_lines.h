// The package's debug trace lines. Each is formatted into a buffer of
// kTraceBufferChars wide characters, as the programs do, so a long line is
// cut to 255 characters (losing its line feed). These only build the text;
// the programs send each line with one OutputDebugStringW call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

constexpr size_t kTraceBufferChars = 256;

// Any trace line, with the formatting of FormatWide.
std::wstring TraceLine(const wchar_t* format, ...);

// "==> TMainForm::Install\n"
std::wstring EntryLine(std::wstring_view name);
// "kvinstall:  ==> CheckWindowsUpdate\n"
std::wstring ProgramEntryLine(std::wstring_view program, std::wstring_view method);
// "===== text =====\n"
std::wstring StepLine(std::wstring_view text);
// "##### text #####\n"
std::wstring InfoLine(std::wstring_view text);
// "##### name = value\n"
std::wstring InfoValueLine(std::wstring_view name, std::wstring_view value);
// "***** text *****\n"
std::wstring FailureLine(std::wstring_view text);

}  // namespace base
