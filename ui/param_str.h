// The program's arguments as the Delphi runtime's ParamCount/ParamStr give
// them: index 0 is the program file's full path; the others are split at
// blanks, double quotes group and are dropped (no backslash escapes), and a
// pair of quotes in front of an argument is skipped, so an argument is never
// empty. The programs' switch tests rely on exactly this splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Arguments 1… of `commandLine` (the program name, its first word, left out).
std::vector<std::wstring> SplitParams(std::wstring_view commandLine);

// The process's own: program path, then SplitParams of its command line.
std::vector<std::wstring> ParamStrings();

}  // namespace ui
