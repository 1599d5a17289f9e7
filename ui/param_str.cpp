/*
 * Splits a command line by consuming a view from the front, one argument per NextParam call. An
 * empty result means the end, which works because empty quote pairs in front of an argument are
 * skipped.
 */
#include "ui/param_str.h"

#include "platform/process.h"

namespace ui {
namespace {

bool IsBlank(wchar_t c) { return c <= L' '; }

// Reads one argument from `rest`; empty when none is left.
std::wstring NextParam(std::wstring_view& rest) {
  for (;;) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (rest.size() >= 2 && rest[0] == L'"' && rest[1] == L'"') {
      rest.remove_prefix(2);
    } else {
      break;
    }
  }
  std::wstring param;
  // Quotes may open in mid-word: a"b c"d gives "ab cd". An unclosed quote runs to the end.
  while (!rest.empty() && !IsBlank(rest.front())) {
    if (rest.front() != L'"') {
      param += rest.front();
      rest.remove_prefix(1);
      continue;
    }
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() != L'"') {
      param += rest.front();
      rest.remove_prefix(1);
    }
    if (!rest.empty()) rest.remove_prefix(1);
  }
  return param;
}

}  // namespace

// For the line prog "a b" "" c the result is "a b" and "c".
std::vector<std::wstring> SplitParams(std::wstring_view commandLine) {
  std::vector<std::wstring> params;
  NextParam(commandLine);  // the program name
  for (std::wstring param = NextParam(commandLine); !param.empty(); param = NextParam(commandLine)) {
    params.push_back(std::move(param));
  }
  return params;
}

std::vector<std::wstring> ParamStrings() {
  // Taken from the process, since the command line's first word need not be a full path.
  std::vector<std::wstring> params{platform::ProcessImagePath()};
  for (std::wstring& param : SplitParams(GetCommandLineW())) params.push_back(std::move(param));
  return params;
}

}  // namespace ui
