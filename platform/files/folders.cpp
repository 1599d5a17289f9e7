// Where things are: full paths, the system folders and the shell's special
// folders.
#include <cwchar>

#include "platform/files.h"
#include "platform/files/host_entry.h"
#include "platform/files/path_map.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/string_buffer.h"

using platform::KnownFolder;

namespace {

// A known folder for this process, or 0 with last-error without a machine.
UINT CopyKnownFolder(KnownFolder folder, LPWSTR buffer, UINT size) {
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return platform::CopyStringOut(platform::KnownFolderPath(machine->Spec(), folder, platform::ProcessBits()),
                                 buffer, size);
}

std::optional<KnownFolder> FolderOfCsidl(int csidl) {
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return KnownFolder::Desktop;
    case CSIDL_PROGRAMS:
      return KnownFolder::Programs;
    case CSIDL_COMMON_PROGRAMS:
      return KnownFolder::CommonPrograms;
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      return KnownFolder::CommonDesktop;
    case CSIDL_APPDATA:
      return KnownFolder::AppData;
    case CSIDL_LOCAL_APPDATA:
      return KnownFolder::LocalAppData;
    case CSIDL_COMMON_APPDATA:
      return KnownFolder::CommonAppData;
    case CSIDL_WINDOWS:
      return KnownFolder::Windows;
    case CSIDL_SYSTEM:
      return KnownFolder::System;
    case CSIDL_PROGRAM_FILES:
      return KnownFolder::ProgramFiles;
    case CSIDL_PROFILE:
      return KnownFolder::UserProfile;
    case CSIDL_SYSTEMX86:
      return KnownFolder::SystemX86;
    case CSIDL_PROGRAM_FILESX86:
      return KnownFolder::ProgramFilesX86;
    default:
      return std::nullopt;
  }
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::optional<platform::files::WindowsPathParts> parts = platform::files::ParseWindowsPath(fileName);
  if (!parts) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const std::wstring text = parts->Text();
  const DWORD result = platform::CopyStringOut(text, buffer, bufferLength);
  if (filePart && result == text.size()) {
    const bool named = !parts->components.empty() && !parts->trailingSeparator;
    *filePart = named ? buffer + text.size() - parts->components.back().size() : nullptr;
  }
  return result;
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::wstring> full = platform::FullWindowsPath(path);
  if (!full) return FALSE;
  const std::optional<std::filesystem::path> host = platform::HostPath(*full);
  if (!host) return FALSE;
  const std::optional<platform::files::HostEntry> entry = platform::files::ExistingEntry(*host);
  if (!entry) return FALSE;
  if (!entry->IsFolder()) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  platform::SetCurrentFolder(*full);
  return TRUE;
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  return CopyKnownFolder(KnownFolder::Windows, buffer, size);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  return CopyKnownFolder(KnownFolder::System, buffer, size);
}

UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size) {
  const platform::Machine* machine = platform::CurrentMachine();
  if (machine && !machine->Spec().is64Bit) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  return CopyKnownFolder(KnownFolder::SystemX86, buffer, size);
}

HRESULT SHGetFolderPathW(HWND /*hwnd*/, int csidl, HANDLE /*token*/, DWORD /*flags*/, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = L'\0';
  const std::optional<KnownFolder> folder = FolderOfCsidl(csidl & ~CSIDL_FLAG_MASK);
  if (!folder) return E_INVALIDARG;
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  const std::wstring text = platform::KnownFolderPath(machine->Spec(), *folder, platform::ProcessBits());
  if (text.size() >= MAX_PATH) return E_FAIL;
  std::wmemcpy(path, text.c_str(), text.size() + 1);
  if (csidl & CSIDL_FLAG_DONT_VERIFY) return S_OK;

  const std::optional<std::filesystem::path> host = platform::HostPath(text);
  if (!host) return E_FAIL;
  const std::optional<platform::files::HostEntry> entry = platform::files::StatHost(*host);
  if (entry && entry->IsFolder()) return S_OK;
  if (!(csidl & CSIDL_FLAG_CREATE)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  std::error_code error;
  std::filesystem::create_directories(*host, error);
  return error ? E_FAIL : S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR path, int csidl, BOOL create) {
  return SHGetFolderPathW(hwnd, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path) == S_OK;
}
