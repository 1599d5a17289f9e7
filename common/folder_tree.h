// Whole folders: copying a package folder into the install folder, deleting
// an installed folder, finding the first file of a folder and listing its
// sub-folders.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

// Copies the folder `sourceFolder` with all its files and sub-folders. When
// the last folder names of source and target differ (ignoring case, as
// Windows names compare), the copy goes into target\<source's last name>; when
// they are equal, straight into the target. One trailing backslash of either
// path is ignored. Each folder created is traced ("##### Create Directory = ",
// the path, "\n"; then "***** Create Directory FAIL! *****" when it could not
// be created, e.g. because it exists); copies overwrite and every copied file
// and sub-folder gets the normal attribute. Failures of single files do not
// stop the copy.
//   1  done
//   0  a path has no backslash, the copy would land in the source folder
//      itself or inside it (nothing is created), or the source folder cannot
//      be listed
int CopyFolderTree(LPCWSTR sourceFolder, LPCWSTR targetFolder);

// Deletes a folder with its files and sub-folders, or a file. Entries that
// cannot be deleted (read-only files, files in use) stay, and so do the
// folders holding them; a missing, empty or null path deletes nothing.
// Always 1.
int DeleteFolderTree(LPCWSTR path);

// 1 and the name of the first entry of `folder` (with or without a trailing
// backslash) that is not a folder and does not begin with a dot, in the order
// the file system lists them; 0 when there is none or the folder cannot be
// listed.
int FirstFileInFolder(LPCWSTR folder, std::wstring* name);

// The names of the sub-folders of `folder` (which ends in a backslash), in
// the order the file system lists them: by upcased name, so alphabetically;
// empty when the folder cannot be listed.
std::vector<std::wstring> SubfolderNames(const std::wstring& folder);
