// ShellExecuteExW: programs run through the machine; other files open with
// the program Windows associates with their type, web addresses in the
// default browser.
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/shell/web_address.h"

namespace {

// The hInstApp value ShellExecute reports for a failure.
int InstanceCodeOf(DWORD error) {
  if (error == ERROR_NO_ASSOCIATION) return SE_ERR_NOASSOC;
  if (error == ERROR_BAD_EXE_FORMAT) return ERROR_BAD_FORMAT;  // as Windows reports it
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

bool EndsWith(std::wstring_view path, std::wstring_view extension) {
  return path.size() >= extension.size() &&
         base::EqualsIgnoreCase(path.substr(path.size() - extension.size()), extension);
}

// The "open" commands of the file types a fresh Windows knows, "%1" standing
// for the file.
struct Association {
  const wchar_t* extension;
  const wchar_t* command;
};
constexpr Association kAssociations[] = {
    {L".msu", L"\"%SystemRoot%\\System32\\wusa.exe\" \"%1\""},
};

// The command line that opens `file`; nullopt when its type has none.
std::optional<std::wstring> OpenCommand(const std::wstring& file) {
  for (const Association& association : kAssociations) {
    if (!EndsWith(file, association.extension)) continue;
    wchar_t expanded[1024];
    const DWORD length = ExpandEnvironmentStringsW(association.command, expanded, std::size(expanded));
    if (length == 0 || length > std::size(expanded)) return std::nullopt;
    std::wstring command = expanded;
    command.replace(command.find(L"%1"), 2, file);
    return command;
  }
  return std::nullopt;
}

// `process` is the started program's handle, nullptr when none was started.
BOOL Succeed(SHELLEXECUTEINFOW* info, HANDLE process) {
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
  if (process && (info->fMask & SEE_MASK_NOCLOSEPROCESS)) {
    info->hProcess = process;
  } else {
    if (process) CloseHandle(process);
    info->hProcess = nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

bool IsOpenVerb(std::wstring_view verb) { return verb.empty() || base::EqualsIgnoreCase(verb, L"open"); }

BOOL OpenWebAddress(SHELLEXECUTEINFOW* info) {
  if (!IsOpenVerb(info->lpVerb ? info->lpVerb : L"")) return Fail(info, ERROR_NO_ASSOCIATION);
  if (const DWORD error = platform::OpenInDefaultBrowser(info->lpFile)) return Fail(info, error);
  return Succeed(info, nullptr);
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile) return Fail(info, ERROR_INVALID_PARAMETER);
  if (platform::IsWebAddress(info->lpFile)) return OpenWebAddress(info);
  const std::optional<std::wstring> file = FullFilePath(info->lpFile, info->lpDirectory);
  if (!file) return Fail(info, GetLastError());
  const DWORD attributes = GetFileAttributesW(file->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(info, GetLastError());

  const std::wstring_view verb = info->lpVerb ? info->lpVerb : L"";
  const bool runAs = base::EqualsIgnoreCase(verb, L"runas");
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !(IsOpenVerb(verb) || runAs))
    return Fail(info, ERROR_NO_ASSOCIATION);

  platform::ProcessLaunch launch;
  if (EndsWith(*file, L".exe")) {
    launch.applicationName = *file;
    launch.commandLine = L"\"" + *file + L"\"";
    if (info->lpParameters && *info->lpParameters)
      launch.commandLine += L" " + std::wstring(info->lpParameters);
  } else if (const auto command = OpenCommand(*file)) {
    launch.commandLine = *command;
  } else {
    return Fail(info, ERROR_NO_ASSOCIATION);
  }
  if (info->lpDirectory) launch.currentFolder = info->lpDirectory;
  launch.elevated = runAs;
  PROCESS_INFORMATION process{};
  if (!platform::CreateProcessOnMachine(launch, &process)) return Fail(info, GetLastError());
  return Succeed(info, process.hProcess);
}
