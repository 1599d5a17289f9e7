// Kernel objects kvmachined keeps for the machine: handles, waits, named
// mutexes and events, and sleeping through the machine clock.
//
// Handles are per process (one daemon connection each) and die with it.
// Names live in the session namespace; "Local\" is the same namespace and
// "Global\" a separate one. A named object lives while any process holds a
// handle to it. A mutex whose owner ends (or closes its last handle) is
// released; the next waiter gets WAIT_ABANDONED as on Windows.
#pragma once

#include "platform/win_types.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Access rights of OpenMutexW; every right is granted here.
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// Waits `milliseconds` of machine time (INFINITE: no limit) for a process to
// end, a mutex to be free (it is then owned by the caller's process) or an
// event to be set (an auto-reset event is reset by the wait). WAIT_FAILED
// with ERROR_INVALID_HANDLE for a handle that is not ours.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

// A named mutex that exists already is opened (last-error
// ERROR_ALREADY_EXISTS, initial ownership ignored); a name that belongs to
// another kind of object gives nullptr with ERROR_INVALID_HANDLE.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// nullptr with ERROR_FILE_NOT_FOUND when no such mutex exists.
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Sleeps `milliseconds` of machine time (machine.ini TimeScale).
void Sleep(DWORD milliseconds);

namespace platform {

// The machine's time scale (1.0 without a machine).
double MachineTimeScale();

}  // namespace platform
