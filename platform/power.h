// Power: the shutdown privilege and the restart of the machine. Only an
// elevated process holds SeShutdownPrivilege; like every privilege it starts
// disabled, and ExitWindowsEx restarts the machine only once the process has
// enabled it through its token. The restart itself is kvmachined's: the
// session ends as Windows ends it (every top-level window is asked
// WM_QUERYENDSESSION, then told WM_ENDSESSION; what has not ended within
// Windows' time-outs is killed), the services stop and the automatic ones
// start again, and the Run entries of HKLM run as at the user's logon.
#pragma once

#include "platform/win_types.h"

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
using PLUID = LUID*;

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};

struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];  // PrivilegeCount of them
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;
using PHANDLE = HANDLE*;
using PDWORD = DWORD*;

constexpr wchar_t SE_SHUTDOWN_NAME[] = L"SeShutdownPrivilege";
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;

constexpr UINT EWX_LOGOFF = 0x00000000;
constexpr UINT EWX_SHUTDOWN = 0x00000001;
constexpr UINT EWX_REBOOT = 0x00000002;
constexpr UINT EWX_FORCE = 0x00000004;
constexpr UINT EWX_POWEROFF = 0x00000008;
constexpr UINT EWX_FORCEIFHUNG = 0x00000010;

constexpr DWORD SHTDN_REASON_MAJOR_APPLICATION = 0x00040000;
constexpr DWORD SHTDN_REASON_MAJOR_SOFTWARE = 0x00030000;
constexpr DWORD SHTDN_REASON_MINOR_INSTALLATION = 0x00000002;
constexpr DWORD SHTDN_REASON_FLAG_PLANNED = 0x80000000;

// The calling process's token; `process` must be GetCurrentProcess(). The
// handle is the pseudo handle Windows' GetCurrentProcessToken() returns.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);

// The LUID of a privilege on the local machine (systemName null or empty);
// the machine knows SE_SHUTDOWN_NAME, any other name fails with
// ERROR_NO_SUCH_PRIVILEGE.
BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid);

// Enables or disables the listed privileges. TRUE even when some were not
// held, with last-error ERROR_NOT_ALL_ASSIGNED (so callers must look at it);
// ERROR_SUCCESS when all were.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAllPrivileges, PTOKEN_PRIVILEGES newState,
                           DWORD bufferLength, PTOKEN_PRIVILEGES previousState, PDWORD returnLength);

// EWX_REBOOT (with EWX_FORCE or EWX_FORCEIFHUNG) restarts the machine:
// ERROR_PRIVILEGE_NOT_HELD unless the shutdown privilege is enabled. As on
// Windows it returns TRUE once the restart has begun; the caller's windows
// then get the end of the session like every other, and a caller the machine
// started ends with it. Under EWX_FORCE the messages carry
// ENDSESSION_CRITICAL. A window answering FALSE does not stop a restart:
// nobody sits at the machine to cancel it. Log off, shut down and power off
// are not supported (ERROR_NOT_SUPPORTED): the machine has no powered-off
// state.
BOOL ExitWindowsEx(UINT flags, DWORD reason);

namespace platform {

// Restarts the machine without asking about privileges (`kvmachine reboot`);
// returns once done and the Run entries' programs have begun (connected to
// the machine, or ended): ERROR_SUCCESS or the error of reaching the daemon.
DWORD RestartMachine();

// Ends every program and service of the machine (`kvmachine shutdown`);
// returns once done. The machine keeps its files, registry and devices.
DWORD ShutDownMachine();

}  // namespace platform
