// Modules: handles of the system modules every process has loaded, the
// exports a program may look up in them, and file version records.
#pragma once

#include "platform/win_types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using LPCVOID = const void*;
using PUINT = UINT*;

// The system modules loaded in every process: "kernel32" and "ntdll", matched
// ignoring case, with or without ".dll". Any other name: nullptr with
// ERROR_MOD_NOT_FOUND. A null name, which names the program's own image on
// Windows, is not served here and fails the same way.
HMODULE GetModuleHandleW(LPCWSTR moduleName);

// An export of a system module. Exports exist from the Windows version that
// introduced them on, judged by the machine's version:
//   ntdll    RtlGetVersion                    5.0 and later
//   kernel32 IsWow64Process                   5.1 SP2, 5.2 SP1, 6.0 and later
//   kernel32 Wow64DisableWow64FsRedirection,
//            Wow64RevertWow64FsRedirection    64-bit: 5.2 SP1 and 6.0 and later;
//                                             32-bit: 6.0 and later
// Names are case-sensitive. A missing export, or a lookup by ordinal (a
// `procName` below 0x10000): nullptr with ERROR_PROC_NOT_FOUND. A handle that
// is not a module's: nullptr with ERROR_MOD_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const char* procName);

// The fixed part of a version record.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // VS_FFI_SIGNATURE in a valid record
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major << 16 | minor
  DWORD dwFileVersionLS;  // build << 16 | revision
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// File version records. Our executables carry a VS_VERSIONINFO block (UTF-16
// key "VS_VERSION_INFO", then the VS_FIXEDFILEINFO) in the ELF section
// ".kv_version". `file` is a Windows path (or "\\?\unix\<host path>").
//
// GetFileVersionInfoSizeW returns the size of the block (and sets *handle to
// 0), or 0 with last-error:
//   ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND  no such file or folder
//   ERROR_ACCESS_DENIED                          a folder, or unreadable
//   ERROR_BAD_EXE_FORMAT                         not an ELF file, or a damaged one
//   ERROR_RESOURCE_TYPE_NOT_FOUND                an ELF file without the record
//   ERROR_INVALID_DATA                           the section does not hold a whole block
//   ERROR_INVALID_PARAMETER                      a null or empty name
// Like Windows it does not judge the record's contents: callers check
// dwSignature themselves.
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
// Copies the block into `data`. A `length` shorter than the block copies what
// fits (the copy's own length field is cut to match, so VerQueryValueW stays
// inside it). Fails like GetFileVersionInfoSizeW; a null `data`:
// ERROR_INVALID_PARAMETER.
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD length, LPVOID data);
// Looks up a value in a block read by GetFileVersionInfoW. Only the root
// block, L"\\" (an empty path or any run of backslashes names it too), is
// kept in our records: it gives the VS_FIXEDFILEINFO and its length
// (wValueLength; TRUE with 0 when the block has no value). Any other path:
// FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND; a block whose value does not fit
// in it: FALSE with ERROR_INVALID_DATA.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
