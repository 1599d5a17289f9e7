#include "panel/profile/profile_paths.h"

#include "panel/look/skin_folders.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace panel {

std::wstring DefaultProfilePath(const std::wstring& installFolderName) {
  return PerUserFilePath(installFolderName, L"DefaultProfile.ini");
}

std::wstring LastProfilePath(const std::wstring& installFolderName) {
  return PerUserFilePath(installFolderName, L"LastProfile.ini");
}

// A longer value than the 256-character buffer counts as absent.
std::wstring UserProfileFolder(const std::wstring& installFolderName) {
  constexpr DWORD kBufferChars = 256;
  WCHAR home[kBufferChars] = L"";
  if (GetEnvironmentVariableW(L"USERPROFILE", home, kBufferChars) >= kBufferChars) home[0] = L'\0';
  return std::wstring(home) + L"\\" + installFolderName;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void CreateFolder(const std::wstring& folder) { CreateDirectoryW(folder.c_str(), nullptr); }

}  // namespace panel
