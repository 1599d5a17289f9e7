/*
 * Starts, queries and ends processes by asking the daemon, whose reply to a start holds a number
 * that becomes the process handle. Before a start is requested, the program image and the working
 * folder are resolved to host paths and checked here, so a bad one fails without a request being
 * sent. The request then carries those paths, the arguments, this process's environment and its
 * standard streams. Later calls name the process by its handle, and failures come back as FALSE
 * with the reason in the last error.
 */
#include "platform/processes.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/process.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

namespace platform {
namespace {

// The program as Windows looks for it: a name from the command line without
// an extension gets ".exe"; relative names are taken from the current folder.
std::wstring ProgramPath(const ProcessLaunch& launch, const std::vector<std::wstring>& args) {
  // An explicit application name is used as it stands; the ".exe" rule applies to the command
  // line's first word alone.
  if (!launch.applicationName.empty()) return launch.applicationName;
  std::wstring program = args.empty() ? std::wstring() : args[0];
  // The dot is sought from the last slash on, so one in a folder name does not count: C:\v1.2\tool
  // becomes C:\v1.2\tool.exe, while tool.bin stays unchanged.
  const size_t lastSlash = program.find_last_of(L"\\/");
  if (program.find(L'.', lastSlash == std::wstring::npos ? 0 : lastSlash) == std::wstring::npos)
    program += L".exe";
  return program;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// Returns a Windows error code, ERROR_SUCCESS when the host file can be run. It may change the
// file on disk, since it adds execute permission where that is lacking.
DWORD PrepareExecutableImage(const fs::path& host) {
  std::error_code ec;
  if (fs::is_directory(host, ec)) return ERROR_ACCESS_DENIED;
  if (!fs::is_regular_file(host, ec)) return ERROR_FILE_NOT_FOUND;
  std::ifstream in(host, std::ios::binary);
  char magic[4] = {};
  // The literal is split because \x7f would otherwise take the E as a further hex digit. A file
  // shorter than four bytes fails the read and gets the same error.
  if (!in.read(magic, 4) || std::string_view(magic, 4) != std::string_view("\x7f"
                                                                           "ELF",
                                                                           4))
    return ERROR_BAD_EXE_FORMAT;
  if (access(host.c_str(), X_OK) != 0) {
    const auto permissions = fs::status(host, ec).permissions();
    const auto readable =
        permissions & (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Execute where it may be read: each read bit shifted down to its execute bit.
    const auto executable = static_cast<fs::perms>(static_cast<unsigned>(readable) >> 2);
    // Mode 0640 has the read bits 0440, which shift to 0110, so the file ends up as 0750. Access
    // is tested again because the added bits need not apply to this user.
    fs::permissions(host, executable, fs::perm_options::add, ec);
    if (ec || access(host.c_str(), X_OK) != 0) return ERROR_BAD_EXE_FORMAT;
  }
  return ERROR_SUCCESS;
}

BOOL CreateProcessOnMachine(const ProcessLaunch& launch, PROCESS_INFORMATION* information) {
  if (!information || (launch.applicationName.empty() && launch.commandLine.empty()))
    return Fail(ERROR_INVALID_PARAMETER);
  const std::wstring commandLine =
      launch.commandLine.empty() ? JoinCommandLine({launch.applicationName}) : launch.commandLine;
  const std::vector<std::wstring> args = SplitCommandLine(commandLine);
  const auto imagePath = FullWindowsPath(ProgramPath(launch, args));
  if (!imagePath) return FALSE;  // last-error set by the path rules
  const auto hostImage = HostPath(*imagePath);
  if (!hostImage) return FALSE;
  if (DWORD error = PrepareExecutableImage(*hostImage)) return Fail(error);

  // hostFolder can hold a value only when folder does, which is what makes *folder valid in the
  // request below. A failure at any of these steps is reported as ERROR_DIRECTORY.
  const auto folder = FullWindowsPath(launch.currentFolder.empty() ? CurrentFolder() : launch.currentFolder);
  const auto hostFolder = folder ? HostPath(*folder) : std::nullopt;
  std::error_code ec;
  if (!hostFolder || !fs::is_directory(*hostFolder, ec)) return Fail(ERROR_DIRECTORY);

  Writer request;
  // The payload has no field names, so this order must match the CreateProcess entry in the
  // protocol.
  request.String(hostImage->string())
      .String(base::WideToUtf8(*imagePath))
      .String(base::WideToUtf8(commandLine))
      .String(base::WideToUtf8(*folder))
      .String(hostFolder->string())
      .U32(launch.elevated || ProcessIsElevated() ? 1 : 0);  // an elevated process's children are too
  // The program name is not counted: "app.exe a b" sends 2, then a and b. The size test keeps an
  // empty list from wrapping around below zero.
  request.U32(static_cast<uint32_t>(args.size() > 0 ? args.size() - 1 : 0));
  for (size_t i = 1; i < args.size(); ++i) request.String(base::WideToUtf8(args[i]));
  // The count precedes the strings in the payload, so the entries are gathered first.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  request.U32(static_cast<uint32_t>(environment.size()));
  for (const auto& entry : environment) request.String(entry);

  const int stdio[3] = {0, 1, 2};
  const auto reply = daemon::Call(Request::CreateProcess, request, stdio, 3);
  if (reply.status != ERROR_SUCCESS) return Fail(reply.status);
  Reader reader(reply.payload);
  const uint32_t handle = reader.U32();
  const uint32_t pid = reader.U32();
  information->hProcess = daemon::ToHandle(handle);
  // The reply describes no thread, so the caller gets a null thread handle and thread id 0.
  information->hThread = nullptr;
  information->dwProcessId = pid;
  information->dwThreadId = 0;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

bool ProcessIsElevated() {
  const char* flag = std::getenv("KV_ELEVATED");
  return flag && std::string(flag) == "1";
}

}  // namespace platform

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation) {
  constexpr DWORD kPriorityClasses = NORMAL_PRIORITY_CLASS | IDLE_PRIORITY_CLASS | HIGH_PRIORITY_CLASS |
                                     REALTIME_PRIORITY_CLASS | BELOW_NORMAL_PRIORITY_CLASS |
                                     ABOVE_NORMAL_PRIORITY_CLASS;
  // Priority classes are accepted but not passed on. Any other flag is refused, as is an
  // environment block, because the child is given this process's own environment.
  if ((creationFlags & ~kPriorityClasses) != 0 || environment) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::ProcessLaunch launch;
  // Null strings become empty ones, and the call below refuses a launch where both name and
  // command line are empty.
  launch.applicationName = applicationName ? applicationName : L"";
  launch.commandLine = commandLine ? commandLine : L"";
  launch.currentFolder = currentDirectory ? currentDirectory : L"";
  return platform::CreateProcessOnMachine(launch, processInformation);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  Writer request;
  request.U32(platform::daemon::FromHandle(process));
  const auto reply = platform::daemon::Call(Request::GetExitCode, request);
  // A null exitCode takes precedence over whatever error the daemon returned.
  if (reply.status != ERROR_SUCCESS || !exitCode) {
    SetLastError(exitCode ? reply.status : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exitCode = Reader(reply.payload).U32();
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  Writer request;
  request.U32(platform::daemon::FromHandle(process)).U32(exitCode);
  const auto reply = platform::daemon::Call(Request::Terminate, request);
  // Set on success too, which clears an earlier error.
  SetLastError(reply.status);
  return reply.status == ERROR_SUCCESS;
}
