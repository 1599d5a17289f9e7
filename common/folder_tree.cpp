#include "common/folder_tree.h"

#include <optional>
#include <string_view>

#include "base/text.h"
#include "common/trace.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace {

std::wstring WithoutTrailingBackslash(std::wstring_view path) {
  if (path.ends_with(L'\\')) path.remove_suffix(1);
  return std::wstring(path);
}

// The last name of a folder path already stripped of its trailing backslash;
// nullopt when it has no backslash.
std::optional<std::wstring> LastName(const std::wstring& folder) {
  const size_t slash = folder.rfind(L'\\');
  if (slash == std::wstring::npos) return std::nullopt;
  return folder.substr(slash + 1);
}

// True when `folder` is `outer` or lies inside it, by full path ignoring case.
bool IsSameOrInside(const std::wstring& folder, const std::wstring& outer) {
  const std::optional<std::wstring> fullFolder = platform::FullWindowsPath(folder);
  const std::optional<std::wstring> fullOuter = platform::FullWindowsPath(outer);
  if (!fullFolder || !fullOuter) return false;
  const std::wstring path = WithoutTrailingBackslash(*fullFolder) + L"\\";
  const std::wstring prefix = WithoutTrailingBackslash(*fullOuter) + L"\\";
  return path.size() >= prefix.size() && base::EqualsIgnoreCase(path.substr(0, prefix.size()), prefix);
}

bool IsDotEntry(const WIN32_FIND_DATAW& entry) {
  const std::wstring_view name = entry.cFileName;
  return name == L"." || name == L"..";
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }

// Calls `visit` for every entry of `folder` except "." and "..". False when
// the folder cannot be listed; an empty drive root lists fine.
template <typename Visit>
bool ForEachEntry(const std::wstring& folder, Visit visit) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!IsDotEntry(entry)) visit(entry);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return true;
}

void CreateDirectoryTraced(const std::wstring& folder) {
  TraceText(L"##### Create Directory = ");
  TraceText(folder.c_str());
  TraceText(L"\n");
  if (!CreateDirectoryW(folder.c_str(), nullptr)) TraceFailure(L"Create Directory FAIL!");
}

}  // namespace

int CopyFolderTree(LPCWSTR sourceFolder, LPCWSTR targetFolder) {
  if (!sourceFolder || !targetFolder) return 0;
  const std::wstring source = WithoutTrailingBackslash(sourceFolder);
  const std::wstring target = WithoutTrailingBackslash(targetFolder);
  const std::optional<std::wstring> sourceName = LastName(source);
  const std::optional<std::wstring> targetName = LastName(target);
  if (!sourceName || !targetName) return 0;

  const std::wstring destination =
      base::EqualsIgnoreCase(*sourceName, *targetName) ? target : target + L"\\" + *sourceName;
  // A copy into the source itself would go on copying its own copy.
  if (IsSameOrInside(destination, source)) return 0;
  CreateDirectoryTraced(destination);
  const bool listed = ForEachEntry(source, [&](const WIN32_FIND_DATAW& entry) {
    const std::wstring from = source + L"\\" + entry.cFileName;
    const std::wstring to = destination + L"\\" + entry.cFileName;
    if (IsFolder(entry)) {
      CreateDirectoryTraced(to);
      SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
      CopyFolderTree(from.c_str(), to.c_str());
    } else {
      CopyFileW(from.c_str(), to.c_str(), FALSE);
      SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  });
  return listed ? 1 : 0;
}

int DeleteFolderTree(LPCWSTR path) {
  // A missing path has nothing to delete; listing it as a folder would turn
  // "" into the root of the drive.
  const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path);
    return 1;
  }
  const std::wstring folder = WithoutTrailingBackslash(path);
  ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
    const std::wstring child = folder + L"\\" + entry.cFileName;
    if (IsFolder(entry)) {
      DeleteFolderTree(child.c_str());
    } else {
      DeleteFileW(child.c_str());
    }
  });
  RemoveDirectoryW(path);
  return 1;
}

int FirstFileInFolder(LPCWSTR folder, std::wstring* name) {
  if (!folder || !name) return 0;
  std::optional<std::wstring> first;
  ForEachEntry(WithoutTrailingBackslash(folder), [&](const WIN32_FIND_DATAW& entry) {
    if (!first && !IsFolder(entry) && entry.cFileName[0] != L'.') first = entry.cFileName;
  });
  if (!first) return 0;
  *name = *first;
  return 1;
}

std::vector<std::wstring> SubfolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
      names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}
