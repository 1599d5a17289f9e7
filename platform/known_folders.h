// Where a Windows version keeps its standard folders. Every path is a full
// Windows path without a trailing backslash, as SHGetFolderPath returns it.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

enum class KnownFolder {
  Windows,             // C:\Windows (C:\WINNT on NT 4 and 2000)
  System,              // the native system folder: C:\Windows\System32
  SystemX86,           // 32-bit system files: SysWOW64 on 64-bit machines, else System32
  ProgramFiles,        // as the process sees it: Program Files (x86) for a 32-bit process on 64-bit
  ProgramFilesNative,  // C:\Program Files
  ProgramFilesX86,     // C:\Program Files (x86) on 64-bit machines, else C:\Program Files
  CommonAppData,       // C:\ProgramData, or ...\All Users\Application Data
  CommonPrograms,      // the all-users Start menu's Programs folder
  CommonDesktop,
  Programs,  // the user's Start menu Programs folder
  Desktop,   // the user's desktop
  AppData,   // the user's roaming application data (APPDATA)
  LocalAppData,
  UserProfile,  // USERPROFILE
  Temp,         // the user's temporary folder (TEMP, TMP)
};

// The folder for a process of `processBits` (32 or 64) on a machine of `spec`.
std::wstring KnownFolderPath(const MachineSpec& spec, KnownFolder folder, int processBits);

// The folders a fresh machine of `spec` has on drive C:.
std::vector<std::wstring> InitialFolders(const MachineSpec& spec);

}  // namespace platform
