#include "common/shortcuts.h"

#include <initializer_list>
#include <vector>

#include "common/trace.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/shell.h"

namespace {

// One path component that stays where it is put: "..", "." and names that
// Windows trims to nothing would climb or vanish, separators would descend.
bool IsSingleName(const std::wstring& name) {
  if (name.empty() || name.find_first_of(L"\\/") != std::wstring::npos) return false;
  return name.find_first_not_of(L". ") != std::wstring::npos;
}

bool IsOptionalName(const std::wstring& name) { return name.empty() || IsSingleName(name); }

void AppendName(std::wstring& path, const std::wstring& name) {
  if (!name.empty()) path += L'\\' + name;
}

bool NamesAcceptable(const wchar_t* operation, const std::wstring& folder, const std::wstring& name,
                     const std::wstring& parentFolder) {
  if (IsOptionalName(folder) && IsSingleName(name) && IsOptionalName(parentFolder)) return true;
  Trace(L"***** %s, refused name: '%s' '%s' '%s' *****\n", operation, parentFolder.c_str(), folder.c_str(),
        name.c_str());
  return false;
}

// The special folder, or empty when it cannot be had. Creating shortcuts
// creates the folder; deleting them does not.
std::wstring SpecialFolder(int csidl, bool create) {
  WCHAR path[MAX_PATH];
  if (!SHGetSpecialFolderPathW(nullptr, path, csidl, create ? TRUE : FALSE)) return L"";
  return path;
}

// Saves a link to `targetPath` as <special folder>\<levels...>\<name>.lnk;
// each level is created when missing, empty ones are left out.
void SaveShortcut(const wchar_t* operation, const std::wstring& targetPath, int csidl,
                  std::initializer_list<const std::wstring*> levels, const std::wstring& name) {
  platform::ShellLink link;
  const HRESULT pathResult = link.SetPath(targetPath);
  if (pathResult != S_OK) {
    Trace(L"***** %s, SetPath = 0x%.8X *****\n", operation, static_cast<unsigned>(pathResult));
    return;
  }
  std::wstring path = SpecialFolder(csidl, true);
  if (path.empty()) {
    Trace(L"***** %s, no special folder 0x%.2X *****\n", operation, static_cast<unsigned>(csidl));
    return;
  }
  std::vector<std::wstring> folders;
  for (const std::wstring* level : levels) {
    if (level->empty()) continue;
    AppendName(path, *level);
    folders.push_back(path);
  }
  AppendName(path, name + L".lnk");
  if (path.size() >= MAX_PATH) {
    Trace(L"***** %s, path too long *****\n", operation);
    return;
  }
  // A folder that exists already is fine.
  for (const std::wstring& folder : folders) CreateDirectoryW(folder.c_str(), nullptr);
  const HRESULT saveResult = link.Save(path);
  if (saveResult != S_OK) {
    Trace(L"***** %s, Save = 0x%.8X *****\n", operation, static_cast<unsigned>(saveResult));
    TraceText((path + L'\n').c_str());
  }
}

// Deletes a shortcut; one that is not there is no failure.
void DeleteShortcutFile(const wchar_t* operation, const std::wstring& path) {
  if (path.size() >= MAX_PATH) {
    Trace(L"***** %s, path too long *****\n", operation);
    return;
  }
  if (DeleteFileW(path.c_str())) return;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  Trace(L"***** %s, DeleteFile error = %u *****\n", operation, static_cast<unsigned>(error));
  TraceText((path + L'\n').c_str());
}

}  // namespace

void CreateProgramsShortcut(const std::wstring& folder, const std::wstring& targetPath,
                            const std::wstring& name, const std::wstring& parentFolder) {
  if (!NamesAcceptable(L"CreateProgramsShortcut", folder, name, parentFolder)) return;
  SaveShortcut(L"CreateProgramsShortcut", targetPath, CSIDL_COMMON_PROGRAMS, {&parentFolder, &folder}, name);
}

void CreateManualShortcut(const std::wstring& folder, const std::wstring& targetPath,
                          const std::wstring& name) {
  if (!NamesAcceptable(L"CreateManualShortcut", folder, name, L"")) return;
  SaveShortcut(L"CreateManualShortcut", targetPath, CSIDL_COMMON_PROGRAMS, {&folder}, name);
}

void CreateDesktopShortcut(const std::wstring& targetPath, const std::wstring& name) {
  if (!NamesAcceptable(L"CreateDesktopShortcut", L"", name, L"")) return;
  SaveShortcut(L"CreateDesktopShortcut", targetPath, CSIDL_DESKTOPDIRECTORY, {}, name);
}

void DeleteProgramsShortcut(const std::wstring& folder, const std::wstring& fileName,
                            const std::wstring& parentFolder) {
  if (!NamesAcceptable(L"DeleteProgramsShortcut", folder, fileName, parentFolder)) return;
  std::wstring holder = SpecialFolder(CSIDL_COMMON_PROGRAMS, false);
  if (holder.empty()) return;  // no Programs folder, so no shortcut either
  AppendName(holder, parentFolder);
  AppendName(holder, folder);
  DeleteShortcutFile(L"DeleteProgramsShortcut", holder + L'\\' + fileName);
  // Only the shortcut folder itself goes, and only once it is empty.
  if (!folder.empty()) RemoveDirectoryW(holder.c_str());
}

void DeleteDesktopShortcut(const std::wstring& fileName) {
  if (!NamesAcceptable(L"DeleteDesktopShortcut", L"", fileName, L"")) return;
  const std::wstring desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY, false);
  if (desktop.empty()) return;
  DeleteShortcutFile(L"DeleteDesktopShortcut", desktop + L'\\' + fileName);
}
