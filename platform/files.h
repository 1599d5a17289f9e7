// Drive C: of the machine: Windows paths mapped onto the host folder
// drive_c/, file operations with Windows semantics, known folders and WOW64
// file-system redirection.
//
// Path rules (HostPath and every function below):
//  - "C:\..." lies under the machine's drive_c/; '/' works as a separator;
//    repeated separators collapse; "." and ".." are resolved lexically, and a
//    ".." above C:\ is refused with ERROR_ACCESS_DENIED.
//  - A path without a drive is relative to the process's current folder,
//    "\foo" to the root of the current drive.
//  - Each component matches an existing host entry ignoring case (Windows
//    upcasing); components that do not exist keep the caller's spelling, so
//    new files get the case the program asked for.
//  - Other drives, UNC and device paths: ERROR_PATH_NOT_FOUND. Names with
//    <>:"|?* or control characters: ERROR_INVALID_NAME.
//  - "\\?\unix\<host path>" names a host file directly (tools use it).
//  - A 32-bit process on a 64-bit machine sees <Windows>\System32 as
//    <Windows>\SysWOW64 (except the folders Windows exempts, such as
//    drivers\etc), unless the calling thread switched redirection off;
//    <Windows>\Sysnative then reaches the native System32 (Vista and later).
//
// SetCurrentDirectoryW (declared in platform/process.h) is implemented here:
// it needs an existing folder (ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND,
// ERROR_DIRECTORY for a file) and stores the normalised path.
//
// Attributes: read-only lives in the host mode bits (no write bits), hidden
// and system in the extended attribute user.DOSATTRIB. Regular files always
// report ARCHIVE. We run as root on the host, so read-only is enforced here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Attributes: INVALID_FILE_ATTRIBUTES with last-error when the path does not
// exist (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND for a missing folder).
DWORD GetFileAttributesW(LPCWSTR fileName);
// Applies READONLY, HIDDEN and SYSTEM; NORMAL (alone) clears them. Other bits
// are accepted and ignored.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

// Folders. CreateDirectoryW needs the parent (ERROR_PATH_NOT_FOUND) and fails
// with ERROR_ALREADY_EXISTS on an existing entry; the security attributes are
// ignored. RemoveDirectoryW: ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY on a file,
// ERROR_ACCESS_DENIED on a read-only folder.
BOOL CreateDirectoryW(LPCWSTR pathName, LPVOID securityAttributes);
BOOL RemoveDirectoryW(LPCWSTR pathName);

// DeleteFileW: ERROR_FILE_NOT_FOUND when missing, ERROR_ACCESS_DENIED for a
// read-only file, a folder, or the program file of a running process.
BOOL DeleteFileW(LPCWSTR fileName);

// CopyFileW: the copy keeps the source's attributes and write time. Fails with
// ERROR_FILE_EXISTS when `failIfExists` and the target exists, and with
// ERROR_ACCESS_DENIED onto a read-only file or a folder.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

// MoveFileExW renames a file or folder. Without MOVEFILE_REPLACE_EXISTING an
// existing target fails with ERROR_ALREADY_EXISTS; replacing a read-only file
// or a folder fails with ERROR_ACCESS_DENIED. Renaming to a different case of
// the same name is allowed. Moves between host file systems need
// MOVEFILE_COPY_ALLOWED (else ERROR_NOT_SAME_DEVICE). Other flags:
// ERROR_INVALID_PARAMETER.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);

// Listings. The pattern's last component may hold '*' and '?' ("*.*" matches
// every name); entries come in NTFS order (by upcased name), with "." and ".."
// first in a sub-folder (never at a drive root). No match:
// ERROR_FILE_NOT_FOUND; missing folder: ERROR_PATH_NOT_FOUND; end of the
// listing: ERROR_NO_MORE_FILES. Times are host times as FILETIME (UTC).
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW* findData);
BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW* findData);
BOOL FindClose(HANDLE findFile);

// Lexical full path, as Windows forms it: drive-qualified, '\' separators,
// "." and ".." resolved (".." stops at the root). Returns the length without
// NUL, or the size needed with NUL when the buffer is too small; `filePart`
// (optional) points at the last component in `buffer`, NULL when the path
// ends in a separator.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// Folder locations as the system reports them. Buffer rule: the length
// without NUL, or the size needed with NUL when `size` is too small.
// GetSystemDirectoryW gives the native System32 even to a 32-bit process on
// a 64-bit machine (redirection happens on access); GetSystemWow64DirectoryW
// gives SysWOW64, or 0 with ERROR_CALL_NOT_IMPLEMENTED on a 32-bit machine.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size);

// WOW64 file-system redirection for the calling thread. On a 64-bit process
// or a 32-bit machine both return FALSE with ERROR_INVALID_FUNCTION.
BOOL Wow64DisableWow64FsRedirection(PVOID* oldValue);
BOOL Wow64RevertWow64FsRedirection(PVOID oldValue);

// Shell special folders. `path` receives up to MAX_PATH characters.
// CSIDL_FLAG_CREATE creates a missing folder; without it a missing folder
// gives HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) (the path is still filled
// in). Unknown CSIDL values: E_INVALIDARG.
constexpr int CSIDL_DESKTOP = 0x00;
constexpr int CSIDL_PROGRAMS = 0x02;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
constexpr int CSIDL_COMMON_PROGRAMS = 0x17;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x19;
constexpr int CSIDL_APPDATA = 0x1a;
constexpr int CSIDL_LOCAL_APPDATA = 0x1c;
constexpr int CSIDL_COMMON_APPDATA = 0x23;
constexpr int CSIDL_WINDOWS = 0x24;
constexpr int CSIDL_SYSTEM = 0x25;
constexpr int CSIDL_PROGRAM_FILES = 0x26;
constexpr int CSIDL_PROFILE = 0x28;
constexpr int CSIDL_SYSTEMX86 = 0x29;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x2a;
constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPWSTR path);
BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR path, int csidl, BOOL create);

namespace platform {

// The host path of a Windows path, following the rules above. nullopt with
// last-error and PathError() set when it cannot be mapped. The path need not
// exist.
std::optional<std::filesystem::path> HostPath(std::wstring_view windowsPath);

// The lexically normalised full Windows path ("C:\Dir\file.txt"), as
// HostPath reads it (no redirection, no case matching). nullopt with
// last-error and PathError() set for the paths HostPath refuses.
std::optional<std::wstring> FullWindowsPath(std::wstring_view windowsPath);

// The Windows name of a host path: "C:\..." inside drive_c/, else
// "\\?\unix\..." with '\' separators.
std::wstring WindowsPathOf(const std::filesystem::path& hostPath);

// One line saying why the calling thread's last HostPath/FullWindowsPath (or
// a file function built on them) refused a path, naming the path.
const std::string& PathError();

// True while WOW64 redirection applies to the calling thread's paths.
bool FsRedirectionActive();

// The whole file as bytes. nullopt with last-error when it cannot be read
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED for a
// folder).
std::optional<std::string> ReadWholeFile(std::wstring_view path);

// Writes `bytes` as the file's new contents through a temporary file in the
// same folder and a rename, so readers see the old or the new file, never a
// part. A new file is created; an existing one keeps its attributes. Fails
// with ERROR_PATH_NOT_FOUND when the folder is missing and with
// ERROR_ACCESS_DENIED for a read-only file or a folder.
bool ReplaceFileContents(std::wstring_view path, std::string_view bytes);

}  // namespace platform
