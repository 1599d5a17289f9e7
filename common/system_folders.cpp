#include "common/system_folders.h"

#include "common/wow64.h"
#include "platform/files.h"

namespace {

std::wstring WithBackslash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  return folder;
}

}  // namespace

std::wstring ProgramFilesFolder() {
  WCHAR path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path);
  return WithBackslash(path);
}

std::wstring SystemX86Folder(bool wow64) {
  WCHAR path[MAX_PATH] = L"";
  SHGetSpecialFolderPathW(nullptr, path, wow64 ? CSIDL_SYSTEMX86 : CSIDL_SYSTEM, TRUE);
  return WithBackslash(path);
}

std::wstring NativeSystemFolder(bool wow64) {
  WCHAR path[MAX_PATH] = L"";
  PVOID redirection = nullptr;
  if (wow64) DisableWow64Redirection(&redirection);
  GetSystemDirectoryW(path, MAX_PATH);
  if (wow64) RevertWow64Redirection(redirection);
  return WithBackslash(path);
}
