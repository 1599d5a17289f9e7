// Where the profiles lie: the default and the last profile in the user's
// application data, the user's own profiles in a folder of the user's home.
#pragma once

#include <string>

namespace panel {

std::wstring DefaultProfilePath(const std::wstring& installFolderName);
std::wstring LastProfilePath(const std::wstring& installFolderName);
// %USERPROFILE%\<installFolderName>, without a closing backslash.
std::wstring UserProfileFolder(const std::wstring& installFolderName);

// The folder of `path`: up to, not including, its last backslash (empty
// without one).
std::wstring FolderOf(const std::wstring& path);
// The folder made when it is missing (its parent must exist).
void CreateFolder(const std::wstring& folder);

}  // namespace panel
