// ShellExecuteExW: programs run through the machine; other file types have
// no association yet.
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/processes.h"
#include "platform/shell.h"

namespace {

// The hInstApp value ShellExecute reports for a failure.
int InstanceCodeOf(DWORD error) {
  if (error == ERROR_NO_ASSOCIATION) return SE_ERR_NOASSOC;
  if (error == ERROR_BAD_EXE_FORMAT) return 11;  // ERROR_BAD_FORMAT, as Windows reports it
  return error < 32 ? static_cast<int>(error) : 0;
}

BOOL Fail(SHELLEXECUTEINFOW* info, DWORD error) {
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(InstanceCodeOf(error)));
  info->hProcess = nullptr;
  SetLastError(error);
  return FALSE;
}

bool IsAbsolute(std::wstring_view path) {
  const bool driveRooted = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  return driveRooted || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// The file's full path: relative names are looked for in `directory` when
// one is given, else in the current folder.
std::optional<std::wstring> FullFilePath(std::wstring_view file, LPCWSTR directory) {
  std::wstring path(file);
  if (directory && *directory && !IsAbsolute(file)) path = std::wstring(directory) + L"\\" + path;
  return platform::FullWindowsPath(path);
}

bool EndsWithExe(std::wstring_view path) {
  return path.size() >= 4 && base::EqualsIgnoreCase(path.substr(path.size() - 4), L".exe");
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile) return Fail(info, ERROR_INVALID_PARAMETER);
  const std::optional<std::wstring> file = FullFilePath(info->lpFile, info->lpDirectory);
  if (!file) return Fail(info, GetLastError());
  const DWORD attributes = GetFileAttributesW(file->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(info, GetLastError());

  const std::wstring_view verb = info->lpVerb ? info->lpVerb : L"";
  const bool runAs = base::EqualsIgnoreCase(verb, L"runas");
  const bool open = verb.empty() || base::EqualsIgnoreCase(verb, L"open");
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !EndsWithExe(*file) || !(open || runAs)) {
    return Fail(info, ERROR_NO_ASSOCIATION);
  }

  platform::ProcessLaunch launch;
  launch.applicationName = *file;
  launch.commandLine = L"\"" + *file + L"\"";
  if (info->lpParameters && *info->lpParameters)
    launch.commandLine += L" " + std::wstring(info->lpParameters);
  if (info->lpDirectory) launch.currentFolder = info->lpDirectory;
  launch.elevated = runAs;
  PROCESS_INFORMATION process{};
  if (!platform::CreateProcessOnMachine(launch, &process)) return Fail(info, GetLastError());

  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
    info->hProcess = process.hProcess;
  } else {
    CloseHandle(process.hProcess);
    info->hProcess = nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
