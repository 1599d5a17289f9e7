// Internal: the steps behind HostPath, shared by the file functions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform::files {

// A Windows path taken apart and normalised lexically.
struct WindowsPathParts {
  enum class Kind { Drive, Unc, Unix, Device };
  Kind kind = Kind::Drive;
  wchar_t drive = L'C';  // Drive: the upcased letter
  std::wstring root;     // Unc: "\\server\share"; Device: the whole path as given
  std::vector<std::wstring> components;
  bool trailingSeparator = false;
  bool climbedAboveRoot = false;  // some ".." had nothing left to remove

  std::wstring Text() const;
};

// Normalises as GetFullPathNameW does: '/' becomes '\', separators collapse,
// "." and ".." resolve (".." stops at the root), trailing dots and spaces of
// the last name go, relative paths join the process's current folder.
// nullopt only for an empty path.
std::optional<WindowsPathParts> ParseWindowsPath(std::wstring_view path);

// A path HostPath accepts: drive C: (or a host path), names checked, WOW64
// redirection applied. `wildcardLeaf` lets the last name hold '*' and '?'.
// nullopt with last-error and PathError() set otherwise.
std::optional<WindowsPathParts> ResolveWindowsPath(std::wstring_view path, bool wildcardLeaf);

// The host path of the first `count` components of a resolved path, each
// matched case-insensitively against existing entries.
std::filesystem::path MatchOnHost(const WindowsPathParts& resolved, size_t count);

// Rewrites components under <Windows>\System32 (and Sysnative) for the
// calling thread's redirection state.
void ApplyFsRedirection(std::vector<std::wstring>& components);

}  // namespace platform::files
