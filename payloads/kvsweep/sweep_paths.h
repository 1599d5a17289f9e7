// Which paths kvsweep agrees to delete. It runs unattended with paths taken
// from a command line, so anything that could reach beyond one program file
// and one install folder is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvsweep {

// The full Windows path (no trailing backslash) of `path` when it may be
// deleted; nullopt with `why` set otherwise. Refused: an empty path, a double
// quote, a path that is not a full drive path ("X:\..."), "." or ".."
// components, names the file functions refuse, a drive root, and the
// system's own folders (Windows, Program Files, ProgramData, the user
// folders), any folder holding one of them, and anything inside the Windows
// folder.
std::optional<std::wstring> CheckedSweepPath(std::wstring_view path, std::wstring* why);

}  // namespace kvsweep
