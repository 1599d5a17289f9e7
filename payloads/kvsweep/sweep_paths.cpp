#include "payloads/kvsweep/sweep_paths.h"

#include <vector>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace kvsweep {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsFullDrivePath(std::wstring_view path) {
  return path.size() >= 3 && base::AsciiUpper(path[0]) >= L'A' && base::AsciiUpper(path[0]) <= L'Z' &&
         path[1] == L':' && IsSeparator(path[2]);
}

bool HasDotComponent(std::wstring_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view component = path.substr(start, end - start);
    if (component == L"." || component == L"..") return true;
    start = end + 1;
  }
  return false;
}

// True when `inner` is `outer` or lies inside it.
bool IsWithin(std::wstring_view inner, std::wstring_view outer) {
  if (inner.size() < outer.size() || !base::EqualsIgnoreCase(inner.substr(0, outer.size()), outer)) {
    return false;
  }
  return inner.size() == outer.size() || inner[outer.size()] == L'\\';
}

// The folders no uninstall may remove, nor any folder above them.
std::vector<std::wstring> SystemFolders() {
  static const int kFolders[] = {
      CSIDL_WINDOWS,          CSIDL_SYSTEM,           CSIDL_SYSTEMX86,       CSIDL_PROGRAM_FILES,
      CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_APPDATA,   CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
      CSIDL_PROGRAMS,         CSIDL_DESKTOPDIRECTORY, CSIDL_APPDATA,         CSIDL_LOCAL_APPDATA,
      CSIDL_PROFILE};
  std::vector<std::wstring> folders;
  for (const int csidl : kFolders) {
    WCHAR path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path);
    if (path[0] != 0) folders.emplace_back(path);
  }
  // A 32-bit process sees "Program Files (x86)" as its Program Files.
  const std::wstring native = platform::EnvironmentVariable(L"ProgramW6432");
  if (!native.empty()) folders.push_back(native);
  return folders;
}

std::wstring WindowsFolder() {
  WCHAR path[MAX_PATH] = {};
  GetWindowsDirectoryW(path, MAX_PATH);
  return path;
}

}  // namespace

std::optional<std::wstring> CheckedSweepPath(std::wstring_view path, std::wstring* why) {
  auto refuse = [&](const wchar_t* reason) -> std::optional<std::wstring> {
    *why = reason;
    return std::nullopt;
  };
  if (path.empty()) return refuse(L"empty path");
  if (path.find(L'"') != std::wstring_view::npos) return refuse(L"double quote in path");
  if (!IsFullDrivePath(path)) return refuse(L"not a full drive path");
  if (HasDotComponent(path)) return refuse(L"relative component in path");
  std::optional<std::wstring> full = platform::FullWindowsPath(path);
  if (!full) return refuse(L"invalid path");
  while (!full->empty() && full->back() == L'\\') full->pop_back();
  if (full->size() <= 2) return refuse(L"drive root");
  if (IsWithin(*full, WindowsFolder())) return refuse(L"inside the Windows folder");
  for (const std::wstring& folder : SystemFolders()) {
    if (IsWithin(folder, *full)) return refuse(L"a system folder or a folder holding one");
  }
  return full;
}

}  // namespace kvsweep
