#include "platform/power.h"

#include <atomic>
#include <cwctype>
#include <string_view>

#include "platform/daemon/client.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/processes.h"

namespace {

// The token handle: GetCurrentProcessToken()'s pseudo handle.
const HANDLE kProcessToken = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
constexpr DWORD kShutdownLuid = 19;  // SE_SHUTDOWN_PRIVILEGE

// Whether this process has enabled its shutdown privilege.
std::atomic<bool> shutdownEnabled{false};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

bool IsShutdown(const LUID& luid) { return luid.LowPart == kShutdownLuid && luid.HighPart == 0; }

}  // namespace

BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
  if (process != GetCurrentProcess()) return Fail(ERROR_INVALID_HANDLE);
  if (!token) return Fail(ERROR_NOACCESS);
  *token = kProcessToken;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid) {
  if (systemName && *systemName) return Fail(ERROR_INVALID_PARAMETER);  // no remote machines
  if (!name || !luid) return Fail(ERROR_NOACCESS);
  if (!SameName(name, SE_SHUTDOWN_NAME)) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  *luid = {kShutdownLuid, 0};
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAllPrivileges, PTOKEN_PRIVILEGES newState,
                           DWORD bufferLength, PTOKEN_PRIVILEGES previousState, PDWORD returnLength) {
  if (token != kProcessToken) return Fail(ERROR_INVALID_HANDLE);
  if (!disableAllPrivileges && !newState) return Fail(ERROR_INVALID_PARAMETER);
  const bool held = platform::ProcessIsElevated();
  const bool wasEnabled = shutdownEnabled;
  // The previous state lists the privileges this call changes.
  bool changes = false;
  bool allAssigned = true;
  bool enable = wasEnabled;
  if (disableAllPrivileges) {
    changes = wasEnabled;
    enable = false;
  } else {
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& entry = newState->Privileges[i];
      if (!IsShutdown(entry.Luid) || !held) {
        allAssigned = false;
        continue;
      }
      enable = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      changes = enable != wasEnabled;
    }
  }
  if (previousState) {
    const DWORD needed = sizeof(DWORD) + (changes ? sizeof(LUID_AND_ATTRIBUTES) : 0);
    if (returnLength) *returnLength = needed;
    if (bufferLength < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    previousState->PrivilegeCount = changes ? 1 : 0;
    if (changes) previousState->Privileges[0] = {{kShutdownLuid, 0}, wasEnabled ? SE_PRIVILEGE_ENABLED : 0};
  }
  shutdownEnabled = enable;
  SetLastError(allAssigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
  if ((flags & ~(EWX_FORCE | EWX_FORCEIFHUNG)) != EWX_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  if (!shutdownEnabled) return Fail(ERROR_PRIVILEGE_NOT_HELD);
  uint32_t restart = platform::daemon::kRestartAnswerAtOnce;
  if (flags & EWX_FORCE) restart |= platform::daemon::kRestartForced;
  const DWORD error =
      platform::daemon::Call(platform::daemon::Request::Restart, platform::daemon::Writer().U32(restart))
          .status;
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

namespace platform {

DWORD RestartMachine() { return daemon::Call(daemon::Request::Restart, daemon::Writer().U32(0)).status; }

DWORD ShutDownMachine() { return daemon::Call(daemon::Request::ShutDown, daemon::Writer()).status; }

}  // namespace platform
