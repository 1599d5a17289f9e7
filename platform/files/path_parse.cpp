// Lexical side of path mapping: taking a Windows path apart the way
// GetFullPathNameW does, without looking at the disk.

#include "base/text.h"
#include "platform/files/path_map.h"
#include "platform/process.h"

namespace platform::files {
namespace {

using Kind = WindowsPathParts::Kind;

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && base::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsDriveSpec(std::wstring_view text) {
  return text.size() >= 2 && text[1] == L':' &&
         ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'));
}

// Windows drops one trailing dot from an inner name, and every trailing dot
// and space from the last one unless it is a search pattern ("*." means
// names without an extension).
void TrimName(std::wstring& name, bool last) {
  if (last && name.find_first_of(L"*?") != std::wstring::npos) return;
  if (last) {
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  } else if (name.size() >= 2 && name.back() == L'.' && name[name.size() - 2] != L'.') {
    name.pop_back();
  }
}

// Appends the names of `rest` (separators already '\') to `parts`.
void AppendNames(WindowsPathParts& parts, std::wstring_view rest) {
  const bool verbatim = parts.kind == Kind::Unix;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t end = rest.find(L'\\', pos);
    if (end == std::wstring_view::npos) end = rest.size();
    std::wstring name(rest.substr(pos, end - pos));
    const bool last = end == rest.size();
    pos = end + 1;
    if (name.empty() || name == L".") continue;
    if (name == L"..") {
      if (parts.components.empty()) {
        parts.climbedAboveRoot = true;
      } else {
        parts.components.pop_back();
      }
      continue;
    }
    if (!verbatim) TrimName(name, last);
    if (!name.empty()) parts.components.push_back(std::move(name));
  }
  parts.trailingSeparator = !rest.empty() && rest.back() == L'\\' && !parts.components.empty();
}

WindowsPathParts DriveRoot(wchar_t letter) {
  WindowsPathParts parts;
  parts.drive = base::AsciiUpper(letter);
  return parts;
}

// The current folder, or C:\ when it is not an absolute path.
WindowsPathParts CurrentFolderParts() {
  const std::wstring folder = CurrentFolder();
  // Only an absolute folder, so that parsing it cannot come back here.
  const bool absolute =
      (IsDriveSpec(folder) && folder.size() >= 3 && (folder[2] == L'\\' || folder[2] == L'/')) ||
      folder.starts_with(L"\\\\");
  if (!absolute) return DriveRoot(L'C');
  std::optional<WindowsPathParts> parts = ParseWindowsPath(folder);
  if (!parts) return DriveRoot(L'C');
  parts->trailingSeparator = false;
  parts->climbedAboveRoot = false;
  return *parts;
}

// "\\server\share\rest": the root takes the first two names.
WindowsPathParts ParseUnc(std::wstring_view text) {
  WindowsPathParts parts;
  parts.kind = Kind::Unc;
  size_t pos = 2;
  parts.root = L"\\\\";
  for (int name = 0; name < 2 && pos < text.size(); ++name) {
    size_t end = text.find(L'\\', pos);
    if (end == std::wstring_view::npos) end = text.size();
    if (name == 1) parts.root += L'\\';
    parts.root += text.substr(pos, end - pos);
    pos = end + 1;
  }
  if (pos < text.size()) AppendNames(parts, text.substr(pos));
  return parts;
}

}  // namespace

std::wstring WindowsPathParts::Text() const {
  std::wstring text;
  switch (kind) {
    case Kind::Device:
      return root;
    case Kind::Drive:
      text = {drive, L':'};
      break;
    case Kind::Unc:
      text = root;
      break;
    case Kind::Unix:
      text = L"\\\\?\\unix";
      break;
  }
  if (components.empty()) return text + L'\\';
  for (const std::wstring& name : components) text += L'\\' + name;
  if (trailingSeparator) text += L'\\';
  return text;
}

std::optional<WindowsPathParts> ParseWindowsPath(std::wstring_view path) {
  if (path.empty()) return std::nullopt;
  std::wstring text(path);
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  std::wstring_view view(text);

  if (StartsWithIgnoreCase(view, L"\\\\?\\unix\\") || base::EqualsIgnoreCase(view, L"\\\\?\\unix")) {
    WindowsPathParts parts;
    parts.kind = Kind::Unix;
    AppendNames(parts, view.substr(std::min<size_t>(view.size(), 9)));
    return parts;
  }
  if (view.starts_with(L"\\\\?\\") && IsDriveSpec(view.substr(4))) view.remove_prefix(4);
  if (view.starts_with(L"\\\\?\\") || view.starts_with(L"\\\\.\\")) {
    WindowsPathParts parts;
    parts.kind = Kind::Device;
    parts.root = std::wstring(view);
    return parts;
  }
  if (view.starts_with(L"\\\\")) return ParseUnc(view);

  WindowsPathParts parts;
  if (IsDriveSpec(view)) {
    const wchar_t letter = base::AsciiUpper(view[0]);
    view.remove_prefix(2);
    if (view.starts_with(L'\\')) {
      parts = DriveRoot(letter);
    } else {
      // "C:name" is relative to the current folder when that is on the same drive.
      parts = CurrentFolderParts();
      if (parts.kind != Kind::Drive || parts.drive != letter) parts = DriveRoot(letter);
    }
  } else {
    parts = CurrentFolderParts();
    if (view.starts_with(L'\\')) parts.components.clear();
  }
  AppendNames(parts, view);
  return parts;
}

}  // namespace platform::files
