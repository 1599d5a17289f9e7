// Shortcuts of the package: in the all-users Programs menu and on the
// current user's desktop. Each shortcut is a shell link that carries only
// its target path.
//
// Folder and file names come from AudioConfig.cfg; each must be a single
// name (no '\' or '/', not "." or ".."), so a configuration can never place
// or delete a file outside its shortcut folder. A folder or parent name may
// be empty: that level is left out. Paths of MAX_PATH characters or more are
// refused. Nothing is reported to the caller; failures leave a trace line.
#pragma once

#include <string>

// <all-users Programs>\[<parentFolder>\]<folder>\<name>.lnk; the parent and
// the folder are created when missing.
void CreateProgramsShortcut(const std::wstring& folder, const std::wstring& targetPath,
                            const std::wstring& name, const std::wstring& parentFolder);
// <all-users Programs>\<folder>\<name>.lnk, never below a parent folder.
void CreateManualShortcut(const std::wstring& folder, const std::wstring& targetPath,
                          const std::wstring& name);
// <the current user's desktop>\<name>.lnk.
void CreateDesktopShortcut(const std::wstring& targetPath, const std::wstring& name);

// Deletes <all-users Programs>\[<parentFolder>\]<folder>\<fileName> (the
// name includes ".lnk"), then removes <folder> if that left it empty. The
// parent folder is never removed, nor the Programs folder itself when
// `folder` is empty.
void DeleteProgramsShortcut(const std::wstring& folder, const std::wstring& fileName,
                            const std::wstring& parentFolder);
// Deletes <the current user's desktop>\<fileName>.
void DeleteDesktopShortcut(const std::wstring& fileName);
