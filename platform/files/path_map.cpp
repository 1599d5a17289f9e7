// Mapping checked Windows paths onto the machine's drive_c/.
#include "platform/files/path_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/machine.h"

namespace platform::files {
namespace {

using Kind = WindowsPathParts::Kind;

thread_local std::string lastPathError;

bool IsForbiddenInName(wchar_t c, bool wildcards) {
  if (c < 32) return true;
  switch (c) {
    case L'<':
    case L'>':
    case L':':
    case L'"':
    case L'|':
      return true;
    case L'*':
    case L'?':
      return !wildcards;
    default:
      return false;
  }
}

bool NamesAreValid(const WindowsPathParts& parts, bool wildcardLeaf) {
  for (size_t i = 0; i < parts.components.size(); ++i) {
    const bool wildcards = wildcardLeaf && i + 1 == parts.components.size();
    for (wchar_t c : parts.components[i]) {
      if (IsForbiddenInName(c, wildcards)) return false;
    }
  }
  return true;
}

bool Exists(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case, if any.
std::optional<std::string> FindEntryIgnoringCase(const std::filesystem::path& folder,
                                                 std::wstring_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (base::EqualsIgnoreCase(base::Utf8ToWide(entry->d_name), name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Fails with `error`, recording "'<path>': <reason>" as PathError().
void RefusePath(std::wstring_view path, DWORD error, std::string_view reason) {
  lastPathError = "'" + base::WideToUtf8(path) + "': " + std::string(reason);
  SetLastError(error);
}

}  // namespace

std::optional<WindowsPathParts> ResolveWindowsPath(std::wstring_view path, bool wildcardLeaf) {
  std::optional<WindowsPathParts> parts = ParseWindowsPath(path);
  if (!parts) {
    RefusePath(path, ERROR_PATH_NOT_FOUND, "the path is empty");
    return std::nullopt;
  }
  if (parts->kind == Kind::Unix) return parts;
  if (parts->kind != Kind::Drive || parts->drive != L'C') {
    RefusePath(path, ERROR_PATH_NOT_FOUND, "the machine has only drive C:");
    return std::nullopt;
  }
  if (parts->climbedAboveRoot) {
    RefusePath(path, ERROR_ACCESS_DENIED, "the path leads out of drive C:");
    return std::nullopt;
  }
  if (!NamesAreValid(*parts, wildcardLeaf)) {
    RefusePath(path, ERROR_INVALID_NAME,
               "a name holds a character Windows does not allow (<>:\"|?* or a control character)");
    return std::nullopt;
  }
  if (!CurrentMachine()) {
    RefusePath(path, ERROR_PATH_NOT_FOUND, "no machine: " + MachineLoadError());
    return std::nullopt;
  }
  ApplyFsRedirection(parts->components);
  return parts;
}

std::filesystem::path MatchOnHost(const WindowsPathParts& resolved, size_t count) {
  if (resolved.kind == Kind::Unix) {
    std::filesystem::path host = "/";
    for (size_t i = 0; i < count; ++i) host /= base::WideToUtf8(resolved.components[i]);
    return host;
  }
  std::filesystem::path host = CurrentMachine()->DriveC();
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) names.push_back(base::WideToUtf8(resolved.components[i]));

  // Most paths are written in the case they exist in: one look-up settles them.
  std::filesystem::path exact = host;
  for (const std::string& name : names) exact /= name;
  if (count == 0 || Exists(exact)) return exact;

  bool parentExists = true;
  for (size_t i = 0; i < count; ++i) {
    if (parentExists && !Exists(host / names[i])) {
      if (std::optional<std::string> match = FindEntryIgnoringCase(host, resolved.components[i])) {
        host /= *match;
        continue;
      }
      parentExists = false;  // the rest cannot exist either; keep the caller's spelling
    }
    host /= names[i];
  }
  return host;
}

}  // namespace platform::files

namespace platform {

std::optional<std::filesystem::path> HostPath(std::wstring_view windowsPath) {
  std::optional<files::WindowsPathParts> resolved = files::ResolveWindowsPath(windowsPath, false);
  if (!resolved) return std::nullopt;
  return files::MatchOnHost(*resolved, resolved->components.size());
}

std::optional<std::wstring> FullWindowsPath(std::wstring_view windowsPath) {
  if (!files::ResolveWindowsPath(windowsPath, false)) return std::nullopt;
  return files::ParseWindowsPath(windowsPath)->Text();  // as written, before redirection
}

std::wstring WindowsPathOf(const std::filesystem::path& hostPath) {
  std::error_code ec;
  const std::filesystem::path normal = std::filesystem::absolute(hostPath, ec).lexically_normal();
  std::wstring text = L"\\\\?\\unix" + base::Utf8ToWide(normal.string());
  if (const Machine* machine = CurrentMachine()) {
    const std::filesystem::path relative = normal.lexically_relative(machine->DriveC().lexically_normal());
    if (!relative.empty() && *relative.begin() != "..") {
      text = L"C:\\" + (relative == "." ? std::wstring() : base::Utf8ToWide(relative.string()));
    }
  }
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  if (text.size() > 3 && text.back() == L'\\') text.pop_back();
  return text;
}

const std::string& PathError() { return files::lastPathError; }

}  // namespace platform
