// The running process as Windows sees it: its bitness, its image path and
// command line, and its current folder. (Process creation comes with the
// machine daemon.)
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform {

// 32 or 64. Our executables carry their bitness (kv_windows_program); the
// package's programs are 32-bit, host tools run at the machine's native width.
// On a 32-bit machine every process is 32-bit.
int ProcessBits();
// True for a 32-bit process on a 64-bit machine (WOW64).
bool ProcessRunsUnderWow64();
// Tests pretend to be a program of the given width; 0 restores the image's own.
void SetProcessBitsForTesting(int bits);

// The process's Windows image path, e.g. C:\Program Files (x86)\KVN\kvpanel.exe.
// Taken from KV_IMAGE_PATH when the machine started the process; otherwise
// the host path of the executable.
std::wstring ProcessImagePath();
void SetProcessImagePath(const std::wstring& path);

// The pseudo handle GetCurrentProcess() returns, as on Windows: (HANDLE)-1.
HANDLE CurrentProcessHandle();

// The current folder as a full Windows path ending in a backslash. Starts as
// KV_CWD when the machine started the process, otherwise C:\.
std::wstring CurrentFolder();
// Sets it without checking; SetCurrentDirectoryW checks that the folder exists.
void SetCurrentFolder(const std::wstring& folder);

}  // namespace platform

// Windows API surface.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);  // lives with the files area, which can check the folder
DWORD GetModuleFileNameW(HANDLE module, LPWSTR buffer, DWORD size);
HANDLE GetCurrentProcess();
// The full command line the process was started with (KV_COMMAND_LINE when
// the machine started it; otherwise the image path and the host arguments,
// quoted). Lives with the daemon area, which owns the command-line rules.
LPWSTR GetCommandLineW();
