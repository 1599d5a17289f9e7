// The process environment of a Windows program on the machine: variables,
// the OS version record, WOW64, screen size and DPI.
#pragma once

#include <string>

#include "platform/win_types.h"

// Version record of RtlGetVersion (OSVERSIONINFOEXW; its size field is 284 on Windows).
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
// The size a Windows caller puts into dwOSVersionInfoSize.
constexpr DWORD kOsVersionInfoExWSize = 284;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

// ntdll!RtlGetVersion: the real version, whatever a manifest says. Accepts
// the size of OSVERSIONINFOW (276) or OSVERSIONINFOEXW (284).
NTSTATUS RtlGetVersion(OSVERSIONINFOEXW* info);

// kernel32!IsWow64Process for the current process (the handle of
// GetCurrentProcess()); FALSE with ERROR_INVALID_HANDLE for any other.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);

// kernel32!GetNativeSystemInfo: the machine's processor architecture
// (AMD64 on 64-bit machines, INTEL otherwise), page size, processor count.
constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  void* lpMinimumApplicationAddress;
  void* lpMaximumApplicationAddress;
  uintptr_t dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
void GetNativeSystemInfo(SYSTEM_INFO* info);

// Variables: the machine's Windows environment (APPDATA, USERPROFILE,
// ProgramFiles, SystemRoot, windir, TEMP, …) plus what this process set.
// Names are case-insensitive. Returns the length without NUL; when the buffer
// is too small, the size needed including the NUL; 0 with
// ERROR_ENVVAR_NOT_FOUND when missing.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);  // NULL value deletes
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

// Screen metrics of the machine's display.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

namespace platform {
// Convenience forms for C++ callers.
std::wstring EnvironmentVariable(const std::wstring& name);  // empty when missing
int ScreenDpi();
}  // namespace platform
