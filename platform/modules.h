// Modules: handles of the system modules every process has loaded, the
// exports a program may look up in them, libraries loaded by name, the
// system's message texts, file version records and the resources embedded in
// our executables.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Libraries. LoadLibraryW finds a library as Windows does for a bare name:
// the program's own folder (from its image path), the system folder (which a
// 32-bit process on a 64-bit machine sees as SysWOW64), the 16-bit system
// folder "System", the Windows folder, the current folder, then the folders of
// PATH. A name with a folder part is taken as that path only. A name without
// an extension gets ".dll"; a trailing dot means none. Our libraries are ELF
// shared objects under their Windows names. Loading one that is loaded already
// counts it once more; FreeLibrary unloads it at the last release.
// nullptr with last-error:
//   ERROR_MOD_NOT_FOUND      found in none of the folders
//   ERROR_BAD_EXE_FORMAT     found, but not a library that can be loaded
//   ERROR_INVALID_PARAMETER  a null or empty name
// GetProcAddress (above) also looks up a loaded library's exports by their
// exact names.
HMODULE LoadLibraryW(LPCWSTR fileName);
// FALSE with ERROR_INVALID_HANDLE for a handle LoadLibraryW did not give (or
// one released already).
BOOL FreeLibrary(HMODULE module);

// The system's message texts, as FormatMessageW gives them for
// FORMAT_MESSAGE_FROM_SYSTEM: the English text of a Win32 error code, ending
// in "\r\n", for language 0, LANG_NEUTRAL/SUBLANG_DEFAULT or English (US).
// Supported: FROM_SYSTEM with IGNORE_INSERTS (a text's "%1" stays as it is),
// optionally ALLOCATE_BUFFER (then `buffer` is really an LPWSTR* that
// receives a LocalAlloc'ed text, freed with LocalFree). Returns the length
// without NUL, or 0 with last-error:
//   ERROR_MR_MID_NOT_FOUND          a code without a text
//   ERROR_RESOURCE_LANG_NOT_FOUND   another language
//   ERROR_INSUFFICIENT_BUFFER       `size` characters do not hold text and NUL
//   ERROR_INVALID_PARAMETER         other sources, or inserts wanted
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD LANG_NEUTRAL = 0x00;
constexpr DWORD LANG_ENGLISH = 0x09;
constexpr DWORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD SUBLANG_ENGLISH_US = 0x01;
constexpr DWORD MAKELANGID(DWORD primary, DWORD sub) { return (sub << 10) | primary; }
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments);

// Local memory, as FormatMessageW's allocated texts need it.
using HLOCAL = void*;
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
// nullptr with ERROR_NOT_ENOUGH_MEMORY when it cannot be had.
HLOCAL LocalAlloc(UINT flags, size_t bytes);
// nullptr when freed (a null handle too).
HLOCAL LocalFree(HLOCAL memory);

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

// Resources. Our executables carry them in ELF sections added at build time
// by kv_embed_resource (cmake/resources.cmake): ".kv_res.<TYPE>.<ID>" holds
// one resource's bytes and ".kv_res.<TYPE>" lists the IDs of its type as
// NUL-terminated decimal text. The build thus carries string types (letters,
// digits and '_', not starting with a digit) with numeric names only.
//
// A type or name is either an id made with MAKEINTRESOURCEW (IS_INTRESOURCE
// tells) or a string; "#107" stands for id 107 and strings compare ignoring
// case, as on Windows.
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;

inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCWSTR resource) { return (reinterpret_cast<uintptr_t>(resource) >> 16) == 0; }

// Finds a resource of the running program's own image (`module` nullptr; the
// image is the file the process runs, whatever name it was started under).
// nullptr with last-error:
//   ERROR_RESOURCE_TYPE_NOT_FOUND  no resource of that type
//   ERROR_RESOURCE_NAME_NOT_FOUND  the type exists, that name does not
//   ERROR_RESOURCE_DATA_NOT_FOUND  `module` is not nullptr: only the program's
//                                  own image carries resources here
//   ERROR_INVALID_PARAMETER        a "#" string that is not a number up to 65535
//   ERROR_BAD_EXE_FORMAT           the image is damaged
// The bytes are read once and kept for the life of the process, so every
// handle and pointer below stays valid until it ends.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data handle; LockResource gives the bytes (nullptr for a
// null handle). A handle FindResourceW did not give: nullptr (LoadResource)
// or 0 (SizeofResource) with ERROR_INVALID_HANDLE. `module` is not consulted.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform {

// Reads a resource of another of our executables, e.g. a payload written to
// disk. `file` is a Windows path (or "\\?\unix\<host path>"). False with
// last-error as FindResourceW, or the file's own error (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED; ERROR_BAD_EXE_FORMAT when it is
// not an ELF file).
bool ReadFileResource(std::wstring_view file, LPCWSTR name, LPCWSTR type, std::string* bytes);

}  // namespace platform
